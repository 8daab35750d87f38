/*
 * Drives the options dialog against a live main window from the WindowTest fixture. The tests
 * cover which page each opener selects and what Apply, OK and Cancel carry into the settings, the
 * editor, the bars and the menus. They also check what reaches the disk, the keyring and the
 * stored settings. Controls are found by object name through ctl(), and each dialog is built on
 * the fixture's settings with the window as its parent. Messages go to the fixture's prompts
 * recorder, so the tests count prompts.asked to check that a warning is given once.
 */
#include "app/mainwindow.h"
#include "authoring/customtags.h"
#include "document/tagpopup.h"
#include "platform/editorcontrol.h"
#include "prefs/optionsdata.h"
#include "prefs/propsheet.h"
#include "settings/passwordstore.h"
#include "settings/registry.h"
#include "settings/settingsstore.h"
#include "platform/apppaths.h"
#include "support/smallfs.h"
#include "support/windowtest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace tw {
namespace {

class PropSheetTest : public test::WindowTest
{
protected:
    // Opens the dialog on `page`, built on the fixture's live settings and given the main window
    // both as a constructor argument and as its Qt parent. The unique_ptr deletes it when the
    // caller is done.
    std::unique_ptr<PropSheet> open(int page)
    {
        return std::make_unique<PropSheet>(&settings(), w.get(), page, w.get());
    }
    // Searches all of the dialog's descendants by object name. A missing name records a failure
    // that names it but still returns null, so the caller's next use of the control stops the test
    // instead of passing quietly.
    template <typename T>
    static T *ctl(const std::unique_ptr<PropSheet> &d, const char *name)
    {
        T *c = d->findChild<T *>(QLatin1String(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
    static void click(const std::unique_ptr<PropSheet> &d, const char *name) { ctl<QAbstractButton>(d, name)->click(); }
    // Does the same lookup on the main window, for its bars and panes, but returns null without
    // recording a failure.
    QWidget *part(const char *name) const { return w->findChild<QWidget *>(QLatin1String(name)); }

    // Runs `trigger` and answers the options dialog it opens (now or after the deferred-command
    // timer) with `answer`; returns the page the dialog opened on, or 0 when none opened.
    int pageOfDialogOpenedBy(const std::function<void()> &trigger,
                             const std::function<void(PropSheet *)> &answer = [](PropSheet *d) { d->reject(); })
    {
        int page = 0;
        QTimer poll;
        poll.setInterval(10);
        // The poll runs from the event loop, so it also fires inside a modal exec() started by
        // trigger(), which would not return until the dialog is answered.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<PropSheet *>(QApplication::activeModalWidget())) {
                // The poll is stopped before answering, so each dialog is answered only once.
                poll.stop();
                page = d->shownPage();
                answer(d);
            }
        });
        poll.start();
        trigger();
        (void)QTest::qWaitFor([&] { return page != 0; }, 3000);
        // The wait covers openers that show the dialog later from a timer. If no dialog is seen
        // within 3 seconds, 0 comes back and the caller's comparison fails.
        return page;
    }
};

// Each opener chooses the page the dialog opens on. deferOptions() reopens on the page the last
// opener chose, not on the tab the user last clicked, and setOptionsPage(0) sends it back to
// General.
TEST_F(PropSheetTest, OpenersChooseThePage)
{
    EXPECT_EQ(pageOfDialogOpenedBy([this] { action("mnuDefineCustom")->trigger(); }), PropSheet::CustomTags);
    // The deferred command keeps the page the last opener chose; a click on a tab does not change it.
    EXPECT_EQ(pageOfDialogOpenedBy([this] { deferOptions(); },
                                   [](PropSheet *d) {
                                       d->findChild<QTabBar *>(QStringLiteral("TabStrip1"))->setCurrentIndex(1);
                                       d->reject();
                                   }),
              PropSheet::CustomTags);
    EXPECT_EQ(pageOfDialogOpenedBy([this] { deferOptions(); }), PropSheet::CustomTags);
    // "&Options" closes the tag popup before the dialog shows.
    tagTips()->ShowTipAtCaret(QStringLiteral("<B>"));
    // The popup is shown first, so the answer callback can see whether it is still up while the
    // dialog is open.
    ASSERT_TRUE(tagTips()->isShown());
    bool popupShownWithDialog = true;
    EXPECT_EQ(pageOfDialogOpenedBy([this] { action("mnuOptions")->trigger(); },
                                   [&](PropSheet *d) {
                                       popupShownWithDialog = tagTips()->isShown();
                                       d->reject();
                                   }),
              PropSheet::General);
    EXPECT_FALSE(popupShownWithDialog);
    EXPECT_EQ(pageOfDialogOpenedBy([this] { action("popUploadSettings")->trigger(); }), PropSheet::Publish);
    // popUploadSettings also records Publish as the options page, which is what the next deferred
    // open would use.
    EXPECT_EQ(optionsPage(), PropSheet::Publish);
    setOptionsPage(0);
    EXPECT_EQ(pageOfDialogOpenedBy([this] { deferOptions(); }), PropSheet::General);

    // The tab rule: exactly the selected tab's page is shown.
    auto d = open(PropSheet::FileTypes);
    // Collects the "index" property of every page widget named Picture1 that is not hidden. A list
    // holding exactly one value means exactly one page is visible.
    auto shown = [&] {
        QList<int> pages;
        for (QWidget *p : d->findChildren<QWidget *>(QStringLiteral("Picture1")))
            if (!p->isHidden())
                pages << p->property("index").toInt();
        return pages;
    };
    // The FileTypes page carries index 5, and tab 1 shows the page with index 2, so tab positions
    // and page indexes are not the same numbers.
    EXPECT_EQ(shown(), QList<int>{5});
    ctl<QTabBar>(d, "TabStrip1")->setCurrentIndex(1);
    EXPECT_EQ(shown(), QList<int>{2});
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Tagwright Properties"));
    EXPECT_EQ(d->objectName(), QStringLiteral("propsheet"));
}

// Apply commits only the page on screen. The Italic tick made before switching pages never reaches
// the settings, and Cancel after an Apply keeps what was applied but drops the unapplied General
// boxes.
TEST_F(PropSheetTest, ApplyRunsTheShownPageOnlyAndCancelDiscardsTheRest)
{
    auto d = open(PropSheet::Editor);
    ctl<QCheckBox>(d, "Check3")->setChecked(true); // Word Wrap
    ctl<QCheckBox>(d, "Check1")->setChecked(true); // Bold
    click(d, "cmdApply");
    EXPECT_TRUE(action("mnuWordWrap")->isChecked());
    // Wrapping shows as a right margin below kNoWrapMargin; with wrapping off the margin equals
    // it, as the end of this test checks.
    EXPECT_LT(rich->rightMarginTwips(), EditorControl::kNoWrapMargin);
    EXPECT_TRUE(settings().wordWrap);
    EXPECT_TRUE(settings().bold);
    EXPECT_TRUE(rich->font().bold());

    ctl<QCheckBox>(d, "Check2")->setChecked(true); // Italic, never applied
    d->selectPage(PropSheet::General);
    ctl<QCheckBox>(d, "chkStatus")->setChecked(false);
    click(d, "cmdApply");
    EXPECT_TRUE(part("Status")->isHidden());
    EXPECT_FALSE(action("mnuStatusBar")->isChecked());
    EXPECT_FALSE(settings().window.sVisible);
    EXPECT_FALSE(settings().italic);

    ctl<QCheckBox>(d, "chkToolbar")->setChecked(false);
    ctl<QCheckBox>(d, "chkpView")->setChecked(false);
    // The toolbar and project boxes were cleared but never applied, so Cancel must leave both
    // parts shown and their menu item ticked.
    click(d, "cmdCancel");
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_FALSE(settings().italic);
    EXPECT_FALSE(rich->font().italic());
    EXPECT_FALSE(part("Toolbar")->isHidden());
    EXPECT_FALSE(part("project")->isHidden());
    EXPECT_TRUE(action("mnufilebar")->isChecked());

    // Switching wrapping off again through the page.
    auto again = open(PropSheet::Editor);
    // A new dialog reads the settings as last applied, so Word Wrap opens ticked.
    EXPECT_TRUE(ctl<QCheckBox>(again, "Check3")->isChecked());
    ctl<QCheckBox>(again, "Check3")->setChecked(false);
    click(again, "cmdOK");
    EXPECT_FALSE(action("mnuWordWrap")->isChecked());
    EXPECT_EQ(rich->rightMarginTwips(), EditorControl::kNoWrapMargin);
}

TEST_F(PropSheetTest, BarsHiddenFromTheViewMenuStayHiddenThroughTheDialog)
{
    // Hidden from the menu, not through the dialog: the dialog shows them hidden, and applying
    // another page does not bring them back.
    action("mnuStatusBar")->trigger();
    // The status bar and the project pane are hidden through the View menu only. The General page
    // must open showing them unticked, and neither the Editor page's Apply nor the closing OK may
    // show them again.
    action("mnufilebar")->trigger();
    ASSERT_TRUE(part("Status")->isHidden());
    auto d = open(PropSheet::General);
    EXPECT_FALSE(ctl<QCheckBox>(d, "chkStatus")->isChecked());
    EXPECT_FALSE(ctl<QCheckBox>(d, "chkpView")->isChecked());
    // The toolbar was left alone, so its box stays ticked.
    EXPECT_TRUE(ctl<QCheckBox>(d, "chkToolbar")->isChecked());
    d->selectPage(PropSheet::Editor);
    ctl<QCheckBox>(d, "Check1")->setChecked(true); // Bold
    click(d, "cmdApply");
    EXPECT_TRUE(rich->font().bold());
    EXPECT_TRUE(part("Status")->isHidden());
    EXPECT_TRUE(part("project")->isHidden());
    EXPECT_FALSE(action("mnuStatusBar")->isChecked());
    click(d, "cmdOK");
    EXPECT_TRUE(part("Status")->isHidden());
    EXPECT_TRUE(part("project")->isHidden());
}

// The font, size, wrapping and bars applied through the dialog must be saved, so that the window
// that startWindow() makes after the old one closes shows them again. The status bar, never
// touched, stays visible.
TEST_F(PropSheetTest, AppliedFontWrapAndBarsSurviveARestart)
{
    // The test takes the last public family in the font database that differs from the current
    // font, so that the change can be seen.
    QStringList families;
    for (const QString &f : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(f) && f != settings().fontName)
            families << f;
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.last();

    auto d = open(PropSheet::Editor);
    auto *fonts = ctl<QComboBox>(d, "Combo2");
    // The list is sorted ignoring case.
    QStringList listed;
    for (int i = 0; i < fonts->count(); ++i)
        listed << fonts->itemText(i);
    QStringList sorted = listed;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(listed, sorted);
    fonts->setCurrentIndex(fonts->findText(family));
    // Three single steps toward the upper arrow bring the shown size to 12, and the label, the
    // preview font and, after Apply, the editor all follow it.
    auto *size = ctl<QScrollBar>(d, "VScroll1");
    for (int i = 0; i < 3; ++i)
        size->triggerAction(QAbstractSlider::SliderSingleStepSub); // the upper arrow raises the size
    EXPECT_EQ(ctl<QLabel>(d, "Label4")->text(), QStringLiteral("12"));
    EXPECT_EQ(d->previewFont().pointSize(), 12);
    EXPECT_EQ(ctl<QLabel>(d, "Label5")->font().family(), family);
    ctl<QCheckBox>(d, "Check3")->setChecked(true);
    click(d, "cmdApply");
    EXPECT_EQ(rich->font().family(), family);
    EXPECT_EQ(rich->font().pointSize(), 12);
    d->selectPage(PropSheet::General);
    ctl<QCheckBox>(d, "chkpView")->setChecked(false);
    ctl<QCheckBox>(d, "chkToolbar")->setChecked(false);
    click(d, "cmdOK");
    EXPECT_TRUE(part("project")->isHidden());
    EXPECT_TRUE(part("Toolbar")->isHidden());
    EXPECT_FALSE(action("mnuToolbar")->isChecked());
    // The dialog is deleted before its parent window is closed and replaced.
    d.reset();

    // The window is closed so that it saves, and a new one is started to read the settings back.
    ASSERT_TRUE(w->close());
    startWindow();
    EXPECT_EQ(rich->font().family(), family);
    EXPECT_EQ(rich->font().pointSize(), 12);
    EXPECT_TRUE(action("mnuWordWrap")->isChecked());
    EXPECT_TRUE(part("project")->isHidden());
    EXPECT_FALSE(action("mnufilebar")->isChecked());
    EXPECT_TRUE(part("Toolbar")->isHidden());
    EXPECT_FALSE(part("Status")->isHidden());
}

// The General page's template box shows autotag.tws with CR LF turned into LF, and it is enabled
// only while Check5 is ticked. With Check5 cleared, OK leaves the file as it was and stores
// autoTagNew false. With Check5 ticked again, Apply writes the box through the trailing-break
// rule, with é as the single byte 0xE9.
TEST_F(PropSheetTest, TemplateBox)
{
    const QString tws = path(QStringLiteral("autotag.tws"));
    writeFile(tws, "<HTML>\r\n</HTML>\r\n");
    {
        auto d = open(PropSheet::General);
        auto *box = ctl<QPlainTextEdit>(d, "Text1");
        auto *autoTag = ctl<QCheckBox>(d, "Check5");
        EXPECT_EQ(box->toPlainText(), QStringLiteral("<HTML>\n</HTML>\n"));
        EXPECT_TRUE(autoTag->isChecked());
        EXPECT_TRUE(box->isEnabled());
        autoTag->setChecked(false);
        EXPECT_FALSE(box->isEnabled());
        box->setPlainText(QStringLiteral("never written"));
        click(d, "cmdOK");
        EXPECT_EQ(readFile(tws), QByteArray("<HTML>\r\n</HTML>\r\n"));
        EXPECT_FALSE(settings().autoTagNew);
    }
    {
        auto d = open(PropSheet::General);
        EXPECT_FALSE(ctl<QPlainTextEdit>(d, "Text1")->isEnabled());
        ctl<QCheckBox>(d, "Check5")->setChecked(true);
        ctl<QPlainTextEdit>(d, "Text1")->setPlainText(QStringLiteral("<P>caf\u00e9\n\n\n"));
        click(d, "cmdApply");
        EXPECT_EQ(readFile(tws), QByteArray("<P>caf\xe9\r\n"));
        EXPECT_TRUE(settings().autoTagNew);
    }
    // A template that cannot be read opens the box empty, and stays as it was.
    for (const QByteArray &bad : {QByteArray("binary\x1a"), QByteArray()}) {
        // There are two unreadable cases: a file holding a 0x1A byte, and, for the empty array, a
        // directory in the template's place. Either one opens the box empty, and Cancel leaves the
        // file's bytes as they were.
        QFile::remove(tws);
        if (bad.isEmpty())
            ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("autotag.tws")));
        else
            writeFile(tws, bad);
        auto d = open(PropSheet::General);
        EXPECT_EQ(ctl<QPlainTextEdit>(d, "Text1")->toPlainText(), QString());
        click(d, "cmdCancel");
        if (!bad.isEmpty())
            EXPECT_EQ(readFile(tws), bad);
    }
}

