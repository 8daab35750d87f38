#include "publish/digestingreader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tw::test {
namespace {

QByteArray content(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 2654435761u) >> 13);
    return bytes;
}

// The bytes handed out are the file's, in order, up to the limit, and the digest is theirs, whether
// the file is read as asked for or ahead on the reader's thread; the pieces asked for are of odd
// sizes so that they straddle the reader's own blocks.
TEST(DigestingReader, HandsOutTheFileAndTheDigestOfWhatItHandedOut)
{
    const qint64 ahead = DigestingReader::kAheadFrom;
    struct Case {
        const char *name;
        qint64 size;
        qint64 limit;
        qint64 piece;
    } cases[] = {
        {"empty", 0, 0, 4096},
        {"one byte", 1, 1, 4096},
        {"a page", 80 * 1024, 80 * 1024, 16384},
        {"just below reading ahead", ahead - 1, ahead - 1, 524288},
        {"read ahead", ahead + 3, ahead + 3, 100003},
        {"read ahead, pieces larger than its blocks", 3 * ahead, 3 * ahead, 700001},
        {"grown since its size was taken", 100, 60, 4096},
        {"grown since, read ahead", ahead + 5000, ahead, 300007},
    };
    QTemporaryDir dir;
    DigestingReader reader; // one reader for every case, as a session keeps one for every file
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = content(c.size);
        QFile file(dir.filePath(QStringLiteral("f")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), c.size);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        reader.start(&file, c.limit);
        QByteArray out;
        QByteArray piece(c.piece, Qt::Uninitialized);
        for (qint64 n; (n = reader.read(piece.data(), c.piece)) != 0;) {
            ASSERT_GT(n, 0);
            out.append(piece.constData(), n);
        }
        const QByteArray expected = bytes.left(c.limit);
        EXPECT_TRUE(out == expected) << out.size() << " bytes handed out of " << expected.size();
        EXPECT_EQ(reader.digest(), QCryptographicHash::hash(expected, QCryptographicHash::Sha256));
    }
}

// A transfer cut off halfway stops the reader at once, whatever it had read ahead; what it read
// beyond what went out is not passed off as the digest of what went out. A file that cannot be
// read fails the reading.
TEST(DigestingReader, StopsWhenCutOffAndFailsOnAnUnreadableFile)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("big")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content(3 * DigestingReader::kAheadFrom));
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    DigestingReader reader;
    reader.start(&file, file.size());
    QByteArray piece(1000, Qt::Uninitialized);
    ASSERT_EQ(reader.read(piece.data(), piece.size()), 1000);
    reader.stop();
    EXPECT_TRUE(reader.digest().isEmpty());

    for (const qint64 size : {qint64(100), 2 * DigestingReader::kAheadFrom}) {
        QFile unreadable(dir.filePath(QStringLiteral("big")));
        ASSERT_TRUE(unreadable.open(QIODevice::WriteOnly | QIODevice::Append));
        reader.start(&unreadable, size);
        EXPECT_EQ(reader.read(piece.data(), piece.size()), -1) << size;
        reader.stop();
    }
}

} // namespace
} // namespace tw::test
