/*
 * Checks the authoring side of the main window: the HTML menu tree and the tag toolbar, the
 * commands that wrap or replace the selection, the colour and anchor prompts, the custom tags
 * file, and re-colouring. Each test drives the fixture's window `w` and editor `rich`. It sets
 * text with the selection marked by brackets, triggers actions looked up by object name, and
 * compares the marked text, the menus or the editor styles afterwards. Answers to prompts are
 * queued on `prompts` before the action that asks for them. Tests that need a ct.dat file write it
 * first and then call startWindow so the menu is built from it.
 */
#include "app/mainwindow.h"
#include "authoring/authoringcommands.h"
#include "authoring/colourcoder.h"
#include "authoring/colourcoding.h"
#include "document/documentcodec.h"
#include "document/documentsession.h"
#include "document/tagpopup.h"
#include "platform/editorcontrol.h"
#include "support/docgen.h"
#include "support/windowtest.h"

#include <QAction>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolBar>

#include <algorithm>

using namespace tw;

namespace {

class AuthoringWindowTest : public test::WindowTest
{
protected:
    // All actions that share one object name, in the order findChildren returns them. The tests
    // use this for control arrays such as mnuCol, fattrib and Custom.
    QList<QAction *> items(const char *name) const { return w->findChildren<QAction *>(QLatin1String(name)); }
    // Style of character `ch`. The editor's styleAt takes a byte offset, so the character index is
    // converted first; in UTF-8 a two-byte character before it moves the offset by two.
    int styleAt(qsizetype ch) const { return rich->styleAt(rich->charToByte(ch)); }
};

TEST_F(AuthoringWindowTest, HtmlMenuTree)
{
    QMenu *html = menu("tagLinks");
    ASSERT_TRUE(html);
    QStringList top;
    // Separators are recorded as "-" so the expected list shows where each group break falls.
    for (QAction *a : html->actions())
        top << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(top, (QStringList{"&Font Faces", "Font Colors", "Font Sizes", "Font Attributes", "-",
                                "BLINK (Netscape only)", "MARQUEE (IE only)", "-", "&Quick Stuff", "Builders", "&mISC",
                                "Custom Tags"}));
    // The last submenu is the Custom Tags menu itself, which also stays on the menu bar.
    EXPECT_EQ(html->actions().last()->menu(), menu("mnuCustomTags"));
    QStringList bar;
    for (QAction *a : w->menuBar()->actions())
        bar << a->text();
    EXPECT_TRUE(bar.contains(QStringLiteral("&Custom Tags")));

    // Captions are compared as the menu holds them, with their & accelerator marks; "&&" is a
    // literal ampersand in a caption.
    const struct { const char *menu; QStringList captions; } submenus[] = {
        {"tagQuickStuff", {"Quick &Link", "Quick &Anchor", "-", "Quick &VBScript", "Quick &JavaScript", "-",
                           "Quick &Color Code"}},
        {"mnuBUILDERS", {"&Project Builder", "-", "&Page Builder", "&Link Builder", "&Image Builder", "&Font Builder"}},
        {"mnumISCtags", {"&Comment (<!--)", "&Line Break (BR)", "&Horizontal Rule (HR)", "-", "> (&&gt)", "< (&&lt)",
                         "&& (&&amp)", "\u00A9 (&&copy)", "\u00AE (&&reg)", "\u00A3 (&&pound)", "\u00B6 (&&para)",
                         "Non Breaking Space (&&nbsp)"}},
        {"mnuFSize", {"+3", "+2", "+1", "-1", "-2", "-3"}},
        {"mnuFontAttrib", {"Bold (<B>)", "Italic (<i>)", "Underline (<U>)", "Strike Thru (<STRIKE>)",
                           "SuperScript (<SUP>)", "SubScript (<SUB>)"}},
    };
    for (const auto &s : submenus) {
        QStringList captions;
        for (QAction *a : menu(s.menu)->actions())
            captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(captions, s.captions) << s.menu;
    }
    // These only check that each menu exists under its object name, since the tests look menus up
    // that way.
    for (const char *name : {"mnuFONTS", "mnuFontColors", "mnuFSize", "mnuFontAttrib", "tagQuickStuff", "mnuBUILDERS",
                             "mnumISCtags", "mnuCustomTags"})
        EXPECT_TRUE(menu(name)) << name;
    for (const char *name : {"mnuB11", "mnuOtherFontColor", "mnuB99", "mnuBLINK", "mnuMARQUEE", "mnuB98",
                             "tagQuickLink", "tagAnchor", "mnuB12", "mnuQVBScript", "mnuQJScript", "mnuB56",
                             "mnuInsertColorCode", "mnuBuilder", "mnuB13", "mnuPageWiz", "TagInsertLink",
                             "mnuImageBuilder", "mnuImage", "tagComment", "tagLineBreak", "tagHR", "mnuB14", "tagGT",
                             "tagLT", "tagAMP", "tagCOPYRIGHT", "tagREGISTERED", "tagPOUND", "tagPARA", "tagnbsp"})
        EXPECT_TRUE(action(name)) << name;
    QStringList colours;
    for (QAction *a : items("mnuCol"))
        colours << a->text();
    EXPECT_EQ(colours, (QStringList{"Black", "Navy", "Pine Green", "Teal", "Maroon", "Dark Purple", "Baby Poop Yellow",
                                    "Dim Gray", "Gray", "Blue", "Green", "Aqua", "Red", "Purple", "Yellow", "White"}));
    // The sixteen named colours leave two more entries in the Font Colors menu.
    EXPECT_EQ(menu("mnuFontColors")->actions().size(), 18);
    EXPECT_EQ(action("tagComment")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(action("tagLineBreak")->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    for (const char *name : {"mnuBuilder", "mnuPageWiz", "TagInsertLink", "mnuImage", "mnuImageBuilder"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(action("mnuReColorText")->isEnabled());
    EXPECT_TRUE(action("mnuDefineCustom")->isEnabled());
    EXPECT_EQ(action("mnuReColorText")->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(AuthoringWindowTest, CommandsWrapOrReplaceTheSelection)
{
    // Each case gives an action, or an item of a control array by index, the text selected between
    // the brackets, and the expected marked text. For example, fattrib 0 with nothing selected
    // gives "a<B></B>[]b": the empty pair goes in and the caret lands after it. tagCOPYRIGHT
    // replaces "S" with "&copy".
    const struct {
        const char *name;
        int index; // item of a control array, or -1
        QString selected;
        QString expected;
    } cases[] = {
        {"fattrib", 0, "", "a<B></B>[]b"},
        {"fattrib", 1, "S", "a<i>S</i>[]b"},
        {"mnuFS", 1, "S", "a<FONT SIZE=\"+2\">S</FONT>[]b"},
        {"mnuCol", 1, "S", "a<FONT COLOR=\"#000080\">S</FONT>[]b"},
        {"tagQuickLink", -1, "S", "a<A HREF=\"\">S</a>[]b"},
        {"tagCOPYRIGHT", -1, "S", "a&copy[]b"},
        {"tagnbsp", -1, "", "a&nbsp[]b"},
        {"tagComment", -1, "S", "a<!--S-->[]b"},
        {"tagLineBreak", -1, "S", "a<BR>[]b"},
        {"mnuBLINK", -1, "S", "a<BLINK>S</BLINK>[]b"},
        {"mnuQVBScript", -1, "",
         "a<SCRIPT LANGUAGE=\"VBScript\">\r\n<!--////////////// Begin VBScript //////////////\r\n\r\n\r\n"
         "'//////////////// End VBScript //////////////-->\r\n</SCRIPT>[]b"},
    };
    for (const auto &c : cases) {
        setMarked(QStringLiteral("a[") + c.selected + QStringLiteral("]b"));
        // QList::value gives null for an index past the array's end, so a missing item fails the
        // ASSERT below instead of crashing.
        QAction *a = c.index < 0 ? action(c.name) : items(c.name).value(c.index);
        ASSERT_TRUE(a) << c.name;
        a->trigger();
        EXPECT_EQ(marked(), c.expected) << c.name << " " << c.index;
    }
    // Checked once, after all cases have run: the edits leave the document modified.
    EXPECT_TRUE(w->document()->isDirty());
}

TEST_F(AuthoringWindowTest, ShortcutsReachTheCommandsFromTheEditor)
{
    // Window shortcuts fire only in an active window, so the window is shown and activated before
    // any key is sent.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->rich()->setFocus();
    setMarked(QStringLiteral("a[S]b"));
    QTest::keyClick(w->rich(), Qt::Key_Q, Qt::ControlModifier);
    QTest::keyClick(w->rich(), Qt::Key_B, Qt::ControlModifier);
    // Ctrl+Q comments out "S" and leaves the caret after it, so Ctrl+B puts the break there
    // instead of replacing the text.
    EXPECT_EQ(marked(), QStringLiteral("a<!--S--><BR>[]b"));
}

TEST_F(AuthoringWindowTest, ColourDialogCommands)
{
    setMarked(QStringLiteral("a[S]b"));
    prompts.answerColour(QColor()); // cancelled
    action("mnuOtherFontColor")->trigger();
    // A cancelled dialog leaves both the selection and the plain text untouched.
    EXPECT_EQ(marked(), QStringLiteral("a[S]b"));
    EXPECT_EQ(w->rich()->text(), QStringLiteral("aSb"));

    prompts.answerColour(QColor(255, 128, 0));
    action("mnuOtherFontColor")->trigger();
    EXPECT_EQ(marked(), QStringLiteral("a<FONT COLOR=\"#FF8000\">S</FONT>[]b"));
    EXPECT_EQ(authoring()->lastColour(), QColor(255, 128, 0));

    setMarked(QStringLiteral("a[S]b"));
    prompts.answerColour(QColor(0, 0, 255));
    // tagButton6 inserts the chosen colour as a bare hex code, replacing the selection.
    w->findChild<QAction *>(QStringLiteral("tagButton6"))->trigger();
    EXPECT_EQ(marked(), QStringLiteral("a#0000FF[]b"));
    // Three dialogs were shown: two from mnuOtherFontColor and one from tagButton6. The text of
    // each entry in asked is the colour that dialog started from.
    ASSERT_EQ(prompts.asked.size(), 3);
    // Each showing starts from the last colour chosen in the run; a cancel keeps it.
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("#000000"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("#000000"));
    // "#ff8000" is 255,128,0 in lower-case hex: the colour picked in the second showing.
    EXPECT_EQ(prompts.asked[2].text, QStringLiteral("#ff8000"));
}

TEST_F(AuthoringWindowTest, QuickAnchorAsksForAName)
{
    setMarked(QStringLiteral("a[S]b"));
    // The answers are used in order. The first is given with false and the second is an empty
    // name; neither changes the text. Only the third, "top", replaces "S" with the anchor.
    prompts.answerInput(QString(), false);
    prompts.answerInput(QString());
    prompts.answerInput(QStringLiteral("top"));
    for (int i = 0; i < 3; ++i)
        action("tagAnchor")->trigger();
    EXPECT_EQ(marked(), QStringLiteral("a<a name=top></a>[]b"));
    ASSERT_EQ(prompts.asked.size(), 3);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Quick Anchor"));
    EXPECT_EQ(prompts.asked[0].text, QStringLiteral("Enter a name for this anchor.. You can reference the anchor by "
                                                    "using the a tag as follows. \r<a href=#anchorname>TEXT</a>"));
}

TEST_F(AuthoringWindowTest, TagToolbar)
{
    auto *bar = w->findChild<QToolBar *>(QStringLiteral("Toolbar2"));
    ASSERT_TRUE(bar);
    QStringList tips;
    for (QAction *a : bar->actions())
        tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
    // Tooltips identify the toolbar actions, in order, with "-" for the separator.
    EXPECT_EQ(tips, (QStringList{"Comments Selected Text", "Inserts a Line Break", "Inserts a Horizontal Rule", "-",
                                 "Font Builder", "Insert Color Code", "Link Builder", "Image Builder"}));
    setMarked(QStringLiteral("a[S]b"));
    bar->actions()[0]->trigger();
    bar->actions()[3]->trigger(); // the separator does nothing
    bar->actions()[2]->trigger();
    // The comment from action 0 and the rule from action 2 follow each other, and the caret ends
    // up after the rule.
    EXPECT_EQ(marked(), QStringLiteral("a<!--S--><HR>[]b"));
}

TEST_F(AuthoringWindowTest, ClickOnTheTagToolbarClosesTheTagPopup)
{
    w->show();
    TagTips *tips = tagTips();
    ASSERT_TRUE(tips);
    // The popup is opened at the caret. A click at (2,2) on the tag toolbar must then close it.
    tips->ShowTipAtCaret(QStringLiteral("<B>bold</B>"));
    ASSERT_TRUE(tips->isShown());
    QTest::mouseClick(w->findChild<QToolBar *>(QStringLiteral("Toolbar2")), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(tips->isShown());
}

TEST_F(AuthoringWindowTest, LongColouringShowsProgressWithTheWaitPointer)
{
    QByteArray page;
    // About 3 MiB of tags, comments, braces and script, so that re-colouring reports its progress
    // more than once.
    while (page.size() < 3 * 1024 * 1024)
        page += "<P CLASS=\"x\">text {with} braces</P><!-- note --><script>a<b</script>\r\n";
    ASSERT_TRUE(w->document()->PutFile(writeFile(QStringLiteral("big.htm"), page)));
    auto *status = w->findChild<QStatusBar *>(QStringLiteral("Status"));
    QStringList messages;
    QList<int> cursors;
    // Each status message is stored with the override cursor's shape at that moment, or -1 when
    // none is set.
    QObject::connect(status, &QStatusBar::messageChanged, status, [&](const QString &text) {
        messages << text;
        cursors << (QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1);
    });
    w->ReColor();
    ASSERT_GE(messages.size(), 3);
    EXPECT_EQ(messages.first(), QStringLiteral("Re-Coloring text.."));
    EXPECT_EQ(messages[1], QStringLiteral("Re-Coloring Text..."));
    EXPECT_EQ(messages.last(), QStringLiteral("Finished color formatting..."));
    // Messages after the second and before the last share the same start, and each is longer than
    // the one before it.
    for (int i = 2; i + 1 < messages.size(); ++i)
        EXPECT_TRUE(messages[i].startsWith(QStringLiteral("Re-Coloring Text....")) && messages[i].size() > messages[i - 1].size());
    for (int shape : cursors)
        EXPECT_EQ(shape, int(Qt::WaitCursor));
    // Once colouring ends the wait cursor is gone, the bytes are unchanged and the editor is
    // writable again.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(w->rich()->documentBytes(), page);
    EXPECT_FALSE(w->rich()->isReadOnly());
}

TEST_F(AuthoringWindowTest, FontFacesSortedIgnoringCaseAndScrollable)
{
    const QList<QAction *> fonts = items("fonts");
    ASSERT_FALSE(fonts.isEmpty());
    // Each neighbouring pair compares as less than or equal, ignoring case, so the whole list is
    // sorted that way. data() holds the face name that goes into the page.
    for (qsizetype i = 1; i < fonts.size(); ++i)
        EXPECT_LE(fonts[i - 1]->data().toString().compare(fonts[i]->data().toString(), Qt::CaseInsensitive), 0);
    EXPECT_EQ(menu("mnuFONTS")->actions().size(), fonts.size());
    // A list longer than the screen scrolls instead of running off it.
    QMenu *faces = menu("mnuFONTS");
    faces->ensurePolished();
    // The style hint is read after ensurePolished, because the menu's style is applied at polish
    // time.
    EXPECT_TRUE(faces->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, faces));
    setMarked(QStringLiteral("a[S]b"));
    fonts[0]->trigger();
    EXPECT_EQ(w->rich()->text(), "a<FONT FACE=\"" + fonts[0]->data().toString() + "\">S</FONT>b");
    // A family installed from several foundries is one item with the family's own name: a page
    // names the face, not the font file's maker.
    QStringList names;
    for (QAction *a : fonts)
        names << a->data().toString();
    const QStringList families = QFontDatabase::families();
    // A listing such as "Name [Foundry]" is cut at " [" to get its face. If that face appears in
    // more than one listing, bare or with a foundry, the menu must hold exactly one item named
    // after the face; otherwise one item with the full family name. For example, "Sans [A]" and
    // "Sans [B]" give a single "Sans".
    for (const QString &family : families) {
        const QString face = family.section(QStringLiteral(" ["), 0, 0);
        const auto listings = std::count_if(families.begin(), families.end(), [&](const QString &f) {
            return f == face || f.startsWith(face + QStringLiteral(" ["));
        });
        if (listings > 1)
            EXPECT_EQ(names.count(face), 1) << family.toStdString();
        else
            EXPECT_EQ(names.count(family), 1) << family.toStdString();
    }
}

TEST_F(AuthoringWindowTest, CustomTagsMenuFromTheFile)
{
    // Each line holds a caption, then \x86, the begin text, then \x87 and the end text, ended by
    // CRLF. The last line "x" has no separator.
    writeFile(QStringLiteral("ct.dat"), "zed\x86<Z>\x87</Z>\r\n"
                                        "  Box\x86<TABLE><TR><TD>\x87</TD></TR></TABLE>\r\n"
                                        "a&b\x86<AB>\r\n"
                                        "x\r\n");
    startWindow();
    const QList<QAction *> custom = items("Custom");
    QStringList captions;
    for (QAction *a : custom)
        captions << a->text();
    // Captions are trimmed of leading spaces ("  Box" becomes "Box") and sorted ignoring case. "x"
    // is left out because it has no separator.
    EXPECT_EQ(captions, (QStringList{"a&b", "Box", "zed"}));
    QStringList order;
    for (QAction *a : menu("mnuCustomTags")->actions())
        order << (a->isSeparator() ? a->objectName() : a->objectName() + ":" + a->text());
    EXPECT_EQ(order, (QStringList{"Custom:a&b", "Custom:Box", "Custom:zed", "mnuB15",
                                  "mnuDefineCustom:Define Custom Tags"}));
    setMarked(QStringLiteral("a[S]b"));
    // After sorting, index 1 is Box, so its begin and end texts wrap "S".
    custom[1]->trigger();
    EXPECT_EQ(marked(), QStringLiteral("a<TABLE><TR><TD>S</TD></TR></TABLE>[]b"));
    setMarked(QStringLiteral("a[S]b"));
    custom[0]->trigger(); // no double dagger: the rest is the begin text
    EXPECT_EQ(marked(), QStringLiteral("a<AB>S[]b"));
}

TEST_F(AuthoringWindowTest, CustomTagsMenuWithoutUsableLines)
{
    const struct { const char *name; QByteArray file; } cases[] = {
        {"no file", QByteArray()},
        {"only short lines", "x\r\n \r\n"},
        {"first line has no dagger", "aaa no separator\r\nbbb\x86<B>\x87</B>\r\n"},
    };
    for (const auto &c : cases) {
        // A null QByteArray means no ct.dat is written for that case. startWindow then rebuilds
        // the window from whatever file is present.
        if (!c.file.isNull())
            writeFile(QStringLiteral("ct.dat"), c.file);
        startWindow();
        const QList<QAction *> custom = items("Custom");
        // When no line is usable, the menu holds a single disabled "None" item.
        ASSERT_EQ(custom.size(), 1) << c.name;
        EXPECT_EQ(custom[0]->text(), QStringLiteral("None")) << c.name;
        EXPECT_FALSE(custom[0]->isEnabled()) << c.name;
    }
    // Reading stops at the first line without a separator: "aaa" is kept, and "ccc", which comes
    // after the bad line, is not listed.
    writeFile(QStringLiteral("ct.dat"), "aaa\x86<A>\x87</A>\r\nbbb no separator\r\nccc\x86<C>\x87</C>\r\n");
    startWindow();
    ASSERT_EQ(items("Custom").size(), 1);
    EXPECT_EQ(items("Custom")[0]->text(), QStringLiteral("aaa"));
}

TEST_F(AuthoringWindowTest, ReColorColoursWithoutTouchingTextCaretOrDirty)
{
    const QByteArray page = "intro <B>bold</B> after <!-- note --> tail\r\n"
                            "<script>if (a < b) { c = \"\\\\\"; }</script> end\r\n";
    const QString file = writeFile(QStringLiteral("page.htm"), page);
    ASSERT_TRUE(w->document()->PutFile(file));
    // Four characters from 57 are selected. After re-colouring the caret is still at 57, but
    // nothing is selected.
    rich->setSelection(57, 4);
    // Styling alone must emit no text change and no dirty-flag change, so both signals are
    // counted.
    QSignalSpy changed(rich, &EditorControl::textChanged);
    QSignalSpy dirty(w->document(), &DocumentSession::dirtyChanged);

    action("mnuReColorText")->trigger();

    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(dirty.count(), 0);
    EXPECT_FALSE(w->document()->isDirty());
    EXPECT_EQ(rich->selStart(), 57);
    EXPECT_EQ(rich->selLength(), 0);
    EXPECT_EQ(rich->documentBytes(), page);
    EXPECT_EQ(statusText(), QStringLiteral("Finished color formatting..."));

    const QString text = rich->text();
    // Style of the first occurrence of `needle`, shifted by `offset` characters; for example,
    // at("<B>", 2) is the ">".
    auto at = [&](const char *needle, int offset = 0) { return styleAt(text.indexOf(QLatin1String(needle)) + offset); };
    // Text before the first tag keeps the automatic style rather than Plain.
    EXPECT_EQ(at("intro"), ColourCoder::kAutomaticStyle);
    EXPECT_EQ(at("<B>"), ColourCoding::Tag);
    EXPECT_EQ(at("<B>", 2), ColourCoding::Tag);
    EXPECT_EQ(at("bold"), ColourCoding::Plain);
    EXPECT_EQ(at("note"), ColourCoding::Comment);
    EXPECT_EQ(at("tail"), ColourCoding::Plain);
    EXPECT_EQ(at("<script>"), ColourCoding::Script);
    EXPECT_EQ(at("a < b"), ColourCoding::Script);
    // Offset 8 is the closing ">" of "</script>", which is still coloured as Script.
    EXPECT_EQ(at("</script>", 8), ColourCoding::Script);
    EXPECT_EQ(at(" end"), ColourCoding::Plain);
    for (int style : {int(ColourCoding::Tag), int(ColourCoding::Plain), ColourCoder::kAutomaticStyle})
        EXPECT_EQ(rich->stylePointSize(style), 9);
    EXPECT_EQ(rich->styleForeground(ColourCoding::Tag), QColor(0, 0, 127));
    EXPECT_EQ(rich->styleForeground(ColourCoding::Script), QColor(0, 127, 0));
    EXPECT_EQ(rich->styleForeground(ColourCoding::Comment), QColor(127, 127, 127));

    // Typing into coloured text takes the look of the text before it.
    rich->setSelStart(text.indexOf(QLatin1String("<B>")) + 1);
    rich->setSelText(QStringLiteral("Z"));
    EXPECT_EQ(styleAt(text.indexOf(QLatin1String("<B>")) + 1), ColourCoding::Tag);
    rich->setSelStart(0);
    rich->setSelText(QStringLiteral("Y"));
    // Text typed at the very start has nothing before it, so it gets the automatic style.
    EXPECT_EQ(styleAt(0), ColourCoder::kAutomaticStyle);
    w->document()->setDirty(false);

    // Opening a document shows it uncoloured again.
    ASSERT_TRUE(w->document()->PutFile(writeFile(QStringLiteral("other.htm"), "<B>x</B>")));
    // The newly loaded text, and text typed into it, are all style 0 until re-coloured.
    EXPECT_EQ(styleAt(0), 0);
    EXPECT_EQ(styleAt(4), 0);
    rich->setSelStart(1);
    rich->setSelText(QStringLiteral("Z"));
    EXPECT_EQ(styleAt(1), 0);
    w->ReColor();
    ASSERT_TRUE(w->document()->PutFile(file));

    // A modified document stays modified.
    rich->setSelStart(0);
    rich->setSelText(QStringLiteral("x"));
    ASSERT_TRUE(w->document()->isDirty());
    // Re-colouring after an edit keeps the dirty flag, and keeps the caret at 1, just after the
    // typed "x".
    w->ReColor();
    EXPECT_TRUE(w->document()->isDirty());
    EXPECT_EQ(rich->selStart(), 1);
}

TEST_F(AuthoringWindowTest, ReColorPiecesCountCharacters)
{
    // A comment opener is a comment only when it lies inside one 900-character piece. Here it
    // starts at character 898 and ends at 901, straddling the boundary, in both documents; in the
    // UTF-8 one it starts past byte 900, which is no boundary.
    QByteArray utf8, eightBit;
    // The 449 two-byte characters in the UTF-8 document, or the one-byte ones in the 8-bit
    // document, plus 449 "x" put the opener at character 898 in both. In UTF-8 that is byte
    // 449*2+449 = 1347.
    for (int i = 0; i < 449; ++i) {
        utf8 += "\xc3\xa9";
        eightBit += "\xe9";
    }
    const struct { const char *name; QByteArray bytes; } docs[] = {
        {"UTF-8", utf8 + QByteArray(449, 'x') + "<!-- straddles -->" + utf8 + "<!-- inside -->"},
        {"8-bit", eightBit + QByteArray(449, 'x') + "<!-- straddles -->" + eightBit + "<!-- inside -->"},
    };
    for (const auto &doc : docs) {
        ASSERT_TRUE(w->document()->PutFile(writeFile(QStringLiteral("pieces.htm"), doc.bytes))) << doc.name;
        w->ReColor();
        const QString text = w->rich()->text();
        ASSERT_EQ(text.indexOf(QLatin1String("<!-- straddles")), 898) << doc.name;
        // The straddling opener is split between two pieces, so its text is coloured as a tag, not
        // a comment. "<!-- inside" begins at character 1365, wholly within the piece from 900 to
        // 1799.
        EXPECT_EQ(styleAt(text.indexOf(QLatin1String("straddles"))), ColourCoding::Tag) << doc.name;
        EXPECT_EQ(styleAt(text.indexOf(QLatin1String("inside"))), ColourCoding::Comment) << doc.name;
    }
}

TEST_F(AuthoringWindowTest, ReColorKeepsEveryDocumentByteForByte)
{
    const QList<test::GeneratedDoc> docs = test::generatedDocuments();
    ASSERT_FALSE(docs.isEmpty());
    int n = 0;
    for (const test::GeneratedDoc &doc : docs) {
        const QString file = writeFile(QStringLiteral("doc%1.htm").arg(n++), doc.bytes);
        ASSERT_TRUE(w->document()->PutFile(file)) << doc.name.toStdString();
        const QByteArray before = rich->documentBytes();
        w->ReColor();
        ASSERT_EQ(rich->documentBytes(), before) << doc.name.toStdString();
        EXPECT_FALSE(w->document()->isDirty()) << doc.name.toStdString();

        // Each character shows the colour the conversion gives the file's bytes for it.
        QByteArray colours;
        // The expected colours come from converting the raw file bytes, which gives one colour
        // byte per source byte, indexed by file offset.
        ColourCoding::convert(doc.bytes, nullptr, &colours, ColourCoding::ChunkCallback(),
                              ColourCoding::encodingOf(doc.bytes));
        const bool eightBit = w->document()->encoding() == DocumentCodec::Encoding::EightBit;
        // For UTF-8 with a BOM, the three BOM bytes are in the file but not in the editor, so
        // editor byte offsets are shifted by 3 to reach the file byte.
        const qsizetype bom = w->document()->encoding() == DocumentCodec::Encoding::Utf8Bom ? 3 : 0;
        const QString text = rich->text();
        int wrong = 0;
        // Reporting stops after five wrong characters per document, which keeps a failing run's
        // output short.
        for (qsizetype c = 0; c < text.size() && wrong < 5; ++c) {
            if (text.at(c).isLowSurrogate())
                continue; // the second half of a character has no place of its own
            // An 8-bit file has one byte per character, so the character index is the file offset.
            // Otherwise the editor's byte offset for the character is used.
            const qsizetype source = eightBit ? c : rich->charToByte(c) + bom;
            int expected = (unsigned char)colours.at(source);
            // Where the conversion's output says Automatic, the editor is expected to show
            // kAutomaticStyle.
            if (expected == ColourCoding::Automatic)
                expected = ColourCoder::kAutomaticStyle;
            if (styleAt(c) != expected) {
                ++wrong;
                ADD_FAILURE() << doc.name.toStdString() << ": character " << c << " has style " << styleAt(c)
                              << ", expected " << expected;
            }
        }

        // Saving after re-colouring must write back exactly the original bytes.
        ASSERT_TRUE(w->document()->Save()) << doc.name.toStdString();
        EXPECT_EQ(readFile(file), doc.bytes) << doc.name.toStdString();
    }
}

} // namespace
