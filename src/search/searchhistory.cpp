#include "searchhistory.h"

#include "platform/apppaths.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <QFile>
#include <QStringDecoder>

namespace tw::SearchHistory {

namespace {
// What the dialogs' text boxes hold at most; a longer entry could never be searched for.
constexpr qsizetype kMaxEntryLength = 32767;
// Reading stops at this size: a history is a few lines, and anything larger is not one of ours.
constexpr qint64 kMaxFileBytes = qint64(256) << 20;
} // namespace

QString findHistoryPath()
{
    return AppPaths::dataFile(QStringLiteral("twfnd.mru"));
}

QString replaceHistoryPath()
{
    return AppPaths::dataFile(QStringLiteral("twrep.mru"));
}

QStringList load(const QString &path)
{
    QStringList entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // Only what the file holds is asked for: a read of the upper bound would set aside that much
    // memory for a history of a few lines. A failed read ends the reading.
    const QByteArray bytes = file.read(qBound<qint64>(0, file.size(), kMaxFileBytes));
    const char *p = bytes.constData();
    const qsizetype n = bytes.size();
    // A byte-order mark belongs to the file, not to its first entry; inside a line, the same
    // character is part of the entry.
    qsizetype lineStart = TextCodec::hasUtf8Bom(bytes) ? 3 : 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && p[i] != '\n' && p[i] != '\r')
            continue;
        const qsizetype length = i - lineStart;
        if (length > 0 && length <= kMaxEntryLength * 4) {
            const QByteArray raw(p + lineStart, length);
            // (A plain UTF-8 conversion would drop the character again.)
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            const QString line = TrimBlanks(TextCodec::isValidUtf8(raw) ? QString(utf8(raw)) : TextCodec::decode8Bit(raw));
            if (!line.isEmpty() && line.size() <= kMaxEntryLength)
                entries.append(line);
        }
        lineStart = i + 1;
    }
    return entries;
}

bool save(const QString &path, const QStringList &entries)
{
    QByteArray bytes;
    // An entry that starts with the byte-order mark's character would lose it to the reader when it
    // comes first; a mark of the file's own keeps it.
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r')))
            continue;
        if (entry.startsWith(QChar(0xFEFF)))
            bytes = TextCodec::kUtf8Bom.toByteArray();
        break;
    }
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r')))
            continue;
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    return WriteFileBytes(path, bytes);
}

} // namespace tw::SearchHistory
