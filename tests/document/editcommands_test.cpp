/*
 * Checks the document editing commands by driving the main window's editor through its menu
 * actions, shortcuts, toolbar buttons, context menu and the Go To Line dialog. Each check puts
 * text and a selection into the editor with setMarked, where brackets give the selection's ends
 * and "[]" a bare caret. It then fires an action or key and reads the outcome back the same way
 * with marked, or as raw bytes. Settings and the registry are read back to check what is
 * remembered, and one test closes and restarts the window to check what survives.
 */
#include "app/mainwindow.h"
#include "desktop/screen.h"
#include "document/documentsession.h"
#include "document/editcommands.h"
#include "document/gotoline.h"
#include "platform/editorcontrol.h"
#include "settings/registry.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>

#include <memory>

namespace tw {
namespace {

class EditCommandsTest : public test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The clipboard is emptied before each test, so a paste never sees text left by an earlier
        // test; the empty-clipboard paste check relies on this.
        QApplication::clipboard()->clear();
    }
    // Emits aboutToShow without opening the popup, which runs the menu's enable-state update and
    // lets the test read each action's state directly.
    void openEditMenu() { emit w->findChild<QMenu *>(QStringLiteral("mnuEdit"))->aboutToShow(); }

};

// indentedBlock puts a tab at the start of every line, but not after a break that ends the text.
// CR LF counts as one break, so "a\r\nb\r\n" gives "\ta\r\n\tb\r\n" and no tab follows the last CR
// LF.
TEST(IndentedBlock, TabBeforeEveryLineButAfterAFinalBreak)
{
    // Each row is a name for the failure message, the input and the expected output; LF-only and
    // CR-only rows show that all three break forms are recognised.
    const struct { const char *name, *in, *out; } rows[] = {
        {"three CR LF lines", "a\r\nb\r\nc", "\ta\r\n\tb\r\n\tc"},
        {"final CR LF", "a\r\nb\r\n", "\ta\r\n\tb\r\n"},
        {"one word", "word", "\tword"},
        {"only a break", "\r\n", "\t\r\n"},
        {"empty lines", "a\r\n\r\nb", "\ta\r\n\t\r\n\tb"},
        {"LF document", "a\nb\n", "\ta\n\tb\n"},
        {"CR document", "a\rb", "\ta\r\tb"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(EditCommands::indentedBlock(QString::fromLatin1(row.in)), QString::fromLatin1(row.out)) << row.name;
}

// Tab with a selection indents every selected line and leaves the whole indented block selected;
// with only a caret it types a plain tab.
TEST_F(EditCommandsTest, TabIndentsASelectedBlockAndSelectsIt)
{
    setMarked(QStringLiteral("x[a\r\nb\r\nc]y"));
    QTest::keyClick(rich, Qt::Key_Tab);
    EXPECT_EQ(marked(), QStringLiteral("x[\ta\r\n\tb\r\n\tc]y"));
    action("mnuUndo")->trigger();
    // Read as bytes because undo may move the selection; a single undo must restore the text, so
    // the indent counts as one undo step.
    EXPECT_EQ(QString::fromUtf8(rich->documentBytes()), QStringLiteral("xa\r\nb\r\ncy")) << "one undo step";

    // The selection ends just after a break, so "c" on the next line gets no tab and stays outside
    // the selection.
    setMarked(QStringLiteral("[a\r\nb\r\n]c"));
    QTest::keyClick(rich, Qt::Key_Tab);
    EXPECT_EQ(marked(), QStringLiteral("[\ta\r\n\tb\r\n]c"));

    setMarked(QStringLiteral("ab[]c")); // no selection: an ordinary Tab
    QTest::keyClick(rich, Qt::Key_Tab);
    EXPECT_EQ(marked(), QStringLiteral("ab\t[]c"));
}

// Ctrl+V runs through the Paste action, seen as one trigger on the spy. Only the clipboard's plain
// text is used, so "<b>bold</b>" arrives as "bold" and the caret lands after it.
TEST_F(EditCommandsTest, CtrlVPastesPlainTextOnly)
{
    QSignalSpy pasted(action("mnuPaste"), &QAction::triggered);
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<b>bold</b>"));
    data->setText(QStringLiteral("bold"));
    QApplication::clipboard()->setMimeData(data);
    setMarked(QStringLiteral("<p>[old]</p>"));
    QTest::keyClick(rich, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(marked(), QStringLiteral("<p>bold[]</p>"));
    EXPECT_EQ(pasted.count(), 1);

    // Ctrl+Shift+V is left to the editor.
    QTest::keyClick(rich, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    // The count is still 1, so Ctrl+Shift+V never reached the Paste action.
    EXPECT_EQ(pasted.count(), 1);

    // Line breaks arrive in the document's own form.
    rich->setLineBreak(EditorControl::LineBreak::CrLf);
    QApplication::clipboard()->setText(QStringLiteral("1\n2"));
    setMarked(QStringLiteral("a[]b"));
    action("mnuPaste")->trigger();
    // The clipboard's single LF becomes CR LF because the editor was set to CR LF breaks.
    EXPECT_EQ(marked(), QStringLiteral("a1\r\n2[]b"));

    // An empty clipboard leaves the selection in place.
    QApplication::clipboard()->clear();
    setMarked(QStringLiteral("a[bc]d"));
    action("mnuPaste")->trigger();
    // With nothing on the clipboard, Paste keeps the selected text and the selection exactly as
    // they were.
    EXPECT_EQ(marked(), QStringLiteral("a[bc]d"));
}

// The ASCII document is 28 characters repeated 90000 times, which is 2,520,000 bytes. That is
// above the 2 MiB the size assertion requires.
TEST_F(EditCommandsTest, CaseOfALongSelectionIsTheCaseOfTheWholeText)
{
    // Selections over a megabyte are changed piece by piece; the result must be what changing the
    // case of the whole selected text at once gives: characters that grow (sharp s, ligatures),
    // shrink (dotless i, long s), lie outside the basic plane, and 8-bit documents.
    const QString mixed = QStringLiteral("<p>Caf\u00e9 <b>x</b> 42 \u00df \u0131 \u017f \ufb00 \u01c5 "
                                         "\u03a3\u03c3\u03c2 \U00010428\U00010400 \u20ac</p>\r\n");
    QByteArray eightBit;
    // The 8-bit line is appended until the buffer passes 2600 KiB, which keeps this document above
    // the 2 MiB threshold as well.
    while (eightBit.size() < 2600 * 1024)
        eightBit += "<P>caf\xe9 \xff \xb5 CAF\xc9 \x9a\x8a</P>\r\n";
    const struct { const char *name; QByteArray file; } docs[] = {
        {"ASCII", QStringLiteral("<P CLASS=\"x\">Some Text</P>\r\n").repeated(90000).toUtf8()},
        {"UTF-8 with growing and shrinking characters", mixed.repeated(40000).toUtf8()},
        {"8-bit", eightBit},
    };
    for (const auto &doc : docs) {
        ASSERT_TRUE(w->document()->PutFile(writeFile(QStringLiteral("case.htm"), doc.file))) << doc.name;
        const QString original = rich->text();
        ASSERT_GT(rich->documentByteLength(), 2 * 1024 * 1024) << doc.name;
        // Starting at 7 and stopping 6 before the end leaves unselected text on both sides, so the
        // checks also prove that text outside the selection is untouched.
        const qsizetype start = 7, end = original.size() - 6;
        for (bool upper : {true, false}) {
            rich->setSelection(start, end - start);
            // At each textChanged signal the lambda records the override cursor's shape, or -1 if
            // there is none. Expecting exactly one WaitCursor entry means the change is reported
            // once, while the wait cursor is up.
            QList<int> cursors; // the pointer while the change is reported
            const auto seen = QObject::connect(rich, &QsciScintilla::textChanged, rich, [&] {
                cursors << (QGuiApplication::overrideCursor() ? int(QGuiApplication::overrideCursor()->shape()) : -1);
            });
            action(upper ? "mnuUpperCase" : "mnuLowerCase")->trigger();
            QObject::disconnect(seen);
            EXPECT_EQ(cursors, QList<int>{int(Qt::WaitCursor)}) << doc.name;
            // After the command the override cursor must be gone, so the command removes what it
            // set.
            EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << doc.name;
            const QString middle = original.mid(start, end - start);
            const QString changed = upper ? middle.toUpper() : middle.toLower();
            const QString expected = original.left(start) + changed + original.mid(end);
            // Compared with == under ASSERT_TRUE, so a failure prints only the document name
            // rather than both multi-megabyte texts.
            ASSERT_TRUE(rich->text() == expected) << doc.name << (upper ? " upper" : " lower");
            // The caret lands after the changed text, whose length can differ from the original.
            // For example, upper-casing "ß" gives "SS" and adds one character, so changed.size()
            // is used rather than end.
            EXPECT_EQ(rich->selStart(), start + changed.size()) << doc.name;
            EXPECT_EQ(rich->selLength(), 0) << doc.name;
            EXPECT_TRUE(w->document()->isDirty()) << doc.name;
            // One undo must bring back the original text, so the piece-by-piece change is recorded
            // as a single step.
            rich->undo(); // one step
            ASSERT_TRUE(rich->text() == original) << doc.name << (upper ? " upper" : " lower") << ", undone";
        }
        // Clears the dirty flag the case change set before the next document is loaded with
        // PutFile.
        w->document()->setDirty(false);
    }
}

TEST_F(EditCommandsTest, ClipboardAndCaseCommands)
{
    // The selection covers tags as well as text, so the <b> and </b> tags are upper-cased too;
    // "</p>" lies outside the selection and stays as it is.
    setMarked(QStringLiteral("<p>[Caf\u00e9 <b>x</b> 42]</p>"));
    action("mnuUpperCase")->trigger();
    EXPECT_EQ(QString::fromUtf8(rich->documentBytes()), QStringLiteral("<p>CAF\u00c9 <B>X</B> 42</p>"));
    setMarked(QStringLiteral("[ABC] D"));
    action("mnuLowerCase")->trigger();
    EXPECT_EQ(marked(), QStringLiteral("abc[] D"));

    setMarked(QStringLiteral("one [two] three"));
    action("mnuCopy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("two"));
    // Copy leaves the selection in place.
    EXPECT_EQ(marked(), QStringLiteral("one [two] three"));
    setMarked(QStringLiteral("one [three] two"));
    action("mnuCut")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("three"));
    // Cut puts only plain text on the clipboard, with no HTML form.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_EQ(marked(), QStringLiteral("one [] two"));
    setMarked(QStringLiteral("a[b]c"));
    action("mnuDelete")->trigger();
    EXPECT_EQ(marked(), QStringLiteral("a[]c"));
    // Select All covers the whole of what Delete left behind.
    action("mnuSelectAll")->trigger();
    EXPECT_EQ(marked(), QStringLiteral("[ac]"));
}

TEST_F(EditCommandsTest, EditMenuShortcutsReachTheMenuCommands)
{
    // The window is shown and made active so that key presses go through its shortcuts rather than
    // only to the editor widget.
    w->show();
    QApplication::setActiveWindow(w.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    rich->setFocus();
    setMarked(QStringLiteral("[Some Line]\nnext"));
    // Ctrl+L must reach the Lower Case command instead of the editor's own binding; the selection
    // is lower-cased and the text after it is untouched.
    QTest::keyClick(rich, Qt::Key_L, Qt::ControlModifier); // Lower Case, not the editor's line cut
    EXPECT_EQ(marked(), QStringLiteral("some line[]\nnext"));
    setMarked(QStringLiteral("[some]"));
    QTest::keyClick(rich, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(marked(), QStringLiteral("SOME[]"));
}

// Opening the menu sets Undo and the selection commands from the editor's state. Paste is disabled
// beforehand and stays disabled, which shows the menu update leaves Paste alone.
TEST_F(EditCommandsTest, EditMenuEnablesItemsByUndoAndSelection)
{
    rich->setDocumentBytes("text");
    action("mnuPaste")->setEnabled(false); // not touched by the menu
    openEditMenu();
    // Fresh document bytes leave nothing to undo, and there is no selection yet.
    EXPECT_FALSE(action("mnuUndo")->isEnabled());
    for (const char *name : {"mnuUpperCase", "mnuLowerCase", "mnuCut", "mnuCopy", "mnuDelete"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    EXPECT_FALSE(action("mnuPaste")->isEnabled());

    // Replacing "ex" with "X" makes an undo step, and then one character is selected, so every
    // checked item becomes enabled.
    rich->setSelection(1, 2);
    rich->setSelText(QStringLiteral("X"));
    rich->setSelection(0, 1);
    openEditMenu();
    EXPECT_TRUE(action("mnuUndo")->isEnabled());
    for (const char *name : {"mnuUpperCase", "mnuLowerCase", "mnuCut", "mnuCopy", "mnuDelete"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
}

// The toolbar's Cut, Copy and Delete follow the selection as it changes, without any menu being
// opened.
TEST_F(EditCommandsTest, ToolbarButtonsFollowTheSelection)
{
    rich->setDocumentBytes("some text");
    const char *buttons[] = {"tbCut", "tbCopy", "tbDelete"};
    rich->setSelection(0, 4);
    for (const char *name : buttons)
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    // A zero length at position 2 is a bare caret, so all three buttons go off.
    rich->setSelection(2, 0);
    for (const char *name : buttons)
        EXPECT_FALSE(action(name)->isEnabled()) << name;
}

// The shared edit popup appears when the right button is released, not when it is pressed, and
// also for a keyboard context-menu event.
TEST_F(EditCommandsTest, RightButtonReleaseShowsTheEditMenu)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    rich->setDocumentBytes("abc");
    rich->setSelection(0, 0);
    QMenu *popup = editCommands()->editPopup();
    ASSERT_TRUE(popup);
    QTest::mousePress(rich->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_FALSE(popup->isVisible()) << "shown on release, not on press";
    QTest::mouseRelease(rich->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(popup->isVisible());
    // The selection is empty, so Cut being disabled proves the item states are computed before the
    // popup is shown.
    EXPECT_FALSE(action("mnuCut")->isEnabled()) << "states are set before it shows";
    popup->close();

    // The menu key shows it too.
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(5, 5), rich->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(rich, &fromKeyboard);
    EXPECT_TRUE(popup->isVisible());
    popup->close();
}

// Two rounds prove the toggle works repeatedly. When on, the right margin is below kNoWrapMargin,
// the editor wraps and the setting is stored; when off, the margin is exactly kNoWrapMargin and
// wrapping is WrapNone.
TEST_F(EditCommandsTest, WordWrapTogglesAndIsRemembered)
{
    QAction *wrap = action("mnuWordWrap");
    for (int round = 0; round < 2; ++round) {
        wrap->trigger();
        EXPECT_TRUE(wrap->isChecked());
        EXPECT_LT(rich->rightMarginTwips(), EditorControl::kNoWrapMargin);
        EXPECT_NE(rich->wrapMode(), QsciScintilla::WrapNone);
        EXPECT_TRUE(settings().wordWrap);
        wrap->trigger();
        EXPECT_FALSE(wrap->isChecked());
        EXPECT_EQ(rich->rightMarginTwips(), EditorControl::kNoWrapMargin);
        EXPECT_EQ(rich->wrapMode(), QsciScintilla::WrapNone);
        EXPECT_FALSE(settings().wordWrap);
    }
}

// Hides the status bar and tag toolbar and turns on word wrap, then closes and restarts the window
// to check that all three are restored.
TEST_F(EditCommandsTest, WindowStateAndWordWrapSurviveARestart)
{
    w->show();
    action("mnuStatusBar")->trigger();
    action("mnuViewToolbar2")->trigger();
    action("mnuWordWrap")->trigger();
    ASSERT_TRUE(w->close());
    // startWindow(true) builds a new main window from the saved state, so every check below uses
    // w's new editor.
    startWindow(true);
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("Status"))->isHidden());
    EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("TagToolbar"))->isHidden());
    EXPECT_FALSE(action("mnuStatusBar")->isChecked());
    EXPECT_FALSE(action("mnuViewToolbar2")->isChecked());
    EXPECT_TRUE(action("mnuWordWrap")->isChecked());
    EXPECT_NE(w->rich()->wrapMode(), QsciScintilla::WrapNone);
    // The registry holds the word-wrap flag as the text "True" under the editor key.
    EXPECT_EQ(RegGetString(QStringLiteral("\\editor"), QStringLiteral("WordWrap")), QStringLiteral("True"));
    // Measured on the editor of the shown window, not on the one it had before it had its size.
    const int scrollBar = PixelsToTwipsX(w->rich()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_GT(w->rich()->width(), 300);
    // The wrap margin is the editor's width less two scroll-bar widths, in twips. The tolerance of
    // one pixel's worth of twips plus one allows for rounding in the conversion.
    EXPECT_NEAR(w->rich()->rightMarginTwips(), PixelsToTwipsX(w->rich()->width()) - 2 * scrollBar, PixelsToTwipsX(1) + 1);
}

TEST_F(EditCommandsTest, GoToLineSelectsTheChosenLine)
{
    rich->setDocumentBytes("zero\r\none\r\ntwo\r\nthree\r\nlast");
    rich->setSelection(12, 0); // on line 2
    GoToLine dialog(rich, w.get());
    auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("Text1"));
    auto *spin = dialog.findChild<QScrollBar *>(QStringLiteral("VScroll1"));
    ASSERT_TRUE(text && spin);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Goto Line"));
    EXPECT_EQ(text->text(), QStringLiteral("2"));
    EXPECT_EQ(text->selectedText(), QStringLiteral("2"));
    EXPECT_EQ(spin->maximum(), 4);

    // Digits only: letters and Backspace are discarded.
    QTest::keyClicks(text, QStringLiteral("1x"));
    // Only digits are kept, so typing "1x" leaves "1".
    EXPECT_EQ(text->text(), QStringLiteral("1"));
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->text(), QStringLiteral("1"));
    EXPECT_EQ(spin->value(), 1);
    // Delete is an editing key, not a character: it empties the box, and the line stays. (X11
    // delivers it with the DEL character as its text.)
    text->selectAll();
    // Sent as a raw key event carrying the DEL character as its text, so the box must treat it as
    // an editing key rather than as typed input.
    QTest::sendKeyEvent(QTest::Press, text, Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier);
    EXPECT_EQ(text->text(), QString());
    EXPECT_EQ(spin->value(), 1);
    // Moving the scroll bar writes its value into the box.
    spin->setValue(3);
    EXPECT_EQ(text->text(), QStringLiteral("3"));

    // Past the last line: the box shows the last line's number.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("99"));
    // A line number past the end is clamped to the last line, so "99" becomes "4".
    EXPECT_EQ(text->text(), QStringLiteral("4"));
    // Command1 confirms the dialog and selects the whole text of the chosen line, here "last".
    dialog.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(rich->selText(), QStringLiteral("last"));

    GoToLine first(rich, w.get());
    first.findChild<QScrollBar *>(QStringLiteral("VScroll1"))->setValue(1);
    first.findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    EXPECT_EQ(rich->selStart(), 6);
    EXPECT_EQ(rich->selText(), QStringLiteral("one"));

    GoToLine cancelled(rich, w.get());
    cancelled.findChild<QScrollBar *>(QStringLiteral("VScroll1"))->setValue(0);
    cancelled.findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    EXPECT_EQ(rich->selText(), QStringLiteral("one"));
}

TEST_F(EditCommandsTest, GoToLineOnAnEmptyDocumentOffersLineZeroOnly)
{
    rich->setDocumentBytes(QByteArray());
    GoToLine dialog(rich, w.get());
    auto *text = dialog.findChild<QLineEdit *>(QStringLiteral("Text1"));
    EXPECT_EQ(dialog.findChild<QScrollBar *>(QStringLiteral("VScroll1"))->maximum(), 0);
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("5"));
    EXPECT_EQ(text->text(), QStringLiteral("0"));
    dialog.accept();
    EXPECT_EQ(rich->selStart(), 0);
    EXPECT_EQ(rich->selLength(), 0);
}

// insertFile replaces the selection with the file's text, decodes the file as UTF-8 and leaves the
// caret after the inserted text.
TEST_F(EditCommandsTest, InsertFileReplacesTheSelectionOrLeavesTheEditorAlone)
{
    const QString page = writeFile(QStringLiteral("part.htm"), "<hr>\r\n<p>caf\xc3\xa9</p>");
    rich->setLineBreak(EditorControl::LineBreak::CrLf);
    setMarked(QStringLiteral("a[XX]b"));
    EXPECT_TRUE(editCommands()->insertFile(page));
    EXPECT_EQ(marked(), QStringLiteral("a<hr>\r\n<p>caf\u00e9</p>[]b"));

    const QString binary = writeFile(QStringLiteral("bin.htm"), QByteArray("ab\x1a" "cd"));
    // A missing path, the binary file and the home directory each make insertFile return false and
    // leave the text and selection unchanged.
    for (const QString &bad : {path(QStringLiteral("missing.htm")), binary, home()}) {
        setMarked(QStringLiteral("a[XX]b"));
        EXPECT_FALSE(editCommands()->insertFile(bad)) << bad.toStdString();
        EXPECT_EQ(marked(), QStringLiteral("a[XX]b"));
    }
}

} // namespace
} // namespace tw
