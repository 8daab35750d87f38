/*
 * Tests the main window's toolbars and the menus tied to them: the file toolbar's layout, tooltips
 * and pictures, its mouse handling against the tag popup, the grip that places the tag toolbar,
 * the font colour and font face menus, and the editor's right-click popup. The fixture sets
 * startInSetUp to false so each test calls startWindow itself, which lets one test change the icon
 * theme before the window is built. sendMouse delivers synthetic mouse events straight to a widget
 * at a chosen global x. Grip positions are compared in twips through PixelsToTwipsX.
 */
#include "app/mainwindow.h"
#include "authoring/tagvocabulary.h"
#include "desktop/screen.h"
#include "document/tagpopup.h"
#include "platform/editorcontrol.h"
#include "settings/registry.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QClipboard>
#include <QIcon>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace tw;

namespace {

class ToolbarsTest : public test::WindowTest
{
protected:
    // Starting the window is deferred so a test can change global state, such as the icon theme,
    // before calling startWindow.
    ToolbarsTest() { startInSetUp = false; }
    QToolBar *toolbar1() const { return w->findChild<QToolBar *>(QStringLiteral("Toolbar1")); }
    QWidget *part(const char *name) const { return w->findChild<QWidget *>(QLatin1String(name)); }
    void sendMouse(QWidget *target, QEvent::Type type, int globalX)
    {
        // y is fixed two pixels below the target's top so that only x varies, and the local
        // position is mapped back from the global one.
        const QPoint global(globalX, target->mapToGlobal(QPoint(0, 2)).y());
        // A release carries no held buttons, while press and move carry the left button, as in a
        // real drag.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, target->mapFromGlobal(global), global, Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers synchronously, so the effect is visible on the next line.
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(ToolbarsTest, FileToolbarHasItsPlacesWithTipsAndPictures)
{
    // A desktop without an icon theme: every button still has a picture of the program's own.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString theme = QIcon::themeName();
    // Empty search paths and an unknown theme make every theme lookup fail, forcing the program's
    // own pictures.
    QIcon::setThemeSearchPaths({});
    QIcon::setThemeName(QStringLiteral("no-such-theme"));
    startWindow(true);
    // Restored right after the window is built, so the icons were chosen under the empty theme and
    // later tests see the real one.
    QIcon::setThemeSearchPaths(searchPaths);
    QIcon::setThemeName(theme);

    const struct
    {
        const char *action; // null for a separator
        const char *tip;
    } places[] = {
        {"tbNew", "Create a new html Document"},
        {"tbOpen", "Open an existing html document"},
        {"tbSave", "Save the current file"},
        {nullptr, nullptr},
        {"tbProjectBuilder", "Project Builder"},
        {"tbBrowser", "Open in your Browser"},
        {"tbLivePreview", "Show the page beside its source as you type"},
        {nullptr, nullptr},
        {"tbCut", "Cut selected text to clipboard"},
        {"tbCopy", "Copy selected Text to Clipboard"},
        {"tbPaste", "Paste from clipboard"},
        {"tbDelete", "Delete Selected Text"},
        {"tbUndo", "Undo last edit procedure"},
        {nullptr, nullptr},
        {"tbWhatsThis", "What this?"},
    };
    const QList<QAction *> buttons = toolbar1()->actions();
    // Counts must match exactly, so a button or separator that is added or missing fails here
    // before the per-place checks.
    ASSERT_EQ(buttons.size(), qsizetype(std::size(places)));
    QList<QImage> pictures;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i + 1);
        if (!places[i].action) {
            EXPECT_TRUE(buttons[i]->isSeparator());
            continue;
        }
        EXPECT_EQ(buttons[i]->objectName(), places[i].action);
        auto *button = qobject_cast<QToolButton *>(toolbar1()->widgetForAction(buttons[i]));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->toolTip(), places[i].tip);
        // Each button is rendered at 16 by 16 so all pictures are compared at one size.
        const QImage picture = button->icon().pixmap(16, 16).toImage();
        ASSERT_FALSE(picture.isNull());
        // Something is drawn, and no two buttons share a picture.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x)
                drawn = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn);
        // QImage equality compares pixels, so two buttons drawn alike fail even if their icon
        // objects differ.
        EXPECT_FALSE(pictures.contains(picture));
        pictures << picture;
    }
}

