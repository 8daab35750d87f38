/*
 * Tests for the path, string and file helpers of util/utility. Path cases split a path into file
 * name, directory and extension, with the backslash a separator only on Windows. ReplaceAll is
 * checked against a reference loop, on fixed and random inputs, and for speed. File cases, in a
 * scratch home from test::TempHome, cover reads, writes, their failures, pipes and devices, and
 * the letter case LongPathOf finds.
 */
#include "support/testenv.h"
#include "util/utility.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/stat.h>

using namespace tw;

namespace {

// One expected split: the file name, the directory with its closing separator kept, and the
// extension without its dot.
struct PathCase { const char *path; const char *fileName; const char *directory; const char *extension; };

void checkPaths(const PathCase &c)
{
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FileNameOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.fileName));
    EXPECT_EQ(DirectoryOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.directory));
    EXPECT_EQ(ExtensionOf(QString::fromUtf8(c.path)), QString::fromUtf8(c.extension));
}

TEST(Paths, SplitAtSeparators)
{
    // A dot in a directory name gives no extension, and trailing blanks stay part of the file
    // name.
    const PathCase cases[] = {
        {"C:/web/page.htm", "page.htm", "C:/web/", "htm"},
        {"page.HTML", "page.HTML", "", "HTML"},
        {"/home/u/my.dir/file", "file", "/home/u/my.dir/", ""},
        {"noext", "noext", "", ""},
        {"/home/u/notes ", "notes ", "/home/u/", ""},
    };
    for (const auto &c : cases)
        checkPaths(c);
}

// "\" separates path parts on Windows; elsewhere it is part of a file name, and splitting there
// would name another file ("a\b.htm" is not "b.htm").
TEST(Paths, BackslashSeparatesOnWindowsOnly)
{
    struct Row { PathCase windows, elsewhere; };
    const Row rows[] = {
        {{"C:\\a\\b.htm", "b.htm", "C:\\a\\", "htm"}, {"C:\\a\\b.htm", "C:\\a\\b.htm", "", "htm"}},
        {{"C:\\my.dir\\file", "file", "C:\\my.dir\\", ""}, {"C:\\my.dir\\file", "C:\\my.dir\\file", "", "dir\\file"}},
        {{"/mixed\\sep/x.tar.gz", "x.tar.gz", "/mixed\\sep/", "gz"}, {"/mixed\\sep/x.tar.gz", "x.tar.gz", "/mixed\\sep/", "gz"}},
        {{"/home/u/a\\b.htm", "b.htm", "/home/u/a\\", "htm"}, {"/home/u/a\\b.htm", "a\\b.htm", "/home/u/", "htm"}},
    };
    for (const Row &row : rows) {
#ifdef Q_OS_WIN
        checkPaths(row.windows);
#else
        checkPaths(row.elsewhere);
#endif
    }
#ifndef Q_OS_WIN
    // Elsewhere than on Windows a trailing backslash belongs to the name, so JoinPath still adds
    // '/'; a directory ending in '/' gets no second one.
    EXPECT_EQ(JoinPath(QStringLiteral("/d/odd\\"), QStringLiteral("f")), QStringLiteral("/d/odd\\/f"));
#endif
    EXPECT_EQ(JoinPath(QStringLiteral("/d/"), QStringLiteral("f")), QStringLiteral("/d/f"));
}

TEST(Strings, StripNullSplitFirstWordLastIndexOf)
{
    // StripNull cuts at the first NUL, then trims the blanks around what is left.
    EXPECT_EQ(StripNull(QStringLiteral("  text") + QChar(0) + QStringLiteral("more")), QStringLiteral("text"));
    EXPECT_EQ(StripNull(QStringLiteral("  a b  ")), QStringLiteral("a b"));

    QString rest = QStringLiteral("  FONT  FACE=x SIZE=2 ");
    // SplitFirstWord returns the first word and leaves the trimmed rest in its argument, which is
    // empty when there was only one word.
    EXPECT_EQ(SplitFirstWord(rest), QStringLiteral("FONT"));
    EXPECT_EQ(rest, QStringLiteral("FACE=x SIZE=2"));
    QString single = QStringLiteral(" word ");
    EXPECT_EQ(SplitFirstWord(single), QStringLiteral("word"));
    EXPECT_TRUE(single.isEmpty());

    // Positions count from 1, with 0 for no match: the last "aa" in "aaa" starts at the second
    // character.
    EXPECT_EQ(LastIndexOf(QStringLiteral("aaa"), QStringLiteral("aa")), 2); // overlapping counts
    EXPECT_EQ(LastIndexOf(QStringLiteral("abc"), QStringLiteral("x")), 0);
}

