/*
 * Lists directories for the Project Builder's file view, names its entries, and finds the places
 * offered as drives. ListDirectory reads a directory with POSIX calls on Unix and with
 * QDirIterator elsewhere. It sorts sub directories and filtered files in one name order and
 * returns their full paths with a success flag or the reason it failed. Drives gathers the root,
 * home and mounted volumes from QStorageInfo, and DriveReady rechecks a drive before it is listed.
 */
#include "builderfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#else
#include <QDirIterator>
#endif

namespace tw::BuilderFiles {

const QList<FileFilter> &Filters()
{
    static const QList<FileFilter> filters = {
        {QStringLiteral("html files(*.htm,*.html)"), {QStringLiteral("htm"), QStringLiteral("html")}},
        {QStringLiteral("Images(*.gif, *.jpg, *.bmp, *.ico)"),
         {QStringLiteral("jpg"), QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("ico")}},
        {QStringLiteral("html & Images(*.htm,*.html,*.gif,*.jpg,*.bmp,*.ico)"),
         {QStringLiteral("htm"), QStringLiteral("html"), QStringLiteral("gif"), QStringLiteral("jpg"),
          QStringLiteral("ico"), QStringLiteral("bmp")}},
        {QStringLiteral("All Files(*.*)"), {}},
    };
    return filters;
}

namespace {
// The text after the name's last dot; empty without one.
QString extensionOf(const QString &fileName)
{
    // Only the last dot counts: "archive.tar.gz" gives "gz", and "README" gives an empty string.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

bool lessByName(const QString &a, const QString &b)
{
    // Names equal but for case are ordered by UTF-16 code units, so "A" comes before "a" and the
    // result never depends on input order.
    if (const int c = QString::compare(a, b, Qt::CaseInsensitive))
        return c < 0;
    return a < b;
}
} // namespace

bool Matches(const FileFilter &filter, const QString &fileName)
{
    if (filter.extensions.isEmpty())
        return true;
    // A name without a dot has an empty extension, so it passes only a filter with no extensions;
    // "PAGE.HTM" passes the html filter because case is ignored.
    const QString ext = extensionOf(fileName);
    for (const QString &e : filter.extensions)
        if (ext.compare(e, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString DisplayName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "Folder.{abc}" is shown as "Folder"; "a.txt" and "noext" stay as they are.
    if (dot >= 0 && fileName.mid(dot + 1).startsWith(QLatin1Char('{')))
        return fileName.left(dot);
    return fileName;
}

QString UpText(const QString &path)
{
    QString p = path;
    // Trailing separators are dropped, but one character is always kept. "/home/user/" becomes
    // "/home/user" and gives ".. [user]", while "/" stays "/" and gives ".. [/]".
    while (p.size() > 1 && (p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'))))
        p.chop(1);
    // Both kinds of separator are looked for, and the path splits at whichever comes last. With
    // neither, cut is -1 and the whole text is the last part.
    const qsizetype cut = std::max(p.lastIndexOf(QLatin1Char('/')), p.lastIndexOf(QLatin1Char('\\')));
    // A root has no last part: its entry names the root itself.
    const QString last = p.mid(cut + 1);
    return QStringLiteral(".. [") + (last.isEmpty() ? p : last) + QLatin1Char(']');
}

QString JoinPath(const QString &directory, const QString &name)
{
    if (directory.endsWith(QLatin1Char('/')) || directory.endsWith(QLatin1Char('\\')))
        return directory + name;
    return directory + QLatin1Char('/') + name;
}

bool IsHtmlName(const QString &fileName)
{
    // Any extension holding "htm" counts: "htm", "html", "shtml" and "xhtml" all do.
    return extensionOf(fileName).toLower().contains(QLatin1String("htm"));
}

Listing ListDirectory(const QString &path, const FileFilter &filter, const std::atomic_bool *cancel)
{
    Listing listing;
    listing.path = path;
    QList<std::pair<QString, QString>> dirs, files; // name, full path
#ifdef Q_OS_UNIX
    const QByteArray encoded = QFile::encodeName(path);
    DIR *dir = ::opendir(encoded.constData());
    if (!dir) {
        listing.error = QString::fromLocal8Bit(std::strerror(errno));
        return listing;
    }
    const int fd = ::dirfd(dir);
    for (;;) {
        // The flag is read before every entry. Once it is set, the listing returns with error
        // "cancelled" and ok left false, and the entries gathered so far are discarded.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            ::closedir(dir);
            listing.error = QStringLiteral("cancelled");
            return listing;
        }
        // readdir answers null both at the end and on failure; clearing errno beforehand lets the
        // two be told apart.
        errno = 0;
        const dirent *e = ::readdir(dir);
        if (!e) {
            if (errno != 0) { // the directory went away or failed while it was read
                listing.error = QString::fromLocal8Bit(std::strerror(errno));
                ::closedir(dir);
                return listing;
            }
            break;
        }
        const char *raw = e->d_name;
        if (raw[0] == '.') // ".", ".." and hidden entries
            continue;
        bool isDir = false;
        if (e->d_type == DT_DIR) {
            isDir = true;
        } else if (e->d_type != DT_REG) {
            // Links, and file systems that do not say: followed; one that leads nowhere is left out.
            struct stat st;
            // fstatat with no flags follows links, relative to the open directory. A link that
            // leads nowhere fails here and its entry is dropped.
            if (::fstatat(fd, raw, &st, 0) != 0)
                continue;
            isDir = S_ISDIR(st.st_mode);
        }
        const QByteArray bytes(raw);
        const QString name = QFile::decodeName(bytes);
        // A name that does not come back unchanged after decoding and re-encoding could not be
        // turned back into the same path, so it is counted and skipped.
        if (QFile::encodeName(name) != bytes) {
            ++listing.unreadableNames;
            continue;
        }
        if (isDir)
            dirs.append({name, JoinPath(path, name)});
        else if (Matches(filter, name))
            files.append({name, JoinPath(path, name)});
    }
    ::closedir(dir);
#else
    QDir d(path);
    if (!d.exists() || !d.isReadable()) {
        listing.error = QStringLiteral("The directory could not be read.");
        return listing;
    }
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            listing.error = QStringLiteral("cancelled");
            return listing;
        }
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isHidden() || !fi.exists())
            continue;
        if (fi.isDir())
            dirs.append({fi.fileName(), JoinPath(path, fi.fileName())});
        else if (Matches(filter, fi.fileName()))
            files.append({fi.fileName(), JoinPath(path, fi.fileName())});
    }
#endif
    const auto byName = [](const std::pair<QString, QString> &a, const std::pair<QString, QString> &b) {
        return lessByName(a.first, b.first);
    };
    // The pairs are sorted by name, and then only their full paths are kept, so both lists follow
    // lessByName order.
    std::sort(dirs.begin(), dirs.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    listing.directories.reserve(dirs.size());
    for (const auto &d : std::as_const(dirs))
        listing.directories.append(d.second);
    listing.files.reserve(files.size());
    for (const auto &f : std::as_const(files))
        listing.files.append(f.second);
    // ok is set only here, after a complete read; every early return leaves it false with error
    // filled in.
    listing.ok = true;
    return listing;
}

namespace {
// Mounts of the system itself, which hold no user files.
bool isSystemMount(const QString &root)
{
    for (const char *prefix : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot", "/etc"}) {
        const QString p = QLatin1String(prefix);
        // A prefix matches only whole path parts. "/proc" and "/run/user/1000" are system mounts,
        // "/procfs" is not, and "/run/media" and everything under it are let through.
        if (root == p || root.startsWith(p + QLatin1Char('/')))
            return !(root.startsWith(QLatin1String("/run/media/")) || root == QLatin1String("/run/media"));
    }
    return false;
}
} // namespace

QList<Drive> Drives()
{
    QList<Drive> drives;
    // The answer always starts with the root, then home when it differs from the root, then the
    // volumes in name order.
    drives.append({Drive::Root, QDir::rootPath()});
    const QString home = QDir::homePath();
    if (home != QDir::rootPath())
        drives.append({Drive::Home, home});
    QStringList volumes;
    for (const QStorageInfo &v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        // A volume is skipped when it is invalid, is the root or home already listed, is a system
        // mount, is not a directory, or was seen before.
        if (!v.isValid() || root == QDir::rootPath() || root == home || isSystemMount(root)
            || !QFileInfo(root).isDir() || volumes.contains(root))
            continue;
        volumes.append(root);
    }
    std::sort(volumes.begin(), volumes.end(), lessByName);
    for (const QString &v : std::as_const(volumes))
        drives.append({Drive::Volume, v});
    return drives;
}

bool DriveReady(const Drive &drive)
{
    if (drive.kind != Drive::Volume)
        return QFileInfo(drive.path).isDir();
    // An unmounted volume leaves an empty directory, or nothing, where it was.
    const QStorageInfo now(drive.path);
    // For example, a volume at "/media/usb", once unmounted, resolves to the mount that holds
    // "/media"; that mount's root path differs, so the drive reads as not ready.
    return now.isValid() && now.isReady() && now.rootPath() == drive.path;
}

const Drive *FindDrive(const QList<Drive> &drives, const QString &path)
{
    // The pointer refers into the given list and stays valid only while that list is neither
    // changed nor destroyed.
    for (const Drive &d : drives)
        if (d.path == path)
            return &d;
    return nullptr;
}

} // namespace tw::BuilderFiles
