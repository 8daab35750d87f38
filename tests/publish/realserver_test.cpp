#include "realservers.h"
#include "support/testenv.h"

#include "publish/ftpsession.h"
#include "publish/publishbatch.h"
#include "publish/publishmemory.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <map>
#include <memory>

namespace tw::test {
namespace {

using Kind = RealServer::Kind;

// The servers of one test suite, started when a test first needs them and stopped at its end.
class RealServerTest : public TempHome
{
public:
    static void stopServers() { s_servers.clear(); }

protected:
    static void TearDownTestSuite() { stopServers(); }

    // The running server of `kind`, started on first use; null (with a failure) when it did not
    // start. Check `RealServer::unavailableReason` first.
    static RealServer *serverOf(Kind kind)
    {
        auto &server = s_servers[kind];
        if (!server) {
            auto started = std::make_unique<RealServer>(kind);
            QString why;
            if (!started->start(&why)) {
                ADD_FAILURE() << RealServer::kindName(kind) << " did not start: " << why.toStdString();
                return nullptr;
            }
            server = std::move(started);
        }
        return server.get();
    }

    // A fresh, empty folder below the login's home for one test's uploads; its path.
    static QString freshFolder(const RealServer &server, const QString &name)
    {
        QDir(QDir(server.home()).filePath(name)).removeRecursively();
        QString why;
        const ThrowawayLogin *login = ThrowawayLogin::get(&why);
        return login ? login->makeFolder(name) : QString();
    }

private:
    static inline std::map<Kind, std::unique_ptr<RealServer>> s_servers;
};

// The servers and the login go before the application does: removing a login runs tools.
class RealServerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        RealServerTest::stopServers();
        ThrowawayLogin::release();
    }
};
const auto *const s_environment = ::testing::AddGlobalTestEnvironment(new RealServerEnvironment);

// Bytes shown for a failure message: printable ASCII as it is, everything else escaped.
std::string shown(const QByteArray &bytes)
{
    std::string s;
    for (char c : bytes) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n";
        else if (c >= 0x20 && c < 0x7f && c != '\\')
            s += c;
        else
            s += "\\x" + QByteArray(1, c).toHex().toStdString();
    }
    return s;
}

// Whether the server kept `sent` exactly; otherwise where the first difference is, with its context.
::testing::AssertionResult sameBytes(const QByteArray &arrived, const QByteArray &sent)
{
    if (arrived == sent)
        return ::testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < arrived.size() && at < sent.size() && arrived[at] == sent[at])
        ++at;
    const qsizetype from = qMax<qsizetype>(0, at - 8);
    return ::testing::AssertionFailure() << arrived.size() << " bytes arrived of " << sent.size()
                                         << " sent; first difference at byte " << at << ": arrived \""
                                         << shown(arrived.mid(from, 24)) << "\", sent \"" << shown(sent.mid(from, 24))
                                         << "\"";
}

QByteArray sha256Of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result().toHex();
}

QByteArray everyByteValue()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

QByteArray utf16LittleEndian(const QString &text)
{
    QStringEncoder encode(QStringEncoder::Utf16LE);
    return QByteArray("\xff\xfe", 2) + QByteArray(encode(text));
}

struct Page
{
    QString name;
    QByteArray bytes;
};

// Pages and pictures as a site holds them: every line-end style, a UTF-16 page, binary pictures
// full of CR, LF and NUL bytes, and names a shell or a careless quoting would break.
QList<Page> sitePages()
{
    const QByteArray body = "<html>\n<body>\n<pre>\n  two  spaces\ttab\n</pre>\n<script>var s = 'a\\nb';</script>\n"
                            "</body>\n</html>\n";
    QByteArray crlf = body, cr = body;
    crlf.replace("\n", "\r\n");
    cr.replace('\n', '\r');
    return {
        {QStringLiteral("lf.htm"), body},
        {QStringLiteral("crlf.html"), crlf},
        {QStringLiteral("cr.txt"), cr},
        {QStringLiteral("mixed.txt"), "one\r\ntwo\nthree\rfour\r\r\nfive\n\r"},
        {QStringLiteral("utf16.htm"),
         utf16LittleEndian(QStringLiteral("<html>\r\n<p>Gr\u00fc\u00dfe, caf\u00e9 \u20ac \u65e5\u672c</p>\n</html>\r\n"))},
        {QStringLiteral("logo.gif"),
         QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + everyByteValue() + QByteArray("\r\n\0\n\r;", 6)},
        {QStringLiteral("photo.png"), QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + everyByteValue() + "\n\r\n"},
        {QStringLiteral("my home page.html"), crlf},
        {QStringLiteral("it's \"quoted\".htm"), body},
        {QStringLiteral("caf\u00e9 \u00dcn\u00efcode \u00df.html"), crlf},
        {QStringLiteral("index.html"), QByteArray("<p>first version of the page, longer than the second</p>\n").repeated(200)},
    };
}

constexpr qint64 kLargeSize = 200LL * 1024 * 1024;

