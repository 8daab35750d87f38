/*
 * Runs the command-line publish path against a local FTP test server and checks what it prints,
 * the exit code it returns and what reaches the server. Each test starts the server first, because
 * storeSettings needs its port. It then stores settings and a project into the temporary home and
 * calls run, which drives publishCommand with standard input taken from a buffer and output
 * captured into out and err. Checks look at those strings, the server's command log and the files
 * under its root. One test starts the built executable as a child process instead.
 */
#include "ftptestserver.h"
#include "support/testenv.h"

#include "platform/apppaths.h"
#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "publish/ftpsession.h"
#include "publish/publishcommand.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSettings>
#include <QTextStream>

namespace tw::test {
namespace {

// The command reads what the program stored: settings, and the project tree with a Publish folder.
class PublishCommandTest : public TempHome
{
protected:
    // Starts from the stored defaults for the data directory, so every field not set here keeps
    // its default. Only host, user, port and upload count are pointed at the test server, and no
    // password is saved, so real runs must read it from input.
    void storeSettings(int port)
    {
        Settings s = SettingsStore::defaults(AppPaths::dataDir());
        s.host = QStringLiteral("127.0.0.1");
        s.userId = QString::fromLatin1(FtpTestServer::kUser);
        s.ftpPort = port;
        s.simultaneousUploads = 1; // one connection keeps the steps in order
        ASSERT_TRUE(SettingsStore::SaveSettings(s, WindowSettings(), QString()));
    }
    // Builds a tree with the special folders and one renamed project folder, then adds each file
    // under the project's key with "publish" appended. That is the folder whose files the command
    // sends, listed in the order given here.
    void storeProject(const QString &name, const QStringList &files)
    {
        ProjectTree tree;
        CreateSpecialFolders(tree);
        ProjectNode *project = ProjectCommands::NewProjectFolder(tree);
        tree.setText(project, name);
        for (const QString &f : files)
            AddFileNode(project->key + QStringLiteral("publish"), f, tree);
        // The store is read before the tree is saved into it and written back. A failed write
        // stops the test.
        ProjectStore store;
        store.read();
        store.SaveProjectView(tree);
        store.SaveProjects(tree);
        ASSERT_TRUE(store.write());
    }
    // Each call starts with empty out and err, so every check sees only this run's text. The
    // return value is the command's exit code: 0 in the tests where everything was sent or there
    // was nothing to send, 1 otherwise.
    int run(const QString &project, bool dryRun, const QByteArray &stdinText = QByteArray(), bool changedOnly = false,
            bool overwriteChanged = false)
    {
        out.clear();
        err.clear();
        // Opened read-only so publishCommand can read the password line from it as it would from
        // standard input.
        QBuffer input;
        input.setData(stdinText);
        input.open(QIODevice::ReadOnly);
        QTextStream o(&out), e(&err);
        PublishCommandOptions options;
        options.project = project;
        options.dryRun = dryRun;
        // A default QByteArray() is null and means "no password on input". A literal such as "\n"
        // is not null, so an empty line still counts as a password given on input, just an empty
        // one.
        options.passwordFromInput = !stdinText.isNull();
        options.changedOnly = changedOnly;
        options.overwriteChanged = overwriteChanged;
        return publishCommand(options, &input, o, e);
    }

