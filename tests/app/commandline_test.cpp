/*
 * Tests ParseCommandLine and its helpers against tables of argument vectors, checking the chosen
 * mode and the Qt arguments, document name, project, switches or files it extracts. Further tests
 * read the desktop entry and the manual page from DESKTOP_SOURCE_DIR and check that both agree
 * with the parser and with CommandLineUsage. Others check that a name whose bytes are not UTF-8 is
 * refused with a readable description. The last two start a window through the WindowTest fixture
 * and run the built program as a separate process, to see a refused name reported and nothing
 * opened or overwritten.
 */
#include "app/commandline.h"
#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "support/windowtest.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

using namespace tw;

namespace {

using Args = QList<QByteArray>;

TEST(CommandLineTest, FileNamesAreNeverTakenForQtOptions)
{
    // A case holds the full argv, the expected mode, the Qt arguments expected after the program
    // name, and the document name that the remaining words make when joined by single spaces.
    struct Case {
        Args argv;
        CommandLine::Mode mode;
        Args qt;           // after the program name
        QByteArray document;
    };
    using M = CommandLine::Mode;
    // Qt's own single-dash options such as -reverse or -style are never passed to Qt. Only the
    // double-dash forms are, rewritten with one dash, so --style=fusion becomes -style fusion.
    // After --, every word belongs to the document name. An option after a document name, or two
    // modes together, is an error.
    const Case cases[] = {
        {{"tw", "-reverse"}, M::Editor, {}, "-reverse"},
        {{"tw", "-style", "page.htm"}, M::Editor, {}, "-style page.htm"},
        {{"tw", "-platform", "page.htm"}, M::Editor, {}, "-platform page.htm"},
        {{"tw", "a page.htm"}, M::Editor, {}, "a page.htm"},
        {{"tw", "a", "page.htm"}, M::Editor, {}, "a page.htm"},
        {{"tw", "--", "--reverse"}, M::Editor, {}, "--reverse"},
        {{"tw", "--", "--export-rtf", "x"}, M::Editor, {}, "--export-rtf x"},
        {{"tw", "--platform", "offscreen", "p.htm"}, M::Editor, {"-platform", "offscreen"}, "p.htm"},
        {{"tw", "--style=fusion", "--reverse", "--", "-x"}, M::Editor, {"-style", "fusion", "-reverse"}, "-x"},
        {{"tw", "caf\xe9.htm"}, M::Editor, {}, "caf\xe9.htm"},
        {{"tw"}, M::Editor, {}, ""},
        {{"tw", "--bogus"}, M::Error, {}, ""},
        {{"tw", "--platform"}, M::Error, {}, ""},
        {{"tw", "--reverse=1"}, M::Error, {}, ""},
        {{"tw", "page.htm", "--export-rtf"}, M::Error, {}, ""},
        {{"tw", "--help"}, M::Help, {}, ""},
        {{"tw", "--version"}, M::Version, {}, ""},
        {{"tw", "--", "--help"}, M::Editor, {}, "--help"},
        {{"tw", "page.htm", "--help"}, M::Error, {}, ""}, // not a request for help: a mistake to point out
        {{"tw", "--help", "--version"}, M::Error, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.argv.join(' ').toStdString());
        const CommandLine cl = ParseCommandLine(c.argv);
        EXPECT_EQ(cl.mode, c.mode);
        // Help and Version carry no other fields to check, and an Error only needs a message.
        if (c.mode == M::Help || c.mode == M::Version)
            continue;
        if (c.mode == M::Error) {
            EXPECT_FALSE(cl.error.isEmpty());
            continue;
        }
        // In each Editor case, qtArguments begins with the program name; the --platform case, for
        // example, expects tw -platform offscreen.
        EXPECT_EQ(cl.qtArguments, Args{"tw"} + c.qt);
        EXPECT_EQ(cl.document, c.document);
    }
    // In export mode the words after --export-rtf are kept as they are, even -in.htm and a lone
    // dash.
    const CommandLine exportLine = ParseCommandLine({"tw", "--export-rtf", "-in.htm", "-"});
    EXPECT_EQ(exportLine.mode, CommandLine::Mode::ExportRtf);
    EXPECT_EQ(exportLine.exportArguments, (Args{"-in.htm", "-"}));
}

TEST(CommandLineTest, PublishTakesOneProjectNameAndItsSwitches)
{
    struct Case {
        Args argv;
        CommandLine::Mode mode;
        QString project;
        bool passwordStdin;
        bool dryRun;
    };
    using M = CommandLine::Mode;
    // The project name may follow the switches and may itself start with a dash. --changed is
    // accepted, but --changed-only, a second name, or a document before --publish is an error.
    const Case cases[] = {
        {{"tw", "--publish", "My Site"}, M::Publish, QStringLiteral("My Site"), false, false},
        {{"tw", "--publish", "My Site", "--password-stdin", "--dry-run"}, M::Publish, QStringLiteral("My Site"), true, true},
        {{"tw", "--publish", "--dry-run", "-x"}, M::Publish, QStringLiteral("-x"), false, true},
        {{"tw", "--publish", "--changed", "Site"}, M::Publish, QStringLiteral("Site"), false, false},
        {{"tw", "--publish"}, M::Error, QString(), false, false},
        {{"tw", "--publish", "--password-stdin"}, M::Error, QString(), true, false},
        {{"tw", "--publish", "A", "B"}, M::Error, QStringLiteral("A"), false, false},
        {{"tw", "--publish", "A", "--changed-only"}, M::Error, QStringLiteral("A"), false, false},
        {{"tw", "page.htm", "--publish", "A"}, M::Error, QString(), false, false},
    };
    for (const Case &c : cases) {
        const CommandLine cl = ParseCommandLine(c.argv);
        const std::string line = c.argv.join(' ').toStdString();
        EXPECT_EQ(cl.mode, c.mode) << line;
        // The switch fields are compared only in Publish mode; the project and flags given for the
        // error rows are never checked.
        if (c.mode == M::Publish) {
            EXPECT_EQ(cl.publishProject, c.project) << line;
            EXPECT_EQ(cl.passwordStdin, c.passwordStdin) << line;
            EXPECT_EQ(cl.dryRun, c.dryRun) << line;
        } else {
            EXPECT_FALSE(cl.error.isEmpty()) << line;
        }
    }
}

TEST(CommandLineTest, ChecksTakeOneProjectAndValidateTakesFiles)
{
    struct Case {
        Args argv;
        CommandLine::Mode mode;
        QString project;
        Args files;
    };
    using M = CommandLine::Mode;
    // --check and --check-links take exactly one project, which may start with a dash, though an
    // option name such as --dry-run is not taken for one. --validate takes one or more files,
    // which may also start with a dash.
    const Case cases[] = {
        {{"tw", "--check", "My Site"}, M::Check, QStringLiteral("My Site"), {}},
        {{"tw", "--check-links", "-x"}, M::CheckLinks, QStringLiteral("-x"), {}},
        {{"tw", "--validate", "a.htm", "-b.html"}, M::Validate, QString(), {"a.htm", "-b.html"}},
        {{"tw", "--check"}, M::Error, QString(), {}},
        {{"tw", "--check", "A", "B"}, M::Error, QString(), {}},
        {{"tw", "--check-links", "--dry-run"}, M::Error, QString(), {}},
        {{"tw", "--validate"}, M::Error, QString(), {}},
        {{"tw", "page.htm", "--check", "A"}, M::Error, QString(), {}},
    };
    for (const Case &c : cases) {
        const CommandLine cl = ParseCommandLine(c.argv);
        const std::string line = c.argv.join(' ').toStdString();
        EXPECT_EQ(cl.mode, c.mode) << line;
        if (c.mode == M::Error)
            EXPECT_FALSE(cl.error.isEmpty()) << line;
        // Unlike the publish test, the project and the file list are compared in every row, so an
        // error must leave both of them empty.
        EXPECT_EQ(cl.checkProject, c.project) << line;
        EXPECT_EQ(cl.validateFiles, c.files) << line;
    }
}

QByteArray desktopFile(const char *name)
{
    // DESKTOP_SOURCE_DIR is a string macro joined here by literal concatenation. A failed open is
    // recorded, and readAll then gives empty bytes.
    QFile f(QStringLiteral(DESKTOP_SOURCE_DIR "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// A file manager opening several pages with the installed entry: one start for each page with
// %f or %u, one start for all of them with %F or %U.
TEST(CommandLineTest, TheDesktopEntryOpensEveryPageItIsGiven)
{
    QByteArray exec;
    // Keeps the last Exec= line, without its key and surrounding whitespace.
    for (const QByteArray &line : desktopFile("tagwright.desktop").split('\n'))
        if (line.startsWith("Exec="))
            exec = line.mid(5).trimmed();
    ASSERT_FALSE(exec.isEmpty());
    const Args pages{"/web/index.htm", "/web/about us.htm"};
    // The desktop entry field codes %f and %u take one file per start, and %F and %U take a list.
    // The test builds the argv a launcher would build for two pages, one of them with a space in
    // its name.
    const bool onePerStart = exec.contains("%f") || exec.contains("%u");
    QList<Args> starts;
    for (const Args &given : onePerStart ? QList<Args>{{pages[0]}, {pages[1]}} : QList<Args>{pages}) {
        Args argv;
        // Exec is split on single spaces with no quoting rules. The field code is replaced by the
        // page names as separate words, so "about us" stays inside one argument.
        for (const QByteArray &word : exec.split(' ')) {
            if (word == "%f" || word == "%F" || word == "%u" || word == "%U")
                argv << given;
            else
                argv << word;
        }
        starts << argv;
    }
    Args opened;
    for (const Args &argv : starts) {
        const CommandLine cl = ParseCommandLine(argv);
        EXPECT_EQ(cl.mode, CommandLine::Mode::Editor) << argv.join(' ').toStdString();
        opened << cl.document;
    }
    // Every start must open its page, and the pages must come back in order. With %F, both names
    // would reach one start, the parser would join them into a single document name, and the
    // comparison would fail.
    EXPECT_EQ(opened, pages) << exec.toStdString();
}

// Every option --help lists is in the manual page and the other way round, and each works as the
// help shows it.
TEST(CommandLineTest, HelpAndManualPageNameTheSameOptions)
{
    // Collects each distinct long option name, sorted, so the two lists compare regardless of
    // order and repeats.
    const QRegularExpression option(QStringLiteral("--[a-z][a-z-]*"));
    auto options = [&](const QString &text) {
        QStringList found;
        for (const QRegularExpressionMatch &m : option.globalMatch(text))
            found << m.captured();
        found.removeDuplicates();
        found.sort();
        return found;
    };
    const QString usage = CommandLineUsage();
    QString manual = QString::fromUtf8(desktopFile("tagwright.1"));
    // Removes the roff escapes for hyphens and font changes, so that \-\-help in the manual reads
    // as --help.
    manual.replace(QStringLiteral("\\-"), QStringLiteral("-")).replace(QStringLiteral("\\fB"), QString())
        .replace(QStringLiteral("\\fR"), QString()).replace(QStringLiteral("\\fI"), QString());
    const QStringList inHelp = options(usage);
    EXPECT_EQ(options(manual), inHelp);
    // The help must also name these options; the comparison above would still pass if both texts
    // dropped the same one.
    for (const char *name : {"--help", "--version", "--export-rtf", "--publish", "--password-stdin", "--dry-run",
                             "--changed"})
        EXPECT_TRUE(inHelp.contains(QLatin1String(name))) << name;

    // The synopsis lines of the help, with their placeholders filled in, are command lines the
    // program takes.
    for (QString line : usage.split(QLatin1Char('\n'))) {
        // Only lines that begin with tagwright and a long option, after an optional "Usage:"
        // prefix, count as synopsis lines.
        line = line.trimmed();
        if (line.startsWith(QLatin1String("Usage:")))
            line = line.mid(6).trimmed();
        if (!line.startsWith(QLatin1String("tagwright --")))
            continue;
        Args argv;
        for (QString word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.startsWith(QLatin1Char('[')) && word.endsWith(QLatin1Char(']')))
                word = word.mid(1, word.size() - 2);
            // Brackets around an optional word are dropped, and an all-uppercase word is taken as
            // a placeholder and filled with a.htm; for example, [--dry-run] PROJECT becomes
            // --dry-run a.htm.
            argv << (word == word.toUpper() ? QByteArray("a.htm") : word.toUtf8());
        }
        EXPECT_NE(ParseCommandLine(argv).mode, CommandLine::Mode::Error) << line.toStdString();
    }
}

TEST(CommandLineTest, NamesThatAreNotUtf8AreRefusedNotReplaced)
{
    QString name, problem;
    // Valid UTF-8 bytes decode to the name, and encoding that name back gives the same bytes.
    EXPECT_TRUE(FileNameFromBytes("/tmp/caf\xc3\xa9 page.htm", &name, &problem));
    EXPECT_EQ(name, QStringLiteral("/tmp/caf\u00e9 page.htm"));
    EXPECT_EQ(QFile::encodeName(name), QByteArray("/tmp/caf\xc3\xa9 page.htm"));

    name.clear();
    // The lone byte 0xE9 is not valid UTF-8 here, so the call fails and leaves the name empty. The
    // problem text shows the byte as \xE9 rather than as a replacement character.
    EXPECT_FALSE(FileNameFromBytes("/tmp/caf\xe9.htm", &name, &problem));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(problem.contains(QStringLiteral("/tmp/caf\\xE9.htm"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("not valid UTF-8")));
    // Control bytes and invalid bytes are written as \x with two uppercase hex digits, while a
    // valid UTF-8 sequence stays as its character.
    EXPECT_EQ(DescribeNameBytes("a\nb\xff\xc3\xa9"), QStringLiteral("a\\x0Ab\\xFF\u00e9"));
}

class CommandLineWindow : public test::WindowTest
{
protected:
    // Turns off the fixture's automatic start, so each test starts the window itself with its own
    // arguments.
    CommandLineWindow() { startInSetUp = false; }
};

TEST_F(CommandLineWindow, AProblemWithTheGivenNameIsShownAndNothingIsOpened)
{
    // The same text must reach the prompts as the last message, and the document must stay
    // untitled.
    startWindow(false, QString(), QStringLiteral("The file name \"caf\\xE9.htm\" is not valid UTF-8 text."));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("The file name \"caf\\xE9.htm\" is not valid UTF-8 text."));
    EXPECT_TRUE(w->document()->currentFile().isEmpty());
}

// The program itself, as a process: its own options are checked before any window is made.
TEST_F(CommandLineWindow, TheProgramRefusesUnknownOptionsAndNamesThatAreNotUtf8)
{
    const auto run = [](const QStringList &args, QByteArray *err) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TAGWRIGHT_EXECUTABLE), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        *err = p.readAllStandardError();
        return p.exitCode();
    };
    QByteArray err;
    // An unknown option exits with code 2 and names the option on standard error.
    EXPECT_EQ(run({QStringLiteral("--bogus")}, &err), 2);
    EXPECT_TRUE(err.contains("unknown option '--bogus'")) << err.constData();

    // A name that is not UTF-8 is handed over as bytes through the shell's printf. A file whose
    // name reads the same once decoded (U+FFFD for the byte) must not be taken for it.
    const QString twin = writeFile(QStringLiteral("caf\ufffd.htm"), "<P>twin</P>");
    QProcess p;
    p.setWorkingDirectory(home());
    // The program path is passed as $0 after the script. The shell's printf writes the octal
    // escape as one raw byte, which QString arguments could not carry, and exec replaces the
    // shell, so the exit code is the program's own.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec \"$0\" --export-rtf \"$(printf 'caf\\351.htm')\" -"),
             QStringLiteral(TAGWRIGHT_EXECUTABLE)});
    ASSERT_TRUE(p.waitForFinished(30000));
    // The expected result is exit code 1, nothing on standard output, the escaped name on standard
    // error, and the look-alike file's content unchanged.
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("caf\\xE9.htm") && err.contains("not valid UTF-8")) << err.constData();
    EXPECT_EQ(readFile(twin), QByteArray("<P>twin</P>"));
}

} // namespace
