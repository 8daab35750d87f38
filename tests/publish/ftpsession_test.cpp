#include "ftptestserver.h"
#include "support/testenv.h"

#include "publish/ftpsession.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <QCoreApplication>
#include <QProcess>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

namespace tw::test {
namespace {

QByteArray everyByte()
{
    QByteArray b;
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 256; ++i)
            b.append(char(i));
    return b + "\r\n\n\r";
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class FtpSessionTest : public TempHome
{
protected:
    // Starts a server with the given fault switches, or skips the test when none can run here.
    bool startServer(const QStringList &options = {})
    {
        QString why;
        if (!ftp.start(options, &why)) {
            ADD_FAILURE() << why.toStdString();
            return false;
        }
        return true;
    }
    bool connectTo(const QString &directory = QString())
    {
        QString response;
        if (!session.Connect(ftp.server(), &response))
            return false;
        if (!directory.isEmpty()) {
            QDir(ftp.root()).mkpath(directory);
            return session.ChangeDirectory(directory, &response);
        }
        return true;
    }
    int connections() const { return int(ftp.log().count(QStringLiteral("CONNECT"))); }
    bool anyTemporaryLeft() const
    {
        for (const QString &f : ftp.files())
            if (f.endsWith(QLatin1String(".twpart")))
                return true;
        return false;
    }

    FtpTestServer ftp;
    FtpSession session;
};

// The remote name is the file's own name by this system's separators: on Linux "\\" belongs to it.
TEST(FtpRemoteName, IsTheLocalNameBySystemSeparators)
{
    const struct { const char *local; const char *remote; } cases[] = {
        {"/site/index.html", "index.html"},
        {"/site/old\\index.html", "old\\index.html"},
        {"/site/with space & 'quote'.htm", "with space & 'quote'.htm"},
        {"/site/caf\xc3\xa9.html", "caf\xc3\xa9.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FtpSession::remoteNameOf(QString::fromUtf8(c.local)), QString::fromUtf8(c.remote)) << c.local;
}

TEST_F(FtpSessionTest, WrongPasswordIsRefusedAndNeverEchoed)
{
    ASSERT_TRUE(startServer());
    FtpServer s = ftp.server();
    s.password = QStringLiteral("not-the-password");
    QString response;
    EXPECT_FALSE(session.Connect(s, &response));
    EXPECT_FALSE(session.isOpen());
    EXPECT_TRUE(session.errorText().contains(QLatin1String("refused the user name or password")))
        << session.errorText().toStdString();
    EXPECT_FALSE(response.isEmpty());
    EXPECT_LE(response.size(), 255);
    EXPECT_FALSE(response.contains(s.password));
    EXPECT_FALSE(session.errorText().contains(s.password));
}

TEST_F(FtpSessionTest, MissingDirectoryFailsUntilCreated)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectTo());
    EXPECT_EQ(session.CurrentDirectory(), QStringLiteral("/"));
    QString response;
    EXPECT_FALSE(session.ChangeDirectory(QStringLiteral("/public_html"), &response));
    EXPECT_TRUE(response.startsWith(QLatin1String("550"))) << response.toStdString();
    EXPECT_TRUE(session.CreateDirectory(QStringLiteral("/public_html"), &response)) << session.errorText().toStdString();
    EXPECT_TRUE(QFileInfo(ftp.file(QStringLiteral("public_html"))).isDir());
    EXPECT_TRUE(session.ChangeDirectory(QStringLiteral("/public_html"), &response));
    EXPECT_EQ(session.CurrentDirectory(), QStringLiteral("/public_html"));
    // A relative directory is taken from the current one.
    EXPECT_TRUE(session.CreateDirectory(QStringLiteral("img"), &response));
    EXPECT_TRUE(QFileInfo(ftp.file(QStringLiteral("public_html/img"))).isDir());
}

TEST_F(FtpSessionTest, EveryFileIsSentByteForByte)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectTo(QStringLiteral("public_html")));
    // Pages go as they are: a server storing what it receives must hold the page as written.
    const QByteArray page = "<html>\r\n<body>caf\xc3\xa9\nline two\r\n\x80\xff end\r</html>";
    // Many pieces: the digest is of every one of them, in order.
    QByteArray large;
    for (int i = 0; large.size() < 12 * 1024 * 1024; ++i)
        large += QByteArray::number(i) + (i % 7 ? "\n" : "\r\n");
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"INDEX.HTML", page},
        {"readme.txt", "one\ntwo\r\nthree\r"},
        {"utf16.htm", QByteArray("\xff\xfe<\0p\0>\0\r\0\n\0", 12)},
        {"logo.gif", everyByte()},
        {"notes", everyByte()},
        {"empty.bin", QByteArray()},
        {"with space #1%.png", everyByte()},
        {"large.bin", large},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString local = writeFile(QStringLiteral("site/") + name, c.bytes);
        QString response;
        EXPECT_TRUE(session.UploadFile(name, local, &response)) << c.name << ": " << session.errorText().toStdString();
        EXPECT_FALSE(session.sentDirectly());
        EXPECT_EQ(readAll(ftp.file(QStringLiteral("public_html/") + name)), c.bytes) << c.name;
        EXPECT_EQ(session.lastUpload().size, c.bytes.size()) << c.name;
        EXPECT_EQ(session.lastDigest(), QCryptographicHash::hash(c.bytes, QCryptographicHash::Sha256)) << c.name;
    }
    EXPECT_FALSE(ftp.log().contains(QStringLiteral("TYPE A")));
    EXPECT_FALSE(anyTemporaryLeft()) << ftp.files().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(connections(), 1);
}

