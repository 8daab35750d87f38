/*
 * Checks how a desktop entry's Exec value is split and expanded, how the HTML handler is picked
 * from the association lists, and how a file or web address reaches that browser as whole
 * arguments that no shell reads. ProbeBrowser installs an entry and records each start, so tests
 * call OpenInBrowser or OpenAddressInBrowser and then read back the arguments and working
 * directory it got. The hostile names are shared across tests. The last checks in two tests look
 * for a marker file that appears only if a name or address was run as a command.
 */
#include "desktop/browser.h"

#include "support/probebrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace tw;
using tw::test::ProbeBrowser;

namespace {

// File names a shell would take apart or run; a browser must get each whole, as one argument.
const char *const kHostileNames[] = {
    "with blank.htm", "quote\"s and 'single'.htm", "semi;colon.htm", "$(touch pwned).htm",
    "back`touch pwned`tick.htm", "new\nline.htm", "-leading-dash.htm", "%u percent %f.htm",
};

// Creates the named file in dir with a small HTML body and returns its full path; a failed open is
// only a non-fatal expectation, so the test goes on and the later checks fail instead.
QString fileIn(const QTemporaryDir &dir, const QString &name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("<p>hi</p>");
    return path;
}

} // namespace

// SplitExecValue separates on runs of spaces or tabs, groups text in double quotes, keeps an empty
// quoted pair as an empty argument, and treats \s outside quotes as a separator, as the
// run\sspaced case splits into two.
TEST(ExecValue, SplitsByTheEntryQuotingRules)
{
    struct Case
    {
        const char *exec;
        QStringList expected;
    } cases[] = {
        {"browser  --new-window\t%U", {"browser", "--new-window", "%U"}},
        {R"("/opt/my browser/run" %u)", {"/opt/my browser/run", "%u"}},
        // Inside quotes, \" \` \$ and \\ stand for the character (the value's own \\ comes first).
        {R"(sh -c "echo \\"a\\" \\$HOME \\`x\\` \\\\")", {"sh", "-c", R"(echo "a" $HOME `x` \)"}},
        {R"(run "" last)", {"run", "", "last"}},
        {R"(run\sspaced)", {"run", "spaced"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exec);
        const auto split = SplitExecValue(QString::fromUtf8(c.exec));
        ASSERT_TRUE(split);
        EXPECT_EQ(*split, c.expected);
    }
    // A quote left open, or a quoted part joined to unquoted text on either side, makes
    // SplitExecValue return an empty result rather than a partial split.
    for (const char *malformed : {R"(run "unfinished)", R"(run ab"cd")", R"(run "ab"cd)"})
        EXPECT_FALSE(SplitExecValue(QString::fromUtf8(malformed))) << malformed;
}

// For every hostile name the local path and its fully encoded file URL are built once; each Exec
// form must expand to program b with the path or URL kept in one piece, even when the code sits
// inside a longer argument such as --url=%u.
TEST(ExecValue, FileCodesBecomeOneArgumentWhateverTheName)
{
    DesktopEntry entry;
    entry.path = QStringLiteral("/apps/b.desktop");
    entry.name = QStringLiteral("Browser Name");
    entry.icon = QStringLiteral("web");
    for (const char *raw : kHostileNames) {
        const QString path = QStringLiteral("/home/u/site/") + QString::fromUtf8(raw);
        const QString url = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        SCOPED_TRACE(raw);
        // In the last case %i becomes two arguments, --icon and the entry's icon, while %c gives
        // the name, %k the entry's path, %% a literal percent and %F the plain local path.
        struct Case
        {
            const char *exec;
            QStringList arguments;
        } cases[] = {
            {"b %U", {url}},
            {"b %f", {path}},
            {"b --url=%u --x", {"--url=" + url, "--x"}},
            {"b --new-tab", {"--new-tab", url}}, // no file code: the URL goes last
            {"b %i %c %k %d %% %F", {"--icon", "web", "Browser Name", "/apps/b.desktop", "%", path}},
        };
        for (const Case &c : cases) {
            entry.exec = QString::fromUtf8(c.exec);
            const auto call = ExpandDesktopEntry(entry, path);
            ASSERT_TRUE(call) << c.exec;
            EXPECT_EQ(call->program, "b");
            EXPECT_EQ(call->arguments, c.arguments) << c.exec;
        }
        // The encoded URL must map back to the same path, so the %U and %u expectations really
        // name the file.
        EXPECT_EQ(QUrl(url).toLocalFile(), path) << "the URL names the same file";
    }
    // An Exec value that cannot be split makes ExpandDesktopEntry return an empty result.
    entry.exec = QStringLiteral("\"unfinished %U");
    EXPECT_FALSE(ExpandDesktopEntry(entry, QStringLiteral("/a.htm")));
}

// Each step writes one more source and the pick moves to it: mimeinfo.cache alone, then the system
// mimeapps.list over it, then the user's config list, then a list kept for the current desktop
// over all of them.
TEST(DefaultBrowser, ChosenFromTheListsInTheirOrder)
{
    ProbeBrowser probe;
    ASSERT_TRUE(probe.isValid());
    EXPECT_EQ(DefaultDesktopEntryFile("text/html"), QString()) << "nothing registered yet";

    // Five entries are installed, each under its own id, so a wrong pick shows in the returned
    // path.
    for (const char *id : {"user.desktop", "desk.desktop", "system.desktop", "cached.desktop", "hidden.desktop"})
        probe.install(QStringLiteral("run-") + QLatin1String(id), false, QLatin1String(id));
    // Rewrites the hidden entry's file with Hidden=true; it stays on disk but must not be chosen.
    probe.writeFile("data/applications/hidden.desktop", "[Desktop Entry]\nExec=x\nHidden=true\n");
    const QString apps = probe.path("data/applications/");

    probe.writeFile("data/applications/mimeinfo.cache", "[MIME Cache]\ntext/html=cached.desktop;\n");
    EXPECT_EQ(DefaultDesktopEntryFile("text/html"), apps + "cached.desktop") << "installed handler without a default";

    probe.writeFile("system-config/mimeapps.list", "[Default Applications]\ntext/html=system.desktop\n");
    EXPECT_EQ(DefaultDesktopEntryFile("text/html"), apps + "system.desktop");

    // Entries that are not installed, or hidden, are passed over; other groups and types do not count.
    probe.writeFile("config/mimeapps.list", "[Added Associations]\ntext/html=desk.desktop;\n"
                                            "[Default Applications]\ntext/plain=desk.desktop\n"
                                            "text/html=gone.desktop;hidden.desktop;user.desktop;\n");
    // Tracing the Default Applications line: gone.desktop has no file and hidden.desktop is
    // hidden, so the third name, user.desktop, is returned.
    EXPECT_EQ(DefaultDesktopEntryFile("text/html"), apps + "user.desktop");

    probe.writeFile("config/mydesk-mimeapps.list", "[Default Applications]\ntext/html=desk.desktop\n");
    // MyDesk, the second name in the colon-separated list, matches the lower-case file
    // mydesk-mimeapps.list, and that list is then read before config/mimeapps.list.
    qputenv("XDG_CURRENT_DESKTOP", "Other:MyDesk");
    EXPECT_EQ(DefaultDesktopEntryFile("text/html"), apps + "desk.desktop") << "a desktop's own list comes first";
}

// An entry that no list or cache names gives NoBrowser with a reason, and the probe is never
// started.
TEST(OpenInBrowser, NoBrowserWhenNothingIsRegistered)
{
    ProbeBrowser probe;
    probe.install(QStringLiteral("\"@PROBE@\" %U"), false); // installed, but the default of nothing
    QTemporaryDir dir;
    QString reason;
    EXPECT_EQ(OpenInBrowser(fileIn(dir, "a.htm"), &reason), BrowserStart::NoBrowser);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(probe.callCount(), 0);
}

// A missing absolute path, an Exec value that does not split, and a bare program found nowhere
// each give Failed rather than NoBrowser, always with a reason.
TEST(OpenInBrowser, AMissingOrBrokenProgramIsAFailure)
{
    QTemporaryDir dir;
    const QString file = fileIn(dir, "a.htm");
    for (const char *exec : {"/nonexistent/browser %U", "\"unfinished %U", "no-such-browser-anywhere %U"}) {
        ProbeBrowser probe;
        probe.install(QLatin1String(exec));
        QString reason;
        EXPECT_EQ(OpenInBrowser(file, &reason), BrowserStart::Failed) << exec;
        EXPECT_FALSE(reason.isEmpty()) << exec;
    }
}

TEST(OpenInBrowser, TheProbeGetsEachFileWholeInItsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *exec : {"\"@PROBE@\" %U", "\"@PROBE@\" --new-tab %f"}) {
        for (const char *raw : kHostileNames) {
            SCOPED_TRACE(std::string(exec) + " / " + raw);
            ProbeBrowser probe;
            probe.install(QLatin1String(exec));
            const QString file = fileIn(dir, QString::fromUtf8(raw));
            QString reason;
            ASSERT_EQ(OpenInBrowser(file, &reason), BrowserStart::Started) << reason.toStdString();
            const auto call = probe.call();
            ASSERT_TRUE(call) << "the probe never ran";
            const QStringList args = call->arguments;
            // %U must arrive as exactly one URL argument that maps back to the file; %f arrives as
            // the plain path after the fixed option.
            if (QString::fromLatin1(exec).contains("%U")) {
                ASSERT_EQ(args.size(), 1) << args.join('|').toStdString();
                EXPECT_EQ(QUrl(args[0]).toLocalFile(), file);
            } else {
                EXPECT_EQ(args, QStringList({"--new-tab", file}));
            }
            // Both sides are canonicalised so that links in the temporary path do not make the
            // same folder compare unequal; the browser must start in the file's own folder.
            EXPECT_EQ(QFileInfo(call->workingDirectory).canonicalFilePath(), QFileInfo(dir.path()).canonicalFilePath());
        }
    }
    // A name like $(touch pwned).htm would leave a file called pwned behind if a shell had
    // expanded it, so its absence in the file's folder and in the current directory shows no name
    // was run.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("pwned"))) << "a name was run as a command";
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned"))) << "a name was run as a command";
}

TEST(OpenAddressInBrowser, TheAddressIsOneArgumentAndOnlyWebAddressesGo)
{
    // A browser registered for pages takes web addresses too; the address is one argument, its
    // characters never read by a shell.
    const char *const addresses[] = {"https://example.invalid/a b/?q=$(touch pwned)&x='1';touch pwned",
                                     "http://example.invalid/%22quoted%22#part", "mailto:someone@example.invalid"};
    // The third Exec value has no file code, so the address goes last; with %f the address is
    // passed as it is, not turned into a path.
    for (const char *exec : {"\"@PROBE@\" %U", "\"@PROBE@\" --new-tab %f", "\"@PROBE@\""}) {
        for (const char *raw : addresses) {
            SCOPED_TRACE(std::string(exec) + " / " + raw);
            ProbeBrowser probe;
            probe.install(QLatin1String(exec));
            const QUrl address(QString::fromUtf8(raw));
            QString reason;
            ASSERT_EQ(OpenAddressInBrowser(address, &reason), BrowserStart::Started) << reason.toStdString();
            const auto call = probe.call();
            ASSERT_TRUE(call) << "the probe never ran";
            // The expected argument is the fully encoded form of the parsed address, so the space
            // in the first address reaches the browser as %20.
            QStringList expected = {address.toString(QUrl::FullyEncoded)};
            if (QString::fromLatin1(exec).contains("--new-tab"))
                expected.prepend(QStringLiteral("--new-tab"));
            EXPECT_EQ(call->arguments, expected);
        }
    }
    // Script, local-file, the program's own page scheme and a string with no scheme each give
    // Failed and leave the probe uncalled.
    for (const char *refused : {"javascript:alert(1)", "file:///etc/passwd", "twpage:/home/u/a.htm", "not an address"}) {
        SCOPED_TRACE(refused);
        ProbeBrowser probe;
        probe.install(QStringLiteral("\"@PROBE@\" %U"));
        EXPECT_EQ(OpenAddressInBrowser(QUrl(QString::fromUtf8(refused))), BrowserStart::Failed);
        EXPECT_EQ(probe.callCount(), 0) << "the browser was started";
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("pwned"))) << "an address was run as a command";
}

// The service comes from the program named in the command: the first kind gets topic WWW_OpenURL
// and the quoted file: URL followed by fixed empty fields; a program of neither kind gives no
// request.
TEST(BrowserDde, RequestTextsByTheBrowserNamedInTheCommand)
{
    const QString file = QStringLiteral("C:\\web\\a.htm");
    auto ie = BrowserDdeRequest(QStringLiteral("C:\\Program Files\\Plus!\\IEXPLORE.EXE -nohome"), file);
    ASSERT_TRUE(ie);
    EXPECT_EQ(ie->service, "IExplore");
    EXPECT_EQ(ie->topic, "WWW_OpenURL");
    EXPECT_EQ(ie->command, "\"file:C:\\web\\a.htm\",,-1,,,,,");
    // Named both ways, the first kind wins.
    auto ns = BrowserDdeRequest(QStringLiteral("c:\\netscape\\iexplore-shim.exe"), file);
    ASSERT_TRUE(ns);
    EXPECT_EQ(ns->service, "Netscape");
    EXPECT_EQ(ns->command, "file:///C:\\web\\a.htm");
    EXPECT_FALSE(BrowserDdeRequest(QStringLiteral("C:\\Apps\\other.exe"), file));
}
