#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <QWidget>

#include <functional>

namespace tw {

class EditorControl;
class DocumentSession;
struct Settings;
class EditCommands;
class TagTips;

// What the subsystems reach of the main window: its editor, document, settings and program-wide
// state, its actions and menus by object name, and a few window services. Filled by the window.
struct Workspace
{
    QWidget *window = nullptr;
    EditorControl *rich = nullptr;
    DocumentSession *document = nullptr;
    Settings *settings = nullptr;
    QString quoteChar;
    int optionsPage = 1;
    // The tag popup; hidden by commands that change the text around the caret. Null before start-up.
    TagTips *tips = nullptr;
    EditCommands *edit = nullptr;

    std::function<void(const QString &)> showStatus;
    std::function<void()> layout;
    // Runs a command after the current menu or toolbar event has returned.
    std::function<void(const QString &tag)> deferCommand;

    QAction *action(const char *name) const { return window->findChild<QAction *>(QLatin1String(name)); }
    QMenu *menu(const char *name) const { return window->findChild<QMenu *>(QLatin1String(name)); }
};

} // namespace tw