// A template that could not be read is never written over. Unrelated changes leave it alone
// without a message, edits to its box are refused with a single message across Apply and OK, and
// once the file is gone, typed text creates it.
TEST_F(PropSheetTest, TemplateIsWrittenOnlyWhenItsTextWasReadAndChanged)
{
    const QString tws = path(QStringLiteral("autotag.tws"));
    const QByteArray unreadable("<HTML>\r\n</HTML>\r\n\x1a");
    writeFile(tws, unreadable);
    // An unrelated change: the empty box is not written over the file that could not be read.
    {
        auto d = open(PropSheet::General);
        ctl<QCheckBox>(d, "chkToolbar")->toggle();
        click(d, "cmdApply");
        click(d, "cmdOK");
        EXPECT_EQ(readFile(tws), unreadable);
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
    // Typing into that box is not saved over the file either, and that is said once.
    {
        auto d = open(PropSheet::General);
        ctl<QPlainTextEdit>(d, "Text1")->setPlainText(QStringLiteral("<P>"));
        click(d, "cmdApply");
        click(d, "cmdOK");
        EXPECT_EQ(readFile(tws), unreadable);
        ASSERT_EQ(prompts.asked.size(), 1);
        EXPECT_EQ(prompts.lastMessage(), QStringLiteral("The template file could not be read, so your changes to the "
                                                        "template were not saved over it."));
        prompts.clear();
    }
    // Without a file, what is typed makes one.
    QFile::remove(tws);
    {
        auto d = open(PropSheet::General);
        ctl<QPlainTextEdit>(d, "Text1")->setPlainText(QStringLiteral("<P>"));
        click(d, "cmdOK");
        EXPECT_EQ(readFile(tws), QByteArray("<P>\r\n"));
        EXPECT_TRUE(prompts.asked.isEmpty());
    }
}

TEST_F(PropSheetTest, TemplateOnAFullDiskIsReportedOnce)
{
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    const QByteArray old("<HTML>\r\n</HTML>\r\n");
    writeFile(fs.filePath(QStringLiteral("autotag.tws")), old);
    // AppPaths::init() follows each change of TAGWRIGHT_HOME, so the dialog reads and writes the
    // template on the small file system and the home is restored at the end.
    qputenv("TAGWRIGHT_HOME", QFile::encodeName(fs.path()));
    AppPaths::init();
    auto d = open(PropSheet::General);
    // The space is used up only after the dialog has opened and read the old template.
    ASSERT_TRUE(fs.leaveFree(0));
    ctl<QPlainTextEdit>(d, "Text1")->setPlainText(QString(8192, QLatin1Char('x')));
    click(d, "cmdApply");
    // The prompt count shows the failed save is reported once across Apply and OK, and the old
    // file must stay whole.
    click(d, "cmdOK"); // the same edit: not tried and reported again
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("The template could not be saved: ")))
        << prompts.lastMessage().toStdString();
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Template"));
    EXPECT_EQ(readFile(fs.filePath(QStringLiteral("autotag.tws"))), old);
    fs.release();
    qputenv("TAGWRIGHT_HOME", QFile::encodeName(home()));
    AppPaths::init();
}

