#include "ftpsession.h"

#include "digestingreader.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QtEndian>

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

namespace tw {

namespace {

constexpr int kMaxResponse = 255;
constexpr int kResponseTimeoutSeconds = 60;
constexpr qsizetype kMaxListing = 16 * 1024 * 1024;

void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A name or login text with a control character could smuggle a second command onto the line.
bool hasControl(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// The key type an SSH public key blob starts with ("ssh-ed25519", "ecdsa-sha2-nistp256", ...);
// empty when the blob is not one.
QString keyTypeOf(const QByteArray &key)
{
    if (key.size() < 4)
        return {};
    const quint32 n = qFromBigEndian<quint32>(key.constData());
    if (n == 0 || n > 64 || qsizetype(n) > key.size() - 4)
        return {};
    const QByteArray name = key.mid(4, n);
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
              || c == '@'))
            return {};
    return QString::fromLatin1(name);
}

// Adds one line to a known hosts file, making the file (and its folder) private to the user when
// new. The rest of the file stays as it was.
bool appendKnownHost(const QString &path, const QByteArray &line)
{
    const QFileInfo info(path);
    if (!info.dir().exists()) {
        if (!QDir().mkpath(info.absolutePath()))
            return false;
        QFile::setPermissions(info.absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QByteArray text = line;
    QFile existing(path);
    const bool isNew = !existing.exists();
    if (!isNew && existing.open(QIODevice::ReadOnly) && existing.size() > 0) {
        existing.seek(existing.size() - 1);
        if (existing.read(1) != "\n")
            text.prepend('\n');
    }
    existing.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    if (isNew)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return file.write(text) == text.size() && file.flush();
}

// The remembered certificates: one line per host and port, "host:port fingerprint".
QHash<QString, QString> readKnownCertificates(const QString &path)
{
    QHash<QString, QString> known;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return known;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QList<QByteArray> fields = raw.simplified().split(' ');
        if (fields.size() == 2)
            known.insert(QString::fromUtf8(fields[0]), QString::fromLatin1(fields[1]));
    }
    return known;
}

// Whether libcurl waits on a socket of its transfer; when it does not, nothing but a timer of its
// own (if any) would wake a wait.
bool waitsOnSocket(CURLM *multi)
{
    fd_set read, write, error;
    FD_ZERO(&read);
    FD_ZERO(&write);
    FD_ZERO(&error);
    int highest = -1;
    return curl_multi_fdset(multi, &read, &write, &error, &highest) == CURLM_OK && highest >= 0;
}

struct SList
{
    curl_slist *list = nullptr;
    ~SList() { curl_slist_free_all(list); }
    void append(const QString &line) { list = curl_slist_append(list, line.toUtf8().constData()); }
};

} // namespace

// Sockets in use, so cancel() can shut them down from another thread and wake a blocked wait.
struct FtpSession::Sockets
{
    std::mutex mutex;
    std::set<curl_socket_t> open;
    // The transfer being waited for, woken by a cancel (a name being resolved has no socket of ours).
    CURLM *waiting = nullptr;
};

// The easy handle with what its callbacks work on.
struct FtpSession::Curl
{
    CURLM *multi = nullptr; // holds the connection between operations
    CURL *easy = nullptr;
    FtpSession *owner = nullptr;

    QByteArray partialLine;
    QByteArray lastLine;
    // The command last sent, by its name only (never its argument: a password stays out of here),
    // and the replies to the commands that ask for a file's size and time.
    QByteArray command;
    QByteArray sizeReply;
    QByteArray timeReply;
    QByteArray typeReply;
    // A file sent with its check and rename on the same request: the size the server must report
    // before the rename goes out; -1 when nothing is checked.
    qint64 expectedSize = -1;
    bool keptShort = false;

    // The file being sent, read through the reader that takes the digest of what of it went out.
    QFile *file = nullptr;
    qint64 total = 0;
    DigestingReader reader;
    // What a listing brings, when wanted.
    bool collect = false;
    QByteArray body;

    ~Curl()
    {
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *self);

    // Tells which command a reply answers: the name of each command as it goes out.
    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *self)
    {
        if (type != CURLINFO_HEADER_OUT)
            return 0;
        auto *c = static_cast<Curl *>(self);
        const QByteArray text(data, qsizetype(size));
        qsizetype end = 0;
        while (end < text.size() && std::isalpha(uchar(text[end])))
            ++end;
        c->command = text.left(end).toUpper();
        return 0;
    }

    static size_t onWrite(char *data, size_t size, size_t count, void *self)
    {
        auto *c = static_cast<Curl *>(self);
        const size_t n = size * count;
        // A listing of a folder of ours is small; anything beyond a few megabytes is not one.
        if (c->collect) {
            if (c->body.size() + qsizetype(n) > kMaxListing)
                return 0;
            c->body.append(data, qsizetype(n));
        }
        return n;
    }

    // Every file goes byte for byte: the page on the server is the page as written.
    static size_t onRead(char *buffer, size_t size, size_t count, void *self)
    {
        auto *c = static_cast<Curl *>(self);
        const qint64 n = c->reader.read(buffer, qint64(size * count));
        return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
    }

