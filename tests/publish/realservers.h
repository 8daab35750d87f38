#pragma once

#include "publish/ftpsession.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace tw::test {

// A local login for the real servers: made for this process when it runs as root, with a random
// password and a home of its own in a temporary folder, and removed again when the process ends.
// Logins left by a killed earlier run (their process is gone) are removed before a new one is made.
class ThrowawayLogin
{
public:
    // The login of this process, made on first use; null (with the reason) when it cannot be made.
    static const ThrowawayLogin *get(QString *why);
    // Removes the login now, while the application still runs; the next get() makes a new one.
    static void release();
    ~ThrowawayLogin();

    QString name() const { return m_name; }
    QString password() const { return m_password; }
    // The login directory: every server starts a session there.
    QString home() const { return m_home; }
    // The temporary folder holding the home; the servers keep their files there too, so that what a
    // killed run leaves goes with its login.
    QString folder() const { return m_dir->path(); }
    // A folder below the home that the login owns (made when missing); its full path.
    QString makeFolder(const QString &relative) const;
    // Stores the password again under SHA-512 crypt, which a server checks in about a millisecond,
    // instead of the system's default hash (a fifth of a second of the server's time per login).
    bool useQuickPasswordHash(QString *why) const;

    // Names of logins this fixture makes start with this.
    static constexpr char kPrefix[] = "twsrv";

private:
    ThrowawayLogin() = default;
    bool create(QString *why);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_name;
    QString m_password;
    QString m_home;
    unsigned m_uid = 0;
    unsigned m_gid = 0;
};

// A real FTP, FTPS or SFTP server (vsftpd or OpenSSH's sshd) on 127.0.0.1 and free high ports, run
// in the foreground as a child of this process for the throwaway login; stopped when destroyed.
class RealServer
{
public:
    enum class Kind {
        Ftp, // vsftpd, plain FTP
        FtpsTestCa, // vsftpd, explicit TLS, certificate signed by a CA made for the run
        FtpsSelfSigned, // vsftpd, explicit TLS, self-signed certificate
        FtpAscii, // vsftpd, plain FTP, converting line ends of ASCII transfers
        Sftp, // sshd with its built-in SFTP server, password login
    };

    explicit RealServer(Kind kind);
    ~RealServer();
    RealServer(const RealServer &) = delete;
    RealServer &operator=(const RealServer &) = delete;

    // Why `kind` cannot run on this machine (not root, a program missing); empty when it can.
    static QString unavailableReason(Kind kind);
    static const char *kindName(Kind kind);

    // Starts the server and waits until it accepts connections (bounded). False with the reason.
    bool start(QString *why);

    Kind kind() const { return m_kind; }
    int port() const { return m_port; }
    // Settings that connect to this server and trust it: the test CA as `caFile`, the host key in
    // `knownHostsFile`.
    FtpServer server() const;
    // SFTP: the same settings with a known hosts file that lacks this server's key.
    FtpServer serverWithUnknownHostKey() const;
    // Where the login's files are: uploads land below it.
    QString home() const;
    // FTPS: the server's certificate (PEM) and the SHA-256 digest of its DER form.
    QString certificateFile() const { return m_certificate; }
    QByteArray certificateSha256() const { return m_certificateSha256; }
    // The server's log so far: connections, commands (never a password) and logins.
    QString log() const;

private:
    bool makeCertificates(QString *why);
    bool makeHostKey(QString *why);
    QString writeVsftpdConfig(int port, int passiveFrom) const;
    QString writeSshdConfig(int port) const;
    bool launch(const QString &program, const QStringList &arguments, QString *why);
    void stop();
    QString work(const QString &name) const;

    Kind m_kind;
    const ThrowawayLogin *m_login = nullptr;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_caFile;
    QString m_certificate;
    QString m_key;
    QByteArray m_certificateSha256;
    QString m_knownHosts;
    QString m_emptyKnownHosts;
};

// Test names and messages show a server by its kind's name.
inline void PrintTo(RealServer::Kind kind, std::ostream *out)
{
    *out << RealServer::kindName(kind);
}

} // namespace tw::test