// Stored values out of range are clamped for display: size 80 becomes 46 and close time 100
// becomes 60. An unknown font leaves no entry selected, and the note names all three stored
// values. OK then applies what is shown, so the clamped numbers and the preview's own font family
// replace the stored ones.
TEST_F(PropSheetTest, EditorPageRules)
{
    Settings &s = settings();
    s.fontName = QStringLiteral("No Such Font Installed 123");
    s.fontSize = 80;   // outside 7-46
    s.closeTag = 100;  // above 60
    s.tagHelp = false;
    auto d = open(PropSheet::Editor);
    EXPECT_EQ(ctl<QComboBox>(d, "Combo2")->currentIndex(), -1);
    EXPECT_EQ(ctl<QLabel>(d, "Label4")->text(), QStringLiteral("46"));
    EXPECT_EQ(ctl<QLabel>(d, "Label6")->text(), QStringLiteral("60"));
    auto *note = ctl<QLabel>(d, "lblEditorNote");
    EXPECT_FALSE(note->isHidden());
    EXPECT_TRUE(note->text().contains(QStringLiteral("No Such Font Installed 123"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(QStringLiteral("80"))) << note->text().toStdString();
    EXPECT_TRUE(note->text().contains(QStringLiteral("100"))) << note->text().toStdString();

    // Popups off: the auto-close controls are disabled and the number grey.
    EXPECT_TRUE(ctl<QCheckBox>(d, "Check8")->isChecked());
    // tagHelp false leaves Check7 clear, and while it is clear Check8 and VScroll2 are disabled
    // and Label6 is grey. Ticking Check7 enables both and turns the label black.
    EXPECT_FALSE(ctl<QCheckBox>(d, "Check8")->isEnabled());
    EXPECT_FALSE(ctl<QScrollBar>(d, "VScroll2")->isEnabled());
    EXPECT_EQ(ctl<QLabel>(d, "Label6")->palette().color(QPalette::WindowText), QColor(128, 128, 128));
    ctl<QCheckBox>(d, "Check7")->setChecked(true);
    EXPECT_TRUE(ctl<QCheckBox>(d, "Check8")->isEnabled());
    EXPECT_TRUE(ctl<QScrollBar>(d, "VScroll2")->isEnabled());
    EXPECT_EQ(ctl<QLabel>(d, "Label6")->palette().color(QPalette::WindowText), QColor(Qt::black));

    // The swatch: a cancelled colour dialog changes nothing, a chosen colour reaches the preview.
    auto *swatch = ctl<QLabel>(d, "TextColor");
    auto clickSwatch = [&] {
        QTest::mouseClick(swatch, Qt::LeftButton);
    };
    const QColor before = swatch->palette().color(QPalette::Window);
    // The prompts recorder answers the colour dialog; an invalid QColor is the answer for Cancel.
    prompts.answerColour(QColor());
    clickSwatch();
    EXPECT_EQ(swatch->palette().color(QPalette::Window), before);
    prompts.answerColour(QColor(0x12, 0x34, 0x56));
    clickSwatch();
    EXPECT_EQ(ctl<QLabel>(d, "Label5")->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));

    click(d, "cmdOK");
    // What is shown is what is applied: the preview's own font, the clamped numbers.
    EXPECT_EQ(s.fontName, d->previewFont().family());
    EXPECT_NE(s.fontName, QStringLiteral("No Such Font Installed 123"));
    EXPECT_EQ(s.fontSize, 46);
    EXPECT_EQ(s.closeTag, 60);
    EXPECT_TRUE(s.tagHelp);
    // The colour chosen as red 0x12, green 0x34, blue 0x56 is stored as 0x563412, with red in the
    // lowest byte.
    EXPECT_EQ(s.backColor, 0x563412);
    EXPECT_EQ(rich->font().family(), s.fontName);

    // The tag popup closes itself after the applied number of seconds.
    auto again = open(PropSheet::Editor);
    // Sixty steps toward the lower arrow run past any start value and stop at 5. One step back
    // gives 6, which is applied, and the popup's Timer1 then runs for 6 × 1000 = 6000 ms.
    for (int i = 0; i < 60; ++i) // down to the lowest number, and no further
        ctl<QScrollBar>(again, "VScroll2")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(ctl<QLabel>(again, "Label6")->text(), QStringLiteral("5"));
    ctl<QScrollBar>(again, "VScroll2")->triggerAction(QAbstractSlider::SliderSingleStepSub);
    click(again, "cmdApply");
    EXPECT_EQ(s.closeTag, 6);
    tagTips()->ShowTipAtCaret(QStringLiteral("<B>"));
    auto *closer = tagTips()->popup()->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_TRUE(closer);
    EXPECT_TRUE(closer->isActive());
    EXPECT_EQ(closer->interval(), 6000);
    tagTips()->hide();
    // "Auto Close After" clear stores 0, whatever the seconds shown.
    ctl<QCheckBox>(again, "Check8")->setChecked(false);
    // Clearing Check8 stores 0 however many seconds Label6 shows.
    click(again, "cmdOK");
    EXPECT_EQ(s.closeTag, 0);
}

// The Custom Tags page edits ct.dat through a name combo, begin and end boxes, an Add button that
// reads Update when the typed name matches an entry, and a Remove button. Nothing is written until
// OK or Apply, and the Custom Tags menu is rebuilt at once from the saved list.
TEST_F(PropSheetTest, CustomTagsPage)
{
    writeFile(QStringLiteral("ct.dat"), "bold\x86<B>\x87</B>\r\nItalic\x86<I>\x87</I>\r\n");
    auto d = open(PropSheet::CustomTags);
    auto *name = ctl<QComboBox>(d, "tagName");
    auto *begin = ctl<QLineEdit>(d, "begTag");
    auto *end = ctl<QLineEdit>(d, "endTag");
    auto *add = ctl<QPushButton>(d, "btnAdd");
    auto *remove = ctl<QPushButton>(d, "btnRemove");
    // The first entry is shown.
    EXPECT_EQ(name->currentText(), QStringLiteral("bold"));
    EXPECT_EQ(begin->text(), QStringLiteral("<B>"));
    EXPECT_EQ(add->text(), QStringLiteral("Update"));
    EXPECT_TRUE(remove->isEnabled());

    // Typing another entry's name in another case chooses it.
    name->setEditText(QStringLiteral("ITAL"));
    // A partial name matches no entry, so the button reads Add and Remove is disabled. The full
    // name in any case selects the entry, fills in its texts and turns the button to Update.
    EXPECT_EQ(add->text(), QStringLiteral("Add"));
    EXPECT_FALSE(remove->isEnabled());
    name->setEditText(QStringLiteral("ITALIC"));
    EXPECT_EQ(add->text(), QStringLiteral("Update"));
    EXPECT_EQ(end->text(), QStringLiteral("</I>"));
    end->setText(QStringLiteral("</I><!-- -->"));
    // The update keeps the stored name's case, as the written file shows "Italic".
    add->click();

    // A name with only an end text is enough; a name with neither text is not.
    name->setEditText(QStringLiteral("Aside"));
    begin->clear();
    end->setText(QStringLiteral("</ASIDE>"));
    add->click();
    EXPECT_EQ(add->text(), QStringLiteral("Update"));
    // An entry with neither text is refused with one Information prompt captioned Custom Tags. A
    // nameless entry is refused too, which makes two prompts in all.
    name->setEditText(QStringLiteral("empty"));
    begin->clear();
    end->clear();
    add->click();
    EXPECT_EQ(prompts.lastMessage(),
              QStringLiteral("You have to have a Beginning tag OR an End Tag and the tag must have a name."));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Custom Tags"));
    EXPECT_EQ(prompts.asked.last().style, Prompts::Information);
    name->setEditText(QString());
    begin->setText(QStringLiteral("<X>"));
    add->click();
    EXPECT_EQ(prompts.asked.size(), 2);
    // What the file cannot hold is refused with a message.
    name->setEditText(QStringLiteral("bad"));
    // U+2021 in a text is refused with a third prompt, and "bad" is not added, as the name list
    // shows.
    begin->setText(QStringLiteral("<X>\u2021"));
    add->click();
    EXPECT_EQ(prompts.asked.size(), 3);

    QStringList names;
    for (int i = 0; i < name->count(); ++i)
        names << name->itemText(i);
    // The combo stays sorted ignoring case, so the new "Aside" comes first.
    EXPECT_EQ(names, (QStringList{"Aside", "bold", "Italic"}));

    click(d, "cmdOK");
    EXPECT_EQ(readFile(path(QStringLiteral("ct.dat"))),
              QByteArray("Aside\x86\x87</ASIDE>\r\nbold\x86<B>\x87</B>\r\nItalic\x86<I>\x87</I><!-- -->\r\n"));
    // The Custom Tags menu has the new list at once.
    QStringList items;
    // The custom tag items are the actions whose object name is "Custom", which leaves out the
    // menu's fixed items.
    for (QAction *a : menu("mnuCustomTags")->actions())
        if (a->objectName() == QLatin1String("Custom"))
            items << a->text();
    EXPECT_EQ(items, (QStringList{"Aside", "bold", "Italic"}));

    // A box that receives the focus has its whole text selected.
    auto focus = open(PropSheet::CustomTags);
    // The dialog is shown, because the select-all reaction needs a real focus change on an exposed
    // window.
    focus->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(focus.get()));
    auto *endBox = ctl<QLineEdit>(focus, "endTag");
    endBox->setFocus(Qt::MouseFocusReason);
    (void)QTest::qWaitFor([&] { return endBox->hasSelectedText(); }, 1000);
    EXPECT_EQ(endBox->selectedText(), endBox->text());
    focus->reject();

    // Removing every entry leaves the button reading "Add".
    auto again = open(PropSheet::CustomTags);
    // Three clicks remove all three entries. Apply then writes an empty file and disables the
    // menu's first action.
    for (int i = 0; i < 3; ++i)
        ctl<QPushButton>(again, "btnRemove")->click();
    EXPECT_FALSE(ctl<QPushButton>(again, "btnRemove")->isEnabled());
    EXPECT_EQ(ctl<QPushButton>(again, "btnAdd")->text(), QStringLiteral("Add"));
    EXPECT_EQ(ctl<QComboBox>(again, "tagName")->count(), 0);
    click(again, "cmdApply");
    EXPECT_EQ(readFile(path(QStringLiteral("ct.dat"))), QByteArray());
    EXPECT_FALSE(menu("mnuCustomTags")->actions().constFirst()->isEnabled()); // "None"
}

