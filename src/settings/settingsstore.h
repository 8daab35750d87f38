#pragma once

#include "settings.h"

namespace tw {

// What the window itself reports at shutdown for the "\window" values.
struct WindowSettings
{
    bool tVisible = true;
    bool t2Visible = true;
    qint32 t2Pos = 4395;
    bool sVisible = true;
    bool pVisible = true;
    qint16 pWidth = 1815;
};

// Reads and writes the preference record. Malformed stored values read as their field's default.
class SettingsStore
{
public:
    // False when nothing was stored ("fontname" empty): the record then holds the defaults.
    static bool LoadSettings(Settings &settings, const QString &programDir);
    // `lastDialogPath` is the last path chosen in a file dialog this run, or empty.
    static void SaveSettings(const Settings &settings, const WindowSettings &window,
                             const QString &lastDialogPath);
    static Settings defaults(const QString &programDir);

    static bool parseBool(const QString &text, bool fallback);
    static qint64 parseInt(const QString &text, qint64 fallback, qint64 low, qint64 high);
    static QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
};

} // namespace tw