TEST_F(FtpSessionTest, ABatchArrivesWholeOverOneConnection)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectTo(QStringLiteral("public_html")));
    QList<QPair<QString, QByteArray>> sent;
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes;
        const int size = (i * 7919) % 20000;
        bytes.reserve(size);
        for (int j = 0; j < size; ++j)
            bytes.append(char((j * 31 + i) & 0xff));
        const QString name = QStringLiteral("file%1.%2").arg(i).arg(i % 2 ? QStringLiteral("jpg") : QStringLiteral("bin"));
        sent.append({name, bytes});
        QString response;
        ASSERT_TRUE(session.UploadFile(name, writeFile(QStringLiteral("batch/") + name, bytes),
                                       &response))
            << name.toStdString() << ": " << session.errorText().toStdString();
    }
    for (const auto &[name, bytes] : sent)
        ASSERT_EQ(readAll(ftp.file(QStringLiteral("public_html/") + name)), bytes) << name.toStdString();
    EXPECT_EQ(ftp.files().size(), 200);
    EXPECT_FALSE(anyTemporaryLeft());
    EXPECT_EQ(connections(), 1);
    QString response;
    EXPECT_TRUE(session.CloseSession(&response));
    EXPECT_TRUE(ftp.log().contains(QStringLiteral("QUIT")));
}

// A server that answers a passive request at once must not cost a wait per file: with the reply
// already there when the command goes out, each file waited a tenth of a second for nothing.
TEST_F(FtpSessionTest, AnImmediatePassiveReplyCostsNoWait)
{
    ASSERT_TRUE(startServer({QStringLiteral("--eager-pasv")}));
    ASSERT_TRUE(connectTo());
    const QString page = writeFile(QStringLiteral("page.html"), "<p>quick</p>");
    QString response;
    // The first file opens the way: its passive reply is asked as usual.
    ASSERT_TRUE(session.UploadFile(QStringLiteral("page0.html"), page, &response)) << session.errorText().toStdString();
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(session.UploadFile(QStringLiteral("page%1.html").arg(i), page, &response))
            << i << ": " << session.errorText().toStdString();
    // A few milliseconds a file here; the wait made it more than two seconds.
    EXPECT_LT(clock.elapsed(), 1200);
    EXPECT_EQ(readAll(ftp.file(QStringLiteral("page20.html"))), QByteArray("<p>quick</p>"));
}

