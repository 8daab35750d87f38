/*
 * Drives the link and font builders through the main window's commands and checks what they show
 * and what they write back into the editor. Most tests arm whenShown, trigger a command, fill the
 * dialog's controls by object name and press OK or Cancel. setMarked and marked describe the
 * editor with brackets around the selection, and empty brackets for an empty one. Some tests build
 * LinkBuilder or FontMaker directly on the editor instead, so they can reach focus, mouse and
 * refill behaviour without a modal loop. The prompts recorded by the scripted answers show which
 * messages each path raised.
 */
#include "builderstest.h"

#include "app/mainwindow.h"
#include "authoring/tagvocabulary.h"
#include "builders/fontmaker.h"
#include "builders/linkbuilder.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace tw;

namespace {

class LinkFontTest : public test::BuilderWindowTest
{
protected:
    // Shorthands over ctl, where the name is the control's object name and a missing control is
    // reported with that name.
    QLineEdit *edit(QWidget *d, const char *name) { return ctl<QLineEdit>(d, name); }
    QString labelText(QWidget *d, const char *name) { return ctl<QLabel>(d, name)->text(); }
};

// Later tests trigger each of these actions: the first two open the link builder, mnuImage and
// tagButton5 open the font builder, and mnuPageWiz opens the page wizard.
TEST_F(LinkFontTest, BuilderItemsAreOffered)
{
    for (const char *name : {"TagInsertLink", "tagButton7", "mnuImage", "tagButton5", "mnuPageWiz"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
}

// An empty selection between a and b, so every text box should open blank.
TEST_F(LinkFontTest, LinkBuilderLooksAsDescribed)
{
    setMarked("a[]b");
    ASSERT_TRUE(whenShown([this] { action("TagInsertLink")->trigger(); }, [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("frmLink"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Link Builder"));
        const struct { const char *name; QString text; } labels[] = {
            {"Label1", "URL:"},
            {"Label2", "Text:"},
            {"Label4", "Name:"},
            {"Label5", "Target:"},
            {"Label7", "Enter text to display in the statusbar when the mouse is moved over this link."},
            {"Label3", "The URL and Text paramaters of the <A> Tag are the ones most commonly used. The URL is the where "
                       "the link will take you when clicked and the text is what the link will say."},
            {"Label6", "The NAME paramater is mostly used for Scripts and the Target Parameter is used to Show the URL "
                       "in a different Frame. Both can be left blank,"},
        };
        for (const auto &l : labels) {
            EXPECT_EQ(labelText(d, l.name), l.text) << l.name;
            // "<A>" is shown as written, never read as markup.
            EXPECT_EQ(ctl<QLabel>(d, l.name)->textFormat(), Qt::PlainText) << l.name;
        }
        // Titles are gathered in findChildren order, so the comparison also depends on the order
        // the frames sit among the dialog's children.
        QStringList frames;
        for (QGroupBox *g : d->findChildren<QGroupBox *>())
            frames << g->title();
        EXPECT_EQ(frames, (QStringList{"URL Params", "Extra Params"}));
        EXPECT_EQ(ctl<QPushButton>(d, "Command1")->text(), QStringLiteral("&OK"));
        EXPECT_EQ(ctl<QPushButton>(d, "Command2")->text(), QStringLiteral("&Cancel"));
        EXPECT_TRUE(ctl<QFrame>(d, "Frame3"));
        for (const char *name : {"Text1", "Text2", "Text3", "Text4", "Text5"})
            EXPECT_EQ(edit(d, name)->text(), QString()) << name; // nothing was selected
        // Equal cache keys mean the dialog carries the main window's own icon data, not just a
        // similar picture.
        EXPECT_EQ(d->windowIcon().cacheKey(), w->windowIcon().cacheKey());
    }));
}

TEST_F(LinkFontTest, LinkReplacesTheSelectionWhateverTheTextBoxHolds)
{
    // Each row gives the command, the editor before it, the edits made in the dialog, and the
    // editor afterwards. Taken together, the rows show that the link text comes from Text2, that
    // empty boxes add no attribute, and that the new tag replaces the selection with an empty
    // selection left after the closing tag.
    const struct {
        const char *item;
        QString marked;
        std::function<void(QDialog *)> fill;
        QString expected;
    } cases[] = {
        {"TagInsertLink", "go [here] now",
         [this](QDialog *d) {
             // Text2 opens already holding the selected text.
             EXPECT_EQ(edit(d, "Text2")->text(), QStringLiteral("here"));
             edit(d, "Text1")->setText(QStringLiteral("page.htm"));
         },
         "go <A HREF=\"page.htm\">here</a>[] now"},
        {"tagButton7", "go [here] now",
         [this](QDialog *d) {
             edit(d, "Text1")->setText(QStringLiteral("u"));
             // The box's own content wins over the selection. Its double blank collapses to one
             // and the blank before '>' goes, giving 'over there>'. Attributes come out as HREF,
             // NAME, OnMouseOver, and the empty Text4 adds none.
             edit(d, "Text2")->setText(QStringLiteral("over  there >"));
             edit(d, "Text3")->setText(QStringLiteral("n"));
             edit(d, "Text5")->setText(QStringLiteral("s"));
         },
         "go <A HREF=\"u\" NAME=\"n\" OnMouseOver=\"window.status='s';\">over there></a>[] now"},
        // A selection over several lines keeps its line breaks in the link text.
        {"TagInsertLink", "<P>[one\r\ntwo  three]</P>",
         [this](QDialog *d) { edit(d, "Text1")->setText(QStringLiteral("u")); },
         "<P><A HREF=\"u\">one\r\ntwo three</a>[]</P>"},
        {"TagInsertLink", "x[]y",
         [this](QDialog *d) {
             edit(d, "Text1")->setText(QStringLiteral("u"));
             // With no selection the link wraps nothing, and TARGET follows HREF.
             edit(d, "Text4")->setText(QStringLiteral("_top"));
         },
         "x<A HREF=\"u\" TARGET=\"_top\"></a>[]y"},
    };
    for (const auto &c : cases) {
        setMarked(c.marked);
        // The dialog must be hidden after OK; otherwise whenShown would reject it itself.
        ASSERT_TRUE(whenShown([&] { action(c.item)->trigger(); }, [&](QDialog *d) {
            c.fill(d);
            click(d, "Command1");
            EXPECT_FALSE(d->isVisible());
        }));
        EXPECT_EQ(marked(), c.expected) << c.item;
        // Every insertion marks the document changed.
        EXPECT_TRUE(w->document()->isDirty());
    }
    // None of the four rows raised a message box.
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(LinkFontTest, LinkKeepsAWholeSelectionLongerThanATextBoxsDefaultLimit)
{
    // Builds exactly 40008 characters of CR LF lines, past QLineEdit's default maximum length of
    // 32767. Text2 must keep every character, and the whole text must land inside the link.
    QString text;
    while (text.size() < 40008)
        text += QStringLiteral("word %1 of a long page\r\n").arg(text.size());
    text.truncate(40008);
    setMarked(QStringLiteral("<P>[") + text + QStringLiteral("]</P>"));
    ASSERT_TRUE(whenShown([this] { action("TagInsertLink")->trigger(); }, [&](QDialog *d) {
        EXPECT_EQ(edit(d, "Text2")->text().size(), text.size());
        edit(d, "Text1")->setText(QStringLiteral("u"));
        click(d, "Command1");
    }));
    EXPECT_EQ(marked(), QStringLiteral("<P><A HREF=\"u\">") + text + QStringLiteral("</a>[]</P>"));
}

// Text3 gets a value and the focus before OK, so the test can see that a missing URL sends focus
// back to Text1 and keeps what was typed elsewhere.
TEST_F(LinkFontTest, LinkWithoutUrlAsksAndStaysOpen)
{
    setMarked("a[bc]d");
    ASSERT_TRUE(whenShown([this] { action("TagInsertLink")->trigger(); }, [&](QDialog *d) {
        edit(d, "Text3")->setText(QStringLiteral("n"));
        edit(d, "Text3")->setFocus();
        click(d, "Command1");
        EXPECT_EQ(prompts.asked,
                  QList{test::ScriptedPrompts::message(
                      QStringLiteral("Please enter a URL.. The URL is the only paramater that is mandatory."),
                      QStringLiteral("Insert Link"), 64)});
        // The refused OK neither closes the dialog nor touches the selection. The second OK then
        // writes both HREF and the NAME typed before it.
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->focusWidget(), edit(d, "Text1"));
        EXPECT_EQ(marked(), QStringLiteral("a[bc]d"));
        // With a URL the same dialog goes on.
        edit(d, "Text1")->setText(QStringLiteral("u"));
        click(d, "Command1");
        EXPECT_FALSE(d->isVisible());
    }));
    EXPECT_EQ(marked(), QStringLiteral("a<A HREF=\"u\" NAME=\"n\">bc</a>[]d"));
}

// Presses Cancel in both builders for every command that opens them. The editor is marked clean
// first, so any write would leave it dirty.
TEST_F(LinkFontTest, CancelLeavesTheEditorUntouched)
{
    for (const char *item : {"TagInsertLink", "tagButton7", "mnuImage", "tagButton5"}) {
        setMarked("a[bc]d");
        w->document()->setDirty(false);
        ASSERT_TRUE(whenShown([&] { action(item)->trigger(); }, [&](QDialog *d) {
            // Only the link builder has a Text1; for the font builder this step is skipped.
            if (auto *url = d->findChild<QLineEdit *>(QStringLiteral("Text1")))
                url->setText(QStringLiteral("u"));
            click(d, "Command2");
            EXPECT_FALSE(d->isVisible());
        })) << item;
        EXPECT_EQ(marked(), QStringLiteral("a[bc]d")) << item;
        EXPECT_FALSE(w->document()->isDirty()) << item;
    }
}

// Builds the link builder directly and non-modally, so the test can move focus between its boxes
// and drive real mouse clicks.
TEST_F(LinkFontTest, LinkTextBoxesSelectTheirWholeTextOnFocus)
{
    setMarked("a[some text]b");
    LinkBuilder d(rich, QStringLiteral("\""), w.get());
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    for (const char *name : {"Text1", "Text3", "Text4", "Text5"})
        edit(&d, name)->setText(QStringLiteral("value of ") + QLatin1String(name));
    // Text2 comes first and last, so every box, including the one holding the selection, is
    // entered from another box. Placing the cursor at 2 clears any earlier selection, so a
    // whole-text selection can only come from the focus change. The short wait lets queued events
    // run.
    for (const char *name : {"Text2", "Text1", "Text3", "Text4", "Text5", "Text2"}) {
        QLineEdit *e = edit(&d, name);
        e->setCursorPosition(2);
        e->setFocus(Qt::TabFocusReason);
        QTest::qWait(20);
        EXPECT_TRUE(e->hasFocus()) << name;
        EXPECT_EQ(e->selectedText(), e->text()) << name;
        EXPECT_FALSE(e->text().isEmpty()) << name;
    }
    // A click into a box selects it whole too, once the click has placed the caret.
    QLineEdit *target = edit(&d, "Text4");
    // x = 5 puts the caret near the start of the text; the box must still end up fully selected
    // once the press and release are done.
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(5, target->height() / 2));
    QTest::qWait(20);
    EXPECT_EQ(target->selectedText(), target->text());
}

class FontMakerTest : public LinkFontTest
{
protected:
    // Item texts in list order, so comparisons also check the order.
    static QStringList items(QComboBox *combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out << combo->itemText(i);
        return out;
    }
};

// Opened from mnuImage, every box starts ticked, with Relative, +1 and the first face chosen, so
// pressing OK at once writes all five properties.
TEST_F(FontMakerTest, OpensWithEveryPropertyTickedAndWritesThemAll)
{
    setMarked("a[S]b");
    // The expected face list comes from the installed families through the same vocabulary call,
    // so the test holds on any machine. With no families the combo has no current item and FACE is
    // written empty.
    const QStringList fonts = TagVocabulary::fontFaceNames(QFontDatabase::families());
    ASSERT_TRUE(whenShown([this] { action("mnuImage")->trigger(); }, [&](QDialog *d) {
        EXPECT_EQ(d->objectName(), QStringLiteral("FontMaker"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Font Builder"));
        const struct { const char *name; QString caption; } boxes[] = {
            {"Check1", "Size"}, {"Check2", "Face/Name"}, {"Check3", "Color"}, {"Check4", "Bold"}, {"Check5", "Italic"}};
        for (const auto &b : boxes) {
            EXPECT_EQ(ctl<QCheckBox>(d, b.name)->text(), b.caption);
            EXPECT_TRUE(ctl<QCheckBox>(d, b.name)->isChecked()) << b.name;
        }
        EXPECT_EQ(ctl<QRadioButton>(d, "Option1")->text(), QStringLiteral("Relative"));
        EXPECT_TRUE(ctl<QRadioButton>(d, "Option1")->isChecked());
        EXPECT_EQ(ctl<QRadioButton>(d, "Option2")->text(), QStringLiteral("Fixed"));
        EXPECT_EQ(items(ctl<QComboBox>(d, "Combo2")), (QStringList{"-3", "-2", "-1", "+1", "+2", "+3"}));
        EXPECT_EQ(ctl<QComboBox>(d, "Combo2")->currentText(), QStringLiteral("+1"));
        EXPECT_EQ(items(ctl<QComboBox>(d, "Combo1")), fonts);
        EXPECT_EQ(ctl<QComboBox>(d, "Combo1")->currentIndex(), fonts.isEmpty() ? -1 : 0);
        EXPECT_EQ(labelText(d, "Label2"),
                  QStringLiteral("Remember that you should only check the properties of the font tag that you want applied."));
        EXPECT_EQ(ctl<QPushButton>(d, "Command1")->text(), QStringLiteral("OK"));
        EXPECT_EQ(ctl<QPushButton>(d, "Command2")->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(ctl<QFrame>(d, "Frame2"));
        click(d, "Command1");
    }));
    const QString face = fonts.isEmpty() ? QString() : fonts.first();
    // Italic wraps bold, which wraps FONT, and the attributes come as FACE, SIZE, COLOR. The face
    // is quoted and the size is not, and the untouched colour is black.
    EXPECT_EQ(marked(), QStringLiteral("a<i><B><FONT FACE=\"") + face
                            + QStringLiteral("\" SIZE=+1 COLOR=\"#000000\">S</FONT></B></i>[]b"));
}

// A far item is chosen before each mode switch, to show the refill drops the old position. Fixed
// lists 1 to 7 and selects '4'; Relative lists six offsets and selects '+1'. Both are at index 3.
TEST_F(FontMakerTest, SizeModesRefillTheListAndSelectTheFourthItem)
{
    setMarked("[S]");
    FontMaker d(rich, QStringLiteral("\""), w.get());
    auto *sizes = ctl<QComboBox>(&d, "Combo2");
    sizes->setCurrentIndex(0);
    ctl<QRadioButton>(&d, "Option2")->click();
    EXPECT_EQ(items(sizes), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("4"));
    sizes->setCurrentIndex(6);
    ctl<QRadioButton>(&d, "Option1")->click();
    EXPECT_EQ(items(sizes), (QStringList{"-3", "-2", "-1", "+1", "+2", "+3"}));
    EXPECT_EQ(sizes->currentText(), QStringLiteral("+1"));
    ctl<QRadioButton>(&d, "Option2")->click();
    // Only "Size" ticked, fixed sizes.
    for (const char *name : {"Check2", "Check3", "Check4", "Check5"})
        ctl<QCheckBox>(&d, name)->click();
    click(&d, "Command1");
    // Fixed mode after a refill writes SIZE=4 with no other attribute and nothing wrapped around
    // FONT.
    EXPECT_EQ(marked(), QStringLiteral("<FONT SIZE=4>S</FONT>[]"));
}

// Every box starts ticked, so the first click clears it and the second restores it. After each
// click every control in all is checked: a control the box owns follows the box, and any other
// stays enabled because the other boxes are still ticked. For example, clearing Check1 disables
// Option1, Option2 and Combo2 while Combo1 and Label1 stay enabled; Check4 and Check5 own nothing.
TEST_F(FontMakerTest, BoxesEnableTheirControls)
{
    FontMaker d(rich, QStringLiteral("\""), w.get());
    const struct { const char *box; QList<const char *> controls; } rows[] = {
        {"Check1", {"Option1", "Option2", "Combo2"}},
        {"Check2", {"Combo1"}},
        {"Check3", {"Label1"}},
        {"Check4", {}},
        {"Check5", {}},
    };
    const QList<const char *> all = {"Option1", "Option2", "Combo2", "Combo1", "Label1"};
    for (const auto &row : rows) {
        for (bool on : {false, true}) {
            ctl<QCheckBox>(&d, row.box)->click();
            EXPECT_EQ(ctl<QCheckBox>(&d, row.box)->isChecked(), on);
            for (const char *name : all)
                EXPECT_EQ(ctl<QWidget>(&d, name)->isEnabled(), on || !row.controls.contains(name))
                    << row.box << " " << on << " " << name;
        }
    }
}

// Leaves only Color ticked. The swatch is clicked with the mouse, and each click takes the next
// queued colour answer.
TEST_F(FontMakerTest, SwatchChoosesThroughTheColourDialog)
{
    setMarked("[S]");
    FontMaker d(rich, QStringLiteral("\""), w.get());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    for (const char *name : {"Check1", "Check2", "Check4", "Check5"})
        ctl<QCheckBox>(&d, name)->click();
    QWidget *swatch = ctl<QWidget>(&d, "Label1");
    auto clickSwatch = [&] { QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center()); };

    prompts.answerColour(QColor(255, 0, 0));
    clickSwatch();
    prompts.answerColour(QColor()); // cancelled: the colour stays
    clickSwatch();
    // The dialog opens on the current colour written in lower-case hex, while the tag later uses
    // upper case. The cancelled second pick leaves red in place.
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].kind, QStringLiteral("colour"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("#000000"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("#ff0000"));
    // A cleared "Color" box leaves the swatch deaf.
    ctl<QCheckBox>(&d, "Check3")->click();
    // A disabled swatch ignores the click, so no third colour prompt is recorded.
    clickSwatch();
    EXPECT_EQ(prompts.asked.size(), 2);
    ctl<QCheckBox>(&d, "Check3")->click();
    click(&d, "Command1");
    EXPECT_EQ(marked(), QStringLiteral("<FONT COLOR=\"#FF0000\">S</FONT>[]"));
}

// tagButton5 is another way into the font builder. With every box cleared, OK only raises the
// message and the dialog stays up.
TEST_F(FontMakerTest, NothingTickedAsksAndStaysOpen)
{
    setMarked("a[S]b");
    ASSERT_TRUE(whenShown([this] { action("tagButton5")->trigger(); }, [&](QDialog *d) {
        for (const char *name : {"Check1", "Check2", "Check3", "Check4", "Check5"})
            ctl<QCheckBox>(d, name)->click();
        click(d, "Command1");
        EXPECT_EQ(prompts.asked,
                  QList{test::ScriptedPrompts::message(
                      QStringLiteral("No options selected! Make sure you check any options you want to apply to the Tag."),
                      QStringLiteral("FONT"), 16)});
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(marked(), QStringLiteral("a[S]b"));
        ctl<QCheckBox>(d, "Check4")->click();
        click(d, "Command1");
        EXPECT_FALSE(d->isVisible());
    }));
    // Bold alone still writes a bare FONT tag inside B.
    EXPECT_EQ(marked(), QStringLiteral("a<B><FONT>S</FONT></B>[]b"));
}

} // namespace
