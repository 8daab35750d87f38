#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>

// The one writer every save goes through (documents, the program's data files, the settings).
namespace tw {

// A save writes a temporary file beside the target, named "." + the file's name (shortened with a
// hash when long) + kSaveTemporaryTag + six characters, and renames it over the target once it is
// complete and on the disk. A temporary left by a killed save is removed by the next save of the
// same file.
inline constexpr char kSaveTemporaryTag[] = ".tw-save~";
// Where a file must be overwritten in place (it has other hard links, its owner could not be kept,
// or its folder takes no new files), a verified copy of its old content is kept first, beside it
// (or in the spare copy directory), named the file's name + kSpareCopyTag + six characters. A kill
// during the overwrite leaves that copy; a finished or undone overwrite removes it.
inline constexpr char kSpareCopyTag[] = ".tw-backup~";

// Replaces the file's content with the parts, one after the other. On failure the old file is left
// as it was, the reason (the system's, such as "No space left on device") goes to `errorString`
// and the answer is false. A symbolic link is written through to its target; the file's mode, its
// owner and group (where the system allows) and its hard links are kept.
bool SaveFileContents(const QString &path, QList<QByteArrayView> parts, QString *errorString);

// Saves many files at once, each as SaveFileContents would, waiting for the disk for many of them
// at a time instead of once per file: add() writes each new content to a temporary beside its
// file, and a commit makes each temporary durable and renames it over its file, many side by side,
// then syncs each folder once. Each file is whole at every moment, old or new, and fails on its
// own. A file that must be written in place is saved by add() at once. add() may run on several
// threads at a time; commit() runs once they are done.
class SaveBatch
{
public:
    struct Failure
    {
        QString path;
        QString reason;
    };

    SaveBatch();
    // Files still waiting for a commit stay as they were; their temporaries are removed.
    ~SaveBatch();
    SaveBatch(const SaveBatch &) = delete;
    SaveBatch &operator=(const SaveBatch &) = delete;

    // False, with the reason, when the new content cannot be written; the file stays as it was.
    // True when commit() saves it or lists it as failed. Files are committed along the way when
    // many are waiting, and before a save gives up on a full disk.
    bool add(const QString &path, QList<QByteArrayView> parts, QString *errorString);

    // Saves every file still waiting; answers each file add() took since the last commit() that
    // could not be saved after all, left as it was.
    QList<Failure> commit();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The folder for spare copies when the file's own folder takes none (the data directory).
void SetSpareCopyDirectory(const QString &dir);

} // namespace tw
