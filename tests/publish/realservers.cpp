#include "realservers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tw::test {
namespace {

constexpr char kVsftpd[] = "/usr/sbin/vsftpd";
constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kFolderPrefix[] = "tw-realserver-";

// Runs a tool to its end (at most `seconds`), with `input` on its standard input. True when it
// exited with 0; `output` gets what it wrote, both channels.
bool runTool(const QString &program, const QStringList &arguments, const QByteArray &input, QByteArray *output,
             int seconds = 60)
{
    // Both output channels go into one stream, so `output` holds errors and normal text in the
    // order the tool wrote them.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000)) {
        *output = program.toUtf8() + " did not start";
        return false;
    }
    // Closing the write channel gives the tool end-of-file, so a tool that reads its standard
    // input to the end, like chpasswd, can finish.
    p.write(input);
    p.closeWriteChannel();
    // On a timeout the tool is killed and nothing it wrote is returned, only the timeout message.
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        p.waitForFinished(5000);
        *output = program.toUtf8() + " did not finish in time";
        return false;
    }
    *output = p.readAll();
    // A crash counts as failure even when the exit code reads 0.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The account tools refuse while another one holds the password files' lock: try again a little later.
bool runAccountTool(const QString &program, const QStringList &arguments, const QByteArray &input, QByteArray *output)
{
    // Any failure is retried, not only a lock conflict: 20 attempts 250 ms apart allow about five
    // seconds of sleep plus the tools' own run time before giving up. `output` keeps only the last
    // attempt's text.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (runTool(program, arguments, input, output))
            return true;
        QThread::msleep(250);
    }
    return false;
}

