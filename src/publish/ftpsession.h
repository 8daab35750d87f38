#pragma once

#include "util/uploadprotocol.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QFile;

namespace tw {

// Where and how an upload session connects. The password is held only as long as the session needs
// it and never appears in a response, an error text or a log.
struct FtpServer
{
    using Security = UploadProtocol;

    QString host;
    QString user;
    QString password;
    Security security = Security::Ftp;
    int port = 0; // 0: the protocol's default
    bool passive = true;
    // Certificates to trust instead of the system's store (a throwaway server's own certificate);
    // empty: $SSL_CERT_FILE or $CURL_CA_BUNDLE when set, else the system's store.
    QString caFile;
    // FTP over TLS: the certificates trusted by their fingerprint, per host and port, for servers
    // whose certificate no authority vouches for; empty for the program's own file.
    QString knownCertificatesFile;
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
    // What the server says of a remote file: size in bytes and modification time (seconds since
    // 1970, UTC); -1 where the server does not tell.
    struct RemoteFile {
        bool exists = false;
        qint64 size = -1;
        qint64 time = -1;
    };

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
    // Sends the file byte for byte (binary) under a temporary name in the current directory, checks
    // that the server holds all of it, and only then gives it the name `remoteName`. An old copy is
    // never lost: where the server will not rename onto it, it is moved aside first and put back if
    // the new one cannot take its place. Only a server that refuses every rename and has no old copy
    // gets the file directly under its name (sentDirectly() then tells), checked the same way and
    // removed when it arrived short.
    bool UploadFile(const QString &remoteName, const QString &localPath, QString *response);
    // What the server holds under `name` in the current directory. False when it could not be asked
    // (not connected, cancelled, a broken connection); a missing file is a success with !exists.
    bool Stat(const QString &name, RemoteFile *file);
    // Size and time of the file the last successful UploadFile left on the server, and the SHA-256
    // of the bytes it sent (taken as they went out, so the file is read once).
    RemoteFile lastUpload() const { return m_lastUpload; }
    QByteArray lastDigest() const { return m_lastDigest; }
    // Removes from the current directory what an interrupted upload of ours left there: temporary
    // files, and old copies moved aside (put back under their name when it is missing). Only names
    // of the program's own temporary forms are touched. Returns the names dealt with.
    QStringList RemoveLeftovers();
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

    // The temporary name a file is sent under, and the name an old copy is moved aside to.
    static QString temporaryName(const QString &remoteName);
    static QString asideName(const QString &remoteName);
    // The remote name of a local file: its own name by this system's separators.
    static QString remoteNameOf(const QString &localPath);

    // Called on the session's thread while a file is sent: bytes sent of the file, its size.
    std::function<void(qint64 sent, qint64 total)> progress;
    // SFTP: asked on the session's thread when the server's host key is not among the known ones,
    // before the password is sent. True trusts the key and remembers it in the known hosts file;
    // unset, an unknown key is refused.
    std::function<bool(const QString &host, const QString &keyType, const QString &fingerprint)> confirmHostKey;
    // FTP over TLS: asked on the session's thread when the server's certificate is neither vouched
    // for by a trusted authority nor among the remembered ones, before the password is sent, with
    // the certificate's subject and SHA-256 fingerprint. True trusts it and remembers it for the
    // host and port; unset, such a certificate is refused.
    std::function<bool(const QString &host, const QString &subject, const QString &fingerprint)> confirmCertificate;

    // The SHA-256 fingerprint of a host key as OpenSSH shows it ("SHA256:" and unpadded base64).
    static QString fingerprint(const QByteArray &key);
    // The line a known hosts file holds for `key` of `host` on `port` (0 or 22: the default port).
    static QByteArray knownHostsLine(const QString &host, int port, const QByteArray &key);
    // A certificate's SHA-256 fingerprint as colon-separated upper-case hex pairs.
    static QString certificateFingerprint(const QByteArray &der);

private:
    // Whether a directory command may go to the server: connected, and no control character in
    // `directory` (it would end the command early). Otherwise sets the error and clears `response`.
    bool mayUseDirectory(const QString &directory, QString *response);
    QString knownHostsFile() const;
    // Decides on a server's SFTP host key; the answer is one of libcurl's CURLKHSTAT values.
    int checkHostKey(const QByteArray &key, bool known, bool changed);
    // Decides on a TLS certificate the trusted authorities did not vouch for: true accepts it.
    bool checkCertificate(const QByteArray &der, const QString &subject);
    // The remembered certificates' key for this server: "host:port".
    QString certificateKey() const;
    bool connectOnce(QString *response);
    // Runs QUOTE commands (absolute paths) over the connection; true when all succeeded.
    bool quote(const QStringList &commands);
    bool rename(const QString &from, const QString &to);
    bool remove(const QString &path);
    QString remotePath(const QString &name) const;
    // How a sendFile() ended: the file failed; it is stored under `name`; it is stored and already
    // renamed to `renameTo`; the server kept less than all of it (nothing renamed); it is stored
    // whole but the rename was refused.
    enum class Sent { Failed, Stored, Renamed, KeptShort, RenameRefused };
    // Sends `file` under `name`; `stored` gets what the server then holds, where the family asks
    // along with the transfer (else sizes -2). Where it does, a `renameTo` is renamed to on the
    // same request once the server showed it holds the whole file.
    Sent sendFile(QFile &file, const QString &name, QString *response, RemoteFile *stored,
                  const QString &renameTo = QString());
    struct Curl;
    struct Sockets;
    int perform(const QString &path, QString *response);
    int run();
    void reset();
    QString url(const QString &path) const;
    QString absolute(const QString &directory) const;
    QString describe(int code) const;
    QString certificateProblem() const;
    void finish(QString *response);
    void removeAbandoned();

    class Family;
    class FtpFamily;
    class SshFamily;
    std::unique_ptr<Family> m_family;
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
    bool m_binary = false; // the connection is in binary mode: a transfer or a TYPE I went over it
    RemoteFile m_lastUpload;
    QByteArray m_lastDigest;
    enum class Certificate { Unchecked, Trusted, Unknown, Declined, Changed, NotRemembered };
    Certificate m_certificate = Certificate::Unchecked;
    QByteArray m_pinnedCertificate; // the remembered fingerprint of this server's certificate
    QString m_certificateText; // the fingerprint of the certificate met, for messages
    QString m_certificateSubject;
    std::atomic<bool> m_cancelled{false};
};

} // namespace tw