    // FTP over TLS: a certificate no trusted authority vouches for is checked against the
    // remembered ones, during the handshake and so before the password is sent.
    static CURLcode onSslContext(CURL *, void *context, void *self)
    {
        SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX *>(context), &Curl::onVerify, self);
        return CURLE_OK;
    }

    static int onVerify(X509_STORE_CTX *store, void *self)
    {
        auto *c = static_cast<Curl *>(self);
        const bool pinned = !c->owner->m_pinnedCertificate.isEmpty();
        // Without a remembered certificate the trusted authorities decide first.
        if (!pinned && X509_verify_cert(store) == 1)
            return 1;
        X509 *leaf = X509_STORE_CTX_get0_cert(store);
        if (!leaf)
            return 0;
        const int length = i2d_X509(leaf, nullptr);
        if (length <= 0)
            return 0;
        QByteArray der(length, Qt::Uninitialized);
        auto *out = reinterpret_cast<unsigned char *>(der.data());
        i2d_X509(leaf, &out);
        char subject[512] = {};
        X509_NAME_oneline(X509_get_subject_name(leaf), subject, int(sizeof subject) - 1);
        if (!c->owner->checkCertificate(der, QString::fromUtf8(subject)))
            return 0;
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }

    static int onProgress(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
    {
        auto *c = static_cast<Curl *>(self);
        if (c->owner->m_cancelled)
            return 1;
        if (c->file && c->owner->progress)
            c->owner->progress(qMin<qint64>(sent, c->total), c->total);
        return 0;
    }

    // SFTP: the server's host key, checked against the known hosts before the password is sent.
    static int onHostKey(CURL *, const curl_khkey *, const curl_khkey *found, curl_khmatch match, void *self)
    {
        auto *c = static_cast<Curl *>(self);
        const QByteArray key = found->len ? QByteArray(found->key, qsizetype(found->len))
                                          : QByteArray::fromBase64(QByteArray(found->key));
        return c->owner->checkHostKey(key, match == CURLKHMATCH_OK, match == CURLKHMATCH_MISMATCH);
    }

    static curl_socket_t onOpenSocket(void *self, curlsocktype, curl_sockaddr *address)
    {
        auto *c = static_cast<Curl *>(self);
        const curl_socket_t fd = ::socket(address->family, address->socktype, address->protocol);
        if (fd != CURL_SOCKET_BAD) {
            std::lock_guard lock(c->owner->m_sockets->mutex);
            c->owner->m_sockets->open.insert(fd);
            if (c->owner->m_cancelled)
                ::shutdown(fd, SHUT_RDWR);
        }
        return fd;
    }

    static int onCloseSocket(void *self, curl_socket_t fd)
    {
        auto *c = static_cast<Curl *>(self);
        {
            std::lock_guard lock(c->owner->m_sockets->mutex);
            c->owner->m_sockets->open.erase(fd);
        }
        return ::close(fd);
    }
};

// What differs between the protocol families: how a connection is set up, how a path is written in
// a URL, and the commands the session sends. One class per family, chosen from the protocol table.
class FtpSession::Family
{
public:
    virtual ~Family() = default;
    static std::unique_ptr<Family> of(UploadProtocol protocol);

    // The family's options on a fresh request, its peer checks included.
    virtual void configure(const FtpSession &session, CURL *easy) const = 0;
    // What stands in a URL (after "scheme://host/") for the leading "/" of an absolute remote path.
    virtual QString rootInUrl() const = 0;
    // Whether a directory is shown to exist without reading its listing.
    virtual bool directoryProbeHasNoBody() const = 0;
    // The URL path requests of commands only are sent to.
    virtual QString commandBase(const QString &cwd) const = 0;
    // Commands with absolute paths; "optional" ones may fail without failing the request.
    virtual QString makeDirectory(const QString &path, bool optional) const = 0;
    virtual QStringList rename(const QString &from, const QString &to) const = 0;
    virtual QString remove(const QString &path, bool optional) const = 0;
    // Listing commands to try in turn for every name of a directory, hidden ones too; empty: the
    // family's plain listing.
    virtual QStringList listingCommands() const = 0;
    // Why the peer was not accepted, in words.
    virtual QString peerProblem(const FtpSession &session) const = 0;
    // Commands whose replies tell a file's size and time (none: the family asks with a request of
    // its own), and what they told.
    // `binary`: the connection is in binary mode already (after a transfer, or a TYPE I it took).
    virtual QStringList statCommands(const QString &path, bool binary) const = 0;
    virtual RemoteFile statFrom(const QByteArray &sizeReply, const QByteArray &timeReply) const = 0;
    // Whether those replies show the whole of a file of `size` bytes on the server.
    bool holdsWhole(const QByteArray &sizeReply, const QByteArray &timeReply, qint64 size) const
    {
        const RemoteFile file = statFrom(sizeReply, timeReply);
        return file.exists && (file.size < 0 || file.size == size);
    }
};