TEST_F(ToolbarsTest, MouseOnTheFileToolbarHidesTheTagPopup)
{
    startWindow(true);
    auto *cut = toolbar1()->widgetForAction(action("tbCut"));
    // Both the bar itself and a button on it are tried, each with a press and with a bare move.
    for (QWidget *target : {static_cast<QWidget *>(toolbar1()), cut}) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseMove}) {
            // The popup is shown afresh for each case so every event has its own chance to hide
            // it.
            tagTips()->ShowTipAtCaret(QStringLiteral("<B>...</B>"));
            ASSERT_TRUE(tagTips()->isShown());
            sendMouse(target, type, target->mapToGlobal(QPoint(3, 3)).x());
            if (type == QEvent::MouseButtonPress)
                sendMouse(target, QEvent::MouseButtonRelease, target->mapToGlobal(QPoint(3, 3)).x());
            EXPECT_FALSE(tagTips()->isShown()) << target->metaObject()->className() << " " << type;
        }
    }
}

TEST_F(ToolbarsTest, GripMovesTheTagToolbarWithin300TwipsOfEitherEdge)
{
    startWindow(true);
    QWidget *grip = part("ToolMover");
    QWidget *tagBar = part("TagToolbar");
    QWidget *client = part("client");
    ASSERT_TRUE(grip && tagBar && client);
    const int step = 3;
    // One step in twips plus one is the tolerance for where a drag stops: if 3 pixels convert to
    // 45 twips, the bar may rest up to 346 twips from the left.
    const int stepTwips = PixelsToTwipsX(step) + 1;
    auto drag = [&](int direction) {
        int x = grip->mapToGlobal(QPoint(2, 2)).x();
        sendMouse(grip, QEvent::MouseButtonPress, x);
        // Twice the client width in 3-pixel steps overshoots any position, so the drag must reach
        // the limit; a 600-pixel client gives 400 moves totalling 1200 pixels.
        for (int i = 0; i < 2 * client->width() / step; ++i) {
            x += direction * step;
            sendMouse(grip, QEvent::MouseMove, x);
        }
        sendMouse(grip, QEvent::MouseButtonRelease, x);
        return PixelsToTwipsX(tagBar->x());
    };
    const int start = PixelsToTwipsX(tagBar->x());
    const int left = drag(-1);
    // The bar stops just inside the margin, more than 300 twips from the left edge but within one
    // step of it.
    EXPECT_GT(left, 300);
    EXPECT_LE(left, 300 + stepTwips);
    EXPECT_LT(left, start);
    const int right = drag(+1);
    // The right limit is the client width less 300 twips; the bar's x must stay below it, within
    // one step.
    const int limit = PixelsToTwipsX(client->width()) - 300;
    EXPECT_LT(right, limit);
    EXPECT_GE(right, limit - stepTwips);

    // Moving without a press does nothing; the place is kept as "t2pos".
    sendMouse(grip, QEvent::MouseMove, 0);
    // Moving the mouse to screen x 0 with no press leaves the bar where the right drag put it.
    EXPECT_EQ(PixelsToTwipsX(tagBar->x()), right);
    ASSERT_TRUE(w->close());
    // After closing, the stored value is the twip x reached by the right drag, written as a
    // decimal string.
    EXPECT_EQ(RegGetString(QStringLiteral("\\window"), QStringLiteral("t2pos")), QString::number(right));
}

TEST_F(ToolbarsTest, FontColorItemsShowTheirColourInACheckMarkSizedSquare)
{
    startWindow();
    QMenu *colours = menu("mnuFontColors");
    ASSERT_TRUE(colours);
    const QList<QAction *> items = colours->actions();
    // The 16 expected fill colours, in menu order.
    const QRgb expected[] = {qRgb(0, 0, 0),     qRgb(0, 0, 128),     qRgb(0, 128, 0),   qRgb(0, 128, 128),
                             qRgb(128, 0, 0),   qRgb(128, 0, 128),   qRgb(128, 128, 0), qRgb(192, 192, 192),
                             qRgb(128, 128, 128), qRgb(0, 0, 255),   qRgb(0, 255, 0),   qRgb(0, 255, 255),
                             qRgb(255, 0, 0),   qRgb(255, 0, 255),   qRgb(255, 255, 0), qRgb(255, 255, 255)};
    // The square must be the size the style uses for check indicators in this menu.
    const QSize size(colours->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, colours),
                     colours->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, colours));
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(items[i]->text().toStdString());
        EXPECT_EQ(items[i]->objectName(), "mnuCol");
        const QList<QSize> sizes = items[i]->icon().availableSizes();
        ASSERT_FALSE(sizes.isEmpty());
        // Only the first available size is compared, so the icon's main pixmap has to be exactly
        // this size.
        EXPECT_EQ(sizes.first(), size);
        const QImage square = items[i]->icon().pixmap(size).toImage();
        // Filled inside its one-pixel edge.
        for (int y = 1; y < size.height() - 1; ++y)
            for (int x = 1; x < size.width() - 1; ++x)
                ASSERT_EQ(square.pixel(x, y), expected[i]) << x << "," << y;
        // The corner pixel belongs to the one-pixel edge and takes the palette's Mid colour.
        EXPECT_EQ(square.pixel(0, 0), colours->palette().color(QPalette::Mid).rgb());
    }
    // After the 16 colours come a separator and then the Other... item.
    EXPECT_TRUE(items[16]->isSeparator());
    EXPECT_TRUE(items[17]->icon().isNull()) << "Other... has no square";
}