// The classic loop, quadratic but obviously right, to compare the linear version with.
QString slowReplaceAll(QString text, const QString &find, const QString &rep)
{
    qsizetype start = 0;
    qsizetype pos = text.indexOf(find, start);
    while (pos >= 0) {
        text = text.left(pos) + rep + text.mid(pos + find.size());
        // When the replacement contains find, the search resumes after it so it is not replaced
        // again; otherwise it resumes at pos, where a shorter replacement can form a new match:
        // "aaaa" with "aa"→"a" goes to "aaa", "aa", then "a".
        start = rep.contains(find) ? pos + rep.size() : pos;
        pos = text.indexOf(find, start);
    }
    return text;
}

TEST(ReplaceAll, MatchesTheClassicLoop)
{
    struct Case { const char *text, *find, *rep, *expected; };
    const Case cases[] = {
        {"aa", "a", "ab", "abab"},          // replacement contains find: go on after it
        {"aaaa", "aa", "a", "a"},           // collapses: search again at the same place
        {"abbb", "ab", "a", "a"},
        {"xabcabc", "abc", "", "x"},
        {"<b>x</b>", "<", "&lt;", "&lt;b>x&lt;/b>"},
        {"", "a", "b", ""},
        {"abc", "abcd", "x", "abc"},
        {"aXbXc", "X", "XX", "aXXbXXc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString t = QString::fromUtf8(c.text), f = QString::fromUtf8(c.find), r = QString::fromUtf8(c.rep);
        EXPECT_EQ(ReplaceAll(t, f, r), QString::fromUtf8(c.expected));
        EXPECT_EQ(ReplaceAll(t, f, r), slowReplaceAll(t, f, r));
    }
    // Random texts over a tiny alphabet find every straddling case.
    QRandomGenerator rng(7);
    const QString alphabet = QStringLiteral("ab");
    auto random = [&](int maxLen) {
        QString s;
        const int n = rng.bounded(maxLen + 1);
        for (int i = 0; i < n; ++i)
            s += alphabet.at(rng.bounded(2));
        return s;
    };
    for (int i = 0; i < 5000; ++i) {
        const QString t = random(12), f = random(3), r = random(4);
        // An empty find matches everywhere and is not a case either version is tested on.
        if (f.isEmpty())
            continue;
        ASSERT_EQ(ReplaceAll(t, f, r), slowReplaceAll(t, f, r)) << t.toStdString() << " / " << f.toStdString()
                                                                 << " / " << r.toStdString();
    }
}

TEST(ReplaceAll, StaysLinearOnCollapsingInput)
{
    // 200,000 "aa" pairs collapse one character at a time; the classic loop would take minutes.
    const QString text(400000, QLatin1Char('a'));
    EXPECT_EQ(ReplaceAll(text, QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("a"));
    const QByteArray bytes(400000, 'a');
    // Each 'a' becomes "ab" and the search goes on after it, so the 400,000 bytes double to
    // 800,000.
    EXPECT_EQ(ReplaceAll(bytes, QByteArray("a"), QByteArray("ab")).size(), 800000);
}

class Files : public test::TempHome {};

TEST_F(Files, ReadWriteAndTheirFailures)
{
    const QString p = path(QStringLiteral("t.txt"));
    // WriteTextFile adds "\r\n" to the text, so "line" reads back as six bytes.
    ASSERT_TRUE(WriteTextFile(p, "line"));
    EXPECT_EQ(ReadTextFile(p), QByteArray("line\r\n"));
    EXPECT_TRUE(FileExists(p));
    EXPECT_EQ(FileLength(p), 6);

    // A failed read gives "*error*", not an empty array; a missing file's length is 0.
    EXPECT_EQ(ReadTextFile(path(QStringLiteral("missing"))), QByteArray("*error*"));
    EXPECT_FALSE(FileExists(path(QStringLiteral("missing"))));
    EXPECT_FALSE(FileExists(home())); // a directory is not a file
    EXPECT_EQ(ReadTextFile(home()), QByteArray("*error*"));
    EXPECT_EQ(FileLength(path(QStringLiteral("missing"))), 0);

    // A text holding the 0x1a byte is refused as a whole.
    const QString eof = writeFile(QStringLiteral("eof.txt"), QByteArray("text\x1a more"));
    EXPECT_EQ(ReadTextFile(eof), QByteArray("*error*"));

    QList<QByteArray> chunks;
    const QString c = writeFile(QStringLiteral("chunks.txt"), QByteArray("abcdefgh"));
    // Pieces of at most three bytes, the last one shorter.
    ASSERT_TRUE(ReadFileChunks(c, chunks, 3));
    EXPECT_EQ(chunks, (QList<QByteArray>{"abc", "def", "gh"}));
    EXPECT_FALSE(ReadFileChunks(path(QStringLiteral("missing")), chunks, 3));
}

TEST_F(Files, FailedWriteKeepsTheOldFile)
{
    const QString p = writeFile(QStringLiteral("keep.txt"), QByteArray("old"));
    EXPECT_FALSE(WriteTextFile(path(QStringLiteral("no/such/dir/x.txt")), "new"));
    // The folder loses its write permission so the save cannot create a new name there, and gets
    // it back before the checks so the scratch home can be removed.
    QFile::setPermissions(home(), QFile::ReadOwner | QFile::ExeOwner);
    const bool wrote = WriteTextFile(p, "new");
    QFile::setPermissions(home(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (geteuid() != 0) { // root writes anywhere
        EXPECT_FALSE(wrote);
        EXPECT_EQ(readFile(p), QByteArray("old"));
    }
}

TEST_F(Files, DevicesAndPipesAreNotFiles)
{
    // Opening a pipe waits for a writer and a device may never end: neither is read as a file,
    // and neither is replaced by a save.
    const QString fifo = path(QStringLiteral("pipe.htm"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &p : {QStringLiteral("/dev/null"), QStringLiteral("/dev/zero"), fifo}) {
        SCOPED_TRACE(p.toStdString());
        EXPECT_FALSE(FileExists(p));
        EXPECT_EQ(ReadTextFile(p), QByteArray("*error*"));
    }
    // The save fails and leaves the pipe a pipe instead of replacing it with a file.
    EXPECT_FALSE(WriteTextFile(fifo, "text"));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
}

TEST_F(Files, LongPathOfFindsTheStoredLetterCase)
{
    writeFile(QStringLiteral("Page.HTM"), "x");
    // The lookup ignores letter case and answers the name as stored; a missing name gives the
    // folder with a closing '/'.
    EXPECT_EQ(LongPathOf(path(QStringLiteral("page.htm"))), path(QStringLiteral("Page.HTM")));
    EXPECT_EQ(LongPathOf(path(QStringLiteral("none.htm"))), home() + QLatin1Char('/'));
    // Blanks at the end of a name, and a backslash in it, are the name's own.
    writeFile(QStringLiteral("notes "), "x");
    EXPECT_EQ(LongPathOf(path(QStringLiteral("notes "))), path(QStringLiteral("notes ")));
    EXPECT_EQ(LongPathOf(path(QStringLiteral("NOTES "))), path(QStringLiteral("notes ")));
#ifndef Q_OS_WIN
    writeFile(QStringLiteral("a\\b.htm"), "x");
    EXPECT_EQ(LongPathOf(path(QStringLiteral("a\\b.htm"))), path(QStringLiteral("a\\b.htm")));
#endif
}

} // namespace