sockaddr_in loopback(int port)
{
    // Port and address must be in network byte order for bind and connect.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Width of each vsftpd passive port range; `start` also uses it as the step between the ranges it
// picks from.
constexpr int kPassivePorts = 100;

// A port on 127.0.0.1 that nobody listens on at the moment; 0 for any free one.
int freePort(int port = 0)
{
    // Binding port 0 lets the kernel choose a free port, and getsockname reads back which one. The
    // socket is closed before returning, so the port is only free at that moment. A nonzero `port`
    // comes back unchanged when it can be bound, otherwise 0.
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    sockaddr_in a = loopback(port);
    socklen_t len = sizeof a;
    int result = 0;
    if (bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        result = ntohs(a.sin_port);
    close(s);
    return result;
}

bool accepts(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    const sockaddr_in a = loopback(port);
    // A successful connect means something listens there; the connection is closed at once.
    const bool ok = ::connect(s, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    close(s);
    return ok;
}

bool processAlive(pid_t pid)
{
    // EPERM also means the process exists but belongs to someone else, so only ESRCH counts as
    // gone.
    return kill(pid, 0) == 0 || errno != ESRCH;
}

// Every process running under `uid` (real, effective or saved).
QList<pid_t> processesOf(uid_t uid)
{
    QList<pid_t> result;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        // A process can end between listing /proc and opening its status file; such entries are
        // skipped.
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (!line.startsWith("Uid:"))
                continue;
            // The line holds several numeric ids after "Uid:"; a match on any of them counts, and
            // the pid is added at most once because of the break.
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            for (const QByteArray &id : ids)
                if (id.toUInt() == uid) {
                    result << pid;
                    break;
                }
            // Only the first "Uid:" line is looked at.
            break;
        }
    }
    return result;
}

// Removes a login this fixture made: its processes, the account, and the temporary folder its
// home is in when that is one of ours.
void removeLogin(const QString &name, uid_t uid, const QString &home)
{
    // The processes are killed first because userdel can refuse to remove a login that still has
    // running processes.
    for (pid_t pid : processesOf(uid))
        kill(pid, SIGKILL);
    QByteArray output;
    runAccountTool(QStringLiteral("userdel"), {QStringLiteral("-f"), name}, {}, &output);
    // The folder removed is the home's parent, and only when it is one of this fixture's temporary
    // folders directly in the temp directory. Example: home /tmp/tw-realserver-abc123/home gives
    // folder /tmp/tw-realserver-abc123, whose path /tmp matches. An empty `home` never matches.
    const QFileInfo folder(QFileInfo(home).path());
    if (folder.fileName().startsWith(QLatin1String(kFolderPrefix))
        && folder.absolutePath() == QFileInfo(QDir::tempPath()).absoluteFilePath())
        QDir(folder.absoluteFilePath()).removeRecursively();
}

// Logins of earlier runs whose process is gone, and one carrying this process's id (an earlier
// process of the same id left it).
void removeStaleLogins(const QString &own)
{
    // Logins are collected first and removed after endpwent, so userdel does not change the
    // password database while getpwent is still walking it.
    struct Stale { QString name; uid_t uid; QString home; };
    QList<Stale> stale;
    setpwent();
    while (passwd *pw = getpwent()) {
        const QString name = QString::fromLocal8Bit(pw->pw_name);
        if (!name.startsWith(QLatin1String(ThrowawayLogin::kPrefix)))
            continue;
        bool number = false;
        // The text after the prefix must be a whole number, the pid of the run that made the
        // login; names with anything else after the prefix are left alone.
        const pid_t pid = name.mid(int(qstrlen(ThrowawayLogin::kPrefix))).toInt(&number);
        if (number && (name == own || !processAlive(pid)))
            stale.append({name, pw->pw_uid, QString::fromLocal8Bit(pw->pw_dir)});
    }
    endpwent();
    for (const Stale &s : stale)
        removeLogin(s.name, s.uid, s.home);
}

QString randomPassword()
{
    // Letters and digits with no shell or quoting meaning; l, I, O, 0 and 1 are not in it.
    static const char alphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789-_.";
    QString p;
    for (int i = 0; i < 24; ++i)
        p += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return p;
}

bool writeText(const QString &path, const QByteArray &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
}

QByteArray readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// ---------------------------------------------------------------------------------------------

namespace {
std::unique_ptr<ThrowawayLogin> s_login;
// Once set, `get` never tries to make the login again, and every later caller gets this same
// reason.
QString s_loginFailure; // why the login could not be made; not tried again
} // namespace

const ThrowawayLogin *ThrowawayLogin::get(QString *why)
{
    // The login is made at most once per process; later calls return the cached login or the
    // cached failure.
    if (!s_login && s_loginFailure.isEmpty()) {
        std::unique_ptr<ThrowawayLogin> made(new ThrowawayLogin);
        if (made->create(&s_loginFailure))
            s_login = std::move(made);
    }
    // `why` is written only on failure; on success it stays as the caller passed it.
    if (!s_login)
        *why = s_loginFailure;
    return s_login.get();
}

void ThrowawayLogin::release()
{
    // Destroying the login runs its destructor, which removes the account, and frees its temporary
    // home folder.
    s_login.reset();
}

bool ThrowawayLogin::create(QString *why)
{
    // useradd, chpasswd and chown need root.
    if (geteuid() != 0) {
        *why = QStringLiteral("a throwaway login can only be made by root");
        return false;
    }
    // The name carries this process's id, which is what lets `removeStaleLogins` in a later run
    // tell whether the run that made it is still alive.
    m_name = QString::fromLatin1(kPrefix) + QString::number(getpid());
    // A login with this same name left by an earlier process with the same id would make useradd
    // fail, so it goes too.
    removeStaleLogins(m_name);

    m_dir = std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath()).filePath(QLatin1String(kFolderPrefix) + QStringLiteral("XXXXXX")));
    if (!m_dir->isValid()) {
        *why = QStringLiteral("no temporary folder for the login's home");
        return false;
    }
    // The servers work as the login once it is in: it must reach its home.
    chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    // The home is a subfolder so that its parent, the temporary folder, stays root's, and
    // `removeLogin` can recognise that parent by its prefix.
    m_home = QDir(m_dir->path()).filePath(QStringLiteral("home"));
    QDir().mkpath(m_home);
    m_password = randomPassword();

    QByteArray output;
    // A shell listed in /etc/shells: the FTP server's login checks it. The SFTP server forces its
    // own file service, so the shell is never run.
    if (!runAccountTool(QStringLiteral("useradd"),
                        {QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"), m_home,
                         QStringLiteral("--shell"), QStringLiteral("/bin/sh"), QStringLiteral("--comment"),
                         QStringLiteral("throwaway login of a test run"), m_name},
                        {}, &output)) {
        *why = QStringLiteral("useradd failed: ") + QString::fromLocal8Bit(output.trimmed());
        return false;
    }
    // The new account's uid and gid are needed for chown; they come from the system database, not
    // from useradd's output.
    const passwd *pw = getpwnam(QFile::encodeName(m_name).constData());
    if (!pw) {
        *why = QStringLiteral("the new login cannot be found");
        return false;
    }
    m_uid = pw->pw_uid;
    m_gid = pw->pw_gid;
    // The password goes on standard input, never into an argument list.
    if (!runAccountTool(QStringLiteral("chpasswd"), {}, (m_name + QLatin1Char(':') + m_password + QLatin1Char('\n')).toUtf8(),
                        &output)) {
        *why = QStringLiteral("chpasswd failed: ") + QString::fromLocal8Bit(output.trimmed());
        return false;
    }
    // Without this the login could not write its uploads into its home, which root created.
    if (chown(QFile::encodeName(m_home).constData(), m_uid, m_gid) != 0) {
        *why = QStringLiteral("cannot give the login its home");
        return false;
    }
    return true;
}

