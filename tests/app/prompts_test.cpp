#include "platform/prompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// Presses `button` in the message box once it is up, and notes what the box showed.
struct BoxWatcher
{
    QMessageBox::StandardButton button;
    Qt::TextFormat format = Qt::AutoText;
    QString caption;
    QWidget *owner = nullptr;

    void arm()
    {
        QTimer::singleShot(10, [this] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(w);
                if (box && box->isVisible()) {
                    format = box->textFormat();
                    caption = box->windowTitle();
                    owner = box->parentWidget();
                    box->button(button)->click();
                    return;
                }
            }
            arm();
        });
    }
};

TEST(QtPrompts, MessageBoxShowsItsTextAsWrittenAndAnswersWithTheClassicCodes)
{
    struct Case { int style; QMessageBox::StandardButton press; int answer; };
    const Case cases[] = {
        {Prompts::OkOnly, QMessageBox::Ok, Prompts::Ok},
        {Prompts::YesNoCancel | Prompts::Question, QMessageBox::No, Prompts::No},
        {Prompts::YesNoCancel | Prompts::Question, QMessageBox::Cancel, Prompts::Cancel},
        {Prompts::YesNo | Prompts::Critical, QMessageBox::Yes, Prompts::Yes},
    };
    // A file name in a message may look like markup; it is shown as it is, not as formatting.
    const QString text = QStringLiteral("Could not open '/home/u/<b>notes</b>.htm'.");
    QtPrompts prompts;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        BoxWatcher watch{c.press};
        watch.arm();
        EXPECT_EQ(prompts.messageBox(text, c.style, QString()), c.answer);
        EXPECT_EQ(watch.format, Qt::PlainText);
        EXPECT_EQ(watch.caption, QStringLiteral("Tagwright"));
    }
}

// A question belongs to the window the person is working in, not to the main window behind it:
// a window manager raises a box's owner with the box, and would bury the asking window.
TEST(QtPrompts, AQuestionBelongsToTheActiveWindow)
{
    QWidget main;
    QWidget other;
    main.show();
    Prompts::setParentWindow(&main);
    QtPrompts prompts;
    for (QWidget *active : {&main, &other}) {
        active->show();
        active->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(active));
        BoxWatcher watch{QMessageBox::Ok};
        watch.arm();
        prompts.messageBox(QStringLiteral("Done."), Prompts::OkOnly, QString());
        EXPECT_EQ(watch.owner, active);
    }
    Prompts::setParentWindow(nullptr);
}

} // namespace