// A directory named ct.dat makes the custom tags save fail. The error is reported, but OK still
// applies the File Types page and accepts the dialog.
TEST_F(PropSheetTest, CustomTagsFileThatCannotBeWritten)
{
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("ct.dat")));
    auto d = open(PropSheet::CustomTags);
    ctl<QComboBox>(d, "tagName")->setEditText(QStringLiteral("p"));
    ctl<QLineEdit>(d, "begTag")->setText(QStringLiteral("<P>"));
    ctl<QPushButton>(d, "btnAdd")->click();
    d->selectPage(PropSheet::FileTypes);
    ctl<QLineEdit>(d, "Text2")->setText(QStringLiteral("txt"));
    // Command5 is the File Types Add button; "txt" is stored as ".txt".
    click(d, "Command5");
    click(d, "cmdOK");
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("An error occured while trying to create the custom tags file!"));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Error!"));
    // The other pages applied, and the dialog closed as usual.
    EXPECT_EQ(settings().associations, QStringLiteral(".txt"));
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("ct.dat"))).isDir());
}

// Add is enabled only while the box holds text, and every Add clears the box. A duplicate that
// differs only in case, or text that normalise refuses, brings a Critical prompt captioned Add.
TEST_F(PropSheetTest, FileTypesPage)
{
    settings().associations = QStringLiteral(".css .js");
    auto d = open(PropSheet::FileTypes);
    auto *text = ctl<QLineEdit>(d, "Text2");
    auto *add = ctl<QPushButton>(d, "Command5");
    auto *list = ctl<QListWidget>(d, "List2");
    auto entries = [&] {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    };
    EXPECT_EQ(entries(), (QStringList{".css", ".js"}));
    EXPECT_FALSE(add->isEnabled());
    text->setText(QStringLiteral("TXT"));
    EXPECT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(entries(), (QStringList{".css", ".js", ".txt"}));
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_FALSE(add->isEnabled());

    const struct
    {
        const char *typed;
        const char *message;
    } refused[] = {
        {".Txt", "Extension already added."},
        {" ", "Type an extension such as .txt; it can not hold spaces, wildcards or path separators."},
        {"*.*", "Type an extension such as .txt; it can not hold spaces, wildcards or path separators."},
        {".A B", "Type an extension such as .txt; it can not hold spaces, wildcards or path separators."},
    };
    for (const auto &row : refused) {
        prompts.clear();
        text->setText(QString::fromLatin1(row.typed));
        add->click();
        EXPECT_EQ(prompts.lastMessage(), QString::fromLatin1(row.message)) << row.typed;
        ASSERT_FALSE(prompts.asked.isEmpty());
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Add"));
        EXPECT_EQ(prompts.asked.last().style, Prompts::Critical);
        EXPECT_TRUE(text->text().isEmpty());
    }
    EXPECT_EQ(entries(), (QStringList{".css", ".js", ".txt"}));

    // Remove without a selection does nothing.
    list->clearSelection();
    list->setCurrentRow(-1);
    // Command4 is Remove; with no current row nothing is removed. Removing row 0 then drops
    // ".css", so Apply stores ".js .txt".
    click(d, "Command4");
    EXPECT_EQ(list->count(), 3);
    list->setCurrentRow(0);
    click(d, "Command4");
    click(d, "cmdApply");
    EXPECT_EQ(settings().associations, QStringLiteral(".js .txt"));
    // The 300-character entry and the ".htm" below are added but never applied, so Cancel leaves
    // the associations as last applied.
    text->setText(QString(300, QLatin1Char('x')));
    add->click();
    // Enter in the box adds, and does not close the dialog.
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    text->setText(QStringLiteral("htm"));
    // Return in the box is taken as Add, not as the dialog's default button.
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(entries().constLast(), QStringLiteral(".htm"));
    click(d, "cmdCancel");
    EXPECT_EQ(settings().associations, QStringLiteral(".js .txt"));
}