// FTP, plain or over TLS.
class FtpSession::FtpFamily final : public FtpSession::Family
{
public:
    void configure(const FtpSession &session, CURL *e) const override
    {
        const FtpServer &server = session.m_server;
        curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_SINGLECWD));
        // The data connection goes to the server the session logged in to, whatever address a
        // passive reply names: a reply must not send the files, or a connection, anywhere else.
        curl_easy_setopt(e, CURLOPT_FTP_SKIP_PASV_IP, 1L);
        if (!server.passive)
            curl_easy_setopt(e, CURLOPT_FTPPORT, "-");
        if (!uploadProtocol(server.security).tls)
            return;
        // TLS on the control and the data connection, or nothing is sent: without it the password
        // would cross the network in the clear.
        curl_easy_setopt(e, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(e, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // A remembered certificate is the server's identity whatever name it was made out to.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, session.m_pinnedCertificate.isEmpty() ? 2L : 0L);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, &Curl::onSslContext);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, session.m_curl.get());
        // The variables that name other trusted authorities, as command-line tools honour them.
        QString caFile = server.caFile;
        if (caFile.isEmpty())
            caFile = qEnvironmentVariable("SSL_CERT_FILE", qEnvironmentVariable("CURL_CA_BUNDLE"));
        if (!caFile.isEmpty())
            curl_easy_setopt(e, CURLOPT_CAINFO, QFile::encodeName(caFile).constData());
        if (server.caFile.isEmpty() && qEnvironmentVariableIsSet("SSL_CERT_DIR"))
            curl_easy_setopt(e, CURLOPT_CAPATH, QFile::encodeName(qEnvironmentVariable("SSL_CERT_DIR")).constData());
    }
    // Without "%2F" the path would be taken from the login directory.
    QString rootInUrl() const override { return QStringLiteral("%2F"); }
    bool directoryProbeHasNoBody() const override { return true; }
    // The current directory's address keeps the connection where the files go.
    QString commandBase(const QString &cwd) const override
    {
        return cwd == QLatin1String("/") ? cwd : cwd + QLatin1Char('/');
    }
    QString makeDirectory(const QString &path, bool optional) const override
    {
        return (optional ? QStringLiteral("*MKD ") : QStringLiteral("MKD ")) + path;
    }
    QStringList rename(const QString &from, const QString &to) const override
    {
        return {QStringLiteral("RNFR ") + from, QStringLiteral("RNTO ") + to};
    }
    QString remove(const QString &path, bool optional) const override
    {
        return (optional ? QStringLiteral("*DELE ") : QStringLiteral("DELE ")) + path;
    }
    // Some servers hide names starting with a dot unless asked with "-a"; one that does not know
    // it gets the plain listing.
    QStringList listingCommands() const override { return {QStringLiteral("NLST -a"), QString()}; }
    QString peerProblem(const FtpSession &session) const override { return session.certificateProblem(); }
    // Answered on the control connection, with no transfer of their own; a failure of any ("*")
    // does not fail the request. Servers refuse SIZE in ASCII mode, which a listing leaves behind.
    QStringList statCommands(const QString &path, bool binary) const override
    {
        QStringList commands{QStringLiteral("*SIZE ") + path, QStringLiteral("*MDTM ") + path};
        if (!binary)
            commands.prepend(QStringLiteral("*TYPE I"));
        return commands;
    }
    // "550" is a missing file; a server that knows
    // neither command leaves the file's existence open, and it is taken as there.
    RemoteFile statFrom(const QByteArray &sizeReply, const QByteArray &timeReply) const override
    {
        RemoteFile file;
        const QByteArray answers[] = {sizeReply, timeReply};
        bool missing = false;
        for (qsizetype i = 0; i < 2; ++i) {
            const QByteArray &reply = answers[i];
            const QByteArray value = reply.mid(4).trimmed();
            if (reply.startsWith("550")) {
                missing = true;
            } else if (reply.startsWith("213") && i == 0) {
                bool ok = false;
                file.size = value.toLongLong(&ok);
                if (!ok)
                    file.size = -1;
            } else if (reply.startsWith("213")) {
                // YYYYMMDDHHMMSS, in UTC, perhaps with fractions of a second.
                const QDateTime time = QDateTime::fromString(QString::fromLatin1(value.left(14)),
                                                             QStringLiteral("yyyyMMddHHmmss"));
                if (time.isValid())
                    file.time = QDateTime(time.date(), time.time(), Qt::UTC).toSecsSinceEpoch();
            }
        }
        file.exists = !missing || file.size >= 0 || file.time >= 0;
        return file;
    }
};

// SFTP.
class FtpSession::SshFamily final : public FtpSession::Family
{
public:
    void configure(const FtpSession &session, CURL *e) const override
    {
        curl_easy_setopt(e, CURLOPT_SSH_AUTH_TYPES, long(CURLSSH_AUTH_PASSWORD));
        curl_easy_setopt(e, CURLOPT_SSH_KNOWNHOSTS, QFile::encodeName(session.knownHostsFile()).constData());
        curl_easy_setopt(e, CURLOPT_SSH_KEYFUNCTION, &Curl::onHostKey);
        curl_easy_setopt(e, CURLOPT_SSH_KEYDATA, session.m_curl.get());
    }
    // An SFTP path is absolute as it stands.
    QString rootInUrl() const override { return QString(); }
    // Only reading a directory shows that it exists; its listing is dropped.
    bool directoryProbeHasNoBody() const override { return false; }
    QString commandBase(const QString &) const override { return QString(); }
    QString makeDirectory(const QString &path, bool optional) const override
    {
        return (optional ? QStringLiteral("*mkdir ") : QStringLiteral("mkdir ")) + quoted(path);
    }
    // A rename never replaces a file here: the caller moves an old copy aside first.
    QStringList rename(const QString &from, const QString &to) const override
    {
        return {QStringLiteral("rename ") + quoted(from) + QLatin1Char(' ') + quoted(to)};
    }
    QString remove(const QString &path, bool optional) const override
    {
        return (optional ? QStringLiteral("*rm ") : QStringLiteral("rm ")) + quoted(path);
    }
    QStringList listingCommands() const override { return {QString()}; }
    QStringList statCommands(const QString &, bool) const override { return {}; }
    RemoteFile statFrom(const QByteArray &, const QByteArray &) const override { return {}; }
    QString peerProblem(const FtpSession &session) const override
    {
        const QString host = session.m_server.host;
        switch (session.m_hostKey) {
        case HostKey::Changed:
            return QStringLiteral("The host key of %1 (%2) is not the one remembered in %3: another machine may be "
                                  "posing as the server. The password was not sent. If the server's key was really "
                                  "replaced, remove the old key from that file.")
                .arg(host, session.m_hostKeyText, QDir::toNativeSeparators(session.knownHostsFile()));
        case HostKey::Declined:
            return QStringLiteral("The host key of %1 was not trusted; the password was not sent.").arg(host);
        case HostKey::Unknown:
            return QStringLiteral("The host key of %1 (%2) is not known; the password was not sent. Check the key "
                                  "with the server's administrator and trust it from the publisher window.")
                .arg(host, session.m_hostKeyText);
        default:
            return QStringLiteral("The host key of %1 could not be checked; the password was not sent.").arg(host);
        }
    }

private:
    // A path in an SFTP command, quoted so that spaces and quotes stay part of it.
    static QString quoted(const QString &path)
    {
        QString p = path;
        p.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        p.replace(QLatin1Char('"'), QLatin1String("\\\""));
        return QLatin1Char('"') + p + QLatin1Char('"');
    }
};

