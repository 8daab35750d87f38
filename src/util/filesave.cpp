#include "filesave.h"

#include <QFile>

#include <utility>

#ifdef Q_OS_UNIX
#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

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

QByteArray temporaryPrefix(const QByteArray &name)
{
    return '.' + stemOf(name) + kSaveTemporaryTag;
}

// Removes `name` (in the folder `dirFd`) when it is a temporary left by a killed save. One still
// being written by another save holds its lock and is left alone.
void removeIfLeftover(int dirFd, const char *name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        ::unlinkat(dirFd, name, 0);
    ::close(fd);
}

// Calls `found(folder's descriptor, name)` for each name in the folder that has the form of a
// save's temporary.
template <typename F>
void forEachTemporaryName(const QByteArray &dir, F &&found)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return;
    constexpr qsizetype kTag = sizeof kSaveTemporaryTag - 1;
    while (const dirent *entry = ::readdir(d)) {
        const QByteArrayView name(entry->d_name);
        if (name.size() > kTag + 6 && name.startsWith('.')
            && name.sliced(name.size() - 6 - kTag, kTag) == QByteArrayView(kSaveTemporaryTag))
            found(::dirfd(d), name);
    }
    ::closedir(d);
}

// Temporaries of this file left by a save that was killed.
void removeLeftovers(const QByteArray &dir, const QByteArray &prefix)
{
    forEachTemporaryName(dir, [&](int dirFd, QByteArrayView name) {
        if (name.size() == prefix.size() + 6 && name.startsWith(prefix))
            removeIfLeftover(dirFd, name.data());
    });
}

enum class Outcome { Saved, Failed, InPlace };

// A complete new file beside the target, locked, with the old file's mode and owner; neither
// surely on the disk yet nor renamed.
struct Temporary
{
    int fd = -1;
    QByteArray path;
};

void discard(const Temporary &temporary)
{
    ::unlink(temporary.path.constData());
    ::close(temporary.fd);
}

// Saved here means written to the temporary; `error` holds the reason of a failure.
Outcome writeTemporary(const Target &t, const struct stat *old, const QList<QByteArrayView> &parts,
                       Temporary *temporary, int *error)
{
    const int fd = createUnique(t.dir, temporaryPrefix(t.name), old ? 0600 : 0666, &temporary->path, error);
    if (fd < 0)
        return old && (*error == EACCES || *error == EPERM)
                   ? Outcome::InPlace // the folder takes no new files, but the file is writable
                   : Outcome::Failed;
    temporary->fd = fd;
    ::flock(fd, LOCK_EX); // tells other saves that this temporary is no leftover
    auto fail = [&](int e) {
        discard(*temporary);
        *error = e;
        return Outcome::Failed;
    };
    if (old) {
        struct stat mine;
        if (::fstat(fd, &mine) != 0)
            return fail(errno);
        if ((mine.st_uid != old->st_uid || mine.st_gid != old->st_gid)
            && ::fchown(fd, old->st_uid, old->st_gid) != 0) {
            discard(*temporary);
            return Outcome::InPlace; // only the old file keeps its owner
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0)
            return fail(errno);
    }
    off_t size = 0;
    if (!writeParts(fd, parts, &size, error))
        return fail(*error);
    return Outcome::Saved;
}

// Puts a temporary that is on the disk in its target's place and closes it; the folder is still
// to be synced. A failed rename removes the temporary.
bool renameOver(const Temporary &temporary, const QByteArray &target, int *error)
{
    if (::rename(temporary.path.constData(), target.constData()) != 0) {
        *error = errno;
        discard(temporary);
        return false;
    }
    if (::close(temporary.fd) != 0) {
        *error = errno;
        return false;
    }
    return true;
}

