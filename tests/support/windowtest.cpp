/*
 * WindowTest adds a main window to TempHome. SetUp starts one unless a fixture cleared
 * startInSetUp, and startWindow replaces it at any time. The accessors reach window members and
 * methods not offered publicly. setMarked and marked convert between bracket notation and the
 * editor's text and selection. rightClick sends a context click and closes foreign popups.
 */
#include "windowtest.h"

#include "app/mainwindow.h"
#include "platform/editorcontrol.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace tw::test {

void WindowTest::SetUp()
{
    TempHome::SetUp();
    if (startInSetUp)
        startWindow();
}

void WindowTest::startWindow(bool show, const QString &commandLine, const QString &commandLineProblem)
{
    // `rich` came from the old window, so it is cleared before that window is destroyed.
    rich = nullptr;
    // The old window is destroyed before the new one is made, so two never exist at once.
    w.reset();
    w = std::make_unique<MainWindow>();
    w->startUp(commandLine, commandLineProblem);
    rich = w->rich();
    if (show) {
        w->show();
        // Waits until the window is exposed, so input events reach it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
}

void WindowTest::TearDown()
{
    w.reset(); // destroyed, not closed: shutdown questions belong to the tests that ask them
    TempHome::TearDown();
}

Settings &WindowTest::settings() const { return w->m_settings; }
TagTips *WindowTest::tagTips() const { return w->m_tips; }
EditCommands *WindowTest::editCommands() const { return w->m_edit; }
AuthoringCommands *WindowTest::authoring() const { return w->m_authoring; }
HelpWindow *WindowTest::helpWindow() const { return w->m_help; }
LivePreview *WindowTest::livePreview() const { return w->m_preview; }
QString WindowTest::statusText() const { return w->statusText(); }
QString WindowTest::windowIniPath() const { return w->windowIniPath(); }
int WindowTest::optionsPage() const { return w->m_optionsPage; }
void WindowTest::setOptionsPage(int page) { w->m_optionsPage = page; }
void WindowTest::deferOptions() { w->deferOptions(); }
void WindowTest::updateActions() { w->updateActions(); }
void WindowTest::attachMenuHints(QMenu *menu) { w->attachMenuHints(menu); }

QAction *WindowTest::action(const char *name) const
{
    return w->findChild<QAction *>(QLatin1String(name));
}

QMenu *WindowTest::menu(const char *name) const
{
    return w->findChild<QMenu *>(QLatin1String(name));
}

void WindowTest::setMarked(const QString &marked)
{
    // Example "a[bc]d": open is 1 and close is 4. Removing ']' first keeps open valid, leaving
    // "abcd" with the selection at 1 and length 4 - 1 - 1 = 2.
    const qsizetype open = marked.indexOf(QLatin1Char('['));
    const qsizetype close = marked.indexOf(QLatin1Char(']'), open);
    ASSERT_TRUE(open >= 0 && close > open) << "no selection marked in " << marked.toStdString();
    QString text = marked;
    text.remove(close, 1).remove(open, 1);
    rich->setDocumentBytes(text.toUtf8());
    rich->setSelection(open, close - open - 1);
}

QString WindowTest::marked() const
{
    QString text = QString::fromUtf8(rich->documentBytes());
    // ']' goes in first, at the end, so selStart still points right. For "abcd" with start 1 and
    // length 2, this gives "abc]d", then "a[bc]d".
    text.insert(rich->selStart() + rich->selLength(), QLatin1Char(']'));
    text.insert(rich->selStart(), QLatin1Char('['));
    return text;
}

QMenu *rightClick(QWidget *widget, const QPoint &pos, QString *stray)
{
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    // A widget never shown has no native window, so no click can be delivered.
    if (!window)
        return nullptr;
    const QPoint at = widget->mapTo(top, pos);
    QTimer closer;
    closer.setInterval(20);
    // A popup run through exec() has its own event loop, in which this timer still fires. A popup
    // without an object name is closed there instead of blocking the click.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (open && open->objectName().isEmpty()) {
            if (stray)
                *stray = open->actions().isEmpty() ? QStringLiteral("?") : open->actions().first()->text();
            open->close();
        }
    });
    closer.start();
    QTest::mousePress(window, Qt::RightButton, {}, at);
    QTest::mouseRelease(window, Qt::RightButton, {}, at);
    // Lets the press and release be handled before polling stops.
    QTest::qWait(30);
    closer.stop();
    // Whatever popup is left open after foreign ones were closed.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

} // namespace tw::test
