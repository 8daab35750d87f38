/*
 * Tests the command-line project check. Each test stores a project through the same tree and store
 * the application uses, then runs checkProjectCommand with text streams that collect standard
 * output and errors. Findings print as path:line:column: severity: message, and the return value
 * is the exit status: 0 when nothing is wrong, 1 when something is or the project is unknown. The
 * last test starts the built program itself without a display, to confirm it checks without a GUI.
 */
#include "support/docgen.h"
#include "support/testenv.h"

#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "sitecommand/checkcommand.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

namespace tw {
namespace {

class CheckCommandTest : public test::TempHome
{
protected:
    // The project "My Site": `pages` in its Publish folder, `others` in the project folder itself.
    void storeProject(const QStringList &pages, const QStringList &others = {})
    {
        ProjectTree tree;
        CreateSpecialFolders(tree);
        ProjectNode *project = ProjectCommands::NewProjectFolder(tree);
        tree.setText(project, QStringLiteral("My Site"));
        for (const QString &f : pages)
            AddFileNode(project->key + QStringLiteral("publish"), f, tree);
        for (const QString &f : others)
            AddFileNode(project->key, f, tree);
        ProjectStore store;
        // The stored state is read first, the project view and projects are saved into it, and it
        // is written back. The write must succeed for the check to find the project by name.
        store.read();
        store.SaveProjectView(tree);
        store.SaveProjects(tree);
        ASSERT_TRUE(store.write());
    }
    int check(bool validate)
    {
        // Both buffers are cleared, so each call's output can be examined on its own.
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        CheckCommandOptions options;
        options.project = QStringLiteral("My Site");
        options.validate = validate;
        return checkProjectCommand(options, o, e);
    }
    QString out, err;
};

TEST_F(CheckCommandTest, ProblemsArePrintedAsPathLineColumnAndFailTheRun)
{
    const QString index = writeFile(QStringLiteral("site/index.html"),
                                    test::wellFormedPage("<p><a href=\"about.html\">about</a></p>\n"
                                         "<p><img src=\"Logo.GIF\" alt=\"logo\"></p>\n"
                                         "<p><a href=\"gone.html\">gone</a></p>"));
    const QString about = writeFile(QStringLiteral("site/about.html"), test::wellFormedPage("<p><a href=\"index.html\">home</a></p>"));
    writeFile(QStringLiteral("site/logo.gif"), "GIF89a");
    storeProject({index, about});

    // The status is 1 because errors were found, and standard error is shown if it is not.
    EXPECT_EQ(check(false), 1) << err.toStdString();
    // SkipEmptyParts drops the empty piece after the final line break, so only real findings are
    // counted.
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The letter case of the picture on line 9, the missing page on line 10; nothing on the
    // correct link of line 8, nothing about the other page.
    ASSERT_EQ(lines.size(), 2) << out.toStdString();
    EXPECT_TRUE(lines.at(0).startsWith(index + QStringLiteral(":9:"))) << lines.at(0).toStdString();
    EXPECT_TRUE(lines.at(1).startsWith(index + QStringLiteral(":10:"))) << lines.at(1).toStdString();
    // Every line must carry a path, line and column numbers, a severity and a message. Both
    // problems here are errors, and that includes the letter-case mismatch.
    const QRegularExpression form(QStringLiteral("^.+:\\d+:\\d+: (error|warning): .+$"));
    for (const QString &line : lines) {
        EXPECT_TRUE(form.match(line).hasMatch()) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(": error: "))) << line.toStdString();
    }
}

TEST_F(CheckCommandTest, ASoundSiteExitsZeroAndValidationFindsMarkupErrors)
{
    const QString index = writeFile(QStringLiteral("site/index.html"), test::wellFormedPage("<p><a href=\"about.html\">about</a></p>"));
    const QString about = writeFile(QStringLiteral("site/about.html"), test::wellFormedPage("<p><a href=\"index.html\">home</a></p>"));
    storeProject({index, about});
    // With validation on, a sound site gives status 0 and prints nothing.
    EXPECT_EQ(check(true), 0) << out.toStdString() << err.toStdString();
    EXPECT_TRUE(out.isEmpty()) << out.toStdString();

    // A broken page: its errors come with their line.
    writeFile(QStringLiteral("site/about.html"), test::wellFormedPage("<p><a href=\"index.html\">home</p>\n<blink>x</blink>"));
    // Only the output matters here: findings must name the broken page and never the sound page
    // that links to it.
    check(true);
    EXPECT_TRUE(out.contains(about + QLatin1Char(':'))) << out.toStdString();
    EXPECT_FALSE(out.contains(index + QLatin1Char(':'))) << out.toStdString();
}

TEST_F(CheckCommandTest, AnUnknownProjectIsSaidAndFails)
{
    // A project with no pages is stored and then a different name is asked for. The check gives 1
    // and names the missing project on standard error.
    storeProject({});
    out.clear();
    QTextStream o(&out), e(&err);
    CheckCommandOptions options;
    options.project = QStringLiteral("Other Site");
    EXPECT_EQ(checkProjectCommand(options, o, e), 1);
    EXPECT_TRUE(err.contains(QLatin1String("there is no project \"Other Site\""))) << err.toStdString();
}

// The program itself: no GUI is started (a platform that does not exist is never looked for), and
// the exit status says whether anything was wrong.
TEST_F(CheckCommandTest, TheProgramChecksWithoutADisplay)
{
    const QString index = writeFile(QStringLiteral("site/index.html"), test::wellFormedPage("<p><a href=\"gone.html\">gone</a></p>"));
    const QString clean = writeFile(QStringLiteral("site/clean.html"), test::wellFormedPage("<p>clean</p>"));
    storeProject({index, clean});
    // TAGWRIGHT_HOME points the program at the temporary home where the project was stored.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAGWRIGHT_HOME"), home());
    // With no display variables and a platform name that matches no plugin, any attempt to start a
    // GUI would fail. A normal exit with the expected status therefore shows that no GUI was
    // started.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    struct Case { QStringList arguments; int exitCode; bool printsIndex; };
    // Link checking and the full check of the project both report the broken link in index.html
    // and give 1. Validating the clean page alone gives 0. --check with no project gives 2 and
    // prints nothing about index.html.
    const Case cases[] = {
        {{QStringLiteral("--check-links"), QStringLiteral("My Site")}, 1, true},
        {{QStringLiteral("--check"), QStringLiteral("My Site")}, 1, true},
        {{QStringLiteral("--validate"), clean}, 0, false},
        {{QStringLiteral("--check")}, 2, false},
    };
    for (const Case &c : cases) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TAGWRIGHT_EXECUTABLE), c.arguments);
        // Each run has 60 seconds, so a hang fails the test instead of blocking it.
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray output = program.readAllStandardOutput();
        const std::string line = c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << line;
        EXPECT_EQ(program.exitCode(), c.exitCode) << line << program.readAllStandardError().toStdString();
        // A finding for index.html is recognised by its path followed by a colon.
        EXPECT_EQ(output.contains(index.toUtf8() + ":"), c.printsIndex) << line << output.toStdString();
    }
}

} // namespace
} // namespace tw