// The usual way: a complete new file renamed over the old one.
Outcome replaceWhole(const Target &t, const struct stat *old, const QList<QByteArrayView> &parts, QString *why)
{
    Temporary temporary;
    int error = 0;
    const Outcome written = writeTemporary(t, old, parts, &temporary, &error);
    if (written != Outcome::Saved) {
        if (written == Outcome::Failed)
            *why = systemError(error);
        return written;
    }
    if (::fsync(temporary.fd) != 0) {
        *why = systemError(errno);
        discard(temporary);
        return Outcome::Failed;
    }
    const bool replaced = renameOver(temporary, t.path, &error);
    syncFolder(t.dir); // also when only the close failed: the rename is done
    if (!replaced) {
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

namespace {

// The file a save of `path` writes and what it is now; false, with the reason, when it must not be
// written.
bool prepare(const QString &path, Target *t, struct stat *old, bool *exists, QString *why)
{
    if (path.isEmpty()) {
        *why = systemError(ENOENT);
        return false;
    }
    if (!resolve(QFile::encodeName(path), t, why))
        return false;
    *exists = ::stat(t->path.constData(), old) == 0;
    if (!*exists && errno != ENOENT) {
        *why = systemError(errno);
        return false;
    }
    if (*exists && S_ISDIR(old->st_mode)) {
        *why = QStringLiteral("The path names a folder, not a file.");
        return false;
    }
    // A rename would put a regular file in place of a device or a pipe.
    if (*exists && !S_ISREG(old->st_mode)) {
        *why = QStringLiteral("The path names a device or a pipe, not a file.");
        return false;
    }
    if (*exists && ::faccessat(AT_FDCWD, t->path.constData(), W_OK, AT_EACCESS) != 0) {
        *why = systemError(errno);
        return false;
    }
    return true;
}

// Another name of the same file would keep the old content after a rename.
bool renameKeepsTheFile(bool exists, const struct stat &old)
{
    return !exists || old.st_nlink <= 1;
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
    Target t;
    struct stat old = {};
    bool exists = false;
    if (!prepare(path, &t, &old, &exists, &why))
        return fail(why);
    removeLeftovers(t.dir, temporaryPrefix(t.name));
    if (renameKeepsTheFile(exists, old)) {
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

namespace {

// Files waiting for a commit each hold a descriptor (and the lock on their temporary), so no more
// than this many wait at a time.
constexpr qsizetype kMostWaiting = 128;
constexpr int kCommitThreads = 8;

} // namespace

struct SaveBatch::Private
{
    struct Waiting
    {
        QString path;
        Target target;
        Temporary temporary;
    };

    // Makes the waiting files' temporaries durable and renames each over its file. False when none
    // was waiting, or another commit is under way and `evenIfBusy` is false.
    bool commitWaiting(bool evenIfBusy = true);
    // Removes the temporaries killed saves left of this file, found in one listing of its folder
    // per batch.
    void removeLeftoversOf(const Target &t);

    QMutex mutex; // guards what follows
    QList<Waiting> waiting;
    QList<Failure> failures;
    QHash<QByteArray, QHash<QByteArray, QList<QByteArray>>> leftovers; // folder, temporary prefix: names
    QMutex committing; // one commit at a time
};

void SaveBatch::Private::removeLeftoversOf(const Target &t)
{
    QList<QByteArray> names;
    {
        QMutexLocker lock(&mutex);
        auto folder = leftovers.find(t.dir);
        if (folder == leftovers.end()) {
            folder = leftovers.insert(t.dir, {});
            forEachTemporaryName(t.dir, [&](int, QByteArrayView name) {
                (*folder)[name.first(name.size() - 6).toByteArray()].append(name.toByteArray());
            });
        }
        names = folder->take(temporaryPrefix(t.name));
    }
    for (const QByteArray &name : std::as_const(names))
        removeIfLeftover(AT_FDCWD, joined(t.dir, name).constData());
}

bool SaveBatch::Private::commitWaiting(bool evenIfBusy)
{
    std::unique_lock lock(committing, std::defer_lock);
    if (evenIfBusy)
        lock.lock();
    else if (!lock.try_lock())
        return false;
    QList<Waiting> batch;
    {
        QMutexLocker waitingLock(&mutex);
        batch.swap(waiting);
    }
    if (batch.isEmpty())
        return false;

    // Each temporary is on the disk before it takes its file's place. Waiting for the disk and
    // freeing the old contents take long and run side by side for many files at once.
    QMutex failedMutex;
    QList<Failure> failed;
    std::atomic<qsizetype> next{0};
    auto work = [&] {
        for (qsizetype i; (i = next.fetch_add(1)) < batch.size();) {
            const Waiting &w = batch.at(i);
            int error = 0;
            if (::fsync(w.temporary.fd) != 0) {
                error = errno;
                discard(w.temporary);
            } else if (renameOver(w.temporary, w.target.path, &error)) {
                continue;
            }
            QMutexLocker failedLock(&failedMutex);
            failed.append({w.path, systemError(error)});
        }
    };
    std::vector<std::thread> helpers;
    for (qsizetype t = 1; t < qMin<qsizetype>(kCommitThreads, batch.size()); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &t : helpers)
        t.join();

    QSet<QByteArray> folders;
    for (const Waiting &w : std::as_const(batch))
        folders.insert(w.target.dir);
    for (const QByteArray &folder : std::as_const(folders))
        syncFolder(folder);

    QMutexLocker failuresLock(&mutex);
    failures += failed;
    return true;
}

SaveBatch::SaveBatch() : d(std::make_unique<Private>()) {}

SaveBatch::~SaveBatch()
{
    for (const Private::Waiting &w : std::as_const(d->waiting))
        discard(w.temporary);
}

bool SaveBatch::add(const QString &path, QList<QByteArrayView> parts, QString *errorString)
{
    QString why;
    auto fail = [&](const QString &reason) {
        if (errorString)
            *errorString = reason;
        return false;
    };
    Private::Waiting w;
    w.path = path;
    struct stat old = {};
    bool exists = false;
    if (!prepare(path, &w.target, &old, &exists, &why))
        return fail(why);
    d->removeLeftoversOf(w.target);
    if (renameKeepsTheFile(exists, old)) {
        const struct stat *before = exists ? &old : nullptr;
        int error = 0;
        Outcome written = writeTemporary(w.target, before, parts, &w.temporary, &error);
        // The files waiting free the room of their old content once they are in place.
        if (written == Outcome::Failed && (error == ENOSPC || error == EDQUOT) && d->commitWaiting())
            written = writeTemporary(w.target, before, parts, &w.temporary, &error);
        if (written == Outcome::Failed)
            return fail(systemError(error));
        if (written == Outcome::Saved) {
#ifdef Q_OS_LINUX
            // Starts the writing now, so that the commit mostly finds it done.
            ::sync_file_range(w.temporary.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
            qsizetype count = 0;
            {
                QMutexLocker lock(&d->mutex);
                d->waiting.append(std::move(w));
                count = d->waiting.size();
            }
            // Waits for a commit under way only when far too many are waiting.
            if (count >= kMostWaiting)
                d->commitWaiting(count >= 2 * kMostWaiting);
            return true;
        }
    }
    if (!overwriteInPlace(w.target, parts, &why))
        return fail(why);
    return true;
}

QList<SaveBatch::Failure> SaveBatch::commit()
{
    d->commitWaiting();
    QMutexLocker lock(&d->mutex);
    return std::exchange(d->failures, {});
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

struct SaveBatch::Private
{
    QList<Failure> failures;
};

SaveBatch::SaveBatch() : d(std::make_unique<Private>()) {}

SaveBatch::~SaveBatch() = default;

bool SaveBatch::add(const QString &path, QList<QByteArrayView> parts, QString *errorString)
{
    return SaveFileContents(path, parts, errorString);
}

QList<SaveBatch::Failure> SaveBatch::commit()
{
    return std::exchange(d->failures, {});
}

#endif

} // namespace tw
