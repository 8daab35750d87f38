/*
 * Checks tag help in three layers. TagContext finds the tag being typed before the caret and tells
 * whether a position lies inside a tag. TagHelp maps a tag's key to its syntax line, and its
 * lookUp trims the typed tag to the key it matched. TagTipsTest then drives the real window,
 * typing, selecting and clicking in the editor, and watches the TagPopup named "Tips" show, move,
 * hide and close. Settings such as tagHelp, autoCopy and closeTag are changed per test to switch
 * tips from typing, from selections and from a timer.
 */
#include "app/mainwindow.h"
#include "authoring/authoringcommands.h"
#include "document/documentsession.h"
#include "document/tagcontext.h"
#include "document/taghelp.h"
#include "document/tagpopup.h"
#include "platform/editorcontrol.h"
#include "settings/settings.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

using namespace tw;

namespace {

// The current tag is the text from the last "<" before the caret to the caret, but only if no ">"
// closes it. So "<p>text" gives nothing, while "a > b <" gives the lone "<".
TEST(TagContextTest, CurrentTagIsTheUnclosedOpeningBeforeTheCaret)
{
    struct Row { const char *before; const char *tag; };
    const Row rows[] = {
        {"<font", "<font"},
        {"text <a href=x", "<a href=x"},
        {"<p>", ""},
        {"<p>text", ""},
        {"<b>bold <i", "<i"},
        {"no tag", ""},
        {"", ""},
        {"a > b <", "<"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TagContext::currentTag(QString::fromUtf8(row.before)), QString::fromUtf8(row.tag)) << row.before;
}

// In "ab<td x>cd<>e", positions 4 to 7 ("td x") count as inside. The "<" and ">" themselves do not
// count, and the empty "<>" has no position inside it.
TEST(TagContextTest, IsInTagLooksBothWays)
{
    // Positions are 1-based; "@" marks each position that lies inside a tag.
    const QString text = QStringLiteral("ab<td x>cd<>e");
    const QString inside = QStringLiteral("   @@@@      ");
    for (qsizetype pos = 1; pos <= text.size(); ++pos)
        EXPECT_EQ(TagContext::isInTag(text, pos), inside.at(pos - 1) == QLatin1Char('@')) << pos;
    EXPECT_FALSE(TagContext::isInTag(text, 0));
    EXPECT_FALSE(TagContext::isInTag(text, 99));
    // A "<" with no ">" after it does not make a tag, so a position in an unclosed opening is not
    // inside one.
    EXPECT_FALSE(TagContext::isInTag(QStringLiteral("<open only"), 3));
}

// The table has 36 entries with 39 keys between them, and no key is repeated. Every key is lower
// case and starts with "<".
TEST(TagHelpTest, TableHasItsEntriesKeysAndQuotedRows)
{
    const auto &table = TagHelp::table();
    EXPECT_EQ(table.size(), 36);
    QSet<QString> keys;
    int keyCount = 0;
    for (const TagHelp::Entry &entry : table) {
        EXPECT_FALSE(entry.syntax.isEmpty());
        for (const QString &key : entry.keys) {
            EXPECT_TRUE(key.startsWith(QLatin1Char('<')) && key == key.toLower()) << qPrintable(key);
            keys.insert(key);
            ++keyCount;
        }
    }
    EXPECT_EQ(keyCount, 39);
    EXPECT_EQ(keys.size(), 39);
    // These three keys end with a blank, so they match only once a blank has been typed after the
    // tag name.
    for (const char *key : {"<base ", "<a ", "<frame "})
        EXPECT_TRUE(keys.contains(QLatin1String(key))) << key;

    struct Row { const char *key; const char *syntax; };
    const Row quoted[] = {
        {"<font", "<FONT FACE=FontName SIZE=FontSize COLOR=FontColor>TEXT</FONT>"},
        {"<a ", "<A HREF=url|#anchor NAME=name TARGET=framename TITLE=browser title>Link Text</A>"},
        {"<base ", "<BASE HREF=url TARGET=window>"},
        {"<bgsound", "<BGSOUND SRC=SoundURL LOOP=n|INFINATE>"},
        {"<dl", "<DL><DD>First Item to Describe<DT>Description</DL>"},
        {"<dt", "<DL><DD>First Item to Describe<DT>Description</DL>"},
        {"<dd", "<DL><DD>First Item to Describe<DT>Description</DL>"},
        {"<frameset", "<FRAMESET COLS=\"Col1Width, Col2Width, etc..\" FRAMEBORDER=1|0 FRAMESPACING=n "
                      "ROWS=\"row1width, row2width, etc..\"><FRAME></FRAMESET>"},
        {"<input", "ALIGN=LEFT|CENTER|RIGHT MAXLENGTH=n NAME=name SIZE=n SRC=url TYPE=type(see help) VALUE=value>"},
        {"<select", "<SELECT NAME=name MULTIPLE SIZE=n><OPTION VALUE=value SELECTED>Option1</SELECT>"},
        {"<option", "<SELECT NAME=name MULTIPLE SIZE=n><OPTION VALUE=value SELECTED>Option1</SELECT>"},
        {"<style", "<STYLE>TAGName {property1: value1; property2: value2; etc..}</STYLE>"},
    };
    // Each quoted key looks up exactly the syntax text shown. The <dl>, <dt> and <dd> keys share
    // one text, as do <select> and <option>.
    for (const Row &row : quoted) {
        QString tag = QLatin1String(row.key);
        EXPECT_EQ(TagHelp::lookUp(&tag), QLatin1String(row.syntax)) << row.key;
    }
}

// lookUp ignores case and changes the tag passed to it. The tag keeps a trailing blank only where
// the key has one, so "<a href" becomes "<a " while "<table borde" becomes "<table". Without the
// blank, "<a", "<base" and "<frame" find nothing.
TEST(TagHelpTest, LookUpCutsAtTheFirstBlankThenTrims)
{
    struct Row { const char *typed; const char *startsWith; const char *tipTagAfter; };
    const Row rows[] = {
        {"<table borde", "<TABLE ", "<table"},
        {"<a href", "<A HREF", "<a "},
        {"<A HREF=x TARGET=y", "<A HREF", "<A "},
        {"<FONT", "<FONT ", "<FONT"},
        {"<td align=left", "<TD ", "<td"},
        {"<table ", "<TABLE ", "<table"},
        {"<b", "", "<b"},
        {"<base", "", "<base"},
        {"<a", "", "<a"},
        {"<frame", "", "<frame"},
    };
    for (const Row &row : rows) {
        QString tag = QLatin1String(row.typed);
        const QString syntax = TagHelp::lookUp(&tag);
        if (*row.startsWith)
            EXPECT_TRUE(syntax.startsWith(QLatin1String(row.startsWith))) << row.typed << " gave " << qPrintable(syntax);
        else
            EXPECT_TRUE(syntax.isEmpty()) << row.typed;
        EXPECT_EQ(tag, QLatin1String(row.tipTagAfter)) << row.typed;
    }
}

// Shows the window, empties the editor and gives it focus so typed keys reach it, then finds the
// popup by its object name.
class TagTipsTest : public test::WindowTest
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        startWindow();
        w->show();
        rich->setDocumentBytes(QByteArray());
        rich->setFocus();
        popup = w->findChild<TagPopup *>(QStringLiteral("Tips"));
        ASSERT_TRUE(popup);
    }
    void type(const QString &text) { QTest::keyClicks(rich, text); }
    bool shown() const { return popup->isVisible(); }
    // The syntax text is read from the popup's label named Label1.
    QString shownText() const { return popup->findChild<QLabel *>(QStringLiteral("Label1"))->text(); }

