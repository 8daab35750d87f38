#include "customtags.h"

#include "platform/apppaths.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace tw::CustomTagFile {

QString path()
{
    return AppPaths::dataFile(QStringLiteral("ct.dat"));
}

QStringList sortedLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines;
    for (const QString &raw : text.split(lineBreak)) {
        const QString line = TrimBlanks(raw);
        if (line.size() > 1)
            lines.append(line);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return lines;
}

QStringList readLines(const QString &filePath, bool *ok)
{
    // Read as raw bytes: the document reader refuses the end-of-text mark 0x1A as binary, but in
    // this 8-bit text file it ends the text (old editors pad files with it), and the lines before it
    // are good lines.
    QByteArray bytes;
    bool read = false;
    if (FileExists(filePath)) {
        QFile f(filePath);
        if (f.open(QIODevice::ReadOnly)) {
            bytes = f.readAll();
            read = f.error() == QFileDevice::NoError;
        }
    }
    if (ok)
        *ok = read;
    if (!read)
        return {};
    const qsizetype endMark = bytes.indexOf('\x1a');
    if (endMark >= 0)
        bytes.truncate(endMark);
    // The file is 8-bit text with the separators as single bytes. One written as UTF-8 (by hand, in
    // another editor) is taken as UTF-8 only when that gives more of its lines their separators:
    // 8-bit text can be valid UTF-8 by chance (an accented letter before a separator byte forms a
    // sequence with it, and "\xE2\x80\xA0" is the dagger in UTF-8), and what the program wrote
    // must read back as it was.
    const auto tagLines = [](const QString &text) {
        qsizetype n = 0;
        for (const QString &line : sortedLines(text))
            n += line.contains(QChar(kDagger)) ? 1 : 0;
        return n;
    };
    const QString eightBit = TextCodec::decode8Bit(bytes);
    if (TextCodec::isValidUtf8(bytes)) {
        const QString utf8 = TextCodec::decodeDataFile(bytes);
        if (tagLines(utf8) > tagLines(eightBit))
            return sortedLines(utf8);
    }
    return sortedLines(eightBit);
}

bool parseLine(const QString &line, CustomTag *tag)
{
    const qsizetype dagger = line.indexOf(QChar(kDagger));
    if (dagger < 0)
        return false;
    const qsizetype second = line.indexOf(QChar(kDoubleDagger), dagger + 1);
    tag->name = line.left(dagger);
    if (second < 0) {
        tag->begin = line.mid(dagger + 1);
        tag->end.clear();
    } else {
        tag->begin = line.mid(dagger + 1, second - dagger - 1);
        tag->end = line.mid(second + 1);
    }
    return true;
}

QList<CustomTag> menuTags(const QStringList &lines)
{
    QList<CustomTag> tags;
    for (const QString &line : lines) {
        CustomTag tag;
        if (!parseLine(line, &tag))
            break;
        tags.append(tag);
    }
    return tags;
}

bool formatLine(const CustomTag &tag, QByteArray *line)
{
    bool ok = true;
    const QByteArray bytes = TextCodec::encode8Bit(tag.name + QChar(kDagger) + tag.begin + QChar(kDoubleDagger)
                                                       + tag.end,
                                                   &ok);
    if (!ok)
        return false;
    *line = bytes + "\r\n";
    return true;
}

} // namespace tw::CustomTagFile
