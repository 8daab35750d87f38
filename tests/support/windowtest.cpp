#include "windowtest.h"

#include "app/mainwindow.h"
#include "platform/editorcontrol.h"

#include <QTest>

namespace tw::test {

void WindowTest::SetUp()
{
    TempHome::SetUp();
    startWindow();
}

void WindowTest::startWindow(bool show)
{
    w = std::make_unique<MainWindow>();
    w->startUp(QString());
    rich = w->rich();
    if (show) {
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
}

void WindowTest::TearDown()
{
    w.reset(); // destroyed, not closed: shutdown questions belong to the tests that ask them
    TempHome::TearDown();
}

QAction *WindowTest::action(const char *name) const
{
    return w->findChild<QAction *>(QLatin1String(name));
}

QMenu *WindowTest::menu(const char *name) const
{
    return w->findChild<QMenu *>(QLatin1String(name));
}

} // namespace tw::test