    TagPopup *popup = nullptr;
};

// Showing the tip must neither activate the popup nor move the focus, which is checked through
// both window flags and the focus widget.
TEST_F(TagTipsTest, LoadedHiddenAndNeverTakesTheFocus)
{
    EXPECT_FALSE(shown());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));
    w->activateWindow();
    rich->setFocus();
    (void)QTest::qWaitForWindowActive(w.get()); // the offscreen platform may not activate windows
    const QWidget *focused = QApplication::focusWidget();
    type(QStringLiteral("<font"));
    EXPECT_TRUE(shown());
    EXPECT_FALSE(popup->isActiveWindow());
    EXPECT_EQ(QApplication::focusWidget(), focused);
    EXPECT_FALSE(popup->isAncestorOf(QApplication::focusWidget()));
}

// The tip appears only once the typed text matches a key, so "<fon" shows nothing and "t"
// completes "<font".
TEST_F(TagTipsTest, TypingATagShowsItsSyntaxUnderTheCaret)
{
    type(QStringLiteral("<fon"));
    EXPECT_FALSE(shown());
    type(QStringLiteral("t"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(shownText(), QStringLiteral("<FONT FACE=FontName SIZE=FontSize COLOR=FontColor>TEXT</FONT>"));
    // Under the caret: below the line, at the caret's column (placed as the "t" was pressed).
    auto caretAt = [&](long pos) {
        return rich->viewport()->mapToGlobal(QPoint(int(rich->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, pos)),
                                                    int(rich->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, pos))));
    };
    // The popup was placed when "t" was pressed, with the caret at 4, so its left edge lies
    // between the caret at 4 and at 5. Its top lies below the caret's line and within three line
    // heights of it.
    const QPoint caret = caretAt(4);
    EXPECT_GE(popup->x(), caret.x());
    EXPECT_LE(popup->x(), caretAt(5).x());
    EXPECT_GT(popup->y(), caret.y());
    EXPECT_LT(popup->y(), caret.y() + 3 * rich->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0));

    type(QStringLiteral(" face=x"));
    EXPECT_TRUE(shown()); // typing on leaves it as it is
    type(QStringLiteral(">"));
    EXPECT_FALSE(shown());
}

