#include "filesave.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#include <QSaveFile>
#endif

namespace tw {

namespace {

QString &spareCopyDirectory()
{
    static QString dir;
    return dir;
}

} // namespace

void SetSpareCopyDirectory(const QString &dir)
{
    spareCopyDirectory() = dir;
}

#ifdef Q_OS_UNIX

namespace {

// Stands for a long file name in the names of its temporary files and copies, so that they always
// fit the file system's name limit and still belong to one file only.
QByteArray stemOf(const QByteArray &name)
{
    constexpr qsizetype kMaxStem = 200;
    constexpr qsizetype kKept = 180;
    if (name.size() <= kMaxStem)
        return name;
    qsizetype cut = kKept;
    while (cut > 0 && (uchar(name.at(cut)) & 0xC0) == 0x80) // not inside a UTF-8 character
        --cut;
    return name.left(cut) + '~' + QCryptographicHash::hash(name, QCryptographicHash::Sha1).toHex().left(8);
}

QByteArray randomTail()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tail(6, '\0');
    for (char &c : tail)
        c = kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))];
    return tail;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

struct Target
{
    QByteArray path; // after following symbolic links
    QByteArray dir;
    QByteArray name;
};

// Follows symbolic links to the file they name, which need not exist yet.
bool resolve(const QByteArray &path, Target *target, QString *why)
{
    QByteArray p = path;
    for (int depth = 0;; ++depth) {
        struct stat st;
        if (::lstat(p.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (depth == 40) {
            *why = systemError(ELOOP);
            return false;
        }
        QByteArray link(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(p.constData(), link.data(), size_t(link.size()));
        if (n < 0 || n >= link.size()) {
            *why = systemError(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        link.truncate(n);
        const qsizetype slash = p.lastIndexOf('/');
        p = link.startsWith('/') || slash < 0 ? link : p.left(slash + 1) + link;
    }
    const qsizetype slash = p.lastIndexOf('/');
    target->path = p;
    target->dir = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : p.left(slash);
    target->name = p.mid(slash + 1);
    return true;
}

QByteArray joined(const QByteArray &dir, const QByteArray &name)
{
    return dir.endsWith('/') ? dir + name : dir + '/' + name;
}

bool writeAll(int fd, QByteArrayView bytes, off_t offset, int *error)
{
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, size_t(std::min<qsizetype>(left, 1 << 30)), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        p += n;
        left -= n;
        offset += n;
    }
    return true;
}

bool writeParts(int fd, const QList<QByteArrayView> &parts, off_t *size, int *error)
{
    off_t at = 0;
    for (QByteArrayView part : parts) {
        if (!writeAll(fd, part, at, error))
            return false;
        at += off_t(part.size());
    }
    *size = at;
    return true;
}

bool readAll(int fd, QByteArray *bytes, int *error)
{
    bytes->clear();
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = errno;
            return false;
        }
        if (n == 0)
            return true;
        bytes->append(buffer, n);
        at += n;
    }
}

bool syncAndClose(int fd, int *error)
{
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        *error = errno;
    if (::close(fd) != 0 && synced) {
        *error = errno;
        return false;
    }
    return synced;
}

void syncFolder(const QByteArray &dir)
{
    const int fd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // some file systems cannot; the rename itself is done
        ::close(fd);
    }
}

// A new file of our own beside the others: "prefix" + six random characters.
int createUnique(const QByteArray &dir, const QByteArray &prefix, mode_t mode, QByteArray *path, int *error)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = joined(dir, prefix + randomTail());
        const int fd = ::open(path->constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            *error = errno;
            return -1;
        }
    }
    *error = EEXIST;
    return -1;
}

// Temporaries of this file left by a save that was killed. One still being written by another save
// holds its lock and is left alone.
void removeLeftovers(const QByteArray &dir, const QByteArray &prefix)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return;
    while (const dirent *entry = ::readdir(d)) {
        const QByteArray name(entry->d_name);
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            continue;
        const int fd = ::openat(::dirfd(d), entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(d), entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(d);
}

enum class Outcome { Saved, Failed, InPlace };

// The usual way: a complete new file renamed over the old one.
Outcome replaceWhole(const Target &t, const struct stat *old, const QList<QByteArrayView> &parts, QString *why)
{
    const QByteArray prefix = '.' + stemOf(t.name) + kSaveTemporaryTag;
    int error = 0;
    QByteArray temporary;
    const int fd = createUnique(t.dir, prefix, old ? 0600 : 0666, &temporary, &error);
    if (fd < 0) {
        if (old && (error == EACCES || error == EPERM))
            return Outcome::InPlace; // the folder takes no new files, but the file is writable
        *why = systemError(error);
        return Outcome::Failed;
    }
    ::flock(fd, LOCK_EX); // tells other saves that this temporary is no leftover
    auto fail = [&](int e) {
        ::unlink(temporary.constData());
        ::close(fd);
        *why = systemError(e);
        return Outcome::Failed;
    };
    if (old) {
        struct stat mine;
        if (::fstat(fd, &mine) != 0)
            return fail(errno);
        if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid)
            && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            ::unlink(temporary.constData());
            ::close(fd);
            return Outcome::InPlace; // only the old file keeps its owner
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0)
            return fail(errno);
    }
    off_t size = 0;
    if (!writeParts(fd, parts, &size, &error) || ::fsync(fd) != 0)
        return fail(error ? error : errno);
    if (::rename(temporary.constData(), t.path.constData()) != 0)
        return fail(errno);
    const bool closed = ::close(fd) == 0;
    error = errno;
    syncFolder(t.dir);
    if (!closed) {
        *why = systemError(error);
        return Outcome::Failed;
    }
    return Outcome::Saved;
}