TEST_F(ToolbarsTest, FontFacesMenuNeverTallerThanTheScreen)
{
    startWindow(true);
    QMenu *faces = menu("mnuFONTS");
    // More faces than any screen holds.
    for (int i = 0; i < 400; ++i)
        faces->addAction(QStringLiteral("Face %1").arg(i));
    faces->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(faces));
    const QRect screen = faces->screen()->availableGeometry();
    // The menu is popped up at the top-left corner, and it must fit the screen's available area in
    // both height and width.
    EXPECT_LE(faces->height(), screen.height());
    EXPECT_LE(faces->width(), screen.width());
    faces->close();
}

TEST_F(ToolbarsTest, EditPopupHoldsTheMainMenusThemselves)
{
    startWindow(true);
    auto *popup = w->findChild<QMenu *>(QStringLiteral("editPopup"));
    ASSERT_TRUE(popup);
    // The window owns the popup, which is deleted explicitly further down.
    EXPECT_EQ(popup->parent(), w.get());
    EXPECT_EQ(editCommands()->editPopup(), popup);
    const QList<QAction *> items = popup->actions();
    ASSERT_EQ(items.size(), 3);
    QStringList captions;
    for (QAction *item : items)
        captions << item->text();
    EXPECT_EQ(captions, (QStringList{"&Edit", "&HTML", "&Custom Tags"}));
    // Each popup item's submenu is the very QMenu in the menu bar, so enabled states and actions
    // are shared.
    EXPECT_EQ(items[0]->menu(), menu("mnuEdit"));
    EXPECT_EQ(items[1]->menu(), menu("tagLinks"));
    EXPECT_EQ(items[2]->menu(), menu("mnuCustomTags"));

    // The popup's Copy is the main menu's, with its state, and copies the selection.
    QAction *copy = action("mnuCopy");
    ASSERT_TRUE(items[0]->menu()->actions().contains(copy));
    setMarked(QStringLiteral("one [two] three"));
    // A right click on the editor opens the popup, and Copy's enabled state then follows the
    // selection.
    QTest::mouseClick(rich->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(copy->isEnabled());
    popup->close();
    // An empty selection at offset 2 leaves Copy disabled on the next right click.
    rich->setSelection(2, 0);
    QTest::mouseClick(rich->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_FALSE(copy->isEnabled());
    popup->close();
    setMarked(QStringLiteral("one [two] three"));
    QApplication::clipboard()->clear();
    copy->trigger();
    // The test expects the bracketed word as the selection, so copying puts "two" on the
    // clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), "two");

    // The main menus outlive the popup, and the window's closing.
    QList<QList<QAction *>> before;
    for (QAction *item : items)
        before << item->menu()->actions();
    prompts.answerMessage(7); // not saved
    // The prepared answer lets close() get past the question about the edited text.
    ASSERT_TRUE(w->close());
    // Deleting the popup must leave the submenus it showed, because the menu bar still holds them.
    delete popup;
    QStringList titles;
    for (QAction *top : w->menuBar()->actions())
        titles << top->text();
    // All six top-level menus are still listed after the popup is deleted and the window is
    // closed.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&HTML", "&Custom Tags", "&Help"}));
    EXPECT_EQ(menu("mnuEdit")->actions(), before[0]);
    EXPECT_EQ(menu("tagLinks")->actions(), before[1]);
    EXPECT_EQ(menu("mnuCustomTags")->actions(), before[2]);
}

} // namespace
