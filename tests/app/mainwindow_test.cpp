/*
 * Tests of the main window: the menu bar and its items, how item states follow the document and
 * the selection, which document start-up opens, what shutdown stores in the registry settings and
 * window.ini, and how placement and layout cope with good, malformed or extreme stored values.
 * Each test first writes registry values, ini entries or files, then calls startWindow and
 * inspects widgets by object name and actions by name. Several tests call startWindow more than
 * once, so what one start saved is what the next start reads.
 */
#include "app/mainwindow.h"
#include "app/windowplacement.h"
#include "document/documentsession.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "settings/registry.h"
#include "support/smallfs.h"
#include "support/windowtest.h"
#include "util/inifile.h"
#include "desktop/screen.h"

#include <QAction>
#include <QDir>
#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QMenuBar>
#include <QStatusBar>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

using namespace tw;

namespace {

// Each test starts its windows itself, most after preparing settings or files.
class MainWindowTest : public test::WindowTest
{
protected:
    // Clearing startInSetUp keeps the base SetUp from opening a window, so each test can prepare
    // settings before its own startWindow call.
    MainWindowTest() { startInSetUp = false; }
    // Layout rules are stated in twips, so pixel geometry is converted before it is compared; the
    // rounding in that conversion is why the layout checks allow a tolerance.
    static int twipsX(int px) { return PixelsToTwipsX(px); }
    // Searches the whole widget tree under the window by object name and gives null when no widget
    // has it, which the part checks in the first test rely on.
    QWidget *part(const char *name) const { return w->findChild<QWidget *>(QLatin1String(name)); }
};

TEST_F(MainWindowTest, MenuBarInOrderWithTheirItems)
{
    startWindow();
    QStringList titles;
    for (QAction *a : w->menuBar()->actions())
        titles << a->text();
    // The '&' marks each mnemonic letter and is part of the text being compared, as is the order
    // of the menus.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "&HTML", "&Custom Tags", "&Help"}));
    // The text after the tab is the shortcut as shown in the menu, and the trailing blank in the
    // tag toolbar item is expected exactly.
    EXPECT_EQ(action("mnuPaste")->text(), QStringLiteral("&Paste\tCtrl+V"));
    EXPECT_EQ(action("mnuViewToolbar2")->text(), QStringLiteral("Ta&g Toolbar "));
    EXPECT_EQ(action("mnuSave")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    for (const char *name : {"Rich", "project", "DirSizer", "Toolbar", "Toolbar1", "TagToolbar", "ToolMover",
                             "Toolbar2", "Status"})
        EXPECT_TRUE(part(name)) << name;
}

TEST_F(MainWindowTest, ItemStatesFollowTheDocumentAndTheSelectionAndCtrlSAlwaysSaves)
{
    startWindow(true);
    w->activateWindow();
    // Key clicks only reach window shortcuts such as Ctrl+S once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    rich->setFocus();
    // Returns the enabled names in the order they were given, so comparing against a list checks
    // both which items are on and that no others are.
    auto enabled = [&](std::initializer_list<const char *> names) {
        QStringList on;
        for (const char *name : names)
            if (action(name)->isEnabled())
                on << QLatin1String(name);
        return on;
    };
    const auto selectionItems = {"mnuCut", "mnuCopy", "mnuDelete", "mnuUpperCase", "mnuLowerCase",
                                 "tbCut", "tbCopy", "tbDelete"};

    // A new document: no name, nothing to save in the menu, nothing selected or undone yet.
    EXPECT_TRUE(w->document()->currentFile().isEmpty());
    EXPECT_EQ(enabled({"mnuSave", "mnuRevert", "mnuUndo", "mnuFindNext"}), QStringList());
    EXPECT_EQ(enabled(selectionItems), QStringList());

    // Typing and selecting change the states at once, without a menu being opened.
    rich->setSelection(0, rich->textLength());
    // The whole text was selected beforehand, so typing replaces it and the document is exactly
    // "abc".
    QTest::keyClicks(rich, QStringLiteral("abc"));
    // Selecting two characters is what turns on every selection item checked next.
    rich->setSelection(0, 2);
    EXPECT_EQ(enabled({"tbSave", "mnuUndo"}), (QStringList{"tbSave", "mnuUndo"}));
    EXPECT_EQ(enabled(selectionItems).size(), qsizetype(std::size(selectionItems)));

    // Ctrl+S saves although the item is disabled: a document without a name asks for one.
    const QString named = path(QStringLiteral("named.htm"));
    prompts.answerFile(named);
    // mnuSave is still disabled because the document has no name, yet the key must save; the save
    // dialog's answer was queued just above.
    QTest::keyClick(rich, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(readFile(named), QByteArray("abc"));
    // Once saved, the document has a name and is clean: the menu Save and Revert come on while the
    // toolbar Save, which follows unsaved changes, goes off.
    EXPECT_EQ(enabled({"mnuSave", "mnuRevert", "tbSave"}), (QStringList{"mnuSave", "mnuRevert"}));

    // With the item enabled the same key goes to it, once.
    rich->setSelection(3, 0);
    // With the caret at 3 and nothing selected the text becomes "abcd", making the document dirty
    // again.
    QTest::keyClicks(rich, QStringLiteral("d"));
    const qsizetype asked = prompts.asked.size();
    QTest::keyClick(rich, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(readFile(named), QByteArray("abcd"));
    // No new dialog: the named document is saved in place, and the file holds the text only once.
    EXPECT_EQ(prompts.asked.size(), asked);
    // Typing left no selection, so every selection item is off again.
    EXPECT_EQ(enabled(selectionItems), QStringList());

    // Commands that open windows are always there; only the help has no search.
    EXPECT_EQ(enabled({"mnuOptions", "mnuDefineCustom", "mnuViewInBrowser", "tbBrowser", "mnuAbout", "mnuContents",
                       "mnuProjectBuilder2", "tbProjectBuilder", "mnuPageWiz"}),
              (QStringList{"mnuOptions", "mnuDefineCustom", "mnuViewInBrowser", "tbBrowser", "mnuAbout", "mnuContents",
                           "mnuProjectBuilder2", "tbProjectBuilder", "mnuPageWiz"}));
    EXPECT_EQ(enabled({"mnuSearch4Help"}), QStringList());
}

TEST_F(MainWindowTest, StartUpChoosesTheFirstDocument)
{
    const QString page = writeFile(QStringLiteral("a page.htm"), "<P>");
    {
        // A path holding a blank must be taken as one name, not split at the blank.
        startWindow(false, page); // a path with a blank, given whole
        EXPECT_EQ(w->document()->currentFile(), page);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("a page.htm - Tagwright *BETA*"));
    }
    {
        startWindow(false, QStringLiteral("   ")); // blanks only: as if there were none
        EXPECT_TRUE(w->document()->currentFile().isEmpty());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("New File - Tagwright *BETA*"));
    }
    {
        // A missing file gives a message but the window still starts with an untitled document.
        startWindow(false, path(QStringLiteral("gone.htm"))); // reported, and the program still starts
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));
        EXPECT_TRUE(w->document()->currentFile().isEmpty());
    }
    // Stored settings: AutoLoad with a last file that is gone makes a new document even without
    // AutoTagNew.
    RegSetString(QStringLiteral("\\editor"), QStringLiteral("fontname"), QStringLiteral("Courier New"));
    // These registry values are read by the next startWindow without a file argument.
    RegSetString(QStringLiteral("\\file"), QStringLiteral("AutoLoad"), QStringLiteral("True"));
    RegSetString(QStringLiteral("\\file"), QStringLiteral("AutoTagNew"), QStringLiteral("False"));
    RegSetString(QStringLiteral("\\file"), QStringLiteral("LastOpenFile"), path(QStringLiteral("gone.htm")));
    {
        startWindow();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("New File - Tagwright *BETA*"));
        // With AutoTagNew false, the new document made in place of the missing last file holds
        // nothing.
        EXPECT_TRUE(w->rich()->documentBytes().isEmpty());
    }
    // Now LastOpenFile names an existing page, so AutoLoad opens it.
    RegSetString(QStringLiteral("\\file"), QStringLiteral("LastOpenFile"), page);
    {
        startWindow();
        EXPECT_EQ(w->document()->currentFile(), page);
    }
}