size_t FtpSession::Curl::onHeader(char *data, size_t size, size_t count, void *self)
{
    auto *c = static_cast<Curl *>(self);
    const size_t n = size * count;
    c->partialLine.append(data, qsizetype(n));
    qsizetype end;
    while ((end = c->partialLine.indexOf('\n')) >= 0) {
        const QByteArray line = c->partialLine.left(end).trimmed();
        c->partialLine.remove(0, end + 1);
        if (!line.isEmpty())
            c->lastLine = line;
        // The last line of each FTP reply ("213 1234") answers the command last sent.
        if (line.size() < 4 || line[3] != ' ' || !std::isdigit(uchar(line[0])))
            continue;
        if (c->command == "TYPE") {
            c->typeReply = line;
        } else if (c->command == "SIZE") {
            c->sizeReply = line;
        } else if (c->command == "MDTM") {
            c->timeReply = line;
            // Both answers are in, and the rename has not gone out yet: a file the server does
            // not hold whole ends the request here, so it never takes its name.
            if (c->expectedSize >= 0 && !c->owner->m_family->holdsWhole(c->sizeReply, c->timeReply, c->expectedSize)) {
                c->keptShort = true;
                return 0;
            }
        }
    }
    return n;
}

std::unique_ptr<FtpSession::Family> FtpSession::Family::of(UploadProtocol protocol)
{
    switch (uploadProtocol(protocol).family) {
    case UploadProtocolInfo::Family::Ssh:
        return std::make_unique<SshFamily>();
    case UploadProtocolInfo::Family::Ftp:
        break;
    }
    return std::make_unique<FtpFamily>();
}

FtpSession::FtpSession()
    : m_family(Family::of(UploadProtocol::Ftp))
    , m_sockets(std::make_unique<Sockets>())
{
    initialiseCurl();
}

FtpSession::~FtpSession()
{
    m_curl.reset(); // its sockets close through m_sockets
}

QString FtpSession::temporaryName(const QString &remoteName)
{
    // Hidden, and not the final name, so a web server never serves a page while it arrives.
    return QStringLiteral(".") + remoteName + QStringLiteral(".twpart");
}

QString FtpSession::asideName(const QString &remoteName)
{
    return QStringLiteral(".") + remoteName + QStringLiteral(".twold");
}

QString FtpSession::remoteNameOf(const QString &localPath)
{
    // "\" separates folders only where the local system says so; on Linux it is part of a name.
    return QFileInfo(localPath).fileName();
}

QString FtpSession::certificateFingerprint(const QByteArray &der)
{
    return QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha256).toHex(':').toUpper());
}

QString FtpSession::certificateKey() const
{
    return m_server.host.toLower() + QLatin1Char(':') + QString::number(m_server.port > 0 ? m_server.port : uploadProtocol(m_server.security).defaultPort);
}

bool FtpSession::checkCertificate(const QByteArray &der, const QString &subject)
{
    const QString print = certificateFingerprint(der);
    m_certificateText = print;
    m_certificateSubject = subject;
    if (!m_pinnedCertificate.isEmpty()) {
        if (print.toLatin1() == m_pinnedCertificate) {
            m_certificate = Certificate::Trusted;
            return true;
        }
        m_certificate = Certificate::Changed;
        return false;
    }
    m_certificate = Certificate::Unknown;
    return false;
}

QString FtpSession::fingerprint(const QByteArray &key)
{
    QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toBase64();
    while (hash.endsWith('='))
        hash.chop(1);
    return QStringLiteral("SHA256:") + QString::fromLatin1(hash);
}

QByteArray FtpSession::knownHostsLine(const QString &host, int port, const QByteArray &key)
{
    const QString type = keyTypeOf(key);
    // A host with a blank or a comma would read as another field or a second host.
    if (type.isEmpty() || host.isEmpty() || hasControl(host) || host.contains(QLatin1Char(' '))
        || host.contains(QLatin1Char(',')))
        return {};
    const QString name = port > 0 && port != 22 ? QStringLiteral("[%1]:%2").arg(host).arg(port) : host;
    return name.toUtf8() + ' ' + type.toLatin1() + ' ' + key.toBase64() + '\n';
}

QString FtpSession::knownHostsFile() const
{
    if (!m_server.knownHostsFile.isEmpty())
        return m_server.knownHostsFile;
    return QDir::homePath() + QStringLiteral("/.ssh/known_hosts");
}

int FtpSession::checkHostKey(const QByteArray &key, bool known, bool changed)
{
    // A reconnection within the session meets the key already accepted.
    if (!m_trustedKey.isEmpty() && key == m_trustedKey)
        return CURLKHSTAT_FINE;
    if (known) {
        m_hostKey = HostKey::Trusted;
        return CURLKHSTAT_FINE;
    }
    const QString type = keyTypeOf(key);
    m_hostKeyText = type + QLatin1Char(' ') + fingerprint(key);
    if (changed) {
        m_hostKey = HostKey::Changed;
        return CURLKHSTAT_REJECT;
    }
    if (!confirmHostKey || m_cancelled || type.isEmpty()) {
        m_hostKey = HostKey::Unknown;
        return CURLKHSTAT_REJECT;
    }
    if (!confirmHostKey(m_server.host, type, fingerprint(key))) {
        m_hostKey = HostKey::Declined;
        return CURLKHSTAT_REJECT;
    }
    m_trustedKey = key;
    const QByteArray line = knownHostsLine(m_server.host, m_server.port, key);
    m_hostKey = !line.isEmpty() && appendKnownHost(knownHostsFile(), line) ? HostKey::Trusted : HostKey::NotRemembered;
    return CURLKHSTAT_FINE;
}