// A file of `kLargeSize` bytes made in a moment: sparse, with line ends and NUL bytes at its start,
// its middle and its end.
bool writeLargeFile(const QString &path)
{
    const QByteArray marks("\r\n\0\n\r\x1a line\r\n", 14);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(kLargeSize))
        return false;
    for (qint64 at : {qint64(0), kLargeSize / 2 + 1, kLargeSize - marks.size()})
        if (!f.seek(at) || f.write(marks) != marks.size())
            return false;
    return true;
}

// Parameterised tests are named after the server's kind.
std::string nameOfKind(const ::testing::TestParamInfo<Kind> &info)
{
    return RealServer::kindName(info.param);
}

class RealServerUpload : public RealServerTest, public ::testing::WithParamInterface<Kind>
{
};

// Whatever the server would do with ASCII transfers, every file is stored as the user wrote it,
// and a page sent again replaces the old one without leaving a temporary name beside it.
TEST_P(RealServerUpload, KeepsEveryFileByteForByte)
{
    if (const QString why = RealServer::unavailableReason(GetParam()); !why.isEmpty())
        GTEST_SKIP() << "no real server here: " << why.toStdString();
    RealServer *server = serverOf(GetParam());
    ASSERT_TRUE(server);
    const QString remoteFolder = QStringLiteral("site-") + QLatin1String(RealServer::kindName(GetParam()));
    const QString remote = freshFolder(*server, remoteFolder);
    ASSERT_FALSE(remote.isEmpty());

    const QList<Page> pages = sitePages();
    PublishJob job;
    job.server = server->server();
    job.remoteDirectory = remoteFolder;
    job.connections = 2; // as the Publish page has it unless the user changes it
    for (const Page &page : pages)
        job.files << writeFile(QStringLiteral("site/") + page.name, page.bytes);
    const QString large = path(QStringLiteral("site/large.bin"));
    ASSERT_TRUE(writeLargeFile(large));
    job.files << large;

    PublishBatch batch;
    ASSERT_EQ(batch.run(job), PublishBatch::Completed) << batch.connectError().toStdString();
    EXPECT_EQ(batch.failedCount(), 0);
    for (const Page &page : pages) {
        SCOPED_TRACE(page.name.toStdString());
        EXPECT_TRUE(sameBytes(readFile(QDir(remote).filePath(page.name)), page.bytes));
    }
    const QString largeCopy = QDir(remote).filePath(QStringLiteral("large.bin"));
    EXPECT_EQ(QFileInfo(largeCopy).size(), kLargeSize);
    EXPECT_EQ(sha256Of(largeCopy), sha256Of(large));
    QFile::remove(largeCopy);

    const QByteArray second = "<p>second version</p>\r\n";
    job.files = QStringList{writeFile(QStringLiteral("site/index.html"), second)};
    ASSERT_EQ(batch.run(job), PublishBatch::Completed) << batch.connectError().toStdString();
    EXPECT_EQ(batch.failedCount(), 0);
    EXPECT_TRUE(sameBytes(readFile(QDir(remote).filePath(QStringLiteral("index.html"))), second));

    QStringList expected; // the large file was removed above, to spare the disk
    for (const Page &page : pages)
        expected << page.name;
    expected.sort();
    QStringList left = QDir(remote).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(, RealServerUpload,
                         ::testing::Values(Kind::Ftp, Kind::FtpsTestCa, Kind::Sftp, Kind::FtpAscii),
                         nameOfKind);

// A server the session cannot trust is left before the login: the user name and the password
// never reach it, and nothing is written into the known hosts file. Trusted, the same server logs
// the login, so its log would have shown one.
TEST_F(RealServerTest, UntrustedServerNeverSeesTheLogin)
{
    struct Row
    {
        Kind kind;
        const char *loginMark; // what the server logs when a client tries to log in
    };
    const Row rows[] = {{Kind::FtpsSelfSigned, "\"USER "}, {Kind::Sftp, "password for"}};
    for (const Row &row : rows)
        if (const QString why = RealServer::unavailableReason(row.kind); !why.isEmpty())
            GTEST_SKIP() << "no real server here: " << why.toStdString();
    for (const Row &row : rows) {
        SCOPED_TRACE(RealServer::kindName(row.kind));
        RealServer *server = serverOf(row.kind);
        ASSERT_TRUE(server);
        const FtpServer untrusted = row.kind == Kind::Sftp ? server->serverWithUnknownHostKey() : server->server();
        FtpServer trusted = server->server();
        if (row.kind == Kind::FtpsSelfSigned)
            trusted.caFile = server->certificateFile();
        QString response;

        const qsizetype logStart = server->log().size();
        {
            FtpSession session;
            EXPECT_FALSE(session.Connect(untrusted, &response));
            EXPECT_FALSE(session.errorText().isEmpty());
            session.CloseSession(&response);
        }
        const QString log = server->log().mid(logStart);
        EXPECT_FALSE(log.contains(QLatin1String(row.loginMark))) << log.toStdString();
        EXPECT_FALSE(log.contains(untrusted.password)) << log.toStdString();
        if (row.kind == Kind::Sftp)
            EXPECT_EQ(QFileInfo(untrusted.knownHostsFile).size(), 0);

        FtpSession session;
        EXPECT_TRUE(session.Connect(trusted, &response)) << session.errorText().toStdString();
        session.CloseSession(&response);
        EXPECT_TRUE(server->log().mid(logStart).contains(QLatin1String(row.loginMark))) << server->log().toStdString();
    }
}

class RealServerGuard : public RealServerTest, public ::testing::WithParamInterface<Kind>
{
};

// On a real server: what a killed upload left is cleaned up, a page changed there since it was sent
// from here is left alone when the user says Skip, and the others are replaced.
TEST_P(RealServerGuard, LeftoversGoAndPagesChangedOnTheServerAreKept)
{
    if (const QString why = RealServer::unavailableReason(GetParam()); !why.isEmpty())
        GTEST_SKIP() << "no real server here: " << why.toStdString();
    RealServer *server = serverOf(GetParam());
    ASSERT_TRUE(server);
    const QString remoteFolder = QStringLiteral("guard-") + QLatin1String(RealServer::kindName(GetParam()));
    const QString remote = freshFolder(*server, remoteFolder);
    ASSERT_FALSE(remote.isEmpty());
    writeFile(QDir(remote).filePath(QStringLiteral(".gone.html.twpart")), "half a page");

    PublishMemory memory(path(QStringLiteral("published.dat")));
    PublishBatch batch;
    batch.setMemory(&memory);
    QStringList asked;
    batch.confirmOverwrite = [&](const QString &name) {
        asked << name;
        return PublishBatch::Overwrite::Skip;
    };
    PublishJob job;
    job.server = server->server();
    job.remoteDirectory = remoteFolder;
    job.files = {writeFile(QStringLiteral("site/a.html"), "<p>a</p>"), writeFile(QStringLiteral("site/b.html"), "<p>b</p>")};
    ASSERT_EQ(batch.run(job), PublishBatch::Completed) << batch.connectError().toStdString();
    EXPECT_EQ(batch.sentCount(), 2);
    EXPECT_FALSE(QFileInfo::exists(QDir(remote).filePath(QStringLiteral(".gone.html.twpart"))));

    const QByteArray edited = "<p>a, mended on the server</p>";
    {
        QFile a(QDir(remote).filePath(QStringLiteral("a.html")));
        ASSERT_TRUE(a.open(QIODevice::WriteOnly | QIODevice::Truncate));
        a.write(edited);
    }
    writeFile(QStringLiteral("site/a.html"), "<p>a, edited here</p>");
    writeFile(QStringLiteral("site/b.html"), "<p>b, edited here</p>");
    ASSERT_EQ(batch.run(job), PublishBatch::Completed) << batch.connectError().toStdString();
    EXPECT_EQ(asked, QStringList{QStringLiteral("a.html")});
    EXPECT_EQ(batch.changedOnServer(), QStringList{job.files[0]});
    EXPECT_TRUE(sameBytes(readFile(QDir(remote).filePath(QStringLiteral("a.html"))), edited));
    EXPECT_TRUE(sameBytes(readFile(QDir(remote).filePath(QStringLiteral("b.html"))), "<p>b, edited here</p>"));
}

INSTANTIATE_TEST_SUITE_P(, RealServerGuard, ::testing::Values(Kind::Ftp, Kind::Sftp),
                         nameOfKind);

// A self-signed certificate trusted once by its fingerprint carries the login and the files,
// data connections included; the fingerprint remembered is the server's.
TEST_F(RealServerTest, ASelfSignedCertificateTrustedOnceCarriesTheUpload)
{
    if (const QString why = RealServer::unavailableReason(Kind::FtpsSelfSigned); !why.isEmpty())
        GTEST_SKIP() << "no real server here: " << why.toStdString();
    RealServer *server = serverOf(Kind::FtpsSelfSigned);
    ASSERT_TRUE(server);
    const QString remote = freshFolder(*server, QStringLiteral("pinned"));
    FtpServer settings = server->server();
    settings.caFile.clear();
    settings.knownCertificatesFile = path(QStringLiteral("certificates.dat"));
    QString shownPrint;
    FtpSession session;
    session.confirmCertificate = [&](const QString &, const QString &, const QString &fingerprint) {
        shownPrint = fingerprint;
        return true;
    };
    QString response;
    ASSERT_TRUE(session.Connect(settings, &response)) << session.errorText().toStdString();
    EXPECT_EQ(shownPrint.toLatin1(), server->certificateSha256().toHex(':').toUpper());
    ASSERT_TRUE(session.ChangeDirectory(QStringLiteral("pinned"), &response)) << session.errorText().toStdString();
    const QByteArray page = "<p>over a pinned certificate</p>\r\n";
    EXPECT_TRUE(session.UploadFile(QStringLiteral("index.html"), writeFile(QStringLiteral("index.html"), page), &response))
        << session.errorText().toStdString();
    session.CloseSession(&response);
    EXPECT_TRUE(sameBytes(readFile(QDir(remote).filePath(QStringLiteral("index.html"))), page));

    FtpSession again; // remembered: no question
    EXPECT_TRUE(again.Connect(settings, &response)) << again.errorText().toStdString();
    again.CloseSession(&response);
}

} // namespace
} // namespace tw::test
