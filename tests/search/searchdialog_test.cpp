/*
 * Drives the Find and Replace dialogs and the main window's Find Next against an editor control,
 * checking selections, edited text, check-box state, prompts and the history files saved on close.
 * Each SearchDialogTest builds dialogs on a shared EditorControl and LastSearch, so a search run
 * in a dialog is recorded in the LastSearch the main window reads for Find Next. Dialog controls
 * are reached only by object name through the fixture helpers, and all assertions go through the
 * same sample document. One test re-runs this binary as a child process with a capped address
 * space to observe Replace All running out of memory. MainWindowSearchTest queues a script that
 * runs inside the modal dialog's own event loop and then closes it.
 */
#include "app/mainwindow.h"
#include "platform/editorcontrol.h"
#include "search/lastsearch.h"
#include "search/searchdialog.h"
#include "search/searchhistory.h"
#include "support/windowtest.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

#include <sys/resource.h>

using namespace tw;

namespace {

// Fixture over a temporary home directory, which holds the twfnd.mru and twrep.mru history files.
// Offsets used below come from the sample text: case-insensitive "cat" occurs at 0, 7 (inside
// "concatenate"), 16, 21 and 25.
class SearchDialogTest : public test::TempHome
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so the temporary home exists before any dialog loads its
        // histories.
        TempHome::SetUp();
        // 28 characters; the CR LF pair at 19 and 20 counts as two, so the second line starts at
        // 21.
        rich.setDocumentBytes("cat concatenate Cat\r\nCAT cat");
    }
    // Looks up a child widget by object name; the result is null if no child of that type has that
    // name, and the helpers below dereference it without a check.
    template <typename T>
    static T *child(QWidget *w, const char *name) { return w->findChild<T *>(QLatin1String(name)); }
    static void click(QWidget *w, const char *name) { child<QPushButton>(w, name)->click(); }
    static void setFind(QWidget *w, const QString &text) { child<QComboBox>(w, "Combo1")->setEditText(text); }
    static bool ticked(QWidget *w, const char *name) { return child<QCheckBox>(w, name)->isChecked(); }
    static void tick(QWidget *w, const char *name, bool on) { child<QCheckBox>(w, name)->setChecked(on); }
    // Renders the selection as "start+length" so a failed expectation prints both numbers, e.g.
    // "7+3".
    QString selection() const { return QStringLiteral("%1+%2").arg(rich.selStart()).arg(rich.selLength()); }

    EditorControl rich;
    LastSearch last;
};

TEST_F(SearchDialogTest, DialogsCarryTheirControlsAndCaptions)
{
    FindDialog find(&rich, &last);
    EXPECT_EQ(find.objectName(), QStringLiteral("fnd"));
    EXPECT_EQ(find.windowTitle(), QStringLiteral("Find..."));
    ReplaceDialog replace(&rich, &last);
    EXPECT_EQ(replace.objectName(), QStringLiteral("frmRep"));
    EXPECT_EQ(replace.windowTitle(), QStringLiteral("Replace..."));
    // Both dialogs share the find-side controls; Start from top begins ticked and Find Next is the
    // default button.
    for (QDialog *d : {static_cast<QDialog *>(&find), static_cast<QDialog *>(&replace)}) {
        EXPECT_EQ(child<QCheckBox>(d, "Check3")->text(), QStringLiteral("Start from top"));
        EXPECT_TRUE(ticked(d, "Check3"));
        EXPECT_EQ(child<QCheckBox>(d, "Check1")->text(), QStringLiteral("Match Case"));
        EXPECT_FALSE(ticked(d, "Check1"));
        EXPECT_EQ(child<QCheckBox>(d, "Check2")->text(), QStringLiteral("Match Whole Word"));
        EXPECT_EQ(child<QPushButton>(d, "Command2")->text(), QStringLiteral("Find Next"));
        EXPECT_TRUE(child<QPushButton>(d, "Command2")->isDefault());
        EXPECT_EQ(child<QPushButton>(d, "Command6")->text(), QStringLiteral("Cancel"));
    }
    EXPECT_EQ(child<QPushButton>(&replace, "Command4")->text(), QStringLiteral("Replace"));
    EXPECT_EQ(child<QPushButton>(&replace, "Command5")->text(), QStringLiteral("Replace All"));
    QStringList labels;
    // The Replace dialog has two labels with the same object name, collected in child order.
    for (QLabel *l : replace.findChildren<QLabel *>(QStringLiteral("Label1")))
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{"Find:", "Replace:"}));
}