void FtpSession::cancel()
{
    m_cancelled = true;
    std::lock_guard lock(m_sockets->mutex);
    for (const curl_socket_t fd : m_sockets->open)
        ::shutdown(fd, SHUT_RDWR);
    if (m_sockets->waiting)
        curl_multi_wakeup(m_sockets->waiting);
}

QString FtpSession::url(const QString &path) const
{
    QString host = m_server.host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString u = QLatin1String(uploadProtocol(m_server.security).scheme) + QStringLiteral("://") + host;
    if (m_server.port > 0)
        u += QLatin1Char(':') + QString::number(m_server.port);
    u += QLatin1Char('/');
    if (path.isEmpty())
        return u;
    if (!path.startsWith(QLatin1Char('/')))
        return u + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    return u + m_family->rootInUrl() + QString::fromLatin1(QUrl::toPercentEncoding(path.mid(1), "/"));
}

QString FtpSession::absolute(const QString &directory) const
{
    QString d = directory;
    d.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!d.startsWith(QLatin1Char('/')))
        d = m_cwd + QLatin1Char('/') + d;
    while (d.contains(QLatin1String("//")))
        d.replace(QLatin1String("//"), QLatin1String("/"));
    while (d.size() > 1 && d.endsWith(QLatin1Char('/')))
        d.chop(1);
    return d;
}

void FtpSession::reset()
{
    if (!m_curl) {
        m_curl = std::make_unique<Curl>();
        m_curl->owner = this;
        m_curl->easy = curl_easy_init();
        m_curl->multi = curl_multi_init();
    }
    CURL *e = m_curl->easy;
    // Reset keeps the connection: every operation of a session goes over the same one.
    curl_easy_reset(e);
    m_curl->file = nullptr;
    m_curl->collect = false;
    m_curl->body.clear();
    m_curl->command.clear();
    m_curl->sizeReply.clear();
    m_curl->timeReply.clear();
    m_curl->typeReply.clear();
    m_curl->expectedSize = -1;
    m_curl->keptShort = false;
    m_curl->partialLine.clear();
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // A cancel leaves a name still being resolved to its own thread instead of waiting for it.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_USERNAME, m_server.user.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_server.password.toUtf8().constData());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(m_server.connectTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(m_server.stallTimeoutSeconds));
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(qMin(kResponseTimeoutSeconds, qMax(m_server.stallTimeoutSeconds, 1))));
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Curl::onDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Curl::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Curl::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Curl::onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Curl::onOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETFUNCTION, &Curl::onCloseSocket);
    curl_easy_setopt(e, CURLOPT_CLOSESOCKETDATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 512L * 1024L);
    m_family->configure(*this, e);
}

int FtpSession::run()
{
    // The transfer runs on the multi interface so that a cancel can wake the wait in any phase.
    CURLM *multi = m_curl->multi;
    CURL *easy = m_curl->easy;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return CURLE_FAILED_INIT;
    {
        std::lock_guard lock(m_sockets->mutex);
        m_sockets->waiting = multi;
    }
    CURLcode code = CURLE_OK;
    int idle = 0; // rounds in a row in which libcurl had no socket to wait on
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            code = CURLE_FAILED_INIT;
            break;
        }
        if (!running) {
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &left))
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
                    code = message->data.result;
            break;
        }
        if (m_cancelled) {
            code = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        // A short wait keeps the progress of a file moving even while the socket is full. Between
        // some steps (after a passive reply, before the data connection is opened) libcurl has no
        // socket to wait on and sets no timer, though it can go on at once: waiting the full time
        // there cost a tenth of a second per file. It is called again at once, then (should it
        // still have nothing to wait on) after a millisecond at a time.
        int wait = 100;
        if (waitsOnSocket(multi))
            idle = 0;
        else
            wait = idle++ == 0 ? 0 : 1;
        curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }
    {
        std::lock_guard lock(m_sockets->mutex);
        m_sockets->waiting = nullptr;
    }
    curl_multi_remove_handle(multi, easy);
    return code;
}

int FtpSession::perform(const QString &path, QString *response)
{
    m_curl->lastLine.clear();
    const QByteArray u = url(path).toUtf8();
    curl_easy_setopt(m_curl->easy, CURLOPT_URL, u.constData());
    CURLcode code = m_cancelled ? CURLE_ABORTED_BY_CALLBACK : CURLcode(run());
    // A new connection starts in the server's default mode.
    long connections = 0;
    if (curl_easy_getinfo(m_curl->easy, CURLINFO_NUM_CONNECTS, &connections) == CURLE_OK && connections > 0)
        m_binary = false;
    if (m_cancelled && code != CURLE_OK)
        code = CURLE_ABORTED_BY_CALLBACK;
    m_error = code == CURLE_OK ? QString() : describe(code);
    finish(response);
    return code;
}

void FtpSession::finish(QString *response)
{
    if (!response)
        return;
    QString text = m_curl ? QString::fromUtf8(m_curl->lastLine).left(kMaxResponse) : QString();
    // A server may echo what it was sent; the password never travels further than this.
    if (!m_server.password.isEmpty() && text.contains(m_server.password))
        text.replace(m_server.password, QStringLiteral("****"));
    *response = text;
}

