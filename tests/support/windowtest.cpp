#include "windowtest.h"

#include "app/mainwindow.h"
#include "platform/editorcontrol.h"

#include <QTest>

namespace tw::test {

void WindowTest::SetUp()
{
    TempHome::SetUp();
    if (startInSetUp)
        startWindow();
}

void WindowTest::startWindow(bool show, const QString &commandLine, const QString &commandLineProblem)
{
    rich = nullptr;
    w.reset();
    w = std::make_unique<MainWindow>();
    w->startUp(commandLine, commandLineProblem);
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

void WindowTest::setMarked(const QString &marked)
{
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
    text.insert(rich->selStart() + rich->selLength(), QLatin1Char(']'));
    text.insert(rich->selStart(), QLatin1Char('['));
    return text;
}

} // namespace tw::test
