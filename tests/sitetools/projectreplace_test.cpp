/*
 * Tests ProjectReplace. Search reads each listed file, or the editor's text when an OpenText
 * callback supplies it, and returns hits with line, column and context, plus the files it skipped.
 * Replace rewrites only the hits it is given and skips files that changed since the search or
 * cannot hold the new text. It records what it wrote so that UndoLast can put the old bytes back.
 * Other tests show that replacing keeps every other byte, honours the case, whole-word and
 * expression options, copes with a full disk, and that a search stops when cancelled.
 */
#include "sitetools/projectreplace.h"

#include "support/fifo.h"
#include "support/smallfs.h"
#include "support/testenv.h"
#include "util/filesave.h"
#include "util/utility.h"

#include <QDir>
#include <QFile>

#include <thread>

#include <sys/stat.h>

using namespace tw;
namespace PR = tw::ProjectReplace;

namespace {

class ProjectReplaceTest : public test::TempHome
{
protected:
    // Options for a plain-text search; whole word and regular expression keep their default
    // values.
    static PR::Options plain(const QString &find, bool matchCase = true)
    {
        PR::Options o;
        o.find = find;
        o.matchCase = matchCase;
        return o;
    }

    // Searches the files and replaces every hit.
    PR::ReplaceResult replaceAll(const QStringList &files, const PR::Options &o, const QString &with)
    {
        const PR::SearchResult s = PR::Search(files, o);
        EXPECT_TRUE(s.error.isEmpty()) << s.error.toStdString();
        return PR::Replace(s, s.hits, with, o);
    }

