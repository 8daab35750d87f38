#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>

// The file side of the Project Builder without a window: its file filters, how a directory is
// listed and named, and which places stand for drives.
namespace tw::BuilderFiles {

// One entry of the file-type box: its caption and the extensions it lets through (lower case,
// without the dot); no extensions lets every file through.
struct FileFilter
{
    QString caption;
    QStringList extensions;
};
// The four filters in the order the box shows them; the first is chosen when the window opens.
const QList<FileFilter> &Filters();
bool Matches(const FileFilter &filter, const QString &fileName);

// The text a file is shown with: its name, except that a name whose extension begins with "{"
// (a class id the desktop hides) is shown without that extension.
QString DisplayName(const QString &fileName);
// ".. [" + the last part of the path + "]": the entry that goes up one level; a root, which has no
// last part, names itself.
QString UpText(const QString &path);
// A directory joined with a name; the root keeps its single separator.
QString JoinPath(const QString &directory, const QString &name);

// Which pictures the file view gives its entries.
namespace FileImage {
constexpr int Directory = 1;
constexpr int HtmlFile = 2;
constexpr int Up = 4;
constexpr int NoIcon = 5;
} // namespace FileImage
// The picture of a file when it is not one of its own: html files have theirs.
bool IsHtmlName(const QString &fileName);

// What one directory holds, as the file view shows it.
struct Listing
{
    QString path;
    bool ok = false;
    QString error; // the system's reason when the directory could not be read
    QStringList directories; // full paths, by name regardless of letter case
    QStringList files; // full paths of the files the filter lets through, in the same order
    // Names that could not be shown: not valid in the file system's encoding, so a path made from
    // them would not reach the file again.
    int unreadableNames = 0;
};

// Lists a directory: its sub directories (hidden ones left out, links followed) and the files the
// filter lets through (hidden ones left out). Entries that cannot be looked at (a link pointing
// nowhere or at itself) are left out. `cancel`, when given, is checked per entry.
Listing ListDirectory(const QString &path, const FileFilter &filter, const std::atomic_bool *cancel = nullptr);

// The places that stand for drives: the file system's root, the home directory and the mounted
// volumes (by mount point), without the system's own mounts.
struct Drive
{
    enum Kind { Root, Home, Volume };
    Kind kind = Root;
    QString path;
};
QList<Drive> Drives();
// Whether a drive can be listed: a volume must still be mounted where it was.
bool DriveReady(const Drive &drive);
// The drive whose path is `path`, if any.
const Drive *FindDrive(const QList<Drive> &drives, const QString &path);

} // namespace tw::BuilderFiles

Q_DECLARE_METATYPE(tw::BuilderFiles::Listing)
