#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QFile;

// Small stateless helpers shared by every subsystem: files, paths and strings.
namespace tw {

inline constexpr char kErrorMarker[] = "*error*";

bool FileExists(const QString &path);
// Opens a regular file (or a link to one) for reading, never waiting: a pipe or a device is
// refused, judged by the file really opened, so nothing swapped in meanwhile can block the caller.
bool OpenRegularFile(QFile *file, const QString &path, QString *errorString = nullptr);

// Reads a whole file's bytes. Fails on a missing or unreadable file, a directory, and a file that
// holds the end-of-file control character 0x1A (treated as binary).
bool ReadTextFile(const QString &path, QByteArray *bytes, QString *errorString = nullptr);
// The same, answering "*error*" on failure.
QByteArray ReadTextFile(const QString &path);

// Replaces the file with the bytes followed by CR LF. Like every save it goes through
// SaveFileContents: a failed or interrupted save leaves the old content whole.
bool WriteTextFile(const QString &path, const QByteArray &text, QString *errorString = nullptr);
// Replaces the file with exactly these bytes (the parts one after the other).
bool WriteFileBytes(const QString &path, const QByteArray &bytes, QString *errorString = nullptr);
bool WriteFileBytes(const QString &path, QList<QByteArrayView> parts, QString *errorString = nullptr);

bool ReadFileChunks(const QString &path, QList<QByteArray> &chunks, qsizetype chunkSize);
qint64 FileLength(const QString &path);
QString LongPathOf(const QString &path);

// Path parts are separated by "/", and on Windows also by "\" (elsewhere that is a character of a
// file name).
QString FileNameOf(const QString &path);
QString DirectoryOf(const QString &path);
QString ExtensionOf(const QString &path);
int LastIndexOf(const QString &text, const QString &part);
QString ReplaceAll(const QString &text, const QString &find, const QString &replacement);
QByteArray ReplaceAll(const QByteArray &text, const QByteArray &find, const QByteArray &replacement);
QString StripNull(const QString &text);
QString SplitFirstWord(QString &text);
inline bool InRange(qint64 value, qint64 low, qint64 high) { return low <= value && value <= high; }

// Removes leading and trailing blanks (the space character only).
QString TrimBlanks(const QString &text);
// Joins a directory and a file name with one separator.
QString JoinPath(const QString &dir, const QString &name);

} // namespace tw