// What the server holds is asked in binary mode, in which servers answer SIZE: right after a
// listing (which leaves the connection in ASCII) as well, and once only while the mode holds.
TEST_F(FtpSessionTest, SizesAreAskedInBinaryWithoutATypePerFile)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectTo());
    QString response;
    ASSERT_TRUE(session.UploadFile(QStringLiteral("a.html"), writeFile(QStringLiteral("a.html"), "aaaa"), &response));
    ASSERT_TRUE(session.UploadFile(QStringLiteral("b.html"), writeFile(QStringLiteral("b.html"), "bbbbbbbb"), &response));
    session.RemoveLeftovers();
    const qsizetype listed = ftp.log().size();
    const struct { const char *name; qint64 size; } cases[] = {{"a.html", 4}, {"b.html", 8}, {"gone.html", -1}};
    for (const auto &c : cases) {
        FtpSession::RemoteFile file;
        ASSERT_TRUE(session.Stat(QString::fromLatin1(c.name), &file)) << c.name;
        EXPECT_EQ(file.exists, c.size >= 0) << c.name;
        EXPECT_EQ(file.size, c.size) << c.name;
        if (c.size >= 0)
            EXPECT_GT(file.time, 0) << c.name;
    }
    const QStringList asked = ftp.log().mid(listed);
    EXPECT_EQ(asked.filter(QRegularExpression(QStringLiteral("^TYPE "))), QStringList{QStringLiteral("TYPE I")})
        << asked.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FtpSessionTest, AFileNeverAppearsUnderItsNameHalfWritten)
{
    // The server sees the file under a temporary name until it is complete.
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectTo(QStringLiteral("public_html")));
    QString response;
    ASSERT_TRUE(session.UploadFile(QStringLiteral("index.html"), writeFile(QStringLiteral("index.html"), "<p>hi</p>"), &response));
    const QStringList log = ftp.log();
    const qsizetype stor = log.indexOf(QStringLiteral("STOR .index.html.twpart"));
    ASSERT_GE(stor, 0) << log.join(QLatin1Char('\n')).toStdString();
    // Renamed only once the server showed it holds all of it.
    const qsizetype size = log.indexOf(QRegularExpression(QStringLiteral("^SIZE .*/?\\.index\\.html\\.twpart$")), stor);
    const qsizetype rnfr = log.indexOf(QRegularExpression(QStringLiteral("^RNFR .*/?\\.index\\.html\\.twpart$")), stor);
    ASSERT_GT(size, stor) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(rnfr, size) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.value(rnfr + 1).startsWith(QLatin1String("RNTO ")));
    EXPECT_TRUE(log.value(rnfr + 1).endsWith(QLatin1String("index.html")));
    EXPECT_TRUE(log.filter(QStringLiteral("STOR index.html")).isEmpty());
}

// Each fault ends the file as failed, leaves nothing under its final name, and stays within its time-out.
TEST_F(FtpSessionTest, FaultsFailTheFileAndLeaveNothingHalfWritten)
{
    const struct { const char *fault; QStringList options; } cases[] = {
        {"STOR refused", {QStringLiteral("--fail-stor"), QStringLiteral("big")}},
        {"data stalls", {QStringLiteral("--stall-data"), QStringLiteral("big")}},
    };
    for (const auto &c : cases) {
        FtpTestServer server;
        QString why;
        ASSERT_TRUE(server.start(c.options, &why)) << why.toStdString();
        FtpSession s;
        FtpServer settings = server.server();
        settings.stallTimeoutSeconds = 2;
        QString response;
        ASSERT_TRUE(s.Connect(settings, &response)) << c.fault;
        const QString big = writeFile(QStringLiteral("big.bin"), QByteArray(24 * 1024 * 1024, 'x'));
        EXPECT_FALSE(s.UploadFile(QStringLiteral("big.bin"), big, &response)) << c.fault;
        EXPECT_FALSE(QFileInfo::exists(server.file(QStringLiteral("big.bin")))) << c.fault;
        // The session goes on with the next file.
        EXPECT_TRUE(s.UploadFile(QStringLiteral("next.html"), writeFile(QStringLiteral("next.html"), "ok"), &response))
            << c.fault << ": " << s.errorText().toStdString();
        EXPECT_EQ(readAll(server.file(QStringLiteral("next.html"))), QByteArray("ok")) << c.fault;
    }
}