    // A separate server per test object; each test calls start before using port() or root().
    FtpTestServer ftp;
    QString out, err;
};

// The dry run lists each local path on its own line in project order and never connects, as the
// empty log shows. The real run then reads the password line, sends both files into public_html
// and prints the progress lines. The password shows up in neither stream.
TEST_F(PublishCommandTest, SendsTheProjectsPublishFolderWithThePasswordFromInput)
{
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    // The remote directory must exist first: without it the command stops rather than create it,
    // as the last test shows.
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    storeSettings(ftp.port());
    const QString page = writeFile(QStringLiteral("site/index.html"), "<p>home</p>");
    const QString logo = writeFile(QStringLiteral("site/logo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8));
    storeProject(QStringLiteral("My Site"), {page, logo});

    // No input is given, because a dry run sends nothing and needs no password.
    EXPECT_EQ(run(QStringLiteral("My Site"), true), 0);
    EXPECT_EQ(out, page + QLatin1Char('\n') + logo + QLatin1Char('\n'));
    EXPECT_TRUE(ftp.log().isEmpty());

    EXPECT_EQ(run(QStringLiteral("My Site"), false, QByteArray(FtpTestServer::kPassword) + "\n"), 0) << err.toStdString();
    // SkipEmptyParts drops the empty piece after the final newline, so exactly these nine lines
    // must appear.
    EXPECT_EQ(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("Connecting to 127.0.0.1..."), QStringLiteral("Connected! Current directory is /"),
                           QStringLiteral("Begining Batch Upload..."), QStringLiteral("Uploading index.html...."),
                           QStringLiteral("Transfer succeded..."), QStringLiteral("Uploading logo.png...."),
                           QStringLiteral("Transfer succeded..."), QStringLiteral("Batch upload complete! Quitting..."),
                           QStringLiteral("File Transfer completed!")}));
    // ftp.files() gives paths relative to the server root.
    EXPECT_EQ(ftp.files(), (QStringList{QStringLiteral("public_html/index.html"), QStringLiteral("public_html/logo.png")}));
    EXPECT_FALSE(out.contains(QLatin1String(FtpTestServer::kPassword)));
    EXPECT_FALSE(err.contains(QLatin1String(FtpTestServer::kPassword)));
}

// With --changed only files new or changed since they were last sent to that server and directory go.
TEST_F(PublishCommandTest, ChangedSendsOnlyWhatChangedSinceItWasSent)
{
    // Three files are published in full, then one is edited and only it is listed and sent.
    // Changing the alternate directory makes all three new again, so the record is kept per server
    // and directory.
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    storeSettings(ftp.port());
    const QString a = writeFile(QStringLiteral("site/a.html"), "one");
    const QString b = writeFile(QStringLiteral("site/b.gif"), "two");
    const QString c = writeFile(QStringLiteral("site/c.css"), "three");
    storeProject(QStringLiteral("My Site"), {a, b, c});
    const QByteArray password = QByteArray(FtpTestServer::kPassword) + "\n";

    EXPECT_EQ(run(QStringLiteral("My Site"), true, QByteArray(), true), 0);
    // One newline per listed file: three lines means all three files count as new.
    EXPECT_EQ(out.count(QLatin1Char('\n')), 3); // nothing sent yet: everything is new
    // A full run without changedOnly records all three files as sent to this server and directory.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, password), 0) << err.toStdString();

    writeFile(QStringLiteral("site/b.gif"), "TWO"); // same size, other bytes
    EXPECT_EQ(run(QStringLiteral("My Site"), true, QByteArray(), true), 0);
    // Only b's path is printed: a and c, recorded by the run above, are unchanged.
    EXPECT_EQ(out, b + QLatin1Char('\n'));
    // The fourth argument turns on changedOnly for a real run, so only b.gif goes up.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, password, true), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QLatin1String("Uploading b.gif....")));
    EXPECT_FALSE(out.contains(QLatin1String("Uploading a.html....")));
    QFile sent(ftp.file(QStringLiteral("public_html/b.gif")));
    ASSERT_TRUE(sent.open(QIODevice::ReadOnly));
    EXPECT_EQ(sent.readAll(), QByteArray("TWO"));

    // Another directory on the same server has had nothing yet.
    Settings s;
    // The stored settings are loaded and only the directory changes, so host and port stay the
    // same and only the directory differs from the earlier runs.
    SettingsStore::LoadSettings(s, AppPaths::dataDir());
    s.alternateDirectory = QStringLiteral("other");
    ASSERT_TRUE(SettingsStore::SaveSettings(s, WindowSettings(), QString()));
    // A dry run is enough here, since it needs no connection to list what would go.
    EXPECT_EQ(run(QStringLiteral("My Site"), true, QByteArray(), true), 0);
    EXPECT_EQ(out.count(QLatin1Char('\n')), 3);
}

// With nothing changed there is nothing to connect for: no password is asked, no login made.
TEST_F(PublishCommandTest, NothingChangedConnectsToNothing)
{
    // The first full run records the file as sent. The changedOnly run that follows finds nothing
    // changed, prints one line and returns 0. The log size taken in between proves that run made
    // no contact with the server.
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    storeSettings(ftp.port());
    storeProject(QStringLiteral("My Site"), {writeFile(QStringLiteral("site/a.html"), "one")});
    ASSERT_EQ(run(QStringLiteral("My Site"), false, QByteArray(FtpTestServer::kPassword) + "\n"), 0) << err.toStdString();
    const qsizetype seen = ftp.log().size();
    // No password on standard input and none stored: asking for one would fail the run.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, QByteArray(), true), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("Nothing to send.\n"));
    EXPECT_EQ(ftp.log().size(), seen);
}

// A page changed on the server since it was sent from here is not replaced unless asked for.
TEST_F(PublishCommandTest, PagesChangedOnTheServerAreSkippedUnlessOverwriteChangedIsGiven)
{
    // After a full publish, a.html is overwritten directly in the server's root and both local
    // files are edited. A plain run exits 1 and names a as changed on the server, leaving it
    // untouched, yet still sends b. Only the fifth argument, overwriteChanged, lets a be replaced.
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    storeSettings(ftp.port());
    const QString a = writeFile(QStringLiteral("site/a.html"), "one");
    const QString b = writeFile(QStringLiteral("site/b.html"), "two");
    storeProject(QStringLiteral("My Site"), {a, b});
    const QByteArray password = QByteArray(FtpTestServer::kPassword) + "\n";
    ASSERT_EQ(run(QStringLiteral("My Site"), false, password), 0) << err.toStdString();

    const QByteArray edited = "<p>fixed on the server by hand</p>";
    // Writing through ftp.file() changes the server copy without going through FTP, as an edit
    // made on the server would.
    QFile remote(ftp.file(QStringLiteral("public_html/a.html")));
    ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
    remote.write(edited);
    remote.close();
    writeFile(QStringLiteral("site/a.html"), "one, edited here");
    writeFile(QStringLiteral("site/b.html"), "two, edited here");

    // Exit 1 even though b went up, since a was held back.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, password), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("changed on the server, not replaced (--overwrite-changed replaces it): ") + a))
        << err.toStdString();
    QFile check(ftp.file(QStringLiteral("public_html/a.html")));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), edited);
    // Closed so it can be reopened after the next run and read from the start.
    check.close();
    QFile other(ftp.file(QStringLiteral("public_html/b.html")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("two, edited here"));
    other.close();

    // overwriteChanged with changedOnly off: the run completes with 0 and a is replaced.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, password, false, true), 0) << err.toStdString();
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("one, edited here"));
}