TEST_F(MainWindowTest, RelativeCommandLinePathBecomesTheFullPath)
{
    // The path is kept for Recent Files and the next start, which may run from elsewhere.
    const QString page = writeFile(QStringLiteral("rel page.htm"), "<P>");
    const QString started = QDir::currentPath();
    // The relative name is resolved against the working directory at start-up, which is switched
    // to the folder holding the file.
    ASSERT_TRUE(QDir::setCurrent(home()));
    startWindow(false, QStringLiteral("rel page.htm"));
    // The working directory is restored right after start-up so nothing later depends on it; the
    // stored name must already be absolute.
    QDir::setCurrent(started);
    EXPECT_EQ(w->document()->currentFile(), page);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("rel page.htm - Tagwright *BETA*"));
}

TEST_F(MainWindowTest, ShutdownRemembersTheOpenFileAndTheWindow)
{
    const QString page = writeFile(QStringLiteral("p.htm"), "x");
    {
        startWindow(false, page);
        w->show();
        // The moved and resized window is what close writes to window.ini.
        w->move(40, 50);
        w->resize(700, 500);
        EXPECT_TRUE(w->close());
    }
    // Shutdown writes the open file's full path as LastOpenFile, alongside the editor's font and
    // colour values.
    EXPECT_EQ(RegGetString(QStringLiteral("\\file"), QStringLiteral("LastOpenFile")), page);
    EXPECT_EQ(RegGetString(QStringLiteral("\\editor"), QStringLiteral("fontname")), QStringLiteral("Courier New"));
    EXPECT_EQ(RegGetString(QStringLiteral("\\editor"), QStringLiteral("backcolor")), QStringLiteral("-2147483643"));
    startWindow();
    IniFile ini(windowIniPath());
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(QLatin1String(kPlacementSection), QStringLiteral("State")), QStringLiteral("0"));
    const QStringList pos = ini.value(QLatin1String(kPlacementSection), QStringLiteral("Pos")).split(QLatin1Char(','));
    ASSERT_EQ(pos.size(), 4);
    // Pos holds four comma-separated twip values, the third being the width, so 700 pixels must
    // come back as twipsX(700).
    EXPECT_EQ(pos.at(2).toInt(), twipsX(700));
}