QString FtpSession::describe(int code) const
{
    const QString host = m_server.host;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        return QStringLiteral("Cancelled.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("The server name %1 could not be found.").arg(host);
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("%1 could not be reached or refused the connection.").arg(host);
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("%1 stopped answering; the operation timed out.").arg(host);
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("%1 refused the user name or password.").arg(host);
    case CURLE_USE_SSL_FAILED:
        return QStringLiteral("%1 does not offer FTP over TLS; the password was not sent.").arg(host);
    case CURLE_PEER_FAILED_VERIFICATION:
        return m_family->peerProblem(*this);
    case CURLE_SSL_CONNECT_ERROR:
        if (m_certificate == Certificate::Changed || m_certificate == Certificate::Unknown
            || m_certificate == Certificate::Declined)
            return certificateProblem();
        return QStringLiteral("A secure connection with %1 could not be made; the password was not sent.").arg(host);
    case CURLE_REMOTE_ACCESS_DENIED:
        return QStringLiteral("The server refused the directory.");
    case CURLE_UPLOAD_FAILED:
        return QStringLiteral("The server refused the file.");
    case CURLE_QUOTE_ERROR:
        return QStringLiteral("The server refused the command.");
    case CURLE_READ_ERROR:
        return QStringLiteral("The local file could not be read.");
    default:
        return QString::fromUtf8(curl_easy_strerror(CURLcode(code)));
    }
}

QString FtpSession::certificateProblem() const
{
    const QString host = m_server.host;
    switch (m_certificate) {
    case Certificate::Changed:
        return QStringLiteral("The certificate of %1 (SHA-256 %2) is not the one remembered in %3: another machine "
                              "may be posing as the server. The password was not sent. If the server's certificate "
                              "was really replaced, remove the line for %4 from that file.")
            .arg(host, m_certificateText, QDir::toNativeSeparators(m_server.knownCertificatesFile), certificateKey());
    case Certificate::Declined:
        return QStringLiteral("The certificate of %1 was not trusted; the password was not sent.").arg(host);
    case Certificate::Unknown:
        return QStringLiteral("The certificate of %1 could not be verified; the password was not sent. No trusted "
                              "authority vouches for it. Its SHA-256 fingerprint is %2 (%3). Check it with the "
                              "server's administrator and trust it from the publisher window.")
            .arg(host, m_certificateText, m_certificateSubject);
    default:
        return QStringLiteral("The certificate of %1 could not be verified; the password was not sent.").arg(host);
    }
}

bool FtpSession::Connect(const FtpServer &server, QString *response)
{
    // A fresh handle: nothing of an earlier (perhaps cancelled) session is reused.
    m_curl.reset();
    m_open = false;
    m_cancelled = false;
    m_server = server;
    m_family = Family::of(server.security);
    m_cwd.clear();
    m_binary = false;
    if (hasControl(server.user) || hasControl(server.password) || hasControl(server.host)) {
        m_error = QStringLiteral("The host, user name or password holds a control character.");
        if (response)
            response->clear();
        return false;
    }
    m_hostKey = HostKey::Unchecked;
    m_trustedKey.clear();
    m_hostKeyText.clear();
    m_certificate = Certificate::Unchecked;
    m_certificateText.clear();
    m_certificateSubject.clear();
    m_pinnedCertificate.clear();
    const bool tls = uploadProtocol(server.security).tls;
    if (tls && !server.knownCertificatesFile.isEmpty())
        m_pinnedCertificate = readKnownCertificates(server.knownCertificatesFile).value(certificateKey()).toLatin1();
    if (connectOnce(response))
        return true;
    // A certificate nobody vouches for: asked about once the handshake has failed, so nothing
    // waits on the server meanwhile; trusted, it is remembered and the connection made again.
    if (!tls || m_certificate != Certificate::Unknown || m_cancelled || !confirmCertificate)
        return false;
    if (!confirmCertificate(m_server.host, m_certificateSubject, m_certificateText)) {
        m_certificate = Certificate::Declined;
        m_error = certificateProblem();
        return false;
    }
    m_pinnedCertificate = m_certificateText.toLatin1();
    const bool remembered = !m_server.knownCertificatesFile.isEmpty()
                            && appendKnownHost(m_server.knownCertificatesFile,
                                               certificateKey().toUtf8() + ' ' + m_pinnedCertificate + '\n');
    if (!connectOnce(response))
        return false;
    if (!remembered)
        m_certificate = Certificate::NotRemembered;
    return true;
}

bool FtpSession::connectOnce(QString *response)
{
    m_curl.reset();
    reset();
    curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    if (perform(QString(), response) != CURLE_OK)
        return false;
    char *entry = nullptr;
    curl_easy_getinfo(m_curl->easy, CURLINFO_FTP_ENTRY_PATH, &entry);
    m_cwd = entry && *entry ? QString::fromUtf8(entry) : QStringLiteral("/");
    if (!m_cwd.startsWith(QLatin1Char('/')))
        m_cwd.prepend(QLatin1Char('/'));
    m_open = true;
    return true;
}

QString FtpSession::CurrentDirectory() const
{
    return m_open ? m_cwd : QString();
}

bool FtpSession::mayUseDirectory(const QString &directory, QString *response)
{
    if (m_open && !hasControl(directory))
        return true;
    m_error = m_open ? QStringLiteral("The directory name holds a control character.") : QStringLiteral("Not connected.");
    if (response)
        response->clear();
    return false;
}

bool FtpSession::ChangeDirectory(const QString &directory, QString *response)
{
    if (!mayUseDirectory(directory, response))
        return false;
    const QString target = absolute(directory);
    reset();
    if (m_family->directoryProbeHasNoBody())
        curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    if (perform(target == QLatin1String("/") ? target : target + QLatin1Char('/'), response) != CURLE_OK)
        return false;
    m_cwd = target;
    return true;
}