// A settings file holding only the upload values, as a deploy script writes it, is enough.
TEST_F(PublishCommandTest, RemoteValuesAloneAreEnough)
{
    // No storeSettings here: a hand-written file holds only a remote group with host, user, port
    // and an alternate directory. The upload lands in www instead of the public_html the other
    // tests use, so the alternate directory is honoured.
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("www"));
    storeProject(QStringLiteral("My Site"), {writeFile(QStringLiteral("site/index.html"), "<p>home</p>")});
    // Asks QSettings which file it uses for this organization and application, so the file written
    // below is the one the command reads.
    const QString conf = QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).fileName();
    // The directory may not exist yet in the temporary home.
    QDir().mkpath(QFileInfo(conf).absolutePath());
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The space in the key is written as %20, as QSettings escapes it in INI files. %20 is also an
    // arg place marker (number 20), but each arg fills only the lowest-numbered marker left. So
    // the user goes into %1, the port into %2, and %20 stays.
    file.write(QStringLiteral("[remote]\nHost=127.0.0.1\nUserID=%1\nPort=%2\nAlternate%20Directory=www\n")
                   .arg(QLatin1String(FtpTestServer::kUser))
                   .arg(ftp.port())
                   .toUtf8());
    file.close();
    EXPECT_EQ(run(QStringLiteral("My Site"), false, QByteArray(FtpTestServer::kPassword) + "\n"), 0) << err.toStdString();
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("www/index.html")});
}

// Nobody is there to check a certificate no authority vouches for: it is refused before the login
// and its fingerprint printed, so it can be compared and trusted from the window.
TEST_F(PublishCommandTest, AnUnknownCertificateIsRefusedWithItsFingerprint)
{
    // The server is started with TLS and a freshly made certificate, and settings are switched to
    // explicit FTPS. The run exits 1, prints the certificate's fingerprint to err, sends no USER
    // or PASS and stores nothing.
    QTemporaryDir certDir;
    const QString pem = QDir(certDir.path()).filePath(QStringLiteral("server.pem"));
    QString why;
    ASSERT_TRUE(FtpTestServer::makeCertificate(pem, &why)) << why.toStdString();
    ASSERT_TRUE(ftp.start({QStringLiteral("--tls"), pem}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    storeSettings(ftp.port());
    Settings s;
    // Loaded with Password::Later and saved back with only the security setting changed.
    SettingsStore::LoadSettings(s, AppPaths::dataDir(), SettingsStore::Password::Later);
    s.ftpSecurity = UploadProtocol::FtpsExplicit;
    ASSERT_TRUE(SettingsStore::SaveSettings(s, WindowSettings(), QString()));
    storeProject(QStringLiteral("My Site"), {writeFile(QStringLiteral("site/index.html"), "<p>home</p>")});

    EXPECT_EQ(run(QStringLiteral("My Site"), false, QByteArray(FtpTestServer::kPassword) + "\n"), 1);
    // The certificate is read from the file named by the pem path with ".crt" appended.
    QFile cert(pem + QStringLiteral(".crt"));
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly));
    // Stripping the PEM header, footer and newlines leaves the base64 body, which decodes to the
    // DER bytes the fingerprint is computed from.
    const QByteArray der = QByteArray::fromBase64(cert.readAll()
                                                      .replace("-----BEGIN CERTIFICATE-----", "")
                                                      .replace("-----END CERTIFICATE-----", "")
                                                      .replace("\n", ""));
    EXPECT_TRUE(err.contains(FtpSession::certificateFingerprint(der))) << err.toStdString();
    // The pattern is anchored at the start of each log line. No line beginning with USER or PASS
    // means the refusal came before any login.
    EXPECT_TRUE(ftp.log().filter(QRegularExpression(QStringLiteral("^(USER|PASS)"))).isEmpty());
    EXPECT_TRUE(ftp.files().isEmpty());
}

