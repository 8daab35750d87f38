#include "search/searchhistory.h"
#include "support/smallfs.h"
#include "support/testenv.h"
#include "util/utility.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>

#include <unistd.h>

using namespace tw;

namespace {

class SearchHistoryTest : public test::TempHome
{
};

TEST_F(SearchHistoryTest, LivesInTheProgramDirectory)
{
    EXPECT_EQ(SearchHistory::findHistoryPath(), path(QStringLiteral("twfnd.mru")));
    EXPECT_EQ(SearchHistory::replaceHistoryPath(), path(QStringLiteral("twrep.mru")));
}

TEST_F(SearchHistoryTest, LoadTrimsBlanksSkipsEmptyLinesAndKeepsOrderAndDuplicates)
{
    struct Row { const char *name; QByteArray bytes; QStringList expected; };
    const Row rows[] = {
        {"crlf", "first\r\nsecond\r\n", {"first", "second"}},
        {"blanks trimmed", "  padded  \r\n\tkept tab\t\r\n", {"padded", "\tkept tab\t"}},
        {"empty and blank lines skipped", "\r\n   \r\na\r\n\r\n", {"a"}},
        {"any line break, no final one", "lf\ncr\rcrlf\r\nlast", {"lf", "cr", "crlf", "last"}},
        {"duplicates kept when reading", "foo\r\nFOO\r\nfoo\r\n", {"foo", "FOO", "foo"}},
        {"utf-8 with byte-order mark", "\xEF\xBB\xBF" "caf\xC3\xA9\r\n", {QStringLiteral("caf\u00E9")}},
        {"8-bit line from an older file", "caf\xE9\r\n\x80uro\r\n", {QStringLiteral("caf\u00E9"), QStringLiteral("\u20ACuro")}},
        {"regular-expression characters are plain text", "a.*b[c]\r\n", {"a.*b[c]"}},
    };
    for (const Row &row : rows) {
        const QString file = writeFile(QStringLiteral("h.mru"), row.bytes);
        EXPECT_EQ(SearchHistory::load(file), row.expected) << row.name;
    }
    EXPECT_TRUE(SearchHistory::load(path(QStringLiteral("missing.mru"))).isEmpty());
    EXPECT_TRUE(SearchHistory::load(home()).isEmpty()); // a directory
}

TEST_F(SearchHistoryTest, SaveWritesEveryEntryWithCrLfAndComesBackTrimmed)
{
    const QString file = path(QStringLiteral("twfnd.mru"));
    const QStringList entries{QStringLiteral(" spaced "), QStringLiteral("caf\u00E9"), QStringLiteral("two\r\nlines"),
                              QStringLiteral("last")};
    ASSERT_TRUE(SearchHistory::save(file, entries));
    // A text with a line break could not come back as itself, so it is left out.
    EXPECT_EQ(readFile(file), QByteArray(" spaced \r\ncaf\xC3\xA9\r\nlast\r\n"));
    EXPECT_EQ(SearchHistory::load(file), (QStringList{"spaced", QStringLiteral("caf\u00E9"), "last"}));

    ASSERT_TRUE(SearchHistory::save(file, {}));
    EXPECT_EQ(readFile(file), QByteArray());
}

TEST_F(SearchHistoryTest, AnEntryStartingWithTheByteOrderMarkCharacterComesBackWhole)
{
    // Found by fuzzing: the mark's character at the start of the first entry was read as the file's
    // byte-order mark and dropped; inside the file it was dropped from any line.
    const QString file = path(QStringLiteral("twfnd.mru"));
    const QStringList entries{QStringLiteral("\uFEFFfirst"), QStringLiteral("\uFEFFsecond"), QStringLiteral("third")};
    ASSERT_TRUE(SearchHistory::save(file, entries));
    EXPECT_EQ(SearchHistory::load(file), entries);
    // A file that starts with a byte-order mark: the mark is not part of the first entry.
    writeFile(QStringLiteral("twfnd.mru"), "\xEF\xBB\xBFone\r\ntwo\r\n");
    EXPECT_EQ(SearchHistory::load(file), (QStringList{"one", "two"}));
}

TEST_F(SearchHistoryTest, SaveIntoAnUnwritablePlaceFailsAndLeavesTheOldFile)
{
    const QString file = writeFile(QStringLiteral("twfnd.mru"), "old\r\n");
    QFile::setPermissions(home(), QFile::ReadOwner | QFile::ExeOwner);
    const bool saved = SearchHistory::save(file, {QStringLiteral("new")});
    QFile::setPermissions(home(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (saved)
        GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_EQ(readFile(file), QByteArray("old\r\n"));
}

TEST_F(SearchHistoryTest, BadFilesLoadWhatTheyCanQuickly)
{
    // Binary junk: NULs, the end-of-file byte, invalid UTF-8, no line breaks for a while.
    QByteArray junk;
    for (int i = 0; i < 200000; ++i)
        junk.append(char((i * 7919) % 256));
    junk.append("\r\nafter the junk\r\n");
    EXPECT_EQ(SearchHistory::load(writeFile(QStringLiteral("junk.mru"), junk)).last(), QStringLiteral("after the junk"));

    QByteArray many;
    for (int i = 0; i < 100000; ++i)
        many.append("entry " + QByteArray::number(i) + "\r\n");
    const QStringList loaded = SearchHistory::load(writeFile(QStringLiteral("many.mru"), many));
    EXPECT_EQ(loaded.size(), 100000);
    EXPECT_EQ(loaded.last(), QStringLiteral("entry 99999"));

    // A line of megabytes is more than a search box holds; the lines around it still load.
    const QByteArray huge = "before\r\n" + QByteArray(3 << 20, 'x') + "\r\nafter\r\n";
    EXPECT_EQ(SearchHistory::load(writeFile(QStringLiteral("huge.mru"), huge)), (QStringList{"before", "after"}));
}

TEST_F(SearchHistoryTest, SaveOntoAFullDiskFailsAndKeepsTheOldFileWhole)
{
    test::SmallFileSystem fs{256 * 1024};
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    auto names = [&] {
        QStringList n = QDir(fs.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name);
        n.removeAll(QStringLiteral(".filler"));
        return n;
    };
    const QStringList entries(120, QString(98, QLatin1Char('h'))); // about 12,000 bytes
    // onto a file of its own, and onto one with a second hard link (written in place)
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "hard-linked" : "own file");
        const QString p = fs.filePath(QStringLiteral("twfnd.mru"));
        const QString link = fs.filePath(QStringLiteral("other-name.mru"));
        const QByteArray old = QByteArray("old entry\r\n").repeated(200);
        QFile::remove(p);
        QFile::remove(link);
        ASSERT_TRUE(WriteFileBytes(p, old));
        if (linked)
            ASSERT_EQ(::link(QFile::encodeName(p).constData(), QFile::encodeName(link).constData()), 0);
        const QStringList before = names();
        ASSERT_TRUE(fs.leaveFree(8192));

        EXPECT_FALSE(SearchHistory::save(p, entries));
        EXPECT_EQ(readFile(p), old);
        if (linked)
            EXPECT_EQ(readFile(link), old);
        EXPECT_EQ(names(), before) << "no temporary or copy left behind";

        fs.release();
        EXPECT_TRUE(SearchHistory::save(p, entries));
        EXPECT_GE(readFile(p).size(), 11000);
        if (linked)
            EXPECT_EQ(readFile(link), readFile(p));
    }
}

} // namespace