TEST_F(MainWindowTest, ShutdownOnAFullDiskSaysWhatCouldNotBeSavedAndStillCloses)
{
    // A file system of 256 KiB that the test can fill; where it cannot be mounted the test is
    // skipped with the reason given.
    test::SmallFileSystem fs(256 * 1024);
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    // Pointing TAGWRIGHT_HOME at the small file system and reinitialising AppPaths makes the
    // settings and window.ini go there.
    qputenv("TAGWRIGHT_HOME", QFile::encodeName(fs.path()));
    AppPaths::init();
    startWindow(true);
    // Filling the disk only after start-up lets the window start normally and fail only at
    // shutdown.
    ASSERT_TRUE(fs.leaveFree(0));
    EXPECT_TRUE(w->close());
    QStringList messages;
    for (const auto &asked : prompts.asked)
        messages << asked.text;
    // The settings may already fail at their lock file; either way the reason is the system's.
    const QString all = messages.join(QLatin1Char('|'));
    // The messages are joined with '|', so the pattern accepts any non-empty reason up to the next
    // message.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("The settings could not be saved: [^|]+"))))
        << all.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("The window placement could not be saved: No space left on device")))
        << all.toStdString();
    fs.release();
    // The usual home and paths are restored so later tests do not write to the released file
    // system.
    qputenv("TAGWRIGHT_HOME", QFile::encodeName(home()));
    AppPaths::init();
}

TEST_F(MainWindowTest, PlacementThatIsNotFourNumbersCentresTheWindow)
{
    struct Case { const char *pos; bool centred; };
    // Only the first entry is four usable numbers on a screen; the last parses but lies off every
    // screen and so is centred too.
    const Case cases[] = {{"600,750,9000,6000", false}, {"junk", true},           {"1,2,3", true},
                          {"1,2,x,4", true},            {"150000,90000,9000,6000", true}}; // off every screen
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pos);
        QWidget win;
        win.resize(300, 200);
        const QString ini = path(QStringLiteral("window.ini"));
        IniWrite(QLatin1String(kPlacementSection), QStringLiteral("State"), QStringLiteral("0"), ini);
        IniWrite(QLatin1String(kPlacementSection), QStringLiteral("Pos"), QString::fromLatin1(c.pos), ini);
        LoadWindowPlacement(&win, ini);
        const QSize screen = ScreenSize();
        // Centre is half the screen minus half the frame, for example 1920 / 2 - 302 / 2 = 809,
        // and y is kept at 0 or more so the title bar stays on screen.
        const QPoint centre(screen.width() / 2 - win.frameGeometry().width() / 2,
                            qMax(0, screen.height() / 2 - win.frameGeometry().height() / 2));
        if (c.centred) {
            EXPECT_EQ(win.pos(), centre);
        } else {
            // A valid Pos is in twips, so the window lands at its pixel equivalent.
            EXPECT_EQ(win.pos(), QPoint(TwipsToPixelsX(600), TwipsToPixelsY(750)));
            EXPECT_EQ(win.width(), TwipsToPixelsX(9000));
        }
    }
}