// The program itself, with no display at all: the password comes on standard input and is never echoed.
TEST_F(PublishCommandTest, TheProgramPublishesWithoutADisplay)
{
    // The built program runs twice, with the right password and then a wrong one. Only the right
    // one exits 0 and prints the completion line. Neither password appears on either stream. After
    // both runs, only the one file sent by the first run is on the server.
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    storeSettings(ftp.port());
    storeProject(QStringLiteral("My Site"), {writeFile(QStringLiteral("site/index.html"), "<p>home</p>")});

    for (const bool right : {true, false}) {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Points the child at this fixture's temporary home, so it finds the settings and project
        // stored above.
        env.insert(QStringLiteral("TAGWRIGHT_HOME"), home());
        // With both display variables removed, the child has no display to connect to.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        // No GUI is started at all: a platform that does not exist is never looked for.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(TAGWRIGHT_EXECUTABLE),
                      {QStringLiteral("--publish"), QStringLiteral("My Site"), QStringLiteral("--password-stdin")});
        program.write(right ? QByteArray(FtpTestServer::kPassword) + "\n" : QByteArray("wrong-password\n"));
        // Closing the write channel gives the child end of input after the one line.
        program.closeWriteChannel();
        // Sixty seconds at most; ASSERT ends the test if the child has not finished by then.
        ASSERT_TRUE(program.waitForFinished(60000));
        const QByteArray output = program.readAllStandardOutput(), errors = program.readAllStandardError();
        EXPECT_EQ(program.exitCode(), right ? 0 : 1) << errors.toStdString();
        EXPECT_EQ(output.contains("File Transfer completed!"), right) << output.toStdString();
        EXPECT_FALSE(output.contains(FtpTestServer::kPassword) || errors.contains(FtpTestServer::kPassword));
        EXPECT_FALSE(output.contains("wrong-password") || errors.contains("wrong-password"));
    }
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("public_html/index.html")});
}

// Every way of not sending everything ends with a message and a non-zero exit.
TEST_F(PublishCommandTest, ProblemsEndNonZeroWithAMessage)
{
    // public_html is not created at first, and the project lists a file that was never written.
    // Each run below fails in a different way and must exit 1 with its own message in err. The
    // last run sends the one real file and names the missing one.
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    storeSettings(ftp.port());
    const QString page = writeFile(QStringLiteral("site/index.html"), "x");
    // path() gives the location without writing a file, so gone.html is in the project but not on
    // disk.
    storeProject(QStringLiteral("My Site"), {page, path(QStringLiteral("site/gone.html"))});
    const QByteArray password = QByteArray(FtpTestServer::kPassword) + "\n";

    // The project name does not match the one stored, so the run ends before any connection.
    EXPECT_EQ(run(QStringLiteral("Other Site"), false, password), 1);
    EXPECT_TRUE(err.contains(QLatin1String("there is no project \"Other Site\""))) << err.toStdString();

    EXPECT_EQ(run(QStringLiteral("My Site"), false, "wrong\n"), 1);
    EXPECT_TRUE(err.contains(QLatin1String("could not be established"))) << err.toStdString();

    // The line is read, but it is empty, so there is no password to log in with.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, "\n"), 1);
    EXPECT_TRUE(err.contains(QLatin1String("no FTP password"))) << err.toStdString();

    // The missing remote directory is not created without someone to ask.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, password), 1);
    // The run gets as far as logging in, then ends after disconnecting, having sent nothing.
    EXPECT_TRUE(err.contains(QLatin1String("The Directory /public_html was not found!"))) << err.toStdString();
    EXPECT_TRUE(out.endsWith(QLatin1String("Disconnected.\n")));
    EXPECT_TRUE(ftp.files().isEmpty());

    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    // Now the directory exists: index.html goes up, gone.html cannot be read, and the count
    // reports 1 of 2.
    EXPECT_EQ(run(QStringLiteral("My Site"), false, password), 1);
    EXPECT_TRUE(err.contains(QLatin1String("1 of 2 files were sent"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("not sent: ") + path(QStringLiteral("site/gone.html")))) << err.toStdString();
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("public_html/index.html")});
}

} // namespace
} // namespace tw::test