bool ThrowawayLogin::useQuickPasswordHash(QString *why) const
{
    QByteArray output;
    // Not through PAM, which would hash with the system's default again; the password goes on
    // standard input, never into an argument list.
    if (!runAccountTool(QStringLiteral("chpasswd"), {QStringLiteral("--crypt-method"), QStringLiteral("SHA512")},
                        (m_name + QLatin1Char(':') + m_password + QLatin1Char('\n')).toUtf8(), &output)) {
        *why = QStringLiteral("chpasswd failed: ") + QString::fromLocal8Bit(output.trimmed());
        return false;
    }
    return true;
}

ThrowawayLogin::~ThrowawayLogin()
{
    // `m_uid` is nonzero only after `create` got past getpwnam, so a login that was never made is
    // not removed. The empty home keeps `removeLogin` from deleting folders; `m_dir` deletes the
    // temporary folder itself when it is destroyed.
    if (m_uid != 0)
        removeLogin(m_name, m_uid, QString());
}

QString ThrowawayLogin::makeFolder(const QString &relative) const
{
    QString path = m_home;
    // Each missing level is created and given to the login, so a nested path like "a/b" gives both
    // a and b to it; empty parts from doubled or leading slashes are skipped.
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = QDir(path).filePath(part);
        if (!QFileInfo(path).isDir()) {
            QDir().mkdir(path);
            // A chown failure gives an empty path, which callers check for.
            if (chown(QFile::encodeName(path).constData(), m_uid, m_gid) != 0)
                return {};
        }
    }
    return path;
}

// ---------------------------------------------------------------------------------------------

RealServer::RealServer(Kind kind)
    : m_kind(kind)
{
}

RealServer::~RealServer()
{
    stop();
}

// These names also name the parameterised test cases and the servers' work folders.
const char *RealServer::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Ftp: return "Ftp";
    case Kind::FtpsTestCa: return "FtpsTestCa";
    case Kind::FtpsSelfSigned: return "FtpsSelfSigned";
    case Kind::FtpAscii: return "FtpAscii";
    case Kind::Sftp: return "Sftp";
    }
    // Reached only for a value outside the enum.
    return "";
}