// A server that will not rename: a new file goes under its name (nothing there to lose), checked
// for its size; an old copy is never replaced without a way back.
TEST_F(FtpSessionTest, RefusedRenameNeverCostsTheOldCopy)
{
    // Only a transfer straight under the final name breaks.
    ASSERT_TRUE(startServer({QStringLiteral("--refuse-rnto"), QStringLiteral("--drop-data"), QStringLiteral("=broken.html")}));
    ASSERT_TRUE(connectTo());
    QString response;
    const QByteArray bytes = everyByte();
    EXPECT_TRUE(session.UploadFile(QStringLiteral("logo.gif"), writeFile(QStringLiteral("logo.gif"), bytes), &response))
        << session.errorText().toStdString();
    EXPECT_TRUE(session.sentDirectly());
    EXPECT_EQ(readAll(ftp.file(QStringLiteral("logo.gif"))), bytes);
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("logo.gif")});

    // The old page stays whole when its replacement cannot take its name.
    const QByteArray old = "<p>the live page</p>";
    const QString live = ftp.file(QStringLiteral("broken.html"));
    {
        QFile f(live);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QByteArray big(100000, 'n');
    EXPECT_FALSE(session.UploadFile(QStringLiteral("broken.html"), writeFile(QStringLiteral("broken.html"), big), &response));
    EXPECT_EQ(readAll(live), old);
    EXPECT_FALSE(anyTemporaryLeft()) << ftp.files().join(QLatin1Char(' ')).toStdString();
}

