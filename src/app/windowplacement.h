#pragma once

#include <QRect>
#include <QString>

class QWidget;

namespace tw {

// The main window's state and position, kept in "window.ini" in a section named after the program.
inline constexpr char kPlacementSection[] = "Tagwright";

// False, with the system's reason in `errorString`, when the file could not be written.
bool SaveWindowPlacement(QWidget *window, const QString &iniPath, QString *errorString = nullptr);
void LoadWindowPlacement(QWidget *window, const QString &iniPath);

struct WindowSettings;
// Stored values edited by hand may parse and still put parts of the window out of reach: each one
// outside what a screen `screenWidthTwips` wide can show is replaced by its default.
WindowSettings ReachableWindowSettings(WindowSettings stored, const WindowSettings &defaults, int screenWidthTwips);
// A window rectangle (pixels) made to fit the available screen area: no larger than it, at least
// 400 x 300 pixels where the screen has room, and with its top-left corner on it so the title bar
// can be reached.
QRect ReachableRect(QRect wanted, const QRect &available);

} // namespace tw
