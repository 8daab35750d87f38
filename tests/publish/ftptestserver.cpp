#include "ftptestserver.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace tw::test {

// The body runs before any member is destroyed, so the script is killed and reaped before its
// temporary directories are deleted.
FtpTestServer::~FtpTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// why is written only on failure, so it must be non-null whenever start can fail.
bool FtpTestServer::start(const QStringList &options, QString *why)
{
    if (!m_root.isValid() || !m_work.isValid()) {
        *why = QStringLiteral("no temporary directory");
        return false;
    }
    // Debian's interpreter: the one first on PATH may lack the distribution's modules.
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    // The fixed arguments come first and the caller's fault switches are appended after them.
    m_process.setArguments(QStringList{m_script, QStringLiteral("--root"), root(),
                                       QStringLiteral("--user"), QString::fromLatin1(kUser),
                                       QStringLiteral("--password"), QString::fromLatin1(kPassword),
                                       QStringLiteral("--log"), QDir(m_work.path()).filePath(QStringLiteral("log"))}
                           + options);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // stderr goes to a file so no unread pipe can fill up, and its tail can be quoted in the
    // failure reason; stdout stays a pipe for the PORT line.
    m_process.setStandardErrorFile(QDir(m_work.path()).filePath(QStringLiteral("stderr")));
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *why = QStringLiteral("/usr/bin/python3 did not start");
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    QByteArray out;
    while (timer.elapsed() < 20000) {
        // A timed-out wait on a living process only means nothing new was printed, so the loop
        // ends early only once the script has exited.
        if (!m_process.waitForReadyRead(500) && m_process.state() == QProcess::NotRunning)
            break;
        out += m_process.readAllStandardOutput();
        const qsizetype at = out.indexOf("PORT ");
        const qsizetype end = out.indexOf('\n', at);
        // The line counts only after its newline has arrived, so a partly read "PORT 40123" is
        // never parsed as "PORT 4". Example: out "X 1\nPORT 40123\n" gives at 4 and end 14, so
        // mid(9, 5) is "40123" and the banner is "X 1\n".
        if (at >= 0 && end > at) {
            m_port = out.mid(at + 5, end - at - 5).trimmed().toInt();
            m_banner = out.left(at);
            // A number that does not parse gives toInt 0, so start fails.
            return m_port > 0;
        }
    }
    // Reached on the 20 s time-out or an early exit; the last 400 bytes of the script's stderr go
    // into the reason.
    QFile err(QDir(m_work.path()).filePath(QStringLiteral("stderr")));
    err.open(QIODevice::ReadOnly);
    *why = QStringLiteral("the test server %1 did not start (python3-pyftpdlib, python3-asyncssh installed?): ")
               .arg(QFileInfo(m_script).fileName())
           + QString::fromLocal8Bit(err.readAll().right(400));
    return false;
}

QString FtpTestServer::file(const QString &relative) const
{
    return QDir(root()).filePath(relative);
}

QStringList FtpTestServer::log() const
{
    QFile f(QDir(m_work.path()).filePath(QStringLiteral("log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Empty when the log file cannot be opened.
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList FtpTestServer::files() const
{
    QStringList result;
    // Hidden is included so dot-named temporary uploads such as ".name.twpart" are listed too; the
    // result is sorted so comparisons do not depend on directory order.
    QDirIterator it(root(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        result << QDir(root()).relativeFilePath(it.next());
    result.sort();
    return result;
}

FtpServer FtpTestServer::server() const
{
    FtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.user = QString::fromLatin1(kUser);
    s.password = QString::fromLatin1(kPassword);
    s.port = m_port;
    return s;
}

QString FtpTestServer::announced(const QString &name) const
{
    for (const QByteArray &line : m_banner.split('\n'))
        if (line.startsWith(name.toLatin1() + ' '))
            return QString::fromLatin1(line.mid(name.size() + 1).trimmed());
    return {};
}

FtpServer SftpTestServer::server() const
{
    FtpServer s = FtpTestServer::server();
    // Same host, credentials and port as the FTP settings; only the security mode differs.
    s.security = FtpServer::Security::Sftp;
    return s;
}

QString SftpTestServer::knownHostsLine(const QString &key) const
{
    return QStringLiteral("[127.0.0.1]:%1 %2\n").arg(port()).arg(key);
}

bool FtpTestServer::makeCertificate(const QString &pem, QString *why)
{
    QProcess openssl;
    const QString key = pem + QStringLiteral(".key"), cert = pem + QStringLiteral(".crt");
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // A program that cannot start also makes waitForFinished return false.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
        *why = QStringLiteral("openssl could not make a certificate: ")
               + QString::fromLocal8Bit(openssl.readAllStandardError().right(300));
        return false;
    }
    QFile k(key), c(cert), out(pem);
    if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        *why = QStringLiteral("cannot combine the certificate and key");
        return false;
    }
    // pem receives the certificate first, then the key.
    out.write(c.readAll() + k.readAll());
    return true;
}

} // namespace tw::test