QString RealServer::unavailableReason(Kind kind)
{
    // The root check comes first, so a non-root run reports that whatever the kind and installed
    // tools.
    if (geteuid() != 0)
        return QStringLiteral("the real-server tests run as root only: they make a throwaway local login");
    // SFTP needs sshd and ssh-keygen; every other kind needs vsftpd, and the two FTPS kinds need
    // openssl as well.
    if (kind == Kind::Sftp) {
        if (!QFileInfo(QLatin1String(kSshd)).isExecutable())
            return QStringLiteral("OpenSSH's sshd is not installed (scripts/deps.sh installs openssh-server)");
        if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty())
            return QStringLiteral("ssh-keygen is not installed (scripts/deps.sh installs openssh-client)");
    } else if (!QFileInfo(QLatin1String(kVsftpd)).isExecutable()) {
        return QStringLiteral("vsftpd is not installed (scripts/deps.sh installs it)");
    }
    if ((kind == Kind::FtpsTestCa || kind == Kind::FtpsSelfSigned)
        && QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
        return QStringLiteral("openssl is not installed (scripts/deps.sh installs it)");
    return {};
}

QString RealServer::work(const QString &name) const
{
    // Empty until `start` has made the work folder.
    return m_work ? QDir(m_work->path()).filePath(name) : QString();
}

bool RealServer::start(QString *why)
{
    // When the login cannot be made, `get` has already written the reason into `why`.
    m_login = ThrowawayLogin::get(why);
    if (!m_login)
        return false;
    // The work folder lives in the login's folder, so it is removed along with that folder when
    // the login goes.
    m_work = std::make_unique<QTemporaryDir>(
        QDir(m_login->folder()).filePath(QLatin1String(kindName(m_kind)) + QStringLiteral("-XXXXXX")));
    if (!m_work->isValid()) {
        *why = QStringLiteral("no temporary folder for the server");
        return false;
    }
    // The server reads its files as root; its unprivileged helpers need to pass through.
    chmod(QFile::encodeName(m_work->path()).constData(), 0755);
    if (m_kind == Kind::FtpsTestCa || m_kind == Kind::FtpsSelfSigned) {
        if (!makeCertificates(why))
            return false;
    } else if (m_kind == Kind::Sftp) {
        if (!makeHostKey(why))
            return false;
    }

    // A port found free can be taken by someone else before the server binds it: try a few.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int port = freePort();
        if (port == 0) {
            *why = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
        bool launched = false;
        if (m_kind == Kind::Sftp) {
            // sshd keeps its privilege separation in this folder.
            QDir().mkpath(QStringLiteral("/run/sshd"));
            launched = launch(QLatin1String(kSshd),
                              {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), writeSshdConfig(port)}, why);
        } else {
            // Passive data connections use a range of ports below those the system hands out to
            // outgoing connections, so no client's socket holds one; the server tries a few at
            // random and gives up the session when all it tried are busy, which a range of 20 saw
            // under four connections a file each millisecond.
            const int passiveFrom = 20000 + kPassivePorts * int(QRandomGenerator::global()->bounded(120));
            launched = launch(QLatin1String(kVsftpd), {writeVsftpdConfig(port, passiveFrom)}, why);
        }
        // A failed launch goes on to the next attempt; `why` keeps the launch's reason if it was
        // the last.
        if (!launched)
            continue;
        // Polls every 50 ms for up to ten seconds, stopping early if the daemon exits.
        for (int waited = 0; waited < 10000 && m_process->state() == QProcess::Running; waited += 50) {
            if (accepts(port)) {
                m_port = port;
                if (m_kind == Kind::Sftp) {
                    // The public key file holds the key type, the key text and a comment separated
                    // by spaces; only the first two are written into the known hosts line, in the
                    // bracketed host and port form used for ports other than 22.
                    const QList<QByteArray> key = readText(work(QStringLiteral("hostkey.pub"))).split(' ');
                    writeText(m_knownHosts, "[127.0.0.1]:" + QByteArray::number(port) + ' ' + key.value(0) + ' '
                                                + key.value(1).trimmed() + '\n');
                }
                return true;
            }
            // Waiting on the process both sleeps between polls and notices when the daemon exits.
            m_process->waitForFinished(50);
        }
        *why = QStringLiteral("%1 did not accept connections on port %2: %3")
                   .arg(m_process->program())
                   .arg(port)
                   .arg(QString::fromLocal8Bit(readText(work(QStringLiteral("output"))).right(400)));
        // The last 400 bytes of the daemon's own output explain the failure; after the fourth
        // failed attempt this reason is what the caller sees.
        stop();
    }
    return false;
}

