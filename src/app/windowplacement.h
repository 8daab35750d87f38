#pragma once

#include <QString>

class QWidget;

namespace tw {

// The main window's state and position, kept in "window.ini" in a section named after the program.
inline constexpr char kPlacementSection[] = "Tagwright";

void SaveWindowPlacement(QWidget *window, const QString &iniPath);
void LoadWindowPlacement(QWidget *window, const QString &iniPath);

} // namespace tw