    // Keeps only the file names, in the order the result lists them.
    static QStringList skippedFiles(const QList<PR::Skipped> &skipped)
    {
        QStringList out;
        for (const PR::Skipped &s : skipped)
            out << s.file;
        return out;
    }
};

// One file's bytes before a replace, the text searched for as UTF-8, its replacement, and the
// bytes expected afterwards.
struct BytesCase
{
    const char *name;
    QByteArray before;
    const char *find;
    QString with;
    QByteArray after;
};

// Each file keeps every byte outside the replaced text: its byte-order mark, its encoding, its line
// breaks, its missing final line break, characters beyond the Basic Multilingual Plane before the
// match, and bytes that only an 8-bit reading keeps.
TEST_F(ProjectReplaceTest, ReplaceChangesOnlyTheReplacedBytes)
{
    // Explicit lengths keep the NUL bytes of the UTF-16 cases, which a plain C string would stop
    // at. Those cases keep the lone surrogate and the odd last byte and are written back in their
    // own byte order. The 8-bit cases take the replacement in their own encoding. The invalid
    // UTF-8 file is also handled as 8-bit, and its stray bytes are kept.
    const BytesCase cases[] = {
        {"utf8-lf", "a foo b\nfoo\n", "foo", u"bar"_qs, "a bar b\nbar\n"},
        {"utf8-bom-crlf", "\xEF\xBB\xBF" "caf\xC3\xA9 foo\r\nfoo", "foo", u"b\u00E9r"_qs,
         "\xEF\xBB\xBF" "caf\xC3\xA9 b\xC3\xA9r\r\nb\xC3\xA9r"},
        {"utf8-astral-before", "\xF0\x9F\x98\x80 foo \xC3\xA9\xF0\x9F\x98\x80" "foo!", "foo", u"x"_qs,
         "\xF0\x9F\x98\x80 x \xC3\xA9\xF0\x9F\x98\x80x!"},
        {"utf8-long-runs-between", "0123456789abcdef\xC3\xA9 0123456789 \xE2\x82\xAC foo 0123456789abcdefgh \xF0\x9F\x98\x80" "foo",
         "foo", u"\u00E9"_qs,
         "0123456789abcdef\xC3\xA9 0123456789 \xE2\x82\xAC \xC3\xA9 0123456789abcdefgh \xF0\x9F\x98\x80\xC3\xA9"},
        {"utf8-cr", "foo\rfoo\r", "foo", u"quux"_qs, "quux\rquux\r"},
        {"utf8-mixed-no-final", "foo\r\nfoo\nfoo\r\rfoo", "foo", u"ab"_qs, "ab\r\nab\nab\r\rab"},
        {"utf16le-bom", QByteArray("\xFF\xFE" "f\0o\0o\0\r\0\n\0" "\x3D\xD8\x00\xDE" "f\0o\0o\0", 22), "foo",
         u"\u00E9t\u00E9"_qs,
         QByteArray("\xFF\xFE" "\xE9\0t\0\xE9\0\r\0\n\0" "\x3D\xD8\x00\xDE" "\xE9\0t\0\xE9\0", 22)},
        {"utf16le-lone-surrogate-odd-tail", QByteArray("\xFF\xFE" "\x00\xD8" "f\0o\0o\0" "Z", 11), "foo", u"b"_qs,
         QByteArray("\xFF\xFE" "\x00\xD8" "b\0" "Z", 7)},
        {"utf16be-bom", QByteArray("\xFE\xFF" "\0f\0o\0o\0\r" "\0x", 12), "foo", u"ba"_qs,
         QByteArray("\xFE\xFF" "\0b\0a\0\r" "\0x", 10)},
        {"windows-1252", "caf\xE9 foo\r\n\x80\x81 foo", "foo", u"f\u00FCr \u20AC"_qs,
         "caf\xE9 f\xFCr \x80\r\n\x80\x81 f\xFCr \x80"},
        {"windows-1252-match-beyond-ascii", "\x93quoted\x94 caf\xE9", "caf\xC3\xA9", u"bar"_qs,
         "\x93quoted\x94 bar"},
        {"invalid-utf8", "ok \xC3 foo \xFF", "foo", u"\u00E9"_qs, "ok \xC3 \xE9 \xFF"},
    };
    for (const BytesCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(QString::fromLatin1(c.name) + u".htm"_qs, c.before);
        const PR::ReplaceResult r = replaceAll({file}, plain(QString::fromUtf8(c.find)), c.with);
        EXPECT_EQ(r.changed, QStringList{file});
        EXPECT_TRUE(r.skipped.isEmpty()) << (r.skipped.isEmpty() ? "" : r.skipped[0].reason.toStdString());
        // Bytes are compared in hex, so a wrong byte shows plainly in the failure message.
        EXPECT_EQ(readFile(file).toHex(' ').toStdString(), c.after.toHex(' ').toStdString());
    }
}

// Line and column count CR LF, a lone CR and a lone LF as one break each; the context is the
// match's own line, and a very long line is cut down around the match.
TEST_F(ProjectReplaceTest, HitsGiveLineColumnAndContext)
{
    const QByteArray longLine = QByteArray(100000, 'x') + " foo " + QByteArray(100000, 'y');
    const QString file = writeFile(u"lines.htm"_qs, "a\r\nb foo\rc\n\nfoo\n" + longLine);
    const PR::SearchResult s = PR::Search({file}, plain(u"foo"_qs));
    ASSERT_EQ(s.hits.size(), 3);
    EXPECT_EQ(std::tuple(s.hits[0].line, s.hits[0].column, s.hits[0].context), std::tuple(2, 3, u"b foo"_qs));
    EXPECT_EQ(std::tuple(s.hits[1].line, s.hits[1].column, s.hits[1].context), std::tuple(5, 1, u"foo"_qs));
    EXPECT_EQ(std::tuple(s.hits[2].line, s.hits[2].column), std::tuple(6, 100002));
    EXPECT_TRUE(s.hits[2].context.contains(u" foo "_qs));
    // The long line's context is cut to under 1,000 characters but still holds the match with a
    // space on either side.
    EXPECT_LT(s.hits[2].context.size(), 1000);
}

struct OptionsCase
{
    const char *name;
    QByteArray before;
    PR::Options options;
    QString with;
    QByteArray after;
};

TEST_F(ProjectReplaceTest, MatchCaseWholeWordAndRegularExpressions)
{
    // Builds Options in field order: find text, match case, whole word, regular expression.
    auto opt = [](const char *find, bool matchCase, bool wholeWord, bool regex) {
        return PR::Options{QString::fromUtf8(find), matchCase, wholeWord, regex};
    };
    // Whole word counts the underscore and é as word characters, so _foo and éfoo stay, while <b>
    // still matches whole. In replacements \1 and \2 insert groups, \0 inserts the whole match and
    // a doubled backslash gives one backslash. $ matches before CR LF and before a lone CR, ^
    // matches after any break, and matches of no length change nothing.
    const OptionsCase cases[] = {
        {"any-case", "Foo foo FOO", opt("foo", false, false, false), u"x"_qs, "x x x"},
        {"any-case-beyond-ascii", "\xC3\x89t\xC3\xA9 \xC3\xA9T\xC3\x89", opt("\xC3\xA9t\xC3\xA9", false, false, false),
         u"x"_qs, "x x"},
        {"match-case", "Foo foo FOO", opt("foo", true, false, false), u"x"_qs, "Foo x FOO"},
        {"whole-word", "foo food _foo foo. (foo) \xC3\xA9" "foo", opt("foo", true, true, false), u"x"_qs,
         "x food _foo x. (x) \xC3\xA9" "foo"},
        {"whole-word-tag", "<b><b>x</b>", opt("<b>", true, true, false), u"<i>"_qs, "<i><i>x</b>"},
        {"regex-captures", "mail me@host, you@there", opt("(\\w+)@(\\w+)", true, false, true), u"\\2 at \\1"_qs,
         "mail host at me, there at you"},
        {"regex-whole-match-and-backslash", "a1 b22", opt("\\d+", true, false, true), u"[\\0\\\\]"_qs,
         "a[1\\] b[22\\]"},
        {"regex-line-ends-crlf-and-cr", "ab\r\nab\rab", opt("b$", true, false, true), u"X"_qs, "aX\r\naX\raX"},
        {"regex-line-starts", "one\r\ntwo\nthree", opt("^t", true, false, true), u"T"_qs, "one\r\nTwo\nThree"},
        {"regex-any-case", "<TD>a</td>", opt("</?td>", false, false, true), u""_qs, "a"},
        {"regex-whole-word", "cat catalog cat", opt("c\\w\\w", true, true, true), u"dog"_qs, "dog catalog dog"},
        {"regex-empty-matches-ignored", "abc", opt("x*", true, false, true), u"-"_qs, "abc"},
    };
    for (const OptionsCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(QString::fromLatin1(c.name) + u".htm"_qs, c.before);
        const PR::ReplaceResult r = replaceAll({file}, c.options, c.with);
        EXPECT_TRUE(r.skipped.isEmpty());
        EXPECT_EQ(readFile(file).toStdString(), c.after.toStdString());
    }

    // A malformed expression gives an error and no hits, and an empty find text is an error too.
    const PR::SearchResult bad = PR::Search({writeFile(u"x.htm"_qs, "x")}, opt("(unclosed", true, false, true));
    EXPECT_FALSE(bad.error.isEmpty());
    EXPECT_TRUE(bad.hits.isEmpty());
    EXPECT_FALSE(PR::Search({writeFile(u"x.htm"_qs, "x")}, opt("", true, false, false)).error.isEmpty());
}

// Only the ticked hits change, in whichever order they come; the rest of each file stays.
TEST_F(ProjectReplaceTest, ReplacesOnlyTheTickedHits)
{
    // Hits run in file order, and by position within a file: a's are 0 to 2, b's is 3 and c's is
    // 4. Hits 2, 3 and 0 change a's third and first foo and b's foo, and changed still lists a
    // before b.
    const QString a = writeFile(u"a.htm"_qs, "foo 1 foo 2 foo 3");
    const QString b = writeFile(u"b.htm"_qs, "foo");
    const QString c = writeFile(u"c.htm"_qs, "foo");
    const PR::SearchResult s = PR::Search({a, b, c}, plain(u"foo"_qs));
    ASSERT_EQ(s.hits.size(), 5);
    const PR::ReplaceResult r = PR::Replace(s, {s.hits[2], s.hits[3], s.hits[0]}, u"bar"_qs, plain(u"foo"_qs));
    EXPECT_EQ(r.changed, (QStringList{a, b}));
    EXPECT_EQ(readFile(a), "bar 1 foo 2 bar 3");
    EXPECT_EQ(readFile(b), "bar");
    EXPECT_EQ(readFile(c), "foo");
}

// A file changed after the search is left as it now is and listed; its neighbours still change.
// So is one whose change keeps its size and time, and one an 8-bit encoding cannot take the
// replacement for.
TEST_F(ProjectReplaceTest, SkipsFilesChangedSinceTheSearchOrUnableToHoldTheReplacement)
{
    // Each of the four files holds one hit. After the search, one file is edited, one gets new
    // text of the same size, and the last is 8-bit and cannot encode the replacement.
    const QString changed = writeFile(u"changed.htm"_qs, "foo one");
    const QString sameSize = writeFile(u"same.htm"_qs, "foo two");
    const QString steady = writeFile(u"steady.htm"_qs, "foo three");
    const QString eightBit = writeFile(u"latin.htm"_qs, "foo \xE9");
    const PR::SearchResult s = PR::Search({changed, sameSize, steady, eightBit}, plain(u"foo"_qs));
    ASSERT_EQ(s.hits.size(), 4);

    writeFile(changed, "foo one, edited");
    QFile f(sameSize);
    const QDateTime time = QFileInfo(sameSize).lastModified();
    writeFile(sameSize, "foo TWO");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Putting the old modification time back shows that a change is caught even when size and time
    // both match the search's.
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    f.close();

    const PR::ReplaceResult r = PR::Replace(s, s.hits, u"\u4E2D"_qs, plain(u"foo"_qs));
    EXPECT_EQ(r.changed, QStringList{steady});
    // Skipped files come in search order and are left as they were, while steady.htm gets the
    // replacement in UTF-8.
    EXPECT_EQ(skippedFiles(r.skipped), (QStringList{changed, sameSize, eightBit}));
    EXPECT_EQ(r.skipped[0].reason, u"changed on disk since the search"_qs);
    EXPECT_EQ(readFile(changed), "foo one, edited");
    EXPECT_EQ(readFile(sameSize), "foo TWO");
    EXPECT_EQ(readFile(steady), "\xE4\xB8\xAD three");
    EXPECT_EQ(readFile(eightBit), "foo \xE9");
}

// Binary files, missing ones, folders and pipes are listed, never searched or waited on; text
// around them is searched.
TEST_F(ProjectReplaceTest, ListsBinaryAndUnreadableFiles)
{
    // The GIF has a NUL near its start and is listed as binary. late.htm has its NUL only after
    // 9,000 bytes and is still searched, giving the second hit.
    const QString binary = writeFile(u"pic.gif"_qs, QByteArray("GIF89a\0foo", 10));
    const QString lateNul = writeFile(u"late.htm"_qs, QByteArray(9000, 'a') + QByteArray("\0foo", 4));
    const QString missing = path(u"missing.htm"_qs);
    const QString folder = path(u"folder"_qs);
    QDir().mkpath(folder);
    const QString pipe = path(u"pipe.htm"_qs);
    test::Fifo fifo(pipe, 2000);
    ASSERT_TRUE(fifo.isMade());
    const QString loop = path(u"loop.htm"_qs);
    // A link to itself cannot be resolved, so loop.htm is unreadable.
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString text = writeFile(u"text.htm"_qs, "foo");

    const PR::SearchResult s = PR::Search({binary, missing, folder, pipe, loop, text, lateNul}, plain(u"foo"_qs));
    EXPECT_FALSE(fifo.released());
    EXPECT_EQ(skippedFiles(s.skipped), (QStringList{binary, missing, folder, pipe, loop}));
    EXPECT_EQ(s.skipped[0].reason, u"binary"_qs);
    for (const PR::Skipped &k : s.skipped.mid(1))
        EXPECT_TRUE(k.reason.startsWith(u"unreadable: "_qs)) << k.reason.toStdString();
    ASSERT_EQ(s.hits.size(), 2);
    EXPECT_EQ(s.hits[0].file, text);
    EXPECT_EQ(s.hits[1].file, lateNul);
}

// Undo puts back the old bytes of each file the last replace wrote, except one changed again
// since; a second undo has nothing left, and a new replace starts a new record.
TEST_F(ProjectReplaceTest, UndoLastRestoresTheOldBytes)
{
    const QByteArray oldA("\xEF\xBB\xBF" "foo\r\nfoo\r");
    const QByteArray oldB("caf\xE9 foo");
    const QString a = writeFile(u"a.htm"_qs, oldA);
    const QString b = writeFile(u"b.htm"_qs, oldB);
    const QString c = writeFile(u"c.htm"_qs, "foo");
    // The replace in c makes an older record. The replace on a and b is the last one, so undo
    // leaves c as bar.
    ASSERT_EQ(replaceAll({c}, plain(u"foo"_qs), u"bar"_qs).changed.size(), 1);
    ASSERT_EQ(replaceAll({a, b}, plain(u"foo"_qs), u"\u00E9\u00E9\u00E9\u00E9"_qs).changed, (QStringList{a, b}));

    // b is edited after the replace, so undo skips it and keeps the new text.
    writeFile(b, "edited after the replace");
    const PR::ReplaceResult undo = PR::UndoLast();
    EXPECT_EQ(undo.changed, QStringList{a});
    EXPECT_EQ(skippedFiles(undo.skipped), QStringList{b});
    EXPECT_EQ(readFile(a), oldA);
    EXPECT_EQ(readFile(b), "edited after the replace");
    EXPECT_EQ(readFile(c), "bar");

    // The first undo used up the record, so a second one restores and skips nothing.
    const PR::ReplaceResult again = PR::UndoLast();
    EXPECT_TRUE(again.changed.isEmpty());
    EXPECT_TRUE(again.skipped.isEmpty());
    EXPECT_EQ(readFile(c), "bar");
}

// A file open in an editor is searched in the editor's text and its new text goes to the editor;
// the disk copy is not touched. Text edited in the editor since the search is not overwritten.
TEST_F(ProjectReplaceTest, OpenFilesChangeInTheEditor)
{
    const QString open = writeFile(u"open.htm"_qs, "foo on disk\r\n");
    const QString edited = writeFile(u"edited.htm"_qs, "foo on disk");
    const QString onDiskOnly = writeFile(u"disk.htm"_qs, "foo");
    // open.htm's editor text differs from its disk copy and holds two foo; OpenText returns text
    // only for files in this map.
    QHash<QString, QString> editors{{open, u"foo in the editor\r\nfoo"_qs}, {edited, u"foo unsaved"_qs}};
    const PR::OpenText openText = [&](const QString &f) -> std::optional<QString> {
        if (editors.contains(f))
            return editors.value(f);
        return std::nullopt;
    };
    const PR::SearchResult s = PR::Search({open, edited, onDiskOnly}, plain(u"foo"_qs), nullptr, {}, openText);
    // There are two hits from open.htm's editor text and one each from edited.htm and disk.htm.
    // Hit 1 lies on the editor text's second line.
    ASSERT_EQ(s.hits.size(), 4);
    EXPECT_EQ(s.hits[1].context, u"foo"_qs);

    // More text is typed into edited.htm after the search, so its hits are stale and the file is
    // skipped.
    editors[edited] = u"foo unsaved, and more typed"_qs;
    QHash<QString, QString> handed;
    const PR::ReplaceResult r = PR::Replace(
        s, s.hits, u"bar"_qs, plain(u"foo"_qs), [&](const QString &f) { return editors.contains(f); },
        [&](const QString &f, const QString &text) { handed.insert(f, text); }, openText);
    EXPECT_EQ(r.toEditor, QStringList{open});
    // The editor receives its own text with both foo replaced and its CR LF kept, and open files'
    // disk copies stay as they were.
    EXPECT_EQ(handed, (QHash<QString, QString>{{open, u"bar in the editor\r\nbar"_qs}}));
    EXPECT_EQ(skippedFiles(r.skipped), QStringList{edited});
    EXPECT_EQ(r.changed, QStringList{onDiskOnly});
    EXPECT_EQ(readFile(open), "foo on disk\r\n");
    EXPECT_EQ(readFile(edited), "foo on disk");
    EXPECT_EQ(readFile(onDiskOnly), "bar");

    // Searched on disk, open in an editor holding other text by the time of the replace.
    const PR::SearchResult onDisk = PR::Search({open}, plain(u"foo"_qs));
    // Every file counts as open here, and the editor's text differs from the disk copy that was
    // searched. So open.htm is skipped and nothing is handed over.
    const PR::ReplaceResult late = PR::Replace(
        onDisk, onDisk.hits, u"bar"_qs, plain(u"foo"_qs), [](const QString &) { return true; },
        [&](const QString &, const QString &) { ADD_FAILURE() << "stale text handed over"; }, openText);
    EXPECT_EQ(skippedFiles(late.skipped), QStringList{open});
}

// On a disk too full for one file's new content, that file is listed and left as it was; the
// others change, keep their modes, leave no temporary behind, and undo puts them back.
TEST_F(ProjectReplaceTest, FileThatDoesNotFitIsSkippedAndTheOthersAreReplaced)
{
    // A 256 KiB file system is used, and the test is skipped when it cannot be mounted.
    test::SmallFileSystem fs(256 * 1024);
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    const QByteArray old = QByteArray("foo bar\r\n").repeated(400); // 4,000 bytes each
    QStringList files;
    for (const char *name : {"a.htm", "grows.htm", "b.htm", "c.htm"}) {
        files << fs.filePath(QLatin1String(name));
        ASSERT_TRUE(WriteFileBytes(files.last(), old));
    }
    const QString grows = files[1];
    // grows.htm holds 30,000 hits, and quux adds one byte to each, taking the file from 120,000 to
    // 150,000 bytes. That is more than the 64 KiB left free, while each other file grows by only
    // 400 bytes.
    const QByteArray bigger = QByteArray("foo ").repeated(30000); // 120 KB of hits
    ASSERT_TRUE(WriteFileBytes(grows, bigger));
    // One file gets mode 0604, so the test can check that the rewrite keeps the mode.
    ASSERT_EQ(::chmod(QFile::encodeName(files[2]).constData(), 0604), 0);
    const PR::SearchResult s = PR::Search(files, plain(u"foo"_qs));
    // Space is filled after the search, so only the replace runs short.
    ASSERT_TRUE(fs.leaveFree(64 * 1024));

    const PR::ReplaceResult r = PR::Replace(s, s.hits, u"quux"_qs, plain(u"foo"_qs));
    EXPECT_EQ(r.changed, (QStringList{files[0], files[2], files[3]}));
    ASSERT_EQ(skippedFiles(r.skipped), QStringList{grows});
    EXPECT_EQ(r.skipped[0].reason, u"not written: No space left on device"_qs);
    EXPECT_EQ(readFile(grows), bigger);
    const QByteArray replaced = QByteArray("quux bar\r\n").repeated(400);
    for (const QString &file : {files[0], files[2], files[3]})
        EXPECT_EQ(readFile(file), replaced) << file.toStdString();
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(files[2]).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    // Temporary files are recognised by kSaveTemporaryTag in their names; none may remain after
    // the failed write or after undo.
    const auto leftovers = [&] {
        return QDir(fs.path()).entryList({u"*"_qs + QLatin1String(kSaveTemporaryTag) + u"*"_qs}, QDir::Files | QDir::Hidden);
    };
    EXPECT_TRUE(leftovers().isEmpty());

    // Undo restores the three files that were written, and grows.htm, never written, is not among
    // them.
    const PR::ReplaceResult undo = PR::UndoLast();
    EXPECT_EQ(undo.changed, (QStringList{files[0], files[2], files[3]}));
    for (const QString &file : {files[0], files[2], files[3]})
        EXPECT_EQ(readFile(file), old) << file.toStdString();
    EXPECT_TRUE(leftovers().isEmpty());
}

// A search can be stopped from another thread; it says so and reports what it found so far.
TEST_F(ProjectReplaceTest, SearchStopsWhenCancelled)
{
    QStringList files;
    for (int i = 0; i < 200; ++i)
        files << writeFile(u"f%1.htm"_qs.arg(i), "foo");
    std::atomic_bool cancel{false};
    int lastDone = -1;
    const PR::SearchResult s = PR::Search(files, plain(u"foo"_qs), &cancel, [&](int done, int total) {
        EXPECT_EQ(total, 200);
        EXPECT_GE(done, lastDone);
        lastDone = done;
        // Cancelling is requested from the progress callback once ten files are done.
        if (done >= 10)
            cancel = true;
    });
    EXPECT_TRUE(s.cancelled);
    EXPECT_LT(lastDone, 200);
    // Each file holds one foo, so s.files and hits have the same count: at least 10 and fewer than
    // 200.
    EXPECT_GE(s.hits.size(), 10);
    EXPECT_LT(s.hits.size(), 200);
    EXPECT_EQ(s.files.size(), s.hits.size());
}

} // namespace