bool FtpSession::CreateDirectory(const QString &directory, QString *response)
{
    if (!mayUseDirectory(directory, response))
        return false;
    const QString target = absolute(directory);
    // Each missing level is made on the way down; levels that exist answer with an error that
    // does not matter ("*"). Whether the folder is there then is what counts.
    const QStringList parts = target.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString level;
    QStringList commands;
    for (const QString &part : parts) {
        level += QLatin1Char('/') + part;
        commands << m_family->makeDirectory(level, true);
    }
    reset();
    SList quote;
    for (const QString &command : std::as_const(commands))
        quote.append(command);
    curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl->easy, CURLOPT_QUOTE, quote.list);
    if (perform(QString(), response) != CURLE_OK)
        return false;
    const QString cwd = m_cwd;
    level.clear();
    for (const QString &part : parts) {
        level += QLatin1Char('/') + part;
        if (!ChangeDirectory(level, response)) {
            if (!m_cancelled)
                m_error = QStringLiteral("The folder %1 could not be made on the server.").arg(level);
            m_cwd = cwd;
            return false;
        }
    }
    m_cwd = cwd;
    return true;
}

QString FtpSession::remotePath(const QString &name) const
{
    return (m_cwd == QLatin1String("/") ? QString() : m_cwd) + QLatin1Char('/') + name;
}

bool FtpSession::quote(const QStringList &commands)
{
    reset();
    SList list;
    for (const QString &command : commands)
        list.append(command);
    curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl->easy, CURLOPT_QUOTE, list.list);
    return perform(m_family->commandBase(m_cwd), nullptr) == CURLE_OK;
}

bool FtpSession::rename(const QString &from, const QString &to)
{
    return quote(m_family->rename(remotePath(from), remotePath(to)));
}

bool FtpSession::remove(const QString &name)
{
    // A clean-up: its failure is not the operation's, so the reason already given stays.
    const QString error = m_error;
    const bool ok = quote({m_family->remove(remotePath(name), false)});
    m_error = error;
    return ok;
}

bool FtpSession::Stat(const QString &name, RemoteFile *file)
{
    *file = RemoteFile();
    if (!m_open || m_cancelled || name.isEmpty() || name.contains(QLatin1Char('/')) || hasControl(name)) {
        m_error = m_cancelled ? QStringLiteral("Cancelled.") : QStringLiteral("Not connected.");
        return false;
    }
    const bool binary = m_binary;
    const QStringList commands = m_family->statCommands(remotePath(name), binary);
    if (!commands.isEmpty()) {
        if (!quote(commands))
            return false;
        // Asked on a connection made anew meanwhile, so in the server's default mode, where some
        // servers refuse SIZE: asked again in binary.
        if (binary && !m_binary && !quote(m_family->statCommands(remotePath(name), false)))
            return false;
        if (!m_curl->typeReply.isEmpty())
            m_binary = m_curl->typeReply.startsWith('2');
        *file = m_family->statFrom(m_curl->sizeReply, m_curl->timeReply);
        return true;
    }
    reset();
    curl_easy_setopt(m_curl->easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl->easy, CURLOPT_FILETIME, 1L);
    const int code = perform(remotePath(name), nullptr);
    if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
        m_error.clear();
        return true;
    }
    if (code != CURLE_OK)
        return false;
    curl_off_t size = -1;
    curl_off_t time = -1;
    curl_easy_getinfo(m_curl->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    curl_easy_getinfo(m_curl->easy, CURLINFO_FILETIME_T, &time);
    file->exists = true;
    file->size = size;
    file->time = time;
    return true;
}

FtpSession::Sent FtpSession::sendFile(QFile &file, const QString &name, QString *response, RemoteFile *stored,
                                      const QString &renameTo)
{
    file.seek(0);
    reset();
    m_curl->file = &file;
    m_curl->total = file.size();
    m_curl->reader.start(&file, m_curl->total);
    CURL *e = m_curl->easy;
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, &Curl::onRead);
    curl_easy_setopt(e, CURLOPT_READDATA, m_curl.get());
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
    // What the server then holds is asked right after the transfer, on the same request, and
    // where the family asks that way the rename follows on it too, once the answers showed the
    // whole file there (the reply handler ends the request before the rename otherwise).
    SList after;
    // A transfer goes in binary: what is asked after it needs no TYPE of its own.
    const QStringList statCommands = m_family->statCommands(remotePath(name), true);
    for (const QString &command : statCommands)
        after.append(command);
    const bool renameAlong = !statCommands.isEmpty() && !renameTo.isEmpty();
    if (renameAlong) {
        for (const QString &command : m_family->rename(remotePath(name), remotePath(renameTo)))
            after.append(command);
        m_curl->expectedSize = file.size();
    }
    if (after.list)
        curl_easy_setopt(e, CURLOPT_POSTQUOTE, after.list);
    const int code = perform(remotePath(name), response);
    m_curl->reader.stop();
    if (!m_curl->sizeReply.isEmpty())
        m_binary = true;
    if (stored)
        *stored = statCommands.isEmpty() ? RemoteFile{true, -2, -2}
                                         : m_family->statFrom(m_curl->sizeReply, m_curl->timeReply);
    if (code == CURLE_OK)
        return renameAlong ? Sent::Renamed : Sent::Stored;
    if (m_curl->keptShort)
        return Sent::KeptShort;
    // Both answers came and the whole file was there: what failed was the rename.
    if (renameAlong && !m_curl->timeReply.isEmpty() && !m_cancelled)
        return Sent::RenameRefused;
    return Sent::Failed;
}