// Publish page without the secret service: in a child process whose session bus leads nowhere.
TEST_F(PropSheetTest, PublishPageWithoutSecretService)
{
    // The test runs only in the child process that IsReportedAndNeverWritten starts, which sets
    // TW_NO_SECRET_SERVICE_CHILD.
    if (qEnvironmentVariableIsEmpty("TW_NO_SECRET_SERVICE_CHILD"))
        GTEST_SKIP() << "runs only as the child of PublishPasswordWithoutSecretService";
    auto d = open(PropSheet::Publish);
    ctl<QLineEdit>(d, "txtAddress")->setText(QStringLiteral("ftp.example.net"));
    ctl<QLineEdit>(d, "txtUserID")->setText(QStringLiteral("webmaster"));
    ctl<QLineEdit>(d, "txtPassword")->setText(QStringLiteral("clear-text-never-77"));
    // One change, applied and then confirmed: one warning.
    click(d, "cmdApply");
    click(d, "cmdOK");
    // The password cannot be stored, and Apply followed by OK with no further change gives one
    // warning, not two.
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("could not be stored"))) << prompts.lastMessage().toStdString();
    // Nothing changed on the next opening: nothing to warn about.
    open(PropSheet::Publish)->ok();
    // Confirming an unchanged page gives no second warning.
    EXPECT_EQ(prompts.asked.size(), 1);
    // The password is kept in memory for this run only. After the window closes and saves, no file
    // under home, hidden files and subdirectories included, holds it.
    EXPECT_EQ(settings().password, QStringLiteral("clear-text-never-77")); // for this run
    ASSERT_TRUE(w->close());
    QDirIterator it(home(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        EXPECT_FALSE(readFile(file).contains("clear-text-never-77")) << file.toStdString();
    }
}

