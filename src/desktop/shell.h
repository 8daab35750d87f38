#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// What the desktop knows about files: opening them, their programs and their icons.
namespace tw {

// Opens the file with the desktop's program for it; answers 42 on success and 2 when it failed
// (above 32 means success, as callers expect).
int ShellOpen(QWidget *owner, const QString &path);
// The command line of the program the desktop opens files of this extension with, without
// its file placeholders and quotes; empty when none is known.
QString AssociatedCommand(const QString &extension);
QIcon FileIcon(const QString &path, int size = 16);

} // namespace tw
