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
};

} // namespace tw
