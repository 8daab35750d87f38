/*
 * Tests publishing over SFTP against a test server started for each test, with HOME pointed at a
 * temporary folder so that the session reads and writes a known_hosts file there and nowhere else.
 * Each test sets up trust in the server's host key, through a prompt answer, a written known_hosts
 * or nothing, and runs either a PublishBatch or a bare FtpSession. The outcome is then checked on
 * three sides: what was asked through prompts, what the server's log shows (CONNECT, LOGIN, WRITE
 * and RENAME lines), and which files exist on the server and in known_hosts.
 */
#include "ftptestserver.h"
#include "support/testenv.h"

#include "publish/ftpsession.h"
#include "publish/publishbatch.h"
#include "publish/publisher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

namespace tw::test {
namespace {

// An SFTP server of the test's own, and a HOME of the test's own whose ~/.ssh/known_hosts the
// session reads and writes.
class SftpTest : public TempHome
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. HOME is read before anything can fail, so that
        // TearDown has the value to put back.
        TempHome::SetUp();
        m_oldHome = qgetenv("HOME");
        // If the temporary folder could not be made, the assertion leaves SetUp before HOME is
        // touched.
        ASSERT_TRUE(m_home.isValid());
        qputenv("HOME", m_home.path().toUtf8());
        QString why;
        if (!sftp.start({}, &why))
            GTEST_SKIP() << "no SFTP server could be started here: " << why.toStdString();
    }
    void TearDown() override
    {
        qputenv("HOME", m_oldHome);
        TempHome::TearDown();
    }
    QString knownHosts() const { return QDir(m_home.path()).filePath(QStringLiteral(".ssh/known_hosts")); }
    void writeKnownHosts(const QByteArray &text) const
    {
        QDir(m_home.path()).mkpath(QStringLiteral(".ssh"));
        QFile f(knownHosts());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A key line has the form "type base64 ...", so section 1 is the base64 blob. It is decoded to
    // the key bytes that FtpSession::fingerprint digests, the same form the host key question
    // shows.
    QString fingerprintOf(const QString &key) const
    {
        return FtpSession::fingerprint(QByteArray::fromBase64(key.section(QLatin1Char(' '), 1).toLatin1()));
    }
    bool loggedIn() const { return !sftp.log().filter(QStringLiteral("LOGIN")).isEmpty(); }
    // Every job goes to the fixture's server with its trusting settings and targets public_html. A
    // test that needs different credentials changes the returned copy.
    PublishJob job(const QStringList &files) const
    {
        PublishJob j;
        j.server = sftp.server();
        j.remoteDirectory = QStringLiteral("public_html");
        j.files = files;
        return j;
    }

    SftpTestServer sftp;

private:
    // The folder used as HOME; its .ssh/known_hosts is the file every test inspects.
    QTemporaryDir m_home;
    QByteArray m_oldHome;
};

// An unknown key is asked about once with its fingerprint; Yes remembers it in known_hosts in the
// form OpenSSH reads, and the next batch goes without a question.
TEST_F(SftpTest, UnknownKeyTrustedOnYesIsRememberedAndNotAskedAgain)
{
    // The remote directory is made beforehand, so the batch only has to upload.
    QDir(sftp.root()).mkpath(QStringLiteral("public_html"));
    // CRLF, a bare LF and UTF-8 bytes in one page show that text arrives byte for byte, without
    // line-end or encoding changes.
    const QByteArray page = "<html>\r\n<p>caf\xc3\xa9</p>\n</html>";
    const QString local = writeFile(QStringLiteral("site/index.html"), page);
    // One Yes is queued for the single host key question this batch is expected to ask.
    prompts.answerMessage(Prompts::Yes);
    PublishBatch batch;
    askThroughPrompts(batch);
    ASSERT_EQ(batch.run(job({local})), PublishBatch::Completed) << batch.connectError().toStdString();
    EXPECT_EQ(batch.sentCount(), 1);

    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, PublishBatch::hostKeyCaption());
    // Enter must not trust a key: No is the default button.
    EXPECT_EQ(prompts.asked[0].style, Prompts::YesNo + Prompts::Exclamation + Prompts::DefaultButton2);
    const QString type = sftp.hostKey().section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(prompts.asked[0].text,
              PublishBatch::hostKeyQuestion(QStringLiteral("127.0.0.1"), type, fingerprintOf(sftp.hostKey())));