// Writes `old` into a new file in `dir` and reads it back.
bool makeVerifiedCopy(const QByteArray &dir, const QByteArray &prefix, const QByteArray &old, QByteArray *path,
                      int *error)
{
    const int fd = createUnique(dir, prefix, 0600, path, error);
    if (fd < 0)
        return false;
    off_t size = 0;
    QByteArray back;
    bool ok = writeParts(fd, {QByteArrayView(old)}, &size, error) && readAll(fd, &back, error);
    if (ok && back != old) {
        *error = EIO;
        ok = false;
    }
    if (!syncAndClose(fd, error))
        ok = false;
    if (!ok)
        ::unlink(path->constData());
    return ok;
}

// Writes the parts over the open file's content and cuts it to their length.
bool overwrite(int fd, const QList<QByteArrayView> &parts, int *error)
{
    off_t size = 0;
    if (!writeParts(fd, parts, &size, error))
        return false;
    if (::ftruncate(fd, size) != 0 || ::fsync(fd) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// For a file whose name must stay on its inode: the new content is written over the old, after a
// verified copy of the old; a failure puts the old bytes back.
bool overwriteInPlace(const Target &t, const QList<QByteArrayView> &parts, QString *why)
{
    int error = 0;
    const int fd = ::open(t.path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        *why = systemError(errno);
        return false;
    }
    QByteArray old;
    if (!readAll(fd, &old, &error)) {
        ::close(fd);
        *why = systemError(error);
        return false;
    }
    const QByteArray prefix = stemOf(t.name) + kSpareCopyTag;
    QByteArray copy;
    bool copied = makeVerifiedCopy(t.dir, prefix, old, &copy, &error);
    const QString spareDir = spareCopyDirectory();
    if (!copied && !spareDir.isEmpty())
        copied = makeVerifiedCopy(QFile::encodeName(spareDir), prefix, old, &copy, &error);
    if (!copied) {
        ::close(fd);
        *why = QStringLiteral("No copy of the old content could be kept: ") + systemError(error);
        return false;
    }
    const QString keptIn = QStringLiteral("; the previous content is kept in ") + QFile::decodeName(copy);
    if (overwrite(fd, parts, &error)) {
        if (::close(fd) != 0) {
            *why = systemError(errno) + keptIn;
            return false;
        }
        ::unlink(copy.constData());
        return true;
    }
    *why = systemError(error);
    int restoreError = 0;
    const bool restored = overwrite(fd, {QByteArrayView(old)}, &restoreError);
    if (::close(fd) == 0 && restored)
        ::unlink(copy.constData());
    else
        *why += keptIn;
    return false;
}

} // namespace

bool SaveFileContents(const QString &path, QList<QByteArrayView> parts, QString *errorString)
{
    QString why;
    auto fail = [&](const QString &reason) {
        if (errorString)
            *errorString = reason;
        return false;
    };
    if (path.isEmpty())
        return fail(systemError(ENOENT));
    Target t;
    if (!resolve(QFile::encodeName(path), &t, &why))
        return fail(why);
    struct stat old;
    const bool exists = ::stat(t.path.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(systemError(errno));
    if (exists && S_ISDIR(old.st_mode))
        return fail(QStringLiteral("The path names a folder, not a file."));
    // A rename would put a regular file in place of a device or a pipe.
    if (exists && !S_ISREG(old.st_mode))
        return fail(QStringLiteral("The path names a device or a pipe, not a file."));
    if (exists && ::faccessat(AT_FDCWD, t.path.constData(), W_OK, AT_EACCESS) != 0)
        return fail(systemError(errno));

    removeLeftovers(t.dir, '.' + stemOf(t.name) + kSaveTemporaryTag);
    // Another name of the same file would keep the old content after a rename.
    if (!exists || old.st_nlink <= 1) {
        switch (replaceWhole(t, exists ? &old : nullptr, parts, &why)) {
        case Outcome::Saved: return true;
        case Outcome::Failed: return fail(why);
        case Outcome::InPlace: break;
        }
    }
    if (!overwriteInPlace(t, parts, &why))
        return fail(why);
    return true;
}

#else

bool SaveFileContents(const QString &path, QList<QByteArrayView> parts, QString *errorString)
{
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        if (errorString)
            *errorString = target.isDir() ? QStringLiteral("The path names a folder, not a file.")
                                          : QStringLiteral("The path names a device or a pipe, not a file.");
        return false;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (errorString)
            *errorString = f.errorString();
        return false;
    }
    bool ok = true;
    for (QByteArrayView part : parts)
        ok = ok && f.write(part.data(), part.size()) == part.size();
    // commit() does not check that its buffer reached the disk.
    if (!ok || !f.flush() || !f.commit()) {
        if (errorString)
            *errorString = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

#endif

} // namespace tw