bool RealServer::launch(const QString &program, const QStringList &arguments, QString *why)
{
    // A new QProcess replaces any earlier one, so `m_process` always refers to the daemon of the
    // latest attempt.
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // Append keeps the output of earlier attempts and lets `log()` read the file while the daemon
    // still runs.
    m_process->setStandardOutputFile(work(QStringLiteral("output")), QIODevice::Append);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // A test run that is killed takes its servers along.
    m_process->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process->start();
    if (!m_process->waitForStarted(10000)) {
        *why = program + QStringLiteral(" did not start: ") + m_process->errorString();
        return false;
    }
    return true;
}

void RealServer::stop()
{
    // Nothing to do before the first launch or after the daemon has exited.
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    // SIGTERM lets the daemon end its sessions; SIGKILL follows if it has not ended within five
    // seconds.
    m_process->terminate();
    if (!m_process->waitForFinished(5000)) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

QString RealServer::writeVsftpdConfig(int port, int passiveFrom) const
{
    // vsftpd needs an empty folder for its secure_chroot_dir.
    const QString empty = work(QStringLiteral("empty"));
    QDir().mkpath(empty);
    // Written as key=value lines in this order, so the certificate paths added for FTPS must be
    // set by `makeCertificates` before this runs.
    QList<std::pair<QByteArray, QByteArray>> settings{
        {"listen", "YES"},
        {"listen_ipv6", "NO"},
        {"listen_address", "127.0.0.1"},
        {"listen_port", QByteArray::number(port)},
        {"background", "NO"},
        {"anonymous_enable", "NO"},
        {"local_enable", "YES"},
        {"write_enable", "YES"},
        {"local_umask", "022"},
        {"port_enable", "NO"},
        {"connect_from_port_20", "NO"},
        {"pasv_enable", "YES"},
        {"pasv_address", "127.0.0.1"},
        {"pasv_min_port", QByteArray::number(passiveFrom)},
        {"pasv_max_port", QByteArray::number(passiveFrom + kPassivePorts - 1)},
        {"pam_service_name", "vsftpd"},
        {"userlist_enable", "NO"},
        {"tcp_wrappers", "NO"},
        {"dirmessage_enable", "NO"},
        {"secure_chroot_dir", QFile::encodeName(empty)},
        // Namespaces and the system call filter are not available in every container.
        {"seccomp_sandbox", "NO"},
        {"isolate", "NO"},
        {"isolate_network", "NO"},
        {"xferlog_enable", "YES"},
        {"xferlog_std_format", "NO"},
        {"log_ftp_protocol", "YES"},
        {"vsftpd_log_file", QFile::encodeName(work(QStringLiteral("log")))},
        // A session a killed test left open ends on its own.
        {"idle_session_timeout", "60"},
        {"data_connection_timeout", "60"},
    };
    // This kind alone turns on ASCII-mode conversion, so its uploads show whether the client sends
    // files in binary mode.
    if (m_kind == Kind::FtpAscii)
        settings += {{"ascii_upload_enable", "YES"}, {"ascii_download_enable", "YES"}};
    // Both FTPS kinds require TLS for the login and for data connections; without it, a client
    // that skipped TLS could log in on these servers.
    if (m_kind == Kind::FtpsTestCa || m_kind == Kind::FtpsSelfSigned)
        settings += {{"ssl_enable", "YES"},
                     {"force_local_logins_ssl", "YES"},
                     {"force_local_data_ssl", "YES"},
                     {"require_ssl_reuse", "NO"},
                     {"ssl_ciphers", "HIGH"},
                     {"rsa_cert_file", QFile::encodeName(m_certificate)},
                     {"rsa_private_key_file", QFile::encodeName(m_key)}};
    QByteArray text;
    for (const auto &[key, value] : settings)
        text += key + '=' + value + '\n';
    const QString path = work(QStringLiteral("vsftpd.conf"));
    writeText(path, text);
    return path;
}

QString RealServer::writeSshdConfig(int port) const
{
    // Password login only, no PAM, and every session forced into the built-in SFTP service.
    QByteArray c = "ListenAddress 127.0.0.1\n"
                   "PidFile none\n"
                   "UsePAM no\n"
                   "PasswordAuthentication yes\n"
                   "KbdInteractiveAuthentication no\n"
                   "PubkeyAuthentication no\n"
                   "AuthorizedKeysFile none\n"
                   "PermitRootLogin no\n"
                   "StrictModes no\n"
                   "UseDNS no\n"
                   "X11Forwarding no\n"
                   "AllowTcpForwarding no\n"
                   "AllowAgentForwarding no\n"
                   "PermitTTY no\n"
                   "LogLevel VERBOSE\n"
                   "LoginGraceTime 30\n"
                   "Subsystem sftp internal-sftp\n"
                   "ForceCommand internal-sftp\n";
    c += "Port " + QByteArray::number(port) + '\n';
    c += "HostKey " + QFile::encodeName(work(QStringLiteral("hostkey"))) + '\n';
    // Needs `m_login`, which `start` sets before writing this file; only the throwaway login may
    // log in.
    c += "AllowUsers " + m_login->name().toUtf8() + '\n';
    const QString path = work(QStringLiteral("sshd_config"));
    writeText(path, c);
    return path;
}

bool RealServer::makeCertificates(QString *why)
{
    const QString config = work(QStringLiteral("openssl.cnf"));
    writeText(config, "[req]\n"
                      "distinguished_name = dn\n"
                      "prompt = no\n"
                      "[dn]\n"
                      "CN = 127.0.0.1\n"
                      "[ca]\n"
                      "basicConstraints = critical,CA:TRUE\n"
                      "keyUsage = critical,keyCertSign,cRLSign\n"
                      "subjectKeyIdentifier = hash\n"
                      "[server]\n"
                      "basicConstraints = critical,CA:FALSE\n"
                      "keyUsage = critical,digitalSignature,keyEncipherment\n"
                      "extendedKeyUsage = serverAuth\n"
                      "subjectAltName = IP:127.0.0.1\n"
                      "subjectKeyIdentifier = hash\n"
                      "authorityKeyIdentifier = keyid\n"
                      // What `openssl req -x509` gives by default, with the address the client checks.
                      "[selfsigned]\n"
                      "basicConstraints = critical,CA:TRUE\n"
                      "subjectAltName = IP:127.0.0.1\n"
                      "subjectKeyIdentifier = hash\n");
    // A new P-256 EC key, written without a passphrase so the daemon can read it unattended.
    const QStringList newKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    const QString openssl = QStringLiteral("openssl");
    m_certificate = work(QStringLiteral("server.crt"));
    m_key = work(QStringLiteral("server.key"));
    QByteArray output;
    bool ok = false;
    // The self-signed kind needs a single command; the test-CA kind makes a CA, a request for the
    // server key and a certificate signed by the CA.
    if (m_kind == Kind::FtpsSelfSigned) {
        ok = runTool(openssl,
                     QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), config,
                                 QStringLiteral("-extensions"), QStringLiteral("selfsigned"), QStringLiteral("-days"),
                                 QStringLiteral("2"), QStringLiteral("-keyout"), m_key, QStringLiteral("-out"), m_certificate}
                         + newKey,
                     {}, &output);
    } else {
        m_caFile = work(QStringLiteral("ca.crt"));
        const QString caKey = work(QStringLiteral("ca.key")), request = work(QStringLiteral("server.csr"));
        // The && chain stops at the first failing command, so `output` holds that command's
        // message.
        ok = runTool(openssl,
                     QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-config"), config,
                                 QStringLiteral("-extensions"), QStringLiteral("ca"), QStringLiteral("-subj"),
                                 QStringLiteral("/CN=Throwaway test CA"), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-keyout"), caKey, QStringLiteral("-out"), m_caFile}
                         + newKey,
                     {}, &output)
             && runTool(openssl,
                        QStringList{QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-config"), config,
                                    QStringLiteral("-keyout"), m_key, QStringLiteral("-out"), request}
                            + newKey,
                        {}, &output)
             && runTool(openssl,
                        {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                         QStringLiteral("-CA"), m_caFile, QStringLiteral("-CAkey"), caKey, QStringLiteral("-CAcreateserial"),
                         QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"), config,
                         QStringLiteral("-extensions"), QStringLiteral("server"), QStringLiteral("-out"), m_certificate},
                        {}, &output);
    }
    // For the self-signed kind `m_caFile` stays empty, which leaves `caFile` empty in `server()`.
    if (!ok) {
        *why = QStringLiteral("openssl could not make the certificates: ") + QString::fromLocal8Bit(output.right(400));
        return false;
    }
    // The DER form is the base64 body of the PEM file.
    QByteArray body;
    for (const QByteArray &line : readText(m_certificate).split('\n'))
        if (!line.startsWith("-----"))
            body += line.trimmed();
    // The SHA-256 of the DER bytes is the certificate's fingerprint that clients show and pin.
    m_certificateSha256 = QCryptographicHash::hash(QByteArray::fromBase64(body), QCryptographicHash::Sha256);
    return true;
}

