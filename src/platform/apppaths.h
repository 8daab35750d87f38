#pragma once

#include <QString>

namespace tw {

// Where the program keeps its own files. $TAGWRIGHT_HOME, when set, holds everything (tests and
// portable use): the data files directly, the settings under "config".
class AppPaths
{
public:
    // Points QSettings at the right place; call once after the application object exists.
    static void init();
    static QString dataDir();
    static QString configDir();
    // dataDir() joined with a file name.
    static QString dataFile(const QString &name);
    static QString configFile(const QString &name);

    // The new-document template, kept in the data directory.
    static constexpr char kTemplateName[] = "autotag.tws";
    static QString templateFile();
    // Whether `path` names the template of the data directory `dir` (the path as written, after
    // removing "." and ".." parts; letter case counts).
    static bool isTemplateFile(const QString &path, const QString &dir = dataDir());
};

} // namespace tw
