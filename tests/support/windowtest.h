#pragma once

#include "testenv.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace tw {
class EditorControl;
class MainWindow;
}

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

    std::unique_ptr<MainWindow> w;
    EditorControl *rich = nullptr;
};

} // namespace tw::test