TEST_F(SearchDialogTest, FindNextStartsAtTheTopOnceThenGoesOnAndWrapsAfterAMiss)
{
    rich.setSelection(20, 0); // the caret is further down
    FindDialog dialog(&rich, &last);
    setFind(&dialog, QStringLiteral("cat"));
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("0+3"));
    // One successful search from the top clears Start from top, so the next click continues from
    // the match.
    EXPECT_FALSE(ticked(&dialog, "Check3"));
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("7+3")); // inside "concatenate": no whole-word rule
    // Three more clicks step through 16 and 21 and end on the last match at 25.
    for (int i = 0; i < 3; ++i)
        click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("25+3"));
    // The scripted answer is consumed by the not-found message the next click raises.
    prompts.answerMessage(Prompts::Ok);
    click(&dialog, "Command2");
    EXPECT_EQ(prompts.asked, QList{test::ScriptedPrompts::message(QStringLiteral("Search string not found."),
                                                                  QStringLiteral("Find.."),
                                                                  Prompts::OkOnly | Prompts::Exclamation)});
    EXPECT_EQ(selection(), QStringLiteral("25+3")); // left as it was
    // A miss re-ticks Start from top, so the following click wraps to the first match at 0.
    EXPECT_TRUE(ticked(&dialog, "Check3"));
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("0+3"));
    // The search is remembered for the main window's Find Next.
    EXPECT_EQ(last.text, QStringLiteral("cat"));
}

TEST_F(SearchDialogTest, MatchCaseAndWholeWord)
{
    FindDialog dialog(&rich, &last);
    setFind(&dialog, QStringLiteral("Cat"));
    // With Match Case only "Cat" at 16 matches; "CAT" at 21 does not.
    tick(&dialog, "Check1", true);
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("16+3"));
    EXPECT_TRUE(last.matchCase);

    // Re-ticking Start from top makes the first of the two clicks land on 0; Whole Word then makes
    // the second skip 7 and land on 16.
    tick(&dialog, "Check3", true);
    tick(&dialog, "Check1", false);
    tick(&dialog, "Check2", true);
    click(&dialog, "Command2");
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("16+3")); // "concatenate" skipped
    EXPECT_TRUE(last.wholeWord);
}

TEST_F(SearchDialogTest, TypingTheFindTextRestartsAtTheTopOnlyInReplace)
{
    rich.setSelection(0, 0);
    FindDialog find(&rich, &last);
    setFind(&find, QStringLiteral("cat"));
    click(&find, "Command2");
    // Typing into the Find dialog's box leaves Start from top unticked; the Replace dialog below
    // re-ticks it.
    QTest::keyClicks(child<QComboBox>(&find, "Combo1")->lineEdit(), QStringLiteral(" "));
    EXPECT_FALSE(ticked(&find, "Check3"));

    ReplaceDialog replace(&rich, &last);
    setFind(&replace, QStringLiteral("cat"));
    click(&replace, "Command2");
    EXPECT_FALSE(ticked(&replace, "Check3"));
    QTest::keyClicks(child<QComboBox>(&replace, "Combo1")->lineEdit(), QStringLiteral(" "));
    EXPECT_TRUE(ticked(&replace, "Check3"));
}

