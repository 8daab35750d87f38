#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace tw {

// Where and how an upload session connects. The password is held only as long as the session needs
// it and never appears in a response, an error text or a log.
struct FtpServer
{
    enum class Security { Ftp = 0, FtpsExplicit = 1, Sftp = 2 };

    QString host;
    QString user;
    QString password;
    Security security = Security::Ftp;
    int port = 0; // 0: the protocol's default
    bool passive = true;
    // Certificates to trust instead of the system's store (a throwaway server's own certificate).
    QString caFile;
    // SFTP: the known host keys; empty for ~/.ssh/known_hosts.
    QString knownHostsFile;
    int connectTimeoutSeconds = 30;
    // A transfer during which no data moves for this long fails.
    int stallTimeoutSeconds = 60;
};

// One connection to an FTP, FTP over TLS or SFTP server, reused for every operation until it is closed.
// Every operation returns true on success and hands back the server's last response line (at most
// 255 characters, empty when there is none). A session is used from one thread at a time; cancel()
// may be called from any thread and ends the operation in progress within a moment.
class FtpSession
{
public:
    enum class Transfer { Ascii = 1, Binary = 2 };

    FtpSession();
    ~FtpSession();
    FtpSession(const FtpSession &) = delete;
    FtpSession &operator=(const FtpSession &) = delete;

    bool Connect(const FtpServer &server, QString *response);
    // The remote current directory; empty when not connected.
    QString CurrentDirectory() const;
    // A relative directory is taken from the current one.
    bool ChangeDirectory(const QString &directory, QString *response);
    bool CreateDirectory(const QString &directory, QString *response);
    // Sends the file under a temporary name in the current directory and renames it to `remoteName`
    // only once it arrived whole; what a failed transfer left behind is removed where the server
    // allows. A server that refuses the rename gets the file directly under its name
    // (sentDirectly() then tells).
    bool UploadFile(const QString &remoteName, const QString &localPath, Transfer type, QString *response);
    bool CloseSession(QString *response);

    bool isOpen() const { return m_open; }
    // Ends the operation in progress and fails every later one until the next Connect. Closing the
    // session then removes what cancelled transfers left, within about a second.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // What went wrong in the last failed operation, in words for the user; never holds the password.
    QString errorText() const { return m_error; }
    // The last UploadFile could not rename its temporary file and sent the file under its name.
    bool sentDirectly() const { return m_sentDirectly; }

    // The temporary name a file is sent under.
    static QString temporaryName(const QString &remoteName);
    // ASCII for txt, htm and html (letter case ignored), binary otherwise.
    static Transfer transferFor(const QString &fileName);

    // Called on the session's thread while a file is sent: bytes sent of the file, its size.
    std::function<void(qint64 sent, qint64 total)> progress;
    // SFTP: asked on the session's thread when the server's host key is not among the known ones,
    // before the password is sent. True trusts the key and remembers it in the known hosts file;
    // unset, an unknown key is refused.
    std::function<bool(const QString &host, const QString &keyType, const QString &fingerprint)> confirmHostKey;

    // The SHA-256 fingerprint of a host key as OpenSSH shows it ("SHA256:" and unpadded base64).
    static QString fingerprint(const QByteArray &key);
    // The line a known hosts file holds for `key` of `host` on `port` (0 or 22: the default port).
    static QByteArray knownHostsLine(const QString &host, int port, const QByteArray &key);

private:
    // Whether a directory command may go to the server: connected, and no control character in
    // `directory` (it would end the command early). Otherwise sets the error and clears `response`.
    bool mayUseDirectory(const QString &directory, QString *response);
    bool sftp() const { return m_server.security == FtpServer::Security::Sftp; }
    QString knownHostsFile() const;
    // Decides on a server's SFTP host key; the answer is one of libcurl's CURLKHSTAT values.
    int checkHostKey(const QByteArray &key, bool known, bool changed);
    struct Curl;
    struct Sockets;
    int perform(const QString &path, QString *response);
    int run();
    void reset();
    QString url(const QString &path) const;
    QString absolute(const QString &directory) const;
    QString describe(int code) const;
    void finish(QString *response);
    void removeAbandoned();

    std::unique_ptr<Sockets> m_sockets; // outlives every handle: cancel() reaches it from any thread
    std::unique_ptr<Curl> m_curl;
    FtpServer m_server;
    QString m_cwd;
    QString m_error;
    QStringList m_abandoned; // temporary files of cancelled transfers, removed on closing
    enum class HostKey { Unchecked, Trusted, Unknown, Declined, Changed, NotRemembered };
    HostKey m_hostKey = HostKey::Unchecked;
    QByteArray m_trustedKey; // the host key accepted for this session, raw
    QString m_hostKeyText; // its type and fingerprint, for messages
    bool m_open = false;
    bool m_sentDirectly = false;
    std::atomic<bool> m_cancelled{false};
};

} // namespace tw
