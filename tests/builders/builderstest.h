#pragma once

#include "support/windowtest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace tw::test {

// A started main window, and a way to answer the modal builder a command opens.
class BuilderWindowTest : public WindowTest
{
protected:
    // Runs `trigger`; `act` gets the modal dialog it opens. True when a dialog opened.
    bool whenShown(const std::function<void()> &trigger, const std::function<void(QDialog *)> &act)
    {
        bool seen = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                poll.stop();
                seen = true;
                act(d);
                // A test that left the dialog open closes it, so the command returns.
                if (d->isVisible())
                    d->reject();
            }
        });
        poll.start();
        trigger();
        return QTest::qWaitFor([&] { return seen; }, 5000);
    }

    template <typename T>
    static T *ctl(QWidget *dialog, const char *name)
    {
        T *c = dialog->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    static void click(QWidget *dialog, const char *name) { ctl<QAbstractButton>(dialog, name)->click(); }
};

} // namespace tw::test
