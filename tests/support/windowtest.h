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
class WindowTest : public TempHome
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Makes and starts the window (SetUp does this; fixtures that prepare files first call it).
    void startWindow(bool show = false);

    QAction *action(const char *name) const;
    QMenu *menu(const char *name) const;

    std::unique_ptr<MainWindow> w;
    EditorControl *rich = nullptr;
};

} // namespace tw::test
