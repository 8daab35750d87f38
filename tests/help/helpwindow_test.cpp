/*
 * Checks the help window and What's This texts against the running main window. The help tests
 * open the manual with F1 through the Contents action and check that Search stays disabled and
 * that closing the main window hides help. They also check that the What's This button enters that
 * mode. A final sweep builds each dialog, shows it so its texts are set, and checks that every
 * named control, every toolbar button and the main window's key parts carry a What's This text.
 */
#include "app/mainwindow.h"
#include "builders/fontmaker.h"
#include "builders/linkbuilder.h"
#include "builders/pagewizard.h"
#include "document/documentsession.h"
#include "document/gotoline.h"
#include "help/helpwindow.h"
#include "platform/editorcontrol.h"
#include "pictures/imagebuilder.h"
#include "projbuilder/projectbuilder.h"
#include "projects/projectview.h"
#include "prefs/propsheet.h"
#include "publish/publisher.h"
#include "search/lastsearch.h"
#include "search/searchdialog.h"
#include "support/windowtest.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QWhatsThis>

#include <functional>
#include <memory>

using namespace tw;

namespace {

class HelpTest : public test::WindowTest
{
};

TEST_F(HelpTest, F1ShowsTheContentsAndSearchCannotBeChosen)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    EXPECT_EQ(action("mnuContents")->shortcut(), QKeySequence(Qt::Key_F1));
    ASSERT_TRUE(action("mnuContents")->isEnabled());
    action("mnuContents")->trigger();
    HelpWindow *help = helpWindow();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->browser()->documentTitle(), QStringLiteral("Contents"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QLatin1String("The main window")));

    // Following a link and asking for the contents again brings the contents back.
    help->browser()->setSource(QUrl(QStringLiteral("qrc:/help/dialogs.html")));
    // Following a link changes the title, so triggering Contents again must navigate back rather
    // than only raise the window.
    EXPECT_NE(help->browser()->documentTitle(), QStringLiteral("Contents"));
    action("mnuContents")->trigger();
    EXPECT_EQ(help->browser()->documentTitle(), QStringLiteral("Contents"));

    // Every state change recomputes the items; Search stays disabled through all of them.
    QAction *search = action("mnuSearch4Help");
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->isEnabled());
    setMarked(QStringLiteral("a[b]c"));
    // The action update and the Help menu's aboutToShow each recompute the items, and Search must
    // stay disabled after both.
    updateActions();
    emit menu("mnuHelp")->aboutToShow();
    EXPECT_FALSE(search->isEnabled());
}

TEST_F(HelpTest, ClosingTheMainWindowClosesHelpEvenWhenTheCloseIsCancelled)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    action("mnuContents")->trigger();
    ASSERT_TRUE(helpWindow()->isVisible());
    QTest::keyClicks(rich, QStringLiteral("changed"));
    ASSERT_TRUE(w->document()->isDirty());
    // The save prompt is answered with Cancel, so the close fails and the window stays. Help is
    // still hidden, and exactly one question was asked.
    prompts.answerMessage(Prompts::Cancel); // save the changes? Cancel
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(helpWindow()->isVisible());
    EXPECT_EQ(prompts.asked.size(), 1);

    // Help is shown again on request.
    action("mnuContents")->trigger();
    EXPECT_TRUE(helpWindow()->isVisible());
}

TEST_F(HelpTest, TheWhatThisButtonEntersWhatsThisMode)
{
    QAction *button = action("tbWhatsThis");
    ASSERT_TRUE(button->isEnabled());
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    // Triggering the button enters What's This mode; the mode is left again so later tests do not
    // start in it.
    button->trigger();
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
}

// Controls a person works with: buttons, boxes, lists, scroll bars and tabs (labels and frames
// only show things).
bool isControl(const QWidget *widget)
{
    // QAbstractScrollArea also covers list views and text boxes, which count as controls here.
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
        || qobject_cast<const QTabBar *>(widget) || qobject_cast<const QAbstractScrollArea *>(widget);
}

TEST_F(HelpTest, EveryDialogControlAndToolbarButtonHasItsWhatsThisText)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Separators carry no text, so only real buttons are checked.
    for (QAction *button : w->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->actions()) {
        if (!button->isSeparator())
            EXPECT_FALSE(button->whatsThis().isEmpty()) << button->objectName().toStdString();
    }
    for (const char *part : {"Rich", "project", "Status"})
        EXPECT_FALSE(w->findChild<QWidget *>(QLatin1String(part))->whatsThis().isEmpty()) << part;

    LastSearch last;
    // Each entry builds one dialog fresh, so each is shown, checked and deleted on its own.
    const std::function<QWidget *()> dialogs[] = {
        [&] { return new FindDialog(rich, &last, w.get()); },
        [&] { return new ReplaceDialog(rich, &last, w.get()); },
        [&] { return new GoToLine(rich, w.get()); },
        [&] { return new PropSheet(&settings(), w.get(), 1, w.get()); },
        [&] { return new Publisher({}, &settings(), w.get()); },
        [&] { return new LinkBuilder(rich, QStringLiteral("\""), w.get()); },
        [&] { return new FontMaker(rich, QStringLiteral("\""), w.get()); },
        [&] { return new PageWizard(w->document(), QStringLiteral("\""), w.get()); },
        [&] { return new ImageBuilder(rich, QStringLiteral("\""), w.get()); },
        [&] { return new ProjectBuilder(w->findChild<ProjectView *>(), w.get()); },
    };
    for (const auto &make : dialogs) {
        // The unique_ptr deletes each dialog at the end of its turn, even though the dialog has
        // the main window as its parent.
        std::unique_ptr<QWidget> dialog(make());
        dialog->show(); // texts arrive as a window is shown
        const std::string name = dialog->objectName().toStdString();
        int controls = 0;
        for (QWidget *child : dialog->findChildren<QWidget *>()) {
            // Parts of a control (a tab bar's scroll buttons) are the control's.
            // The toolkit's own parts (a toolbar's extension button) are named by it, with "qt_".
            if (!isControl(child) || isControl(child->parentWidget()) || child->objectName().isEmpty() ||
                child->objectName().startsWith(QLatin1String("qt_")))
                continue;
            ++controls;
            EXPECT_FALSE(child->whatsThis().isEmpty()) << name << "." << child->objectName().toStdString();
        }
        // At least one control must pass the filter, so a dialog whose children are all skipped
        // still fails.
        EXPECT_GT(controls, 0) << name;
        dialog->close();
    }
}

} // namespace
