#include "searchhistory.h"

#include "platform/apppaths.h"
#include "util/textcodec.h"
#include "util/utility.h"

#include <QFile>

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
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && p[i] != '\n' && p[i] != '\r')
            continue;
        const qsizetype length = i - lineStart;
        if (length > 0 && length <= kMaxEntryLength * 4) {
            const QString line = TrimBlanks(TextCodec::decodeDataFile(QByteArray(p + lineStart, length)));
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
    for (const QString &entry : entries) {
        if (entry.contains(QLatin1Char('\n')) || entry.contains(QLatin1Char('\r')))
            continue;
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    return WriteFileBytes(path, bytes);
}

} // namespace tw::SearchHistory