TEST(PublishPasswordWithoutSecretService, IsReportedAndNeverWritten)
{
    // Runs the test above in a child process that has no reachable secret service and expects that
    // child to pass.
    test::expectChildPassesWithoutSecretService(QStringLiteral("PropSheetTest.PublishPageWithoutSecretService"));
}

// Changing the host or the user moves the stored password to the new account and deletes the old
// entry. Random host names keep separate runs apart, and the last account is removed at the end.
TEST_F(PropSheetTest, ANewHostOrUserTakesThePasswordWithItInTheKeyring)
{
    const QString oldHost = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".example.net");
    const QString newHost = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".example.net");
    // Folds read's result into one string, so that a failed comparison also shows a missing entry
    // or an unreachable service.
    auto stored = [](const QString &user, const QString &host) {
        QString password;
        const auto result = PasswordStore::read(PasswordStore::account(user, host), &password);
        return result == PasswordStore::Result::Ok ? password
               : result == PasswordStore::Result::NotFound ? QStringLiteral("<none>")
                                                            : QStringLiteral("<no secret service>");
    };
    auto setPage = [&](const QString &host, const QString &user, const QString &password) {
        auto d = open(PropSheet::Publish);
        ctl<QLineEdit>(d, "txtAddress")->setText(host);
        ctl<QLineEdit>(d, "txtUserID")->setText(user);
        ctl<QLineEdit>(d, "txtPassword")->setText(password);
        click(d, "cmdOK");
    };
    setPage(oldHost, QStringLiteral("webmaster"), QStringLiteral("first-pw"));
    ASSERT_EQ(stored(QStringLiteral("webmaster"), oldHost), QStringLiteral("first-pw"));

    const struct {
        const char *name;
        QString host, user, password;
    } changes[] = {
        {"host", newHost, QStringLiteral("webmaster"), QStringLiteral("first-pw")},
        {"user", newHost, QStringLiteral("editor"), QStringLiteral("first-pw")},
        {"user, host and password", oldHost, QStringLiteral("webmaster"), QStringLiteral("second-pw")},
    };
    // host and user hold the previous step's account, whose entry must be gone after each change.
    QString host = oldHost, user = QStringLiteral("webmaster");
    for (const auto &c : changes) {
        setPage(c.host, c.user, c.password);
        EXPECT_EQ(stored(c.user, c.host), c.password) << c.name;
        EXPECT_EQ(stored(user, host), QStringLiteral("<none>")) << c.name;
        host = c.host;
        user = c.user;
    }
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.lastMessage().toStdString();
    PasswordStore::remove(PasswordStore::account(user, host));
}

