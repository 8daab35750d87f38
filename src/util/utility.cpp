/*
 * Gathers the file and string helpers: reading text files while refusing folders, pipes and
 * devices; writing files through SaveFileContents; and splitting or joining paths with the
 * platform's separators. The trimming helpers remove only the space character, and ReplaceAll
 * hands both QString and QByteArray to ReplaceAllImpl.
 */
#include "utility.h"

#include "filesave.h"
#include "replaceall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw {

bool FileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Only a regular file (or a link to one): opening a pipe waits for a writer, and a device
    // may never end.
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    // True only when the file can also be opened for reading, not merely when it exists.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

bool OpenRegularFile(QFile *file, const QString &path, QString *errorString)
{
    auto fail = [&](const QString &why) {
        if (errorString)
            *errorString = why;
        return false;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("The file does not exist."));
#ifdef Q_OS_UNIX
    // Without O_NONBLOCK, opening a pipe waits until something writes to it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // Checking the opened descriptor with fstat tests the very file that will be read, not a path
    // that could change between a check and the open.
    if (fd < 0)
        return fail(qt_error_string(errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // st is zeroed first, so when fstat itself fails this is false and the device-or-pipe
        // reason is given.
        const bool folder = S_ISDIR(st.st_mode);
        ::close(fd);
        return fail(folder ? QStringLiteral("The path names a folder, not a file.")
                           : QStringLiteral("The path names a device or a pipe, not a file."));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The non-blocking flag was needed only for the open and is cleared above, so reads behave
    // normally; QFile then owns the handle and closes it.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file->errorString());
    }
    return true;
#else
    const QFileInfo info(path);
    // Here the checks and the open are separate steps on the name.
    if (info.isDir())
        return fail(QStringLiteral("The path names a folder, not a file."));
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("The path names a device or a pipe, not a file."));
    file->setFileName(path);
    if (!file->open(QIODevice::ReadOnly))
        return fail(file->errorString());
    return true;
#endif
}

bool ReadTextFile(const QString &path, QByteArray *bytes, QString *errorString)
{
    auto fail = [&](const QString &why) {
        if (errorString)
            *errorString = why;
        return false;
    };
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return fail(QStringLiteral("The file does not exist."));
    if (info.isDir())
        return fail(QStringLiteral("The path names a folder, not a file."));
    if (!info.isFile())
        return fail(QStringLiteral("The path names a device or a pipe, not a file."));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    QByteArray data;
    // A file too large to hold in memory is reported instead of ending the program.
    try {
        data = f.readAll();
    } catch (const std::bad_alloc &) {
        return fail(QStringLiteral("The file is too large to open."));
    }
    if (f.error() != QFileDevice::NoError)
        return fail(f.errorString());
    // A read that stops short of the size the file reports counts as a failure, not as the whole
    // text.
    if (data.size() < f.size())
        return fail(QStringLiteral("The file could not be read whole."));
    // Any 0x1A byte marks the file as binary, and it is refused.
    if (data.contains('\x1a'))
        return fail(QStringLiteral("The file contains binary data."));
    *bytes = std::move(data);
    return true;
}

QByteArray ReadTextFile(const QString &path)
{
    QByteArray bytes;
    // Callers of this form recognise a failure by the kErrorMarker text.
    if (!ReadTextFile(path, &bytes))
        return QByteArray(kErrorMarker);
    return bytes;
}

bool WriteFileBytes(const QString &path, QList<QByteArrayView> parts, QString *errorString)
{
    return SaveFileContents(path, parts, errorString);
}

bool WriteFileBytes(const QString &path, const QByteArray &bytes, QString *errorString)
{
    return WriteFileBytes(path, QList<QByteArrayView>{bytes}, errorString);
}

bool WriteTextFile(const QString &path, const QByteArray &text, QString *errorString)
{
    // The text is saved with CR LF appended after it.
    return WriteFileBytes(path, text + "\r\n", errorString);
}