bool FtpSession::UploadFile(const QString &remoteName, const QString &localPath, QString *response)
{
    m_sentDirectly = false;
    m_lastUpload = RemoteFile();
    m_lastDigest.clear();
    if (response)
        response->clear();
    if (!m_open || m_cancelled) {
        m_error = m_cancelled ? QStringLiteral("Cancelled.") : QStringLiteral("Not connected.");
        return false;
    }
    if (remoteName.isEmpty() || remoteName.contains(QLatin1Char('/')) || hasControl(remoteName)) {
        m_error = QStringLiteral("The file name \"%1\" cannot be used on the server.").arg(remoteName);
        return false;
    }
    QFile file(localPath);
    if (localPath.isEmpty() || !QFileInfo(localPath).isFile() || !file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("The file %1 could not be read.").arg(localPath);
        return false;
    }
    const qint64 localSize = file.size();
    const QString temporary = temporaryName(remoteName);

    // What arrived must be all of it: a server that answers success but keeps less has failed.
    RemoteFile stored;
    auto arrivedWhole = [&](const QString &name) {
        // Sizes -2: the family had nothing to ask along with the transfer.
        if (stored.size == -2 && !Stat(name, &stored))
            return false;
        if (!stored.exists || (stored.size >= 0 && stored.size != localSize)) {
            m_error = QStringLiteral("The server kept %1 of the %2 bytes of %3.")
                          .arg(stored.exists ? stored.size : 0)
                          .arg(localSize)
                          .arg(remoteName);
            return false;
        }
        m_lastUpload = stored;
        m_lastDigest = m_curl->reader.digest();
        return true;
    };
    // What a failed attempt left under `name` goes, now or, after a cancel, when the session closes.
    auto discard = [&](const QString &name) {
        if (m_cancelled)
            m_abandoned << remotePath(name);
        else
            remove(name);
        return false;
    };

    const Sent sent = sendFile(file, temporary, response, &stored, remoteName);
    if (sent == Sent::Failed || !arrivedWhole(temporary))
        return discard(temporary);
    if (sent == Sent::Renamed)
        return true;
    const QString firstResponse = response ? *response : QString();
    if (sent == Sent::Stored && rename(temporary, remoteName))
        return true;
    if (m_cancelled)
        return discard(temporary);

    // The server will not rename onto the name (an SFTP server never replaces a file that way).
    RemoteFile old;
    if (!Stat(remoteName, &old))
        return discard(temporary);
    if (old.exists) {
        // The old copy steps aside and comes back if the new one cannot take its place.
        const QString aside = asideName(remoteName);
        if (!rename(remoteName, aside)) {
            m_error = QStringLiteral("The server refused to rename %1; the copy on the server was kept.").arg(remoteName);
            return discard(temporary);
        }
        if (!rename(temporary, remoteName)) {
            const QString error = QStringLiteral("The server refused to rename the new %1; the copy on the server was "
                                                 "kept.")
                                      .arg(remoteName);
            rename(aside, remoteName);
            m_error = error;
            return discard(temporary);
        }
        remove(aside);
        if (response)
            *response = firstResponse;
        return true;
    }
    // No renames at all and nothing to lose: the file goes under its name, checked the same way.
    remove(temporary);
    m_sentDirectly = true;
    if (sendFile(file, remoteName, response, &stored) == Sent::Stored && arrivedWhole(remoteName))
        return true;
    return discard(remoteName);
}

QStringList FtpSession::RemoveLeftovers()
{
    QStringList handled;
    if (!m_open || m_cancelled)
        return handled;
    QByteArray listing;
    // A listing goes in ASCII and leaves the connection so.
    m_binary = false;
    for (const QString &command : m_family->listingCommands()) {
        reset();
        m_curl->collect = true;
        curl_easy_setopt(m_curl->easy, CURLOPT_DIRLISTONLY, 1L);
        const QByteArray request = command.toLatin1();
        if (!command.isEmpty())
            curl_easy_setopt(m_curl->easy, CURLOPT_CUSTOMREQUEST, request.constData());
        if (perform(m_cwd == QLatin1String("/") ? m_cwd : m_cwd + QLatin1Char('/'), nullptr) == CURLE_OK) {
            listing = m_curl->body;
            break;
        }
        if (m_cancelled)
            return handled;
    }
    QSet<QString> names;
    for (const QByteArray &line : listing.split('\n')) {
        QString name = QString::fromUtf8(line);
        if (name.endsWith(QLatin1Char('\r')))
            name.chop(1);
        // Some servers list names with the folder in front.
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (!name.isEmpty())
            names.insert(name);
    }
    static const QRegularExpression ours(QStringLiteral("^\\.(.+)\\.(twpart|twold)$"));
    for (const QString &name : std::as_const(names)) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QString original = match.captured(1);
        // An old copy whose name is empty was moved aside and never replaced: it goes back.
        const bool restore = match.captured(2) == QLatin1String("twold") && !names.contains(original);
        if (restore ? rename(name, original) : remove(name))
            handled << name;
    }
    return handled;
}

bool FtpSession::CloseSession(QString *response)
{
    finish(response);
    // Dropping the handle ends the connection (with QUIT when it is still usable).
    m_curl.reset();
    if (!m_abandoned.isEmpty())
        removeAbandoned();
    m_open = false;
    m_cwd.clear();
    m_server.password.clear();
    return true;
}

void FtpSession::removeAbandoned()
{
    // A short, fresh attempt: a cancel must not turn into a wait, so a slow server keeps the files.
    const bool cancelled = m_cancelled.exchange(false);
    reset();
    CURL *e = m_curl->easy;
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, 1500L);
    curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    SList quote;
    for (const QString &path : std::as_const(m_abandoned))
        quote.append(m_family->remove(path, true));
    curl_easy_setopt(e, CURLOPT_QUOTE, quote.list);
    const QString error = m_error;
    perform(QString(), nullptr);
    m_error = error;
    m_curl.reset();
    m_abandoned.clear();
    if (cancelled)
        m_cancelled = true;
}

} // namespace tw
