/*
 * On Unix, tells whether a path as Qt shows it stands for a folder entry whose real bytes are not
 * UTF-8. The path is made absolute and walked from the root one part at a time. Only a part that
 * contains U+FFFD makes it list the folder reached so far, looking for an undecodable entry that
 * decodes to the same text. On other platforms the answer is always empty.
 */
#include "filenames.h"

#include "textcodec.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dirent.h>
#endif

namespace tw {

namespace {

#ifdef Q_OS_UNIX
// Whether the folder holds an entry whose bytes are not UTF-8 and that Qt shows as `name`.
bool folderHoldsUndecodableTwin(const QString &folder, const QString &name)
{
    DIR *dir = opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir)
        return false;
    bool found = false;
    while (dirent *entry = readdir(dir)) {
        // A valid UTF-8 name that itself contains U+FFFD is a real name, so only invalid entries
        // count.
        if (!TextCodec::isValidUtf8(QByteArray(entry->d_name)) && QFile::decodeName(entry->d_name) == name) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}
#endif

} // namespace

QString UnrepresentableNameProblem(const QString &path)
{
#ifdef Q_OS_UNIX
    // Paths without a replacement character skip every folder listing.
    if (!path.contains(QChar(QChar::ReplacementCharacter)))
        return QString();
    // Check each part of the path that shows a replacement character.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QStringList parts = clean.split(QLatin1Char('/'));
    QString folder = QStringLiteral("/");
    for (const QString &part : parts) {
        // Splitting "/home/a" gives an empty first part, which is skipped.
        if (part.isEmpty())
            continue;
        if (part.contains(QChar(QChar::ReplacementCharacter)) && folderHoldsUndecodableTwin(folder, part))
            return QStringLiteral("The name \"%1\" is not valid UTF-8 text, so it cannot be opened or saved under "
                                  "its own name. Rename it to use it.")
                .arg(part);
        // Avoids a double slash after the root: "/" plus "home" gives "/home", then "/home/a".
        folder = folder.endsWith(QLatin1Char('/')) ? folder + part : folder + QLatin1Char('/') + part;
    }
#else
    Q_UNUSED(path);
#endif
    return QString();
}

} // namespace tw
