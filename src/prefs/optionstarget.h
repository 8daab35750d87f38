#pragma once

#include <QColor>
#include <QFont>

namespace tw {

// What the options dialog changes in the running main window; the window implements it.
class OptionsTarget
{
public:
    virtual ~OptionsTarget() = default;

    // Shows or hides the file toolbar, the status bar and the project pane, with their menu checks.
    virtual void showWindowParts(bool fileToolbar, bool statusBar, bool projectPane) = 0;
    virtual void setEditorLook(const QFont &font, const QColor &background) = 0;
    // The check mark of the Word Wrap item, and the Word Wrap command itself (which flips it).
    virtual bool wordWrapChecked() const = 0;
    virtual void toggleWordWrap() = 0;
    // The custom tag file was rewritten: the Custom Tags menu is built again from it.
    virtual void customTagsChanged() = 0;
};

} // namespace tw