bool RealServer::makeHostKey(QString *why)
{
    QByteArray output;
    // An ed25519 key with an empty passphrase and an empty comment, written to "hostkey" and
    // "hostkey.pub"; `start` reads the latter.
    if (!runTool(QStringLiteral("ssh-keygen"),
                 {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"), QStringLiteral("-N"), QString(),
                  QStringLiteral("-C"), QString(), QStringLiteral("-f"), work(QStringLiteral("hostkey"))},
                 {}, &output)) {
        *why = QStringLiteral("ssh-keygen could not make a host key: ") + QString::fromLocal8Bit(output.right(400));
        return false;
    }
    m_knownHosts = work(QStringLiteral("known_hosts"));
    m_emptyKnownHosts = work(QStringLiteral("known_hosts.empty"));
    // An empty known hosts file, so a client using it meets an unknown host key.
    writeText(m_emptyKnownHosts, {});
    return true;
}

FtpServer RealServer::server() const
{
    FtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    // Before `start` got a login, user and password are empty and the port is whatever `m_port`
    // was set to.
    s.user = m_login ? m_login->name() : QString();
    s.password = m_login ? m_login->password() : QString();
    s.port = m_port;
    s.passive = true;
    // Timeouts short enough that a hung server fails the test instead of stalling it.
    s.connectTimeoutSeconds = 10;
    s.stallTimeoutSeconds = 20;
    switch (m_kind) {
    case Kind::Ftp:
    case Kind::FtpAscii:
        s.security = FtpServer::Security::Ftp;
        break;
    case Kind::FtpsTestCa:
    case Kind::FtpsSelfSigned:
        s.security = FtpServer::Security::FtpsExplicit;
        // Empty for the self-signed kind, so that kind is untrusted unless the caller sets a CA
        // file or accepts its fingerprint.
        s.caFile = m_caFile;
        break;
    case Kind::Sftp:
        s.security = FtpServer::Security::Sftp;
        s.knownHostsFile = m_knownHosts;
        break;
    }
    return s;
}

FtpServer RealServer::serverWithUnknownHostKey() const
{
    FtpServer s = server();
    // Everything else matches `server()`, so only the host key check differs.
    s.knownHostsFile = m_emptyKnownHosts;
    return s;
}

QString RealServer::home() const
{
    return m_login ? m_login->home() : QString();
}

QString RealServer::log() const
{
    // vsftpd writes its protocol log to "log", while sshd, run with -e, logs through its output
    // into "output"; reading both covers either daemon, and a missing file reads as empty.
    return QString::fromUtf8(readText(work(QStringLiteral("log"))) + readText(work(QStringLiteral("output"))));
}

} // namespace tw::test