bool ReadFileChunks(const QString &path, QList<QByteArray> &chunks, qsizetype chunkSize)
{
    QByteArray bytes;
    if (!QFileInfo::exists(path))
        return false;
    // A missing file leaves chunks untouched; an unreadable file, or a chunk size of zero or less,
    // leaves one empty chunk.
    chunks = QList<QByteArray>{QByteArray()};
    if (chunkSize <= 0 || !ReadTextFile(path, &bytes))
        return false;
    chunks.clear();
    // Example: 10 bytes with a chunk size of 4 give chunks of 4, 4 and 2 bytes; an empty file
    // gives one empty chunk.
    for (qsizetype at = 0; at < bytes.size(); at += chunkSize)
        chunks.append(bytes.mid(at, chunkSize));
    if (chunks.isEmpty())
        chunks.append(QByteArray());
    return true;
}

qint64 FileLength(const QString &path)
{
    QFileInfo info(path);
    // A missing path or a folder counts as length 0.
    if (!info.exists() || info.isDir())
        return 0;
    return info.size();
}

// "\" separates the parts of a path on Windows only; elsewhere it is a character of a file name
// like any other, and splitting there would name a different file.
static bool isSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
#else
    return c == QLatin1Char('/');
#endif
}

static qsizetype lastSeparator(const QString &path)
{
    qsizetype at = path.size() - 1;
    while (at >= 0 && !isSeparator(path.at(at)))
        --at;
    return at;
}

QString FileNameOf(const QString &path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString DirectoryOf(const QString &path)
{
    const qsizetype at = lastSeparator(path);
    return at < 0 ? QString() : path.left(at + 1);
}

QString ExtensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator lies in a folder name, so a/b.c/d has no extension; a name
    // ending in a dot gives an empty one.
    if (dot < 0 || lastSeparator(path) > dot)
        return QString();
    return path.mid(dot + 1);
}

QString LongPathOf(const QString &path)
{
    const QString dir = DirectoryOf(path);
    QFileInfo info(path);
    // The name as the file system has it: blanks at its end belong to it.
    if (info.exists())
        return dir + info.fileName();
    // The file system may know the name in another letter case.
    const QString wanted = FileNameOf(path);
    // An empty folder part means the current folder.
    const QDir d(dir.isEmpty() ? QStringLiteral(".") : dir);
    const QStringList names = d.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir + name;
    // Without a match, only the folder part is returned, with no file name.
    return dir;
}

int LastIndexOf(const QString &text, const QString &part)
{
    // Answers a 1-based position, or 0 when part is absent or empty; for example, bc in abcabc
    // gives 5.
    if (part.isEmpty())
        return 0;
    return int(text.lastIndexOf(part) + 1);
}

QString ReplaceAll(const QString &text, const QString &find, const QString &replacement)
{
    return ReplaceAllImpl(text, find, replacement);
}

QByteArray ReplaceAll(const QByteArray &text, const QByteArray &find, const QByteArray &replacement)
{
    return ReplaceAllImpl(text, find, replacement);
}

QString TrimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    // Only the space character is trimmed; tabs and line breaks stay.
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return text.mid(b, e - b);
}

QString StripNull(const QString &text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    // Text from the first NUL on is dropped before trimming.
    return TrimBlanks(nul < 0 ? text : text.left(nul));
}

QString SplitFirstWord(QString &text)
{
    // Example: text '  copy a b ' gives the word copy and leaves text as 'a b'; without a blank,
    // the whole trimmed text is the word and text becomes empty.
    text = TrimBlanks(text);
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        QString word = text;
        text.clear();
        return word;
    }
    QString word = text.left(blank);
    text = TrimBlanks(text.mid(blank + 1));
    return word;
}

QString JoinPath(const QString &dir, const QString &name)
{
    if (dir.isEmpty())
        return name;
    // A separator already at the end is not doubled; otherwise a '/' is added between the parts.
    if (isSeparator(dir.back()))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

} // namespace tw
