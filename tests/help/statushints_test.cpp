/*
 * Drives the real main window through test::WindowTest to check that highlighting any menu item
 * shows the MenuHints::hint of its caption on the status bar. A highlight can come from the
 * pointer, the arrow keys or setActiveAction. Opening a title in the menu bar or closing a menu
 * empties the panel. A closing submenu leaves the hint of what its parent highlights. Menus built
 * after start-up get hints through attachMenuHints, and any highlight hides the editor's tag
 * popup. The first test also prints each menu item with the hint it showed, plus any table rows
 * that no item reaches.
 */
#include "app/mainwindow.h"
#include "document/tagpopup.h"
#include "help/menuhints.h"
#include "platform/editorcontrol.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QMenuBar>
#include <QSet>
#include <QTest>

#include <cstdio>

using namespace tw;

namespace {

class StatusHintsTest : public test::WindowTest
{
protected:
    QString panel() const { return statusText(); }
    // Highlights `item` in `menu` as the pointer or the arrow keys do, whatever its enabled state.
    void highlight(QMenu *menu, QAction *item)
    {
        // The item is enabled only around setActiveAction, and its own state is put back
        // afterwards, so a greyed item is highlighted too and the test still sees the enabled
        // state the window gave it.
        const bool enabled = item->isEnabled();
        item->setEnabled(true);
        menu->setActiveAction(item);
        item->setEnabled(enabled);
    }
    // Searches only the menu's direct actions by object name and returns nullptr when none
    // matches.
    QAction *in(QMenu *m, const char *name) const
    {
        for (QAction *a : m->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
};

// Every item of the menus and popups of the window and its project pane whose caption has a row in
// the hint table; the rest (font names, colours, custom tags, Re-Color, the Help menu, ...) has none.
const char *const kItemsWithHints[] = {
    "mnuNew", "mnuOpen", "mnuRevert", "mnuSave", "mnuSaveAs", "mnuProjectBuilder2", "mnuViewInBrowser", "mnuValidatePage", "mnuTidyPage", "mnuExit",
    "mnuUndo", "mnuCut", "mnuCopy", "mnuPaste", "mnuDelete", "mnuWordWrap", "mnuSelectAll", "mnuFind",
    "mnuFindNext", "mnuReplace", "mnuGotoLine", "mnuUpperCase", "mnuLowerCase",
    "mnuToolbar", "mnuViewToolbar2", "mnuStatusBar", "mnufilebar", "mnuOptions",
    "mnuFS", "fattrib", "mnuBLINK", "mnuMARQUEE", "tagQuickLink", "tagAnchor", "mnuInsertColorCode",
    "mnuBuilder", "mnuPageWiz", "TagInsertLink", "mnuImageBuilder", "mnuImage",
    "tagComment", "tagLineBreak", "tagHR", "tagGT", "tagLT", "tagAMP", "tagCOPYRIGHT", "tagREGISTERED", "tagPOUND",
    "tagPARA", "tagnbsp", "mnuDefineCustom",
    "popOpen", "popOpenAssociated", "popRemove", "popDelete", "popNewhtml", "mnuProjectBuilder", "pophtmlCancel",
    "popExpand", "popAddFile", "popClearFolder", "popSortProject", "popRemoveProject", "popProjectNewhtml",
    "popNewProject", "popNewSub", "popCheckLinks", "popValidateProject", "popReplaceInProject", "popCancel2", "popSpecialExpand", "popEmptyTrash", "popDeleteTrash", "popUpload",
    "popUploadSettings", "popReplaceInPublish", "popCopy", "popMove", "popDragCancel",
};

TEST_F(StatusHintsTest, EveryItemOfEveryMenuShowsItsHintWhenHighlighted)
{
    QSet<QString> withHint;
    QList<QMenu *> menus = w->findChildren<QMenu *>();
    std::printf("%-22s %-28s %s\n", "menu", "item", "hint on the status bar");
    for (QMenu *menu : menus) {
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            // Submenu entries are only printed; their hints are not checked here.
            if (item->menu()) {
                std::printf("%-22s %-28s (submenu)\n", qPrintable(menu->objectName()), qPrintable(item->text()));
                continue;
            }
            // The panel is set to "before" first, so a menu with no hint handling attached leaves
            // it unchanged. An item without a hint must still replace it, with an empty text.
            w->showStatus(QStringLiteral("before"));
            highlight(menu, item);
            const QString shown = panel();
            std::printf("%-22s %-28s %s\n", qPrintable(menu->objectName()), qPrintable(item->text()),
                        shown.isEmpty() ? "-" : qPrintable(shown));
            EXPECT_NE(shown, QStringLiteral("before")) << "not attached: " << menu->objectName().toStdString();
            EXPECT_EQ(shown, MenuHints::hint(item->text())) << item->text().toStdString();
            // Only items that showed a non-empty hint count, and the loop below needs every name
            // in kItemsWithHints among them.
            if (!shown.isEmpty())
                withHint.insert(item->objectName());
        }
    }
    for (const char *name : kItemsWithHints)
        EXPECT_TRUE(withHint.contains(QLatin1String(name))) << name;
    // Table rows no item of this window reaches (their items are worded otherwise here).
    QSet<QString> reached;
    // Rows that no caption reaches are only printed, so a table row worded differently from this
    // window's items does not fail the test.
    for (QMenu *menu : menus)
        for (QAction *item : menu->actions())
            reached.insert(MenuHints::key(item->text()));
    for (const MenuHints::Row &row : MenuHints::table())
        if (!reached.contains(row.key))
            std::printf("no item has the key \"%s\"\n", qPrintable(row.key));
}

TEST_F(StatusHintsTest, MenuTitlesAndClosingMenusEmptyThePanel)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QMenu *file = menu("mnufile");
    // The File menu is opened from the menu bar. Moving to the Edit title must then clear
    // "before", because a title has no hint.
    w->menuBar()->setActiveAction(file->menuAction());
    ASSERT_TRUE(file->isVisible());
    w->showStatus(QStringLiteral("before"));
    w->menuBar()->setActiveAction(menu("mnuEdit")->menuAction());
    EXPECT_EQ(panel(), QString());

