#pragma once

#include "testenv.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace tw {
class AuthoringCommands;
class EditCommands;
class EditorControl;
class HelpWindow;
class LivePreview;
class MainWindow;
class TagTips;
struct Settings;
}

class QWidget;

namespace tw::test {

// A fresh home with a started main window; `w` and `rich` are ready in the test body.
//
// Window tests write a selection into the text with brackets: "a[bc]d" is the text "abcd" with
// "bc" selected, "a[]bcd" the same text with the caret after "a".
class WindowTest : public TempHome
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Cleared by fixtures whose tests prepare files or settings before the first start.
    bool startInSetUp = true;
    // Makes and starts a window in place of the one before (SetUp starts the first; a test that
    // prepares files or settings first starts another), with `commandLine` as its command line and
    // `commandLineProblem` as what was wrong with it.
    void startWindow(bool show = false, const QString &commandLine = QString(),
                     const QString &commandLineProblem = QString());

    QAction *action(const char *name) const;
    QMenu *menu(const char *name) const;

    // Loads the text of `marked` into the editor, as a document just opened, with its selection.
    void setMarked(const QString &marked);
    // The editor's text with its selection marked.
    QString marked() const;

    // The window's parts and state that its public surface does not offer.
    Settings &settings() const;
    TagTips *tagTips() const;
    EditCommands *editCommands() const;
    AuthoringCommands *authoring() const;
    HelpWindow *helpWindow() const; // once the user opened it
    LivePreview *livePreview() const;
    QString statusText() const;
    QString windowIniPath() const;
    int optionsPage() const;
    void setOptionsPage(int page);
    void deferOptions();
    void updateActions();
    void attachMenuHints(QMenu *menu);

    std::unique_ptr<MainWindow> w;
    EditorControl *rich = nullptr;
};

// A person's right-click on `widget` at `pos` (its own coordinates), delivered through its window
// as the window system delivers one: the press, with the context-menu event it brings, then the
// release. Returns the popup open afterwards, or null. A popup that is not one of ours (Qt's
// one-item "What's This?" menu, which would wait for a choice) is closed, and its first item's
// text given in `stray`.
QMenu *rightClick(QWidget *widget, const QPoint &pos, QString *stray = nullptr);

} // namespace tw::test