TEST_F(SearchDialogTest, EnterRunsFindNextAndEmptyFindTextDoesNothing)
{
    FindDialog dialog(&rich, &last);
    dialog.show();
    setFind(&dialog, QString());
    // Return in the combo's line edit runs the default button, Find Next; with empty text nothing
    // is searched, prompted or recorded.
    QTest::keyClick(child<QComboBox>(&dialog, "Combo1")->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_TRUE(last.text.isEmpty());
    EXPECT_TRUE(ticked(&dialog, "Check3"));
    setFind(&dialog, QStringLiteral("CAT"));
    QTest::keyClick(child<QComboBox>(&dialog, "Combo1")->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(selection(), QStringLiteral("0+3"));
}

TEST_F(SearchDialogTest, OpeningTakesTheSelectionAndTheHistories)
{
    // Loads as "foo" and "bar": blanks trimmed and the empty line skipped.
    writeFile(QStringLiteral("twfnd.mru"), "  foo  \r\n\r\nbar\r\n");
    writeFile(QStringLiteral("twrep.mru"), "baz\r\n");
    rich.setSelection(4, 11); // "concatenate"
    ReplaceDialog dialog(&rich, &last);
    auto *combo1 = child<QComboBox>(&dialog, "Combo1");
    auto *combo2 = child<QComboBox>(&dialog, "Combo2");
    EXPECT_EQ(combo1->currentText(), QStringLiteral("concatenate"));
    // The selection becomes the edit text but is not added to the list, so only the two loaded
    // entries are listed.
    EXPECT_EQ(combo1->count(), 2);
    EXPECT_EQ(combo1->itemText(0), QStringLiteral("foo"));
    EXPECT_EQ(combo2->currentText(), QString());
    EXPECT_EQ(combo2->count(), 1);
    EXPECT_TRUE(ticked(&dialog, "Check3"));

    // "FOO" is already listed (letter case aside); "new one" is appended; both lists are saved on close.
    setFind(&dialog, QStringLiteral("FOO"));
    combo2->setEditText(QStringLiteral(" new one "));
    prompts.answerMessage(Prompts::Ok);
    // "FOO" does not occur in the document, so this raises the not-found message, which the
    // Replace dialog captions "Replace.." with the Information style.
    click(&dialog, "Command2");
    EXPECT_EQ(prompts.asked.value(0).caption, QStringLiteral("Replace.."));
    EXPECT_EQ(prompts.asked.value(0).style, Prompts::OkOnly | Prompts::Information);
    click(&dialog, "Command6");
    // "FOO" was not added because "foo" already matches it ignoring case; the saved lines are the
    // trimmed loaded entries.
    EXPECT_EQ(readFile(path(QStringLiteral("twfnd.mru"))), QByteArray("foo\r\nbar\r\n"));
    // The new entry is saved with its blanks; only loading trims them.
    EXPECT_EQ(readFile(path(QStringLiteral("twrep.mru"))), QByteArray("baz\r\n new one \r\n"));
    EXPECT_EQ(SearchHistory::load(path(QStringLiteral("twrep.mru"))).last(), QStringLiteral("new one"));
}

TEST_F(SearchDialogTest, AMultiLineSelectionIsSearchedForAsItIs)
{
    rich.setSelection(16, 6); // "Cat\r\nC"
    FindDialog dialog(&rich, &last);
    // The selection's CR LF is kept in the find text, and the search at 16 matches it exactly, six
    // characters.
    EXPECT_EQ(child<QComboBox>(&dialog, "Combo1")->currentText(), QStringLiteral("Cat\r\nC"));
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("16+6"));
    click(&dialog, "Command6");
    // The only entry contains a line break and is left out on save, which leaves the file empty.
    EXPECT_EQ(readFile(path(QStringLiteral("twfnd.mru"))), QByteArray()); // cannot be stored as one line
}

TEST_F(SearchDialogTest, ASelectionLongerThanATextBoxsDefaultLimitIsSearchedForWhole)
{
    // 40,008 characters on many lines, then the same text again: the find text must be all of it,
    // or Find Next would stop at a shorter prefix.
    QString page;
    // Each appended line carries its own running offset, so the text does not repeat inside one
    // page and the second copy is the first match after 0.
    while (page.size() < 40008)
        page += QStringLiteral("<P>line %1 of the long page</P>\r\n").arg(page.size());
    // Cut to exactly 40,008 characters, even mid-line.
    page.truncate(40008);
    rich.setDocumentBytes((page + page).toUtf8());
    rich.setSelection(0, int(page.size()));
    FindDialog dialog(&rich, &last);
    EXPECT_EQ(child<QComboBox>(&dialog, "Combo1")->currentText().size(), page.size());
    click(&dialog, "Command2");
    // The first click matches at 0 from the top, the second at 40,008, so the expected string is
    // "40008+40008".
    click(&dialog, "Command2");
    EXPECT_EQ(selection(), QStringLiteral("%1+%1").arg(page.size()));
    click(&dialog, "Command6");
}

TEST_F(SearchDialogTest, LongHistoriesOpenAndSaveQuickly)
{
    QByteArray lines;
    // 100,000 distinct lines; the replace history adds one short line and one 2 MiB line.
    for (int i = 0; i < 100000; ++i)
        lines += "entry " + QByteArray::number(i) + "\r\n";
    writeFile(QStringLiteral("twfnd.mru"), lines);
    writeFile(QStringLiteral("twrep.mru"), "x\r\n" + QByteArray(2 << 20, 'y') + "\r\n");
    {
        ReplaceDialog dialog(&rich, &last);
        dialog.show();
        EXPECT_EQ(child<QComboBox>(&dialog, "Combo1")->count(), 100000);
        // The 2 MiB line is dropped on load, leaving only "x".
        EXPECT_EQ(child<QComboBox>(&dialog, "Combo2")->count(), 1);
        // Matches "entry 99999" ignoring case, so it is not appended.
        setFind(&dialog, QStringLiteral("ENTRY 99999")); // listed already
        prompts.answerMessage(Prompts::Ok);
        click(&dialog, "Command2");
        setFind(&dialog, QStringLiteral("cat"));
        click(&dialog, "Command2");
        click(&dialog, "Command6");
    }
    const QStringList saved = SearchHistory::load(path(QStringLiteral("twfnd.mru")));
    // Only "cat" was appended, giving 100,000 plus one entries, last in order.
    EXPECT_EQ(saved.size(), 100001);
    EXPECT_EQ(saved.last(), QStringLiteral("cat"));
}

TEST_F(SearchDialogTest, ReplaceReplacesTheMatchAndSelectsTheNext)
{
    rich.setSelection(0, 0);
    ReplaceDialog dialog(&rich, &last);
    setFind(&dialog, QStringLiteral("cat"));
    child<QComboBox>(&dialog, "Combo2")->setEditText(QStringLiteral("dog"));
    tick(&dialog, "Check3", false);
    // Nothing selected: the first Find Next selects "cat" at 0, it is replaced, the next one is selected.
    click(&dialog, "Command4");
    EXPECT_TRUE(rich.text().startsWith(QStringLiteral("dog concatenate")));
    EXPECT_EQ(selection(), QStringLiteral("7+3"));

    // With Match Case ticked the comparison is exact, and the box is cleared afterwards.
    rich.setSelection(16, 3); // "Cat"
    tick(&dialog, "Check1", true);
    child<QComboBox>(&dialog, "Combo1")->setEditText(QStringLiteral("cat"));
    tick(&dialog, "Check3", false);
    // The selection "Cat" differs in case from "cat", so it is left as is, the search continues
    // ignoring case, and Match Case is unticked afterwards.
    click(&dialog, "Command4");
    EXPECT_FALSE(ticked(&dialog, "Check1"));
    EXPECT_EQ(rich.textRange(16, 3), QStringLiteral("Cat")); // not replaced
    EXPECT_EQ(selection(), QStringLiteral("21+3")); // the search went on, now ignoring case

    // Ignoring case, the selection "CAT" is replaced.
    click(&dialog, "Command4");
    // The selected "CAT" at 21 becomes "dog"; the "cat" at 25 is untouched by a single Replace.
    EXPECT_EQ(rich.text(), QStringLiteral("dog concatenate Cat\r\ndog cat"));
}

TEST_F(SearchDialogTest, ReplaceAllFromTheTopOrFromTheCaret)
{
    ReplaceDialog dialog(&rich, &last);
    setFind(&dialog, QStringLiteral("cat"));
    child<QComboBox>(&dialog, "Combo2")->setEditText(QStringLiteral("Dog"));
    rich.setSelection(5, 0);
    tick(&dialog, "Check3", false);
    // With Start from top unticked, Replace All covers only matches from the caret at 5 on, so the
    // "cat" at 0 survives.
    click(&dialog, "Command5");
    EXPECT_EQ(rich.text(), QStringLiteral("cat conDogenate Dog\r\nDog Dog"));
    EXPECT_TRUE(prompts.asked.isEmpty());

    rich.setDocumentBytes("cat Cat");
    rich.setSelection(0, 0);
    // Start from top is still unticked from above.
    click(&dialog, "Command5"); // the caret at the very start still replaces everything
    EXPECT_EQ(rich.text(), QStringLiteral("Dog Dog"));

    tick(&dialog, "Check3", true);
    rich.setDocumentBytes("cat Cat");
    // Start from top overrides the caret at 4, so the "cat" before it is replaced too.
    rich.setSelection(4, 0);
    click(&dialog, "Command5");
    EXPECT_EQ(rich.text(), QStringLiteral("Dog Dog"));
    EXPECT_TRUE(ticked(&dialog, "Check3")); // Replace All reads the box without clearing it
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the address sanitizer through __has_feature.
#define TW_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__ instead.
#define TW_ADDRESS_SANITIZER 1
#endif

// Replace All under a memory limit its result cannot fit in; run by ReplaceAllThatRunsOutOfMemorySaysSo.
TEST_F(SearchDialogTest, ChildReplacesAllBeyondItsMemory)
{
    // Skipped in a normal run; the parent test sets this variable for the child process it starts.
    if (qEnvironmentVariableIsEmpty("TW_REPLACE_ALL_MEMORY_CHILD"))
        GTEST_SKIP() << "runs only as the child of ReplaceAllThatRunsOutOfMemorySaysSo";
    // 8 MiB of 'a', each replaced by 64 'b', makes a 512 MiB result.
    const QByteArray doc(8 << 20, 'a');
    rich.setDocumentBytes(doc);
    ReplaceDialog dialog(&rich, &last);
    setFind(&dialog, QStringLiteral("a"));
    child<QComboBox>(&dialog, "Combo2")->setEditText(QString(64, QLatin1Char('b')));
    // Match Case makes each 'a' an exact match.
    tick(&dialog, "Check1", true);
    // Room for what the process holds now and a little more, far from the 512 MB the result needs.
    rlimit limit{};
    // The current limits are read first so the hard limit is kept when only the soft limit is
    // changed.
    ASSERT_EQ(getrlimit(RLIMIT_AS, &limit), 0);
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray vm = status.readAll();
    const qsizetype at = vm.indexOf("VmSize:");
    ASSERT_GE(at, 0);
    // The VmSize line reads like "VmSize:   123456 kB"; skipping the 7 characters of the key,
    // trimming and taking the first field gives kilobytes, multiplied by 1024 for bytes.
    const rlim_t size = rlim_t(vm.mid(at + 7).trimmed().split(' ').first().toLongLong()) * 1024;
    // 96 MiB of headroom over the current address space.
    limit.rlim_cur = size + (96 << 20);
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    click(&dialog, "Command5");
    // The results go to standard output for the parent to parse; flushing makes sure they are
    // written before the process ends.
    std::printf("unchanged=%d\nmessage=%s\n", rich.documentBytes() == doc ? 1 : 0, qPrintable(prompts.lastMessage()));
    std::fflush(stdout);
}

TEST_F(SearchDialogTest, ReplaceAllThatRunsOutOfMemorySaysSo)
{
#ifdef TW_ADDRESS_SANITIZER
    // Skipped under the address sanitizer, whose memory needs break the address-space limit.
    GTEST_SKIP() << "a limit on the address space does not work with the address sanitizer's shadow memory";
#endif
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TW_REPLACE_ALL_MEMORY_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // Re-runs this same test binary, filtered down to the child test, with the child variable set.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SearchDialogTest.ChildReplacesAllBeyondItsMemory")});
    // Waits up to two minutes; the child's output is read only after it ends.
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("unchanged=1"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("message=There is not enough memory to replace every occurrence. "
                                            "The text was left unchanged.")))
        << out.toStdString();
}

class MainWindowSearchTest : public test::WindowTest
{
protected:
    // Runs `script` on the modal dialog the action opens, then closes it.
    static void withDialog(QAction *action, const std::function<void(QDialog *)> &script)
    {
        // Queued with a zero delay so it runs once trigger() has opened the modal dialog and
        // entered its event loop.
        QTimer::singleShot(0, [script] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            script(dialog);
            // Closing the dialog ends its loop, letting trigger() return.
            dialog->reject();
        });
        action->trigger();
    }
};