// The font builder is modal, so a timer polling every 10 ms looks for it while it is open. Once
// found, the timer waits up to a second for the tip to hide and then closes the builder.
TEST_F(TagTipsTest, ABuilderOpenedOverTheEditorHidesIt)
{
    type(QStringLiteral("<font"));
    ASSERT_TRUE(shown());
    bool hiddenUnderBuilder = false;
    bool builderSeen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == w.get())
            return;
        poll.stop();
        builderSeen = true;
        hiddenUnderBuilder = QTest::qWaitFor([&] { return !shown(); }, 1000);
        modal->close();
    });
    poll.start();
    authoring()->builders().fontBuilder->trigger();
    ASSERT_TRUE(builderSeen);
    EXPECT_TRUE(hiddenUnderBuilder);
}

TEST_F(TagTipsTest, StaysOnTheScreenAtItsEdges)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint corner(area.right() - 10, area.bottom() - 5);
    // Near the screen's bottom-right corner the popup is moved to fit the screen, and it goes
    // above the point by the 16-pixel line height given.
    popup->showText(QStringLiteral("<TABLE BORDER=n>"), corner, 16);
    EXPECT_TRUE(area.contains(popup->frameGeometry())) << popup->x() << "," << popup->y();
    EXPECT_EQ(popup->y() + popup->height(), corner.y() - 16); // above the caret's line
    popup->showText(QStringLiteral("<TD>"), area.topLeft() + QPoint(20, 20), 16);
    // Away from the screen's edges the popup's top-left is exactly the point given.
    EXPECT_EQ(popup->pos(), area.topLeft() + QPoint(20, 20));
}

TEST_F(TagTipsTest, KeysThatShowHideOrReexamine)
{
    type(QStringLiteral("<a"));
    EXPECT_FALSE(shown());
    // "<a" matches no key, but the blank turns it into the key "<a ".
    type(QStringLiteral(" "));
    ASSERT_TRUE(shown());
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("<A HREF")));
    QTest::keyClick(rich, Qt::Key_Escape);
    EXPECT_FALSE(shown());

    rich->setDocumentBytes(QByteArray());
    type(QStringLiteral("<table border=1"));
    EXPECT_TRUE(shown());
    QTest::keyClick(rich, Qt::Key_Return);
    EXPECT_FALSE(shown());

    // Backspace looks again once the character is gone.
    rich->setDocumentBytes(QByteArray());
    type(QStringLiteral("<td "));
    ASSERT_TRUE(shown());
    // After the short wait the tag is looked up again. One Backspace leaves "<td", still a tag;
    // three more remove all three of its characters and empty the document.
    QTest::keyClick(rich, Qt::Key_Backspace);
    QTest::qWait(20);
    EXPECT_TRUE(shown()); // "<td" is still a tag
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(rich, Qt::Key_Backspace);
    QTest::qWait(20);
    EXPECT_FALSE(shown()); // no "<" before the caret any more

    // Nothing after a finished tag.
    rich->setDocumentBytes(QByteArray());
    type(QStringLiteral("<p>x"));
    EXPECT_FALSE(shown());

    // A click in the editor hides it.
    type(QStringLiteral(" <ul"));
    ASSERT_TRUE(shown());
    // A left click in the editor hides the tip.
    QTest::mouseClick(rich->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(shown());
}

TEST_F(TagTipsTest, SelectingATagShowsItsSyntax)
{
    rich->setDocumentBytes("x <td align=left> y\n<td\nalign>");
    // Positions 2 to 16 are exactly "<td align=left>", so a selection covering one whole tag shows
    // its syntax.
    rich->setSelection(2, 15);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(shownText().startsWith(QStringLiteral("<TD ")));
    // Positions 17 to 23 cross two line breaks, so this selection shows nothing.
    rich->setSelection(17, 7); // over two lines
    EXPECT_FALSE(shown());

    // Without "AutoCopy" a selection does nothing.
    settings().autoCopy = false;
    rich->setSelection(2, 15);
    EXPECT_FALSE(shown());
}

TEST_F(TagTipsTest, WithoutTagHelpTypingShowsNothingButSelectionsStillDo)
{
    settings().tagHelp = false;
    type(QStringLiteral("<font"));
    EXPECT_FALSE(shown());
    // Positions 0 to 4 are "<font", and the selection shows its tip even with tag help switched
    // off.
    rich->setSelection(0, 5);
    EXPECT_TRUE(shown());
}

TEST_F(TagTipsTest, ClosesItselfAfterCloseTagSeconds)
{
    // closeTag is in seconds. With 1, the tip is still up after half a second and must be gone
    // within two.
    settings().closeTag = 1;
    type(QStringLiteral("<img"));
    ASSERT_TRUE(shown());
    QTest::qWait(500);
    EXPECT_TRUE(shown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown(); }, 2000));
}

TEST_F(TagTipsTest, ShutdownUnloadsThePopup)
{
    type(QStringLiteral("<font"));
    ASSERT_TRUE(shown());
    w->document()->setDirty(false);
    // The dirty flag is cleared first so closing does not stop to ask about saving. After the
    // close, the popup no longer exists as a child of the window.
    w->close();
    EXPECT_FALSE(w->findChild<TagPopup *>(QStringLiteral("Tips")));
}

} // namespace
