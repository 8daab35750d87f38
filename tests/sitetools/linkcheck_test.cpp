/*
 * Tests LinkCheck::Check on site folders built in a temporary home. Each case writes its pages,
 * symbolic links and Publish folder list beside two fixed pages, hands every file to the check and
 * compares the findings with the expected lines. Before comparing, findings are shortened to
 * relative path, line, severity and message. Other tests show that findings come back sorted,
 * carry the reference as written and stay complete on very large or repetitive pages. They also
 * show that progress reaches the total and that cancelling returns no findings.
 */
#include "sitetools/linkcheck.h"

#include "support/testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringEncoder>

using namespace tw;

namespace {

using Severity = SiteFinding::Severity;

// Maps a severity to the word used in the expected lines; anything other than Error or Warning
// reads as info.
const char *severityName(Severity s)
{
    return s == Severity::Error ? "error" : s == Severity::Warning ? "warning" : "info";
}

// One scenario: a label shown on failure, files to write, the Publish folder's files, and the
// findings expected besides the two from ok.htm.
struct SiteCase {
    const char *what;
    QList<QPair<QString, QByteArray>> files;  // relative name and bytes ("$SITE" is the site's folder);
                                              // "->target" makes a symbolic link
    QStringList publish;                      // relative names of the Publish folder's files
    QStringList expected;                     // "file:line: severity: message"
};

class LinkCheckTest : public test::TempHome
{
protected:
    QString site() const { return path(QStringLiteral("site")); }