    // The whole file equals one line: nothing besides this server's entry was written.
    EXPECT_EQ(readFile(knownHosts()), sftp.knownHostsLine(sftp.hostKey()).toLatin1());
    // Private to the user, as ssh keeps it.
    EXPECT_EQ(QFileInfo(knownHosts()).permissions()
                  & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    // OpenSSH reads the line back as this server's key, with the fingerprint the question showed.
    QProcess keygen;
    keygen.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-f"), knownHosts()});
    // The cross-check with OpenSSH runs only when ssh-keygen exists and succeeds within ten
    // seconds; otherwise it is passed over silently.
    if (keygen.waitForFinished(10000) && keygen.exitCode() == 0) {
        const QString listed = QString::fromLatin1(keygen.readAllStandardOutput());
        EXPECT_TRUE(listed.contains(fingerprintOf(sftp.hostKey()))) << listed.toStdString();
        // The server is not on port 22, so the entry must name the host in the bracketed host:port
        // form.
        EXPECT_TRUE(listed.contains(QStringLiteral("[127.0.0.1]:%1").arg(sftp.port()))) << listed.toStdString();
    }
    EXPECT_EQ(readFile(sftp.file(QStringLiteral("public_html/index.html"))), page);

    // The length 10 is given explicitly so that the embedded NUL and the bytes after it are part
    // of the file.
    const QString logo = writeFile(QStringLiteral("site/logo.gif"), QByteArray("GIF89a\0\r\n\xff", 10));
    PublishBatch again;
    askThroughPrompts(again);
    EXPECT_EQ(again.run(job({logo})), PublishBatch::Completed);
    EXPECT_EQ(again.sentCount(), 1);
    // Still one question in total: the second batch found the key in known_hosts.
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(readFile(sftp.file(QStringLiteral("public_html/logo.gif"))), QByteArray("GIF89a\0\r\n\xff", 10));
    // Trusting a known key again does not append a duplicate line.
    EXPECT_EQ(readFile(knownHosts()), sftp.knownHostsLine(sftp.hostKey()).toLatin1());
}

// Each refusal ends before the password is sent (except the wrong password itself), sends
// nothing, and leaves known_hosts as it was.
TEST_F(SftpTest, RefusedConnectionsSendNothingAndWriteNothing)
{
    // A comment and another host's entry, which the "changed key" case must leave exactly as they
    // are.
    const QByteArray unrelated = "# kept as it is\nexample.org ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOMqqnkVzrm0SdG6UOoqKLsabgH5C9okWi0dh2l9GKJl";
    const struct {
        const char *name;
        // A null QByteArray means the file is removed and not written, which differs from an empty
        // file.
        QByteArray knownHosts; // nothing: no file
        int answer; // 0: no question expected
        bool passwordSent;
        bool wrongPassword;
        bool nobodyToAsk; // as from the command line
        QString reason;
    } cases[] = {
        {"unknown key, No", QByteArray(), Prompts::No, false, false, false,
         QStringLiteral("The host key of 127.0.0.1 was not trusted")},
        {"unknown key, nobody to ask", QByteArray(), 0, false, false, true,
         QStringLiteral("(%1) is not known").arg(sftp.hostKey().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')
                                                   + fingerprintOf(sftp.hostKey()))},
        {"changed key", unrelated + "\n" + sftp.knownHostsLine(sftp.otherKey()).toLatin1(), 0, false, false, false,
         QStringLiteral("is not the one remembered in ") + knownHosts()},
        {"wrong password", sftp.knownHostsLine(sftp.hostKey()).toLatin1(), 0, true, true, false,
         QStringLiteral("refused the user name or password")},
    };
    // Each case starts from a fresh known_hosts and looks only at the log lines it produced, so
    // cases do not see each other's traces.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(knownHosts());
        if (!c.knownHosts.isNull())
            writeKnownHosts(c.knownHosts);
        // The log size before the run; mid(logBefore) later keeps only this case's lines.
        const qsizetype logBefore = sftp.log().size();
        if (c.answer)
            prompts.answerMessage(c.answer);
        const qsizetype askedBefore = prompts.asked.size();

        PublishBatch batch;
        // Without askThroughPrompts the batch has no way to ask, so an unknown key must be refused
        // outright.
        if (!c.nobodyToAsk)
            askThroughPrompts(batch);
        QSignalSpy failed(&batch, &PublishBatch::connectFailed);
        PublishJob j = job({writeFile(QStringLiteral("a.html"), "a")});
        // Only this case gets past the host key check (its known_hosts holds the right key), so
        // only here is a password sent at all.
        if (c.wrongPassword)
            j.server.password = QStringLiteral("not-the-password");
        EXPECT_EQ(batch.run(j), PublishBatch::ConnectFailed);
        EXPECT_TRUE(batch.connectError().contains(c.reason)) << batch.connectError().toStdString();
        // The rejected password must not be echoed into the error text.
        EXPECT_FALSE(batch.connectError().contains(QLatin1String("not-the-password")));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed[0][0].toString().startsWith(PublishBatch::connectFailedText(QStringLiteral("127.0.0.1"))));
        // A question is asked exactly when an answer was queued; the other three cases refuse
        // without asking.
        EXPECT_EQ(prompts.asked.size() - askedBefore, c.answer ? 1 : 0);

