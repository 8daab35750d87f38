/*
 * Opens files with the desktop's default program, finds the command line registered for a file
 * extension, and fetches file icons, all through Qt and the platform. On Windows the command comes
 * from the HKEY_CLASSES_ROOT registry hive. Elsewhere the extension goes through the MIME database
 * and xdg-mime to an application's desktop entry, and desktopFileExec reads that entry's Exec
 * line.
 */
#include "shell.h"

#include "util/utility.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace tw {

int ShellOpen(QWidget *, const QString &path)
{
    // An empty path is refused before any URL is built from it.
    if (path.isEmpty())
        return 2;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 42 : 2;
}

// Finds the desktop entry by its id in the applications directories and returns the value of the
// first Exec key under the [Desktop Entry] group; keys under any other group header are skipped,
// and a missing or unreadable entry gives an empty string.
static QString desktopFileExec(const QString &desktopId)
{
    const QString file = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    if (file.isEmpty())
        return QString();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inEntry = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}

QString AssociatedCommand(const QString &extension)
{
    QString ext = extension;
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    QString command;
#ifdef Q_OS_WIN
    QSettings classes(QStringLiteral("HKEY_CLASSES_ROOT"), QSettings::NativeFormat);
    // "/." reads a key's default value; the extension's default value names its file type, whose
    // Shell/Open/Command holds the command, and the extension's own key is tried when it names
    // none.
    const QString type = classes.value(ext + QStringLiteral("/.")).toString();
    command = classes.value((type.isEmpty() ? ext : type) + QStringLiteral("/Shell/Open/Command/.")).toString();
    command.remove(QStringLiteral("%1"));
#else
    // The file name "x" plus the extension makes the database judge by extension alone; the
    // default type means the extension is unknown.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + ext, QMimeDatabase::MatchExtension);
    if (!mime.isValid() || mime.isDefault())
        return QString();
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess p;
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mime.name()});
    // xdg-mime gets three seconds; a hung query is killed and waited for, and the lookup then
    // answers nothing.
    if (!p.waitForFinished(3000)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    const QString desktopId = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    if (desktopId.isEmpty())
        return QString();
    command = desktopFileExec(desktopId);
    // Removes desktop-entry field codes such as %f or %U, which stand for the files or URLs to
    // open.
    static const QRegularExpression fieldCodes(QStringLiteral("%[fFuUdDnNickvm]"));
    command.remove(fieldCodes);
#endif
    command.remove(QLatin1Char('"'));
    return command.trimmed();
}

QIcon FileIcon(const QString &path, int)
{
    // One provider is made on first use and shared by every later call.
    static QFileIconProvider provider;
    const QFileInfo info(path);
    if (info.exists())
        return provider.icon(info);
    return provider.icon(QFileIconProvider::File);
}

} // namespace tw
