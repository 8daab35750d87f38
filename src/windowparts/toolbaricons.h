#pragma once

#include <QIcon>
#include <QString>

namespace tw {

// The icon of this name from the desktop's icon theme, or else the program's own drawing of it,
// so that every button has a picture on a desktop without a theme. Names the program draws:
// document-new, document-open, document-save, folder, web-browser, edit-cut, edit-copy,
// edit-paste, edit-delete, edit-undo, help-contextual.
QIcon ThemeIcon(const QString &name);
// The program's own drawing alone; null for a name it does not draw.
QIcon BundledIcon(const QString &name);

} // namespace tw
