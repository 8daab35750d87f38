// Writes the seed corpus of the PCX fuzzer: one small picture for each kind the reader decodes.
//   pcx_seeds DIR
#include "pcxwriter.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    // Exactly one argument, the folder, is accepted; anything else prints the usage and exits with
    // 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: pcx_seeds DIR\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    // Makes the folder and any missing parents; a folder that cannot be made shows up as a failed
    // open below.
    QDir().mkpath(dir);
    const struct
    {
        int bits, planes;
        bool rle;
    } kinds[] = {{1, 1, true}, {1, 4, true}, {2, 1, true}, {4, 1, true}, {4, 2, false},
                 {8, 1, true}, {8, 2, true}, {8, 3, true}, {8, 4, false}};
    for (const auto &k : kinds) {
        tw::test::PcxPicture pic = tw::test::samplePcx(k.bits, k.planes, 9, 4);
        pic.rle = k.rle;
        // Names follow bits, planes and compression: {8, 3, true} gives DIR/8x3.pcx, and {4, 2,
        // false} gives DIR/4x2raw.pcx.
        const QString name = QStringLiteral("%1/%2x%3%4.pcx").arg(dir).arg(k.bits).arg(k.planes).arg(k.rle ? "" : "raw");
        QFile f(name);
        if (!f.open(QIODevice::WriteOnly) || f.write(tw::test::writePcx(pic)) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