        const QStringList seen = sftp.log().mid(logBefore);
        // LOGIN appears in the log only when a password reached the server, which only the
        // wrong-password case allows.
        EXPECT_EQ(!seen.filter(QStringLiteral("LOGIN")).isEmpty(), c.passwordSent) << seen.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(seen.filter(QStringLiteral("WRITE")).isEmpty());
        EXPECT_TRUE(sftp.files().isEmpty());
        // A refusal never creates known_hosts and never rewrites one that exists.
        if (c.knownHosts.isNull())
            EXPECT_FALSE(QFileInfo::exists(knownHosts()));
        else
            EXPECT_EQ(readFile(knownHosts()), c.knownHosts);
    }
}

// Files go under a temporary name and are renamed once whole, replacing what was there, byte for
// byte, over one connection; the missing directory is created.
TEST_F(SftpTest, UploadArrivesWholeUnderItsNameAfterTheRename)
{
    // The key is trusted in advance, so the bare session connects without any prompt route.
    writeKnownHosts(sftp.knownHostsLine(sftp.hostKey()).toLatin1());
    FtpSession session;
    QString response;
    ASSERT_TRUE(session.Connect(sftp.server(), &response)) << session.errorText().toStdString();
    EXPECT_EQ(session.CurrentDirectory(), QStringLiteral("/"));
    // The directory name holds a space and does not exist yet, so changing into it must fail
    // before it is created.
    EXPECT_FALSE(session.ChangeDirectory(QStringLiteral("/public html"), &response));
    EXPECT_TRUE(session.CreateDirectory(QStringLiteral("/public html"), &response)) << session.errorText().toStdString();
    ASSERT_TRUE(session.ChangeDirectory(QStringLiteral("/public html"), &response)) << session.errorText().toStdString();

    // 768 bytes: every byte value 0 to 255, three times over.
    QByteArray every;
    for (int i = 0; i < 256 * 3; ++i)
        every.append(char(i & 0xff));
    // 3 MiB plus 17 bytes, an odd length, so the file cannot end on a whole power-of-two chunk.
    // The pattern is (i*131)>>3 cut to a char; for example i = 1 gives 16.
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = char((i * 131) >> 3);
    // An older, longer file under the same name. If it were overwritten in place, its tail would
    // survive past the new content.
    writeFile(sftp.file(QStringLiteral("public html/index.html")), "the old page, longer than the new one");
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"index.html", "<p>\r\nnew\n</p>"}, // text goes byte for byte too
        {"logo.gif", every},
        {"it's \"new\" #1.png", every},
        {"large.bin", large},
        {"empty.txt", QByteArray()},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        // writeFile returns the local path it wrote under up/, which is then uploaded under the
        // bare name.
        EXPECT_TRUE(session.UploadFile(name, writeFile(QStringLiteral("up/") + name, c.bytes), &response))
            << c.name << ": " << session.errorText().toStdString();
        EXPECT_EQ(readFile(sftp.file(QStringLiteral("public html/") + name)), c.bytes) << c.name;
    }
    const QStringList log = sftp.log();
    // The temporary name is the final name with a leading dot and a .twpart suffix, in the same
    // directory.
    const qsizetype write = log.indexOf(QStringLiteral("WRITE /public html/.index.html.twpart"));
    ASSERT_GE(write, 0) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(log.indexOf(QStringLiteral("RENAME /public html/.index.html.twpart /public html/index.html")), write)
        << log.join(QLatin1Char('\n')).toStdString();
    // Any WRITE whose last path part does not start with a dot would be a write under the final
    // name.
    EXPECT_TRUE(log.filter(QRegularExpression(QStringLiteral("^WRITE .*/[^.][^/]*$"))).isEmpty())
        << "a file was written under its final name";
    EXPECT_EQ(sftp.files().filter(QStringLiteral(".twpart")), QStringList());
    // A single CONNECT shows that all five uploads shared one connection.
    EXPECT_EQ(log.count(QStringLiteral("CONNECT")), 1);
    EXPECT_TRUE(session.CloseSession(&response));
}

} // namespace
} // namespace tw::test