    QMenu *edit = menu("mnuEdit");
    ASSERT_TRUE(edit->isVisible());

    highlight(edit, action("mnuCut"));
    EXPECT_EQ(panel(), QStringLiteral("Deletes selected text from the editor and pastes it to the clipboard"));
    edit->hide();
    // The panel is checked only after queued events from the hide have had a chance to run.
    QApplication::processEvents();
    EXPECT_EQ(panel(), QString());
}

TEST_F(StatusHintsTest, AGreyedItemUnderThePointerShowsItsHint)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // In setMarked the brackets mark the caret with nothing between them, so there is no selection
    // and Cut is disabled.
    setMarked(QStringLiteral("a[]bc")); // nothing selected: Cut is greyed
    QMenu *edit = menu("mnuEdit");
    edit->popup(w->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit));
    ASSERT_FALSE(action("mnuCut")->isEnabled());
    // Here a real pointer move over the item's rectangle highlights it, unlike the setActiveAction
    // path in the fixture's helper.
    QTest::mouseMove(edit, edit->actionGeometry(action("mnuCut")).center());
    EXPECT_EQ(panel(), QStringLiteral("Deletes selected text from the editor and pastes it to the clipboard"));
    QTest::mouseMove(edit, edit->actionGeometry(action("mnuReplace")).center());
    EXPECT_EQ(panel(), QStringLiteral("Allows you to find certain text and replace it with something else..."));
    edit->hide();
}

TEST_F(StatusHintsTest, ASubmenuClosingLeavesTheHintOfWhatItsParentHighlights)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QMenu *html = menu("tagLinks");
    QMenu *misc = menu("mnumISCtags");
    html->popup(w->mapToGlobal(QPoint(20, 20)));
    // Both menus stay open together, the second standing for a submenu of the first.
    misc->popup(w->mapToGlobal(QPoint(200, 20)));
    highlight(misc, action("tagAMP"));
    EXPECT_EQ(panel(), QStringLiteral("Inserts an ampersand..."));
    highlight(html, action("mnuBLINK"));
    // After the second menu closes, the panel must show the hint of the item the first menu
    // highlights, not an empty text.
    misc->hide();
    QApplication::processEvents();
    EXPECT_EQ(panel(), QStringLiteral("Text blinks.. This is a Netscape 3.0+ only extension.."));
    html->hide();
    QApplication::processEvents();
    EXPECT_EQ(panel(), QString());
}

TEST_F(StatusHintsTest, TheProjectPanesPopupsAndLaterMenusShowHints)
{
    QMenu *special = menu("popGeneral");
    // popGeneral belongs to the project pane, not the menu bar.
    highlight(special, in(special, "popEmptyTrash"));
    EXPECT_EQ(panel(), QStringLiteral("Removes all trash contents."));

    // A menu made after start-up, sharing an item of the main menus.
    auto *later = new QMenu(w.get());
    // The action is shared with the main menus, so its hint must show from this menu as well.
    later->addAction(action("mnuCopy"));
    QAction *own = later->addAction(QStringLiteral("Select &All"));
    attachMenuHints(later);
    // A second attach must not change what a highlight shows.
    attachMenuHints(later); // twice changes nothing
    highlight(later, own);
    EXPECT_EQ(panel(), QStringLiteral("Selects all the text in the editor..."));
    highlight(later, action("mnuCopy"));
    EXPECT_EQ(panel(), QStringLiteral("Copies selected text to Clipboard"));
}

TEST_F(StatusHintsTest, AnyHighlightHidesTheTagPopup)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    rich->setDocumentBytes(QByteArray());
    rich->setFocus();
    auto *popup = w->findChild<TagPopup *>(QStringLiteral("Tips"));
    ASSERT_TRUE(popup);
    const struct
    {
        const char *menu, *item; // no item: the menu's title in the menu bar
    } rows[] = {
        {"mnuEdit", "mnuCut"},       // an item with a hint
        {"mnuFONTS", "fonts"},       // an item without one
        {"mnuView", nullptr},        // a title
    };
    for (const auto &row : rows) {
        // The document is emptied on each pass so that typing "<font" opens the tag popup again.
        rich->setDocumentBytes(QByteArray());
        QTest::keyClicks(rich, QStringLiteral("<font"));
        ASSERT_TRUE(popup->isVisible()) << row.menu;
        QMenu *m = menu(row.menu);
        if (row.item)
            highlight(m, in(m, row.item));
        else
            w->menuBar()->setActiveAction(m->menuAction());
        // Each kind of highlight must hide the popup: an item with a hint, an item without one,
        // and a title in the menu bar.
        EXPECT_FALSE(popup->isVisible()) << row.menu;
        // The menu is closed before the next pass, so its open state does not carry into the next
        // row.
        m->hide();
        QApplication::processEvents();
    }
}

} // namespace