    // Writes the case's files beside pages that must not be reported, and checks the lot.
    QList<SiteFinding> checkSite(const SiteCase &c)
    {
        QList<QPair<QString, QByteArray>> files = {
            {"index.htm", "<a href=\"ok.htm\">ok</a>\n<h1 id=\"main\">"},
            {"ok.htm", "<!-- <a href=\"gone1.htm\"> -->\n"
                       "<script>document.write('<img src=\"gone2.gif\">');</script>\n"
                       "<a href=\"http://example.com/x\">ext</a> <a href=\"index.htm#main\">home</a>\n"
                       "<a href=\"mailto:a@example.com\">mail</a> <a href=\"javascript:void(0)\">js</a>"},
        };
        files += c.files;
        for (const auto &[name, bytes] : files) {
            const QString p = QDir(site()).filePath(name);
            // A value starting with "->" makes a symbolic link to the rest of the value. The
            // link's folder is made first, since no file is written there.
            if (bytes.startsWith("->")) {
                QDir().mkpath(QFileInfo(p).absolutePath());
                QFile::link(QString::fromUtf8(bytes.mid(2)), p);
            } else {
                // "$SITE" becomes the site's absolute path, so file: URLs can point inside the
                // site.
                writeFile(p, QByteArray(bytes).replace("$SITE", site().toUtf8()));
            }
        }
        LinkCheck::Site s;
        // System and Hidden make the iterator also list entries such as looping links, so loop.htm
        // reaches the check and can be reported as unreadable.
        QDirIterator it(site(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            s.files << it.next();
        for (const QString &p : c.publish)
            s.publishFiles << QDir(site()).filePath(p);
        return LinkCheck::Check(s);
    }

    // Renders findings in the form of SiteCase::expected: paths relative to the site, with the
    // column left out.
    QStringList describe(const QList<SiteFinding> &findings) const
    {
        QStringList out;
        for (const SiteFinding &f : findings)
            out << QStringLiteral("%1:%2: %3: %4")
                       .arg(QDir(site()).relativeFilePath(f.file))
                       .arg(f.line)
                       .arg(QLatin1String(severityName(f.severity)), f.message);
        return out;
    }
};

// Encodes text as UTF-16LE and puts the FF FE byte-order mark in front by hand.
QByteArray utf16le(const QString &text)
{
    QStringEncoder enc(QStringConverter::Utf16LE);
    return QByteArray("\xFF\xFE") + QByteArray(enc(text));
}

} // namespace

TEST_F(LinkCheckTest, ReportsEachProblemKindAndNothingElse)
{
    const QString ext = QStringLiteral("ok.htm:3: info: external link, not checked");
    const QString mail = QStringLiteral("ok.htm:4: info: external link, not checked");
    // A link to a name, as with #there, or to #top gives nothing. A base of "../" sends pic.gif to
    // the site root, so only.gif, present only in sub/, is not found. A base on a server makes
    // nope.gif external. The explicit length 15 keeps the binary page's NUL bytes. d1 and d2 link
    // to each other, yet the lookup of d1/x.gif ends as file not found.
    const SiteCase cases[] = {
        {"missing file", {{"p.htm", "<p>\n<img src=\"nope.gif\">"}}, {}, {"p.htm:2: error: file not found"}},
        {"letter case differs, in a folder's name too",
         {{"images/logo.gif", "GIF"}, {"p.htm", "<img src=\"Images/Logo.GIF\"> <img src=\"images/logo.gif\">"}},
         {},
         {"p.htm:1: error: exists only as \"images/logo.gif\" (letter case differs)"}},
        {"fragment missing in the target and in the page itself",
         {{"p.htm", "<a href=\"ok.htm#nowhere\">\n<a name=\"there\"><a href=\"#here\"><a href=\"#there\"><a href=\"#top\">"}},
         {},
         {"p.htm:1: warning: no id or name \"nowhere\" in the target page",
          "p.htm:2: warning: no id or name \"here\" in this page"}},
        {"percent-decoded, query and fragment dropped",
         {{"my page.htm", "<p id=\"sec\">"}, {"p.htm", "<a href=\"my%20page.htm?x=1&amp;y=2#sec\">"}},
         {},
         {}},
        {"relative base",
         {{"pic.gif", "GIF"}, {"sub/only.gif", "GIF"}, {"sub/p.htm", "<base href=\"../\">\n<img src=\"pic.gif\">\n<img src=\"only.gif\">"}},
         {},
         {"sub/p.htm:3: error: file not found"}},
        {"style url() and srcset candidates",
         {{"a.gif", "GIF"},
          {"p.htm", "<div style=\"background: url('gone.png')\">\n<img srcset=\"a.gif 1x, gone2.gif 2x\">\n"
                    "<style>\nb { background: url(a.gif) } i { background: url(\"gone3.gif\") }\n</style>"}},
         {},
         {"p.htm:1: error: file not found", "p.htm:2: error: file not found", "p.htm:4: error: file not found"}},
        {"Publish folder: a file left out of it, and a page nothing links to",
         {{"draft.htm", "<p>"},
          {"pub/index.htm", "<a href=\"../draft.htm\">\n<a href=\"two.htm\">\n<a href=\"/two.htm\">"},
          {"pub/two.htm", "<a href=\"index.htm\">"},
          {"pub/lonely.htm", "<a href=\"two.htm\">"}},
         {"pub/index.htm", "pub/two.htm", "pub/lonely.htm"},
         {"pub/index.htm:1: warning: not in the Publish folder: it will be missing on the server",
          "pub/lonely.htm:0: info: nothing links to this page"}},
        {"folders, file: URLs and a base on a server",
         {{"sub/a.gif", "GIF"},
          {"p.htm", "<a href=\"sub/\"><a href=\"ok.htm/\">\n<img src=\"file://$SITE/sub/a.gif\"><img src=\"file://$SITE/sub/b.gif\">"},
          {"q.htm", "<base href=\"http://example.com/\"><img src=\"nope.gif\">"}},
         {},
         {"p.htm:1: error: file not found", "p.htm:2: error: file not found", "q.htm:1: info: external link, not checked"}},
        {"binary page", {{"p.htm", QByteArray("<a href=\"x\">\0\1\2", 15)}}, {}, {"p.htm:0: info: binary file, skipped"}},
        {"unreadable page and a folder loop",
         {{"loop.htm", "->loop.htm"}, {"d1", "->d2"}, {"d2", "->d1"}, {"p.htm", "<img src=\"d1/x.gif\">"}},
         {},
         {"loop.htm:0: warning: cannot read the file: Too many levels of symbolic links", "p.htm:1: error: file not found"}},
        {"UTF-16 and 8-bit pages are decoded",
         {{QStringLiteral("caf\u00e9.gif"), "GIF"},
          {"u16.htm", utf16le(QStringLiteral("<img src=\"caf\u00e9.gif\">\n<img src=\"nope.gif\">"))},
          {"latin.htm", "<img src=\"caf\xE9.gif\">"}},
         {},
         {"u16.htm:2: error: file not found"}},
    };
    for (const SiteCase &c : cases) {
        // The site folder is emptied before each case, so no earlier file is found or reported.
        QDir(site()).removeRecursively();
        QStringList expected = c.expected;
        expected << ext << mail;
        // Both lists are sorted, so this test ignores the order of findings; the next test checks
        // that order.
        expected.sort();
        QStringList got = describe(checkSite(c));
        got.sort();
        EXPECT_EQ(got.join(u'\n').toStdString(), expected.join(u'\n').toStdString()) << c.what;
    }
}

TEST_F(LinkCheckTest, FindingsAreSortedAndCarryTheReferenceAsWritten)
{
    const auto findings = checkSite({"", {{"a.htm", "\n  <img src=\"x%2Egif\"> <img src=\"y.gif\">"}}, {}, {}});
    ASSERT_GE(findings.size(), 2);
    EXPECT_EQ(findings[0].reference, QStringLiteral("x%2Egif"));
    EXPECT_EQ(findings[0].line, 2);
    EXPECT_EQ(findings[0].column, 13);
    EXPECT_EQ(findings[1].column, 33);
    for (qsizetype i = 1; i < findings.size(); ++i) {
        const auto &a = findings[i - 1];
        const auto &b = findings[i];
        // Each neighbouring pair must be in order of file, then line, then column.
        EXPECT_TRUE(a.file < b.file || (a.file == b.file && (a.line < b.line || (a.line == b.line && a.column <= b.column))));
    }
}

// A large page, a page linking to itself many times, cancelling and progress.
TEST_F(LinkCheckTest, LargeAndRepetitivePagesFinish)
{
    // The page is at least 20 MiB, and every line links to its own #x, which exists, so none of
    // those links is reported.
    QByteArray big = "<p id=\"x\">\n";
    const QByteArray line = "<p>filler text <a href=\"big.htm#x\">again</a> and <b>more</b></p>\n";
    while (big.size() < 20 * 1024 * 1024)
        big += line;
    // Lines are counted before the missing link is appended without a line break, so that link
    // sits on line bigLines + 1.
    const int bigLines = int(big.count('\n'));
    big += "<a href=\"missing.htm\">";

    // self.htm holds 20,000 links on one line: half reach its own id and half a missing one. Each
    // missing one must be reported, with none merged.
    QByteArray self = "<a id=\"x\">";
    for (int i = 0; i < 10000; ++i)
        self += "<a href=\"self.htm#x\"><a href=\"#gone\">";

    const auto findings = checkSite({"", {{"big.htm", big}, {"self.htm", self}}, {}, {}});
    int gone = 0;
    bool bigReported = false;
    for (const SiteFinding &f : findings) {
        if (f.file.endsWith(QLatin1String("self.htm")) && f.message == QLatin1String("no id or name \"gone\" in this page"))
            ++gone;
        else if (f.file.endsWith(QLatin1String("big.htm")))
            bigReported = f.line == bigLines + 1 && f.message == QLatin1String("file not found");
    }
    EXPECT_EQ(gone, 10000);
    EXPECT_TRUE(bigReported);
}

TEST_F(LinkCheckTest, CancelStopsAndProgressReachesTheEnd)
{
    // There are 200 pages, each with one missing image, so a full run gives 200 findings.
    for (int i = 0; i < 200; ++i)
        writeFile(QStringLiteral("site/p%1.htm").arg(i), "<img src=\"nope.gif\">");
    LinkCheck::Site s;
    for (int i = 0; i < 200; ++i)
        s.files << path(QStringLiteral("site/p%1.htm").arg(i));

    int lastDone = -1, lastTotal = -1;
    // Progress must never go backwards and must end with done equal to total.
    const auto all = LinkCheck::Check(s, nullptr, [&](int done, int total) {
        EXPECT_GE(done, lastDone);
        lastDone = done;
        lastTotal = total;
    });
    EXPECT_EQ(all.size(), 200);
    EXPECT_EQ(lastDone, lastTotal);

    std::atomic_bool cancel = false;
    int calls = 0;
    // Cancelling on the first progress call leaves no findings at all, not a partial list.
    const auto some = LinkCheck::Check(s, &cancel, [&](int, int) {
        if (++calls == 1)
            cancel = true;
    });
    EXPECT_TRUE(some.isEmpty());
}