// A server that answers success but keeps less has not received the file.
TEST_F(FtpSessionTest, AFileTheServerKeepsShortIsAFailure)
{
    ASSERT_TRUE(startServer({QStringLiteral("--short-store"), QStringLiteral("short")}));
    ASSERT_TRUE(connectTo());
    const QByteArray old = "old and whole";
    {
        QFile f(ftp.file(QStringLiteral("short.html")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    QString response;
    EXPECT_FALSE(session.UploadFile(QStringLiteral("short.html"),
                                    writeFile(QStringLiteral("short.html"), QByteArray(100000, 's')), &response));
    EXPECT_TRUE(session.errorText().contains(QLatin1String("of the 100000 bytes"))) << session.errorText().toStdString();
    EXPECT_EQ(readAll(ftp.file(QStringLiteral("short.html"))), old);
    EXPECT_TRUE(ftp.log().filter(QRegularExpression(QStringLiteral("^RNFR .*short"))).isEmpty());
    EXPECT_FALSE(anyTemporaryLeft()) << ftp.files().join(QLatin1Char(' ')).toStdString();
    // The session goes on with the next file.
    EXPECT_TRUE(session.UploadFile(QStringLiteral("next.html"), writeFile(QStringLiteral("next.html"), "ok"), &response))
        << session.errorText().toStdString();
    EXPECT_EQ(readAll(ftp.file(QStringLiteral("next.html"))), QByteArray("ok"));
}

// What a killed upload left in the folder goes at the next publish: temporary files are removed,
// an old copy whose name is empty is put back; other hidden files stay.
TEST_F(FtpSessionTest, LeftoversOfAnInterruptedUploadAreRemoved)
{
    ASSERT_TRUE(startServer());
    QDir(ftp.root()).mkpath(QStringLiteral("www"));
    const struct { const char *name; const char *bytes; } present[] = {
        {"www/.index.html.twpart", "half"}, {"www/.about.html.twold", "old about"},
        {"www/.news.html.twold", "older news"}, {"www/news.html", "news"}, {"www/.htaccess", "keep"},
        {"www/x.twpart", "not ours"},
    };
    for (const auto &p : present) {
        QFile f(ftp.file(QString::fromLatin1(p.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(p.bytes);
    }
    ASSERT_TRUE(connectTo(QStringLiteral("www")));
    QStringList handled = session.RemoveLeftovers();
    handled.sort();
    EXPECT_EQ(handled, (QStringList{QStringLiteral(".about.html.twold"), QStringLiteral(".index.html.twpart"),
                                    QStringLiteral(".news.html.twold")}))
        << ftp.log().join(QLatin1Char('|')).toStdString() << " " << session.errorText().toStdString();
    EXPECT_EQ(ftp.files(), (QStringList{QStringLiteral("www/.htaccess"), QStringLiteral("www/about.html"),
                                        QStringLiteral("www/news.html"), QStringLiteral("www/x.twpart")}));
    EXPECT_EQ(readAll(ftp.file(QStringLiteral("www/about.html"))), QByteArray("old about"));
    EXPECT_EQ(readAll(ftp.file(QStringLiteral("www/news.html"))), QByteArray("news"));
}

TEST_F(FtpSessionTest, UnreadableOrUnsafeNamesAreNotSent)
{
    ASSERT_TRUE(startServer());
    ASSERT_TRUE(connectTo());
    QString response;
    const QString local = writeFile(QStringLiteral("a.html"), "x");
    EXPECT_FALSE(session.UploadFile(QStringLiteral("a.html"), QString(), &response));
    EXPECT_FALSE(session.UploadFile(QStringLiteral("a.html"), home(), &response));
    EXPECT_FALSE(session.UploadFile(QStringLiteral("a.html\r\nDELE x"), local, &response));
    EXPECT_TRUE(ftp.files().isEmpty());
    EXPECT_FALSE(ftp.log().contains(QStringLiteral("DELE x")));
}

// Explicit TLS: the password and the files cross only an encrypted, verified connection.
TEST_F(FtpSessionTest, TlsIsRequiredAndTheCertificateChecked)
{
    QTemporaryDir certDir;
    const QString pem = QDir(certDir.path()).filePath(QStringLiteral("server.pem"));
    QString why;
    ASSERT_TRUE(FtpTestServer::makeCertificate(pem, &why)) << why.toStdString();
    FtpTestServer tls, plain;
    ASSERT_TRUE(tls.start({QStringLiteral("--tls"), pem}, &why)) << why.toStdString();
    ASSERT_TRUE(plain.start({}, &why)) << why.toStdString();

    FtpServer settings = tls.server();
    settings.security = FtpServer::Security::FtpsExplicit;
    settings.caFile = pem + QStringLiteral(".crt");
    QString response;
    ASSERT_TRUE(session.Connect(settings, &response)) << session.errorText().toStdString();
    QDir(tls.root()).mkpath(QStringLiteral("public_html"));
    EXPECT_TRUE(session.ChangeDirectory(QStringLiteral("public_html"), &response));
    // Protected before the login, and the data connection protected too.
    const QStringList log = tls.log();
    EXPECT_LT(log.indexOf(QStringLiteral("AUTH TLS")), log.indexOf(QStringLiteral("USER webuser")));
    EXPECT_TRUE(log.contains(QStringLiteral("PROT P")));
    const QByteArray bytes = everyByte();
    EXPECT_TRUE(session.UploadFile(QStringLiteral("logo.gif"), writeFile(QStringLiteral("logo.gif"), bytes), &response))
        << session.errorText().toStdString();
    EXPECT_TRUE(session.UploadFile(QStringLiteral("index.html"), writeFile(QStringLiteral("index.html"), "<p>\n"), &response))
        << session.errorText().toStdString();
    QFile stored(tls.file(QStringLiteral("public_html/logo.gif")));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), bytes);
    EXPECT_EQ(tls.files(), (QStringList{QStringLiteral("public_html/index.html"), QStringLiteral("public_html/logo.gif")}));
    EXPECT_EQ(tls.log().count(QStringLiteral("CONNECT")), 1);
    session.CloseSession(&response);

    const struct { const char *name; FtpTestServer *server; QString caFile; const char *reason; } refused[] = {
        {"server without TLS", &plain, QString(), "does not offer FTP over TLS"},
        {"certificate not trusted", &tls, QString(), "certificate of 127.0.0.1 could not be verified"},
    };
    for (const auto &r : refused) {
        const qsizetype before = r.server->log().size();
        FtpServer s = r.server->server();
        s.security = FtpServer::Security::FtpsExplicit;
        s.caFile = r.caFile;
        FtpSession refusing;
        EXPECT_FALSE(refusing.Connect(s, &response)) << r.name;
        EXPECT_TRUE(refusing.errorText().contains(QLatin1String(r.reason))) << r.name << ": " << refusing.errorText().toStdString();
        const QStringList seen = r.server->log().mid(before);
        EXPECT_TRUE(seen.filter(QRegularExpression(QStringLiteral("^(USER|PASS)"))).isEmpty())
            << r.name << ": " << seen.join(QLatin1Char(' ')).toStdString();
    }
}

// A certificate no authority vouches for: asked about with its fingerprint before the password is
// sent; trusted, it is remembered for the host and port in a private file and not asked about
// again; a different certificate later is refused, again before the password.
TEST_F(FtpSessionTest, UnvouchedCertificateIsAskedAboutOnceAndRemembered)
{
    QTemporaryDir certDir;
    const QString pem = QDir(certDir.path()).filePath(QStringLiteral("server.pem"));
    QString why;
    ASSERT_TRUE(FtpTestServer::makeCertificate(pem, &why)) << why.toStdString();
    FtpTestServer tls;
    ASSERT_TRUE(tls.start({QStringLiteral("--tls"), pem}, &why)) << why.toStdString();
    // The fingerprint as openssl itself computes it.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {QStringLiteral("x509"), QStringLiteral("-in"), pem + QStringLiteral(".crt"),
                                              QStringLiteral("-noout"), QStringLiteral("-fingerprint"), QStringLiteral("-sha256")});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    const QString expected = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed().section(QLatin1Char('='), 1);
    ASSERT_FALSE(expected.isEmpty());

    FtpServer settings = tls.server();
    settings.security = FtpServer::Security::FtpsExplicit;
    settings.knownCertificatesFile = path(QStringLiteral("certificates.dat"));
    auto loggedIn = [&](qsizetype from) {
        return !tls.log().mid(from).filter(QRegularExpression(QStringLiteral("^(USER|PASS)"))).isEmpty();
    };
    QStringList asked;
    const struct { const char *name; int answer; bool connects; } steps[] = {
        {"declined", 0, false}, {"trusted", 1, true}, {"remembered, not asked", -1, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        FtpSession s;
        if (step.answer >= 0)
            s.confirmCertificate = [&](const QString &host, const QString &subject, const QString &fingerprint) {
                asked << host + QLatin1Char(' ') + subject + QLatin1Char(' ') + fingerprint;
                return step.answer == 1;
            };
        const qsizetype before = tls.log().size();
        QString response;
        EXPECT_EQ(s.Connect(settings, &response), step.connects) << s.errorText().toStdString();
        if (!step.connects) {
            EXPECT_FALSE(loggedIn(before));
            EXPECT_FALSE(QFileInfo::exists(settings.knownCertificatesFile));
        }
        s.CloseSession(&response);
    }
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("127.0.0.1 /CN=127.0.0.1 ") + expected);
    QFile known(settings.knownCertificatesFile);
    ASSERT_TRUE(known.open(QIODevice::ReadOnly));
    EXPECT_EQ(known.readAll(), QStringLiteral("127.0.0.1:%1 %2\n").arg(tls.port()).arg(expected).toLatin1());
    EXPECT_EQ(known.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    known.close();

    // Another certificate under the remembered host and port: refused before the login.
    ASSERT_TRUE(known.open(QIODevice::WriteOnly));
    const QString other = (expected.startsWith(QLatin1String("00")) ? QStringLiteral("11") : QStringLiteral("00")) + expected.mid(2);
    known.write(QStringLiteral("127.0.0.1:%1 %2\n").arg(tls.port()).arg(other).toLatin1());
    known.close();
    FtpSession changed;
    const qsizetype before = tls.log().size();
    QString response;
    EXPECT_FALSE(changed.Connect(settings, &response));
    EXPECT_TRUE(changed.errorText().contains(QLatin1String("is not the one remembered"))) << changed.errorText().toStdString();
    EXPECT_TRUE(changed.errorText().contains(expected)) << changed.errorText().toStdString();
    EXPECT_FALSE(loggedIn(before));
}

// Cancel ends the operation in progress at once, whatever it is waiting for.
TEST_F(FtpSessionTest, CancelReturnsPromptlyInEveryPhase)
{
    struct Phase { const char *name; QStringList options; };
    const Phase phases[] = {{"logging in", {QStringLiteral("--silent")}},
                            {"mid-transfer", {QStringLiteral("--stall-data"), QStringLiteral("big")}}};
    for (const Phase &p : phases) {
        FtpTestServer server;
        QString why;
        ASSERT_TRUE(server.start(p.options, &why)) << why.toStdString();
        FtpSession s;
        QString response;
        const bool transfer = QLatin1String(p.name) == QLatin1String("mid-transfer");
        if (transfer)
            ASSERT_TRUE(s.Connect(server.server(), &response));
        const QString big = writeFile(QStringLiteral("big.bin"), QByteArray(24 * 1024 * 1024, 'x'));
        QElapsedTimer timer;
        timer.start();
        std::atomic<qint64> cancelledAt{-1};
        std::thread canceller([&] {
            // Wait until the server is stuck in the phase, then cancel.
            for (int i = 0; i < 200; ++i) {
                const QStringList log = server.log();
                if ((transfer && log.filter(QStringLiteral("STALL")).size()) || (!transfer && log.contains(QStringLiteral("CONNECT"))))
                    break;
                QThread::msleep(50);
            }
            QThread::msleep(200);
            cancelledAt = timer.elapsed();
            s.cancel();
        });
        bool ok = true;
        if (transfer)
            ok = s.UploadFile(QStringLiteral("big.bin"), big, &response);
        else
            ok = s.Connect(server.server(), &response);
        const qint64 returnedAt = timer.elapsed();
        canceller.join();
        // Promptness is the behaviour here: without the cancel this waits for a 30 or 60 s time-out.
        EXPECT_LT(returnedAt - cancelledAt, 2000) << p.name;
        EXPECT_FALSE(ok) << p.name;
        EXPECT_TRUE(s.cancelled()) << p.name;
        EXPECT_EQ(s.errorText(), QStringLiteral("Cancelled.")) << p.name;
        EXPECT_FALSE(QFileInfo::exists(server.file(QStringLiteral("big.bin")))) << p.name;
        // After a cancel nothing more is sent.
        EXPECT_FALSE(s.UploadFile(QStringLiteral("next.html"), big, &response)) << p.name;
    }
}

// Resolving a name can block for as long as the resolver waits for an answer. This runs in a child
// process with its own network and mount namespaces, where the name server on 127.0.0.1 takes every
// question and answers none, so the session is stuck resolving when it is cancelled.
TEST(FtpSessionResolving, CancelWhileResolvingTheNameReturnsPromptly)
{
    const char *childFlag = "TW_SILENT_RESOLVER_CHILD";
    if (!qEnvironmentVariableIsSet(childFlag)) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(childFlag), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--net"), QCoreApplication::applicationFilePath(),
                     QStringLiteral("--gtest_filter=FtpSessionResolving.CancelWhileResolvingTheNameReturnsPromptly")});
        if (!child.waitForStarted(10000))
            GTEST_SKIP() << "unshare could not be started";
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        if (output.contains(QLatin1String("cannot make a silent resolver")) || output.contains(QLatin1String("unshare: ")))
            GTEST_SKIP() << "no private network and mount namespace here (needs root): " << output.toStdString();
        for (const QString &line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("[ measured ]")))
                std::cout << line.toStdString() << std::endl;
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }

    // In the child: loopback up, a resolver file naming 127.0.0.1, and a name server there that
    // never answers.
    QTemporaryDir dir;
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
    const int dns = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QString resolver = QDir(dir.path()).filePath(QStringLiteral("resolv.conf"));
    QFile conf(resolver);
    const bool written = conf.open(QIODevice::WriteOnly) && conf.write("nameserver 127.0.0.1\noptions timeout:30 attempts:1\n") > 0;
    conf.close();
    if (!ip.waitForFinished(10000) || ip.exitCode() != 0 || dns < 0
        || ::bind(dns, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || !written
        || ::mount(QFile::encodeName(resolver).constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot make a silent resolver: " << std::strerror(errno);

    FtpSession session;
    FtpServer server;
    server.host = QStringLiteral("publish-host.example");
    server.user = QStringLiteral("webuser");
    server.password = QStringLiteral("secret");
    QElapsedTimer timer;
    timer.start();
    std::atomic<qint64> cancelledAt{-1};
    std::thread canceller([&] {
        QThread::msleep(700);
        cancelledAt = timer.elapsed();
        session.cancel();
    });
    QString response;
    const bool connected = session.Connect(server, &response);
    const qint64 returnedAt = timer.elapsed();
    canceller.join();
    // The question reached the silent name server: the session was resolving when cancelled.
    char question[512];
    EXPECT_GT(::recv(dns, question, sizeof question, MSG_DONTWAIT), 0);
    ::close(dns);
    std::cout << "[ measured ] back " << (returnedAt - cancelledAt) << " ms after the cancel, while resolving" << std::endl;
    EXPECT_FALSE(connected);
    EXPECT_EQ(session.errorText(), QStringLiteral("Cancelled."));
    // The promise to the user: back to idle within 2 s in every phase.
    EXPECT_LT(returnedAt - cancelledAt, 2000);
}

} // namespace
} // namespace tw::test