TEST_F(PropSheetTest, PublishPage)
{
    const QString host = QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".example.net");
    Settings &s = settings();
    {
        auto d = open(PropSheet::Publish);
        EXPECT_EQ(ctl<QLineEdit>(d, "txtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(ctl<QCheckBox>(d, "Check9")->isChecked());
        EXPECT_FALSE(ctl<QLineEdit>(d, "txtAltDir")->isEnabled());
        EXPECT_EQ(ctl<QLineEdit>(d, "txtAltDir")->text(), QStringLiteral("public_html"));
        EXPECT_TRUE(ctl<QCheckBox>(d, "chkPassive")->isChecked());
        EXPECT_EQ(ctl<QLabel>(d, "lblPasswordNote")->text(), QStringLiteral("Note: Your password will be encrypted.. before stored"));

        ctl<QLineEdit>(d, "txtAddress")->setText(host);
        ctl<QLineEdit>(d, "txtUserID")->setText(QStringLiteral("webmaster"));
        ctl<QLineEdit>(d, "txtPassword")->setText(QStringLiteral("s3cret-in-keyring"));
        // Index 2 of cboSecurity is stored as Sftp, as checked after OK.
        ctl<QComboBox>(d, "cboSecurity")->setCurrentIndex(2);
        ctl<QCheckBox>(d, "chkPassive")->setChecked(false);
        EXPECT_EQ(ctl<QSpinBox>(d, "spnUploads")->value(), 2);
        ctl<QSpinBox>(d, "spnUploads")->setValue(4);
        ctl<QCheckBox>(d, "Check9")->setChecked(true);
        EXPECT_TRUE(ctl<QLineEdit>(d, "txtAltDir")->isEnabled());

        // Fields that cannot be used: a message, nothing stored, the dialog stays open.
        const struct
        {
            const char *port;
            const char *dir;
        } bad[] = {{"ftp", "www"}, {"70000", "www"}, {"22", "www\r\nDELE index.html"}, {"22", "www\n"}};
        // Each bad row gives one prompt, leaves the dialog open on the Publish page with result 0,
        // and stores nothing, so host is still empty. The rows are a non-numeric port, a port
        // above 65535, a directory holding CR LF and a second command, and one ending in LF.
        for (const auto &row : bad) {
            prompts.clear();
            ctl<QLineEdit>(d, "txtPort")->setText(QString::fromLatin1(row.port));
            ctl<QLineEdit>(d, "txtAltDir")->setText(QString::fromLatin1(row.dir));
            click(d, "cmdOK");
            EXPECT_EQ(prompts.asked.size(), 1) << row.port;
            EXPECT_EQ(d->result(), 0) << row.port;
            EXPECT_EQ(d->shownPage(), PropSheet::Publish);
            EXPECT_TRUE(s.host.isEmpty());
        }
        prompts.clear();
        ctl<QLineEdit>(d, "txtPort")->setText(QStringLiteral("2222"));
        ctl<QLineEdit>(d, "txtAltDir")->setText(QStringLiteral("../"));
        click(d, "cmdOK");
        EXPECT_EQ(prompts.asked.size(), 0) << prompts.lastMessage().toStdString();
        EXPECT_EQ(d->result(), QDialog::Accepted);
    }
    EXPECT_EQ(s.host, host);
    EXPECT_EQ(s.userId, QStringLiteral("webmaster"));
    EXPECT_EQ(s.alternateDirectory, QStringLiteral("../"));
    EXPECT_EQ(s.ftpSecurity, Settings::FtpSecurity::Sftp);
    EXPECT_EQ(s.ftpPort, 2222);
    EXPECT_FALSE(s.ftpPassive);
    EXPECT_EQ(s.simultaneousUploads, 4);
    // In the secret service at once, not in the settings.
    QString stored;
    // A failure here with this hint means the keyring could not be reached, not that the dialog
    // failed to store the password.
    ASSERT_EQ(PasswordStore::read(PasswordStore::account(QStringLiteral("webmaster"), host), &stored),
              PasswordStore::Result::Ok)
        << "no unlocked secret service on the session bus; run the suite through scripts/run-tests.sh";
    EXPECT_EQ(stored, QStringLiteral("s3cret-in-keyring"));
    ASSERT_TRUE(w->close());
    // With the password in the keyring, the settings store holds an empty password value.
    EXPECT_EQ(RegGetString(QStringLiteral("\\remote"), QStringLiteral("password")), QString());

    // A hand-edited directory holding a line break is refused when the page is applied.
    ASSERT_TRUE(RegSetString(QStringLiteral("\\remote"), QStringLiteral("Alternate Directory"),
                             QStringLiteral("www\nDELE index.html")));
    {
        // The hand-edited directory ticks Check9 when the page opens. Apply refuses it with the
        // message, and the stored value stays until the clean "../" is applied.
        startWindow();
        auto d = open(PropSheet::Publish);
        EXPECT_TRUE(ctl<QCheckBox>(d, "Check9")->isChecked());
        prompts.clear();
        click(d, "cmdApply");
        EXPECT_EQ(prompts.lastMessage(),
                  QStringLiteral("The remote directory can not hold line breaks or other control characters."));
        EXPECT_EQ(settings().alternateDirectory, QStringLiteral("www\nDELE index.html")); // unchanged
        ctl<QLineEdit>(d, "txtAltDir")->setText(QStringLiteral("../"));
        click(d, "cmdApply");
        ASSERT_TRUE(w->close());
    }

    // Reopened: the stored directory ticks the box; clearing it puts "public_html" back.
    startWindow();
    auto d = open(PropSheet::Publish);
    // The password box is filled from the keyring when the page opens.
    EXPECT_EQ(ctl<QLineEdit>(d, "txtPassword")->text(), QStringLiteral("s3cret-in-keyring"));
    EXPECT_TRUE(ctl<QCheckBox>(d, "Check9")->isChecked());
    EXPECT_EQ(ctl<QLineEdit>(d, "txtAltDir")->text(), QStringLiteral("../"));
    EXPECT_EQ(ctl<QLineEdit>(d, "txtPort")->text(), QStringLiteral("2222"));
    // Clearing Check9 puts "public_html" back and disables the box, and Apply stores that value.
    ctl<QCheckBox>(d, "Check9")->setChecked(false);
    EXPECT_EQ(ctl<QLineEdit>(d, "txtAltDir")->text(), QStringLiteral("public_html"));
    EXPECT_FALSE(ctl<QLineEdit>(d, "txtAltDir")->isEnabled());
    click(d, "cmdApply");
    EXPECT_EQ(settings().alternateDirectory, QStringLiteral("public_html"));
    PasswordStore::remove(PasswordStore::account(QStringLiteral("webmaster"), host));
}

} // namespace
} // namespace tw
