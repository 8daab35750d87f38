#pragma once

#include "publish/ftpsession.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <ostream>

// Failures show texts as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tw::test {

// A throwaway FTP server (ftpserver.py under Debian's python3) on 127.0.0.1, serving a fresh
// directory to one user. Stopped when destroyed.
class FtpTestServer
{
public:
    static constexpr char kUser[] = "webuser";
    static constexpr char kPassword[] = "Sesame-7f3k";

    FtpTestServer() = default;
    virtual ~FtpTestServer();
    // `options` are the script's fault switches. False (with the reason) when it could not start.
    bool start(const QStringList &options, QString *why);

    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    // The served directory joined with a relative path.
    QString file(const QString &relative) const;
    // Connections and commands the server saw, one per line.
    QStringList log() const;
    // Every file below the served directory, relative, sorted.
    QStringList files() const;
    // A session's settings for this server, with the right password.
    virtual FtpServer server() const;
    // What the server announced on a line "NAME value" before it listened.
    QString announced(const QString &name) const;

    // A certificate and key for 127.0.0.1 in one PEM file, made with openssl.
    static bool makeCertificate(const QString &pem, QString *why);

protected:
    explicit FtpTestServer(const QString &script) : m_script(script) {}

private:
    QString m_script = QStringLiteral(FTP_TEST_SERVER);
    QByteArray m_banner;
    QTemporaryDir m_root;
    QTemporaryDir m_work;
    QProcess m_process;
    int m_port = 0;
};

// A throwaway SFTP server (sftpserver.py, asyncssh) on 127.0.0.1 with a host key of its own,
// serving a fresh directory as "/" to one user with a password.
class SftpTestServer : public FtpTestServer
{
public:
    SftpTestServer() : FtpTestServer(QStringLiteral(SFTP_TEST_SERVER)) {}
    FtpServer server() const override;
    // The server's host key and a second key it does not hold, as "type base64".
    QString hostKey() const { return announced(QStringLiteral("HOSTKEY")); }
    QString otherKey() const { return announced(QStringLiteral("OTHERKEY")); }
    // The known hosts line for this server with `key`.
    QString knownHostsLine(const QString &key) const;
};

} // namespace tw::test
