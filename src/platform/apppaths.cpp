/*
 * Finds where the program's data and settings live, reading the environment variable afresh on
 * every call. dataDir and configDir create their directory before returning it. init must run
 * before settings objects are made, so that the redirected settings path applies to them.
 */
#include "apppaths.h"

#include "util/filesave.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace tw {

static QString home()
{
    return qEnvironmentVariable("TAGWRIGHT_HOME");
}

void AppPaths::init()
{
    if (!home().isEmpty()) {
        const QString cfg = QDir(home()).filePath(QStringLiteral("config"));
        // Native and INI settings of user scope both go under the same config directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, cfg);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, cfg);
    }
    SetSpareCopyDirectory(dataDir());
}

QString AppPaths::dataDir()
{
    QString dir = home();
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString AppPaths::configDir()
{
    QString dir;
    if (!home().isEmpty())
        dir = QDir(home()).filePath(QStringLiteral("config/Corvane"));
    else
        dir = QFileInfo(QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).fileName()).absolutePath();
    QDir().mkpath(dir);
    return dir;
}

QString AppPaths::dataFile(const QString &name)
{
    return QDir(dataDir()).filePath(name);
}

QString AppPaths::configFile(const QString &name)
{
    return QDir(configDir()).filePath(name);
}

QString AppPaths::templateFile()
{
    return dataFile(QLatin1String(kTemplateName));
}

bool AppPaths::isTemplateFile(const QString &path, const QString &dir)
{
    // An empty path never matches. Both sides are compared after cleanPath, so "d/./autotag.tws"
    // matches "d/autotag.tws".
    return !path.isEmpty()
           && QDir::cleanPath(path) == QDir::cleanPath(QDir(dir).filePath(QLatin1String(kTemplateName)));
}

} // namespace tw
