// Previewing a 4000 x 3000 JPEG and a 4000 x 3000 8-bit PCX in the IMG Builder's preview box,
// beside ImageMagick's convert decoding the same files in the same run (`convert FILE null:`).
#include "benchsupport.h"

#include "pictures/imagebuilder.h"
#include "pictures/picturebox.h"
#include "platform/editorcontrol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tw;

namespace {

// Five rounds per file, so `median` picks the third of five sorted times.
constexpr int kRounds = 5;

// The real program, not a wrapper in front of it.
QString convertProgram()
{
    // When neither this path nor a `convert` on the PATH exists, the result is an empty string,
    // which main reports as a missing dependency.
    if (QFile::exists(QStringLiteral("/usr/bin/convert")))
        return QStringLiteral("/usr/bin/convert");
    return QStandardPaths::findExecutable(QStringLiteral("convert"));
}

bool runConvert(const QString &convert, const QStringList &args)
{
    QProcess p;
    p.start(convert, args);
    // A run counts as failed if it takes more than ten minutes, crashes, or exits non-zero; its
    // standard error is printed in that case.
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "convert %s failed: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

// A photograph-like picture: smooth gradients, some noise and hard edges.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed makes every run draw the same picture, so the encoded files and their
    // decoding work match from run to run.
    QRandomGenerator random(42);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(24));
            // Every other 250 by 250 pixel square gets 40 added to green: x = 300, y = 100 gives
            // (1 + 0) % 2 = 1, so 40.
            const int block = ((x / 250) + (y / 250)) % 2 ? 40 : 0;
            // The & 0xFF wraps overflowing channels instead of clamping them: at x = 3999 red is
            // 3999 * 255 / 4000 = 254, and with noise 23 it becomes 277 & 0xFF = 21, adding hard
            // edges.
            line[x] = qRgb((x * 255 / width + noise) & 0xFF, (y * 255 / height + block) & 0xFF,
                           ((x + y) / 30 + noise) & 0xFF);
        }
    }
    return image;
}

void appendJson(const char *name, double ours, double theirs)
{
    // Nothing is written unless TW_BENCH_JSON names a file; each call appends one line, and a file
    // that cannot be opened is skipped silently.
    const QByteArray file = qgetenv("TW_BENCH_JSON");
    if (file.isEmpty())
        return;
    QFile out(QString::fromLocal8Bit(file));
    if (!out.open(QIODevice::Append))
        return;
    out.write(QStringLiteral("{\"name\": \"%1\", \"value\": %2, \"unit\": \"s\", \"reference\": \"convert FILE null:\", "
                             "\"reference_value\": %3, \"ratio\": %4, \"target\": \"<= 1\", \"note\": \"\"}\n")
                  .arg(QLatin1String(name)).arg(ours, 0, 'f', 4).arg(theirs, 0, 'f', 4).arg(ours / theirs, 0, 'f', 3)
                  .toUtf8());
}

// Processor time (user and system) of this process, or of its finished children.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    // Seconds and microseconds of user and system time are added: 1 s 500000 us user plus 0 s
    // 250000 us system gives 1.75.
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename F>
double cpuOf(int who, F &&f)
{
    // With RUSAGE_CHILDREN only children that have ended and been waited for count, and runConvert
    // waits for each one, so its convert run falls inside this difference.
    const double before = cpuSeconds(who);
    f();
    return cpuSeconds(who) - before;
}

// The vector is taken by value, so sorting leaves the caller's copy in its order; it must not be
// empty, and an even count yields the upper middle value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString convert = convertProgram();
    if (convert.isEmpty()) {
        std::fprintf(stderr, "ImageMagick's convert is needed (scripts/deps.sh installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    const QString pcx = dir.filePath(QStringLiteral("photo.pcx"));
    // JPEG quality 90.
    if (!photo(4000, 3000).save(jpeg, "jpg", 90))
        return 1;
    // The 8-bit PCX as ImageMagick writes it: one plane of palette indexes and the palette at the end.
    if (!runConvert(convert, {jpeg, QStringLiteral("-colors"), QStringLiteral("256"), QStringLiteral("-type"),
                              QStringLiteral("Palette"), QStringLiteral("pcx:") + pcx}))
        return 1;

    EditorControl rich;
    ImageBuilder builder(&rich, QStringLiteral("\""));
    builder.setDirectory(dir.path());
    auto *box = builder.findChild<PictureBox *>(QStringLiteral("picture1"));

    std::printf("picture preview, 4000 x 3000, into a %d x %d box; median of %d\n", box->contentsRect().width(),
                box->contentsRect().height(), kRounds);
    const struct
    {
        const char *name;
        QString path;
    } files[] = {{"preview of a 4000 x 3000 JPEG", jpeg}, {"preview of a 4000 x 3000 8-bit PCX", pcx}};
    // Wall time depends on what else the machine runs; processor time is the steadier figure.
    for (const auto &f : files) {
        std::vector<double> ours, theirs, oursCpu, theirsCpu;
        for (int round = 0; round < kRounds; ++round) {
            // The tag is cleared first, so the check after the preview shows that this round's
            // preview set it.
            box->setTag(QString());
            // Processor time wraps the wall-clock timing, so both figures cover the same preview
            // call.
            oursCpu.push_back(cpuOf(RUSAGE_SELF, [&] {
                ours.push_back(bench::seconds([&] { builder.preview(QFileInfo(f.path).fileName()); }));
            }));
            if (box->tag() != f.path) {
                std::fprintf(stderr, "%s: the preview failed\n", f.name);
                return 1;
            }
            // Only convert's processor time is counted here, as a finished child of this process.
            theirsCpu.push_back(cpuOf(RUSAGE_CHILDREN, [&] {
                theirs.push_back(bench::seconds([&] { runConvert(convert, {f.path, QStringLiteral("null:")}); }));
            }));
        }
        const double o = median(ours), t = median(theirs), oc = median(oursCpu), tc = median(theirsCpu);
        std::printf("  %-36s wall: ours %.3f s, convert %.3f s, ratio %.2f; processor: ours %.3f s, convert %.3f s, "
                    "ratio %.2f (target <= 1)\n",
                    f.name, o, t, o / t, oc, tc, oc / tc);
        appendJson(f.name, o, t);
        // Each file gives two JSON lines: wall time, then processor time under a suffixed name.
        appendJson((QByteArray(f.name) + " (processor time)").constData(), oc, tc);
    }
    return 0;
}
