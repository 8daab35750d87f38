#include "rtfexport.h"

#include "colourcoding.h"
#include "util/utility.h"

#include <cstdio>

namespace tw {

namespace {

int fail(const QString &message, int code)
{
    std::fprintf(stderr, "tagwright: %s\n", message.toLocal8Bit().constData());
    return code;
}

} // namespace

int exportRtfCommand(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return fail(QStringLiteral("usage: tagwright --export-rtf IN.htm OUT.rtf (OUT may be - for standard output)"), 2);
    const QString in = arguments.at(0);
    const QString out = arguments.at(1);

    QByteArray text;
    QString error;
    if (!ReadTextFile(in, &text, &error))
        return fail(QStringLiteral("cannot read %1%2").arg(in, error.isEmpty() ? QString() : QStringLiteral(": ") + error), 1);
    // Read as documents are: UTF-8 when the bytes are valid UTF-8, 8-bit text otherwise.
    const ColourCoding::Encoding encoding = ColourCoding::encodingOf(text);
    if (out == QLatin1String("-")) {
        const bool ok = ColourCoding::writeRtf(text, [](const char *data, qsizetype length) {
            return std::fwrite(data, 1, size_t(length), stdout) == size_t(length);
        }, encoding);
        if (!ok || std::fflush(stdout) != 0)
            return fail(QStringLiteral("cannot write to standard output"), 1);
        return 0;
    }
    // Laid out whole, then written by the writer every save goes through: OUT is replaced only
    // when the new file is complete on the disk.
    if (!WriteFileBytes(out, ColourCoding::toRtf(text, encoding), &error))
        return fail(QStringLiteral("cannot write %1: %2").arg(out, error), 1);
    return 0;
}

} // namespace tw