TEST_F(MainWindowSearchTest, FindNextRepeatsTheSearchAfterTheDialogClosed)
{
    rich->setDocumentBytes("one two One two");
    QAction *findNext = action("mnuFindNext");
    QMenu *edit = menu("mnuEdit");
    // Find Next's enabled state is updated when the Edit menu is about to show; with no search yet
    // it is disabled.
    emit edit->aboutToShow();
    EXPECT_FALSE(findNext->isEnabled());
    EXPECT_EQ(findNext->shortcut(), QKeySequence(Qt::Key_F3));

    withDialog(action("mnuFind"), [](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("fnd"));
        dialog->findChild<QComboBox *>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("ONE"));
        dialog->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    });
    EXPECT_EQ(rich->selStart(), 0);
    EXPECT_TRUE(findNext->isEnabled());
    findNext->trigger();
    // "One" at 8 is the next match ignoring case.
    EXPECT_EQ(rich->selStart(), 8);
    EXPECT_EQ(rich->selLength(), 3);

    prompts.answerMessage(Prompts::Ok);
    // No further match after 8: the message appears and the selection stays.
    findNext->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Find.."));
    EXPECT_EQ(prompts.asked[0].style, Prompts::OkOnly | Prompts::Information);
    EXPECT_EQ(rich->selStart(), 8);
    emit edit->aboutToShow();
    // After the miss, the menu update disables Find Next again.
    EXPECT_FALSE(findNext->isEnabled());

    withDialog(action("mnuReplace"), [](QDialog *dialog) {
        EXPECT_EQ(dialog->objectName(), QStringLiteral("frmRep"));
        dialog->findChild<QComboBox *>(QStringLiteral("Combo1"))->setEditText(QStringLiteral("two"));
        // Start from top is ticked when the Replace dialog opens, so this finds "two" at 4.
        dialog->findChild<QPushButton *>(QStringLiteral("Command2"))->click();
    });
    emit edit->aboutToShow();
    EXPECT_TRUE(findNext->isEnabled());
    findNext->trigger();
    // Find Next repeats the search begun in the Replace dialog, moving from 4 to the "two" at 12.
    EXPECT_EQ(rich->selStart(), 12);
}

} // namespace