TEST_F(MainWindowTest, NonsenseThatParsesStillLeavesEveryPartReachable)
{
    struct Case { const char *t2pos; const char *pWidth; const char *pos; };
    const Case cases[] = {
        {"-99999", "0", "0,0,1000000000,1000000000"},
        {"2000000000", "32767", "-1000000000,-1000000000,9000,6000"},
        {"4395", "1", "600,750,1000000000,6000"},
        {"4395", "2000", "-1000000000,-1000000000,15,15"}, // one pixel each way
    };
    RegSetString(QStringLiteral("\\editor"), QStringLiteral("fontname"), QStringLiteral("Courier New"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.t2pos) + " " + c.pWidth + " " + c.pos);
        RegSetString(QStringLiteral("\\window"), QStringLiteral("t2pos"), QLatin1String(c.t2pos));
        RegSetString(QStringLiteral("\\window"), QStringLiteral("pWidth"), QLatin1String(c.pWidth));
        // The ini file written here is the one startWindow reads, unlike the private file of the
        // previous test.
        const QString ini = AppPaths::configFile(QStringLiteral("window.ini"));
        IniWrite(QLatin1String(kPlacementSection), QStringLiteral("State"), QStringLiteral("0"), ini);
        IniWrite(QLatin1String(kPlacementSection), QStringLiteral("Pos"), QLatin1String(c.pos), ini);
        startWindow();
        w->show();
        // The available geometry leaves out the areas the desktop keeps for panels.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The title bar is on the screen and the window no larger than it.
        EXPECT_TRUE(screen.contains(w->frameGeometry().topLeft()));
        EXPECT_LE(w->width(), screen.width());
        EXPECT_LE(w->height(), screen.height());
        // And large enough to use.
        EXPECT_GE(w->width(), qMin(400, screen.width()));
        EXPECT_GE(w->height(), qMin(300, screen.height()));
        QWidget *tagBar = part("TagToolbar");
        QWidget *pane = part("project");
        EXPECT_GE(tagBar->x(), 0);
        // At least 20 pixels of the tag toolbar lie inside its parent, so it can still be reached.
        EXPECT_LE(tagBar->x() + 20, tagBar->parentWidget()->width());
        EXPECT_GE(pane->width(), 20);
        EXPECT_LT(pane->width(), w->width());
        // A clean document lets close finish without a question about saving.
        w->document()->setDirty(false);
        w->close();
        // What is saved again is the usable size.
        const QStringList saved = IniRead(QLatin1String(kPlacementSection), QStringLiteral("Pos"), ini).split(QLatin1Char(','));
        ASSERT_EQ(saved.size(), 4);
        // The saved twips, converted back to pixels, must meet the same minimum, so the nonsense
        // is not stored again.
        EXPECT_GE(TwipsToPixelsX(saved[2].toInt()), qMin(400, screen.width()));
        EXPECT_GE(TwipsToPixelsY(saved[3].toInt()), qMin(300, screen.height()));
    }
}

TEST_F(MainWindowTest, LayoutFollowsThePartsThatAreShown)
{
    startWindow();
    w->show();
    w->resize(900, 600);
    QWidget *rich = part("Rich"), *pane = part("project"), *client = w->centralWidget();
    QWidget *tag = part("TagToolbar");
    // One pixel in twips plus one more absorbs the rounding of each conversion.
    const int onePixel = twipsX(1) + 1;

    // Pane shown: the editor starts 10 twips higher and is 25 twips taller than the pane.
    EXPECT_NEAR(twipsX(rich->y()), twipsX(pane->y()) - 10, onePixel);
    // The pane offsets are in twips: the editor starts 10 above the pane and is 25 taller.
    EXPECT_NEAR(twipsX(rich->height()), twipsX(pane->height()) + 25, onePixel);
    EXPECT_GT(rich->x(), pane->width());

    // The item toggles the pane; once it is hidden the editor fills the whole client width from x
    // 0.
    action("mnufilebar")->trigger(); // hide the pane
    EXPECT_EQ(rich->x(), 0);
    EXPECT_EQ(rich->width(), client->width());

    // Hiding the file toolbar parks the tag toolbar at -240; showing it brings it back.
    EXPECT_NEAR(twipsX(tag->x()), 4395, onePixel);
    action("mnuToolbar")->trigger();
    // -240 twips puts the tag toolbar partly outside its parent on the left.
    EXPECT_NEAR(twipsX(tag->x()), -240, onePixel);
    action("mnuToolbar")->trigger();
    EXPECT_NEAR(twipsX(tag->x()), 4395, onePixel);

    // A narrow window pulls the tag toolbar back to the inner width - 300.
    w->resize(250, 400);
    // In a 250-pixel window the usual 4395 twips would lie past the right edge, so x becomes the
    // client width in twips minus 300.
    EXPECT_NEAR(twipsX(tag->x()), twipsX(client->width()) - 300, onePixel);

    // Hiding the status bar gives its height to the editor.
    const int before = rich->height();
    // The status bar's height goes to the editor, so it grows.
    action("mnuStatusBar")->trigger();
    EXPECT_GT(rich->height(), before);
    EXPECT_TRUE(part("Status")->isHidden());
}

} // namespace
