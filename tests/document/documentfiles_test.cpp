/*
 * Drives the file behaviour through the main window's DocumentSession, its actions and menus, with
 * each message box and file dialog answered from replies queued on the fixture's prompts object.
 * Tests load with PutFile, edit through the editor control, save through Save, SaveAs or the
 * toolbar and menu actions, and then check the bytes on disk, the window title, the dirty flag and
 * whether Save and Revert are enabled. Replies must be queued before the call that asks, in the
 * order the questions come; the recorded questions are read back afterwards to check their text,
 * caption and style.
 */
#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "support/docgen.h"
#include "support/windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

using namespace tw;

namespace {

class DocumentFiles : public test::WindowTest
{
protected:
    // Keeps the window's DocumentSession so tests can call it directly as well as through actions.
    void SetUp() override
    {
        WindowTest::SetUp();
        doc = w->document();
    }
    // Emits aboutToShow without showing the menu, which is when the tests expect Save and Revert
    // to get their enabled state.
    void openMenu(const char *name)
    {
        ASSERT_TRUE(menu(name));
        emit menu(name)->aboutToShow();
    }

    DocumentSession *doc = nullptr;
};

// The same round trip as the model test, but through PutFile and Save, so the session's own load
// and save must keep the bytes too.
TEST_F(DocumentFiles, OpenThenSaveIsByteIdenticalAndSoIsTypeThenUndo)
{
    for (const test::GeneratedDoc &d : test::generatedDocuments()) {
        SCOPED_TRACE(d.name.toStdString());
        const QString p = writeFile(QStringLiteral("doc.htm"), d.bytes);
        ASSERT_TRUE(doc->PutFile(p));
        EXPECT_FALSE(doc->isDirty());
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(readFile(p), d.bytes);

        rich->setSelStart(rich->textLength() / 2);
        rich->setSelText(QStringLiteral("typed \u20ac\u4e2d"));
        EXPECT_TRUE(doc->isDirty());
        while (rich->isUndoAvailable())
            rich->undo();
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(readFile(p), d.bytes);
    }
}

TEST_F(DocumentFiles, EnterInsertsTheDocumentsOwnLineBreak)
{
    struct Case { QByteArray content; QByteArray expected; };
    const Case cases[] = {
        {"a\r\nb", "a\r\nX\r\nb"},
        {"a\nb", "a\nX\nb"},
        {"a\rb", "a\rX\rb"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const QString p = writeFile(QStringLiteral("breaks.htm"), c.content);
        ASSERT_TRUE(doc->PutFile(p));
        rich->setSelStart(1);
        rich->setFocus();
        QTest::keyClick(rich, Qt::Key_Return);
        QTest::keyClicks(rich, QStringLiteral("X"));
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(readFile(p), c.expected);
    }
}

// The toolbar Save follows the dirty state: off after loading, on after an edit, off again once
// the menu Save has written the file, whose bytes show the edit went in at the start.
TEST_F(DocumentFiles, LoadingSetsCaptionCleanStateAndSaveButton)
{
    QAction *saveButton = action("tbSave");
    ASSERT_TRUE(saveButton);
    ASSERT_TRUE(w->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->actions().contains(saveButton));
    const QString p = writeFile(QStringLiteral("My Page; \"q\" \u00e9.htm"), "<P>x</P>");
    ASSERT_TRUE(doc->PutFile(p));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("My Page; \"q\" \u00e9.htm - Tagwright *BETA*"));
    EXPECT_EQ(doc->currentFile(), p);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_FALSE(saveButton->isEnabled());
    rich->setSelText(QStringLiteral("y"));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(saveButton->isEnabled());
    action("mnuSave")->trigger();
    EXPECT_FALSE(doc->isDirty());
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_EQ(readFile(p), QByteArray("y<P>x</P>"));
}

TEST_F(DocumentFiles, CaptionShowsTheFileNameAsItIs)
{
    // "[*]" is the toolkit's mark for a modified window; in a file name it is just text.
    w->winId();
    const QString p = writeFile(QStringLiteral("a[*]b.htm"), "x");
    ASSERT_TRUE(doc->PutFile(p));
    ASSERT_TRUE(w->windowHandle());
    EXPECT_EQ(w->windowHandle()->title(), QStringLiteral("a[*]b.htm - Tagwright *BETA*"));
}

TEST_F(DocumentFiles, ExchangingTheWholeTextIsOneEditThatMarksTheDocument)
{
    const QString p = writeFile(QStringLiteral("whole.htm"), "old text");
    ASSERT_TRUE(doc->PutFile(p));
    rich->replaceAllText(QStringLiteral("new text"));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(action("tbSave")->isEnabled());
    rich->undo();
    EXPECT_EQ(rich->documentBytes(), QByteArray("old text"));
    EXPECT_FALSE(rich->isUndoAvailable());
}

TEST_F(DocumentFiles, MissingBinaryAndFolderPathsAreRefusedAndChangeNothing)
{
    const QString good = writeFile(QStringLiteral("good.htm"), "keep");
    ASSERT_TRUE(doc->PutFile(good));

    // A missing path and a folder give the same message.
    EXPECT_FALSE(doc->PutFile(path(QStringLiteral("missing.htm"))));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));

    EXPECT_FALSE(doc->PutFile(home()));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));

    // A binary file instead asks whether to open it with another program; the queued No refuses
    // the load.
    const QString binary = writeFile(QStringLiteral("bin.htm"), "text\x1a");
    prompts.answerMessage(Prompts::No);
    EXPECT_FALSE(doc->PutFile(binary));
    EXPECT_EQ(prompts.asked.last().text,
              QStringLiteral("Could not open '") + binary
                  + QStringLiteral("'. This file could contain binary data. Would you like to try opening the "
                                   "file with it's associated program?"));
    EXPECT_EQ(prompts.asked.last().style, 4 + 16);
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Open"));

    EXPECT_EQ(doc->currentFile(), good);
    EXPECT_EQ(rich->documentBytes(), QByteArray("keep"));
    EXPECT_FALSE(doc->isDirty());
}

TEST_F(DocumentFiles, FailedSaveKeepsEverythingAndCheckSaveSaysNo)
{
    // The folder is removed after loading so the save cannot create the file; the error is
    // answered Ok, and the path, title and dirty state must stay.
    QDir(home()).mkdir(QStringLiteral("gone"));
    const QString p = writeFile(QStringLiteral("gone/page.htm"), "old");
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QStringLiteral("new "));
    const QString caption = w->windowTitle();
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());

    prompts.answerMessage(Prompts::Ok); // the error
    EXPECT_FALSE(doc->Save());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '") + p));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(doc->currentFile(), p);
    EXPECT_EQ(w->windowTitle(), caption);

    // Closing: "Yes, save" fails, so the program must not close and lose the text.
    prompts.answerMessage(Prompts::Yes);
    prompts.answerMessage(Prompts::Ok);
    EXPECT_FALSE(doc->CheckSave());
    prompts.answerMessage(Prompts::Yes);
    prompts.answerMessage(Prompts::Ok);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '")));
}

// .htm is added only when the chosen name has no extension: plain becomes plain.htm while
// notes.txt and page.html stay, and each save renames the window.
TEST_F(DocumentFiles, SaveAsAddsHtmOnlyWithoutAnExtension)
{
    struct Case { const char *chosen; const char *written; };
    const Case cases[] = {{"plain", "plain.htm"}, {"notes.txt", "notes.txt"}, {"page.html", "page.html"}};
    for (const auto &c : cases) {
        rich->setSelText(QStringLiteral("x"));
        prompts.answerFile(path(QString::fromLatin1(c.chosen)));
        ASSERT_TRUE(doc->SaveAs());
        EXPECT_EQ(doc->currentFile(), path(QString::fromLatin1(c.written)));
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(c.written))));
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(c.written) + QStringLiteral(" - Tagwright *BETA*"));
    }
    // An existing "plain.htm" that the dialog never asked about is not overwritten silently.
    rich->setSelText(QStringLiteral("y"));
    // Choosing plain again lands on the existing plain.htm, which the dialog never checked; No to
    // the overwrite question makes SaveAs fail and keeps the text dirty.
    prompts.answerFile(path(QStringLiteral("plain")));
    prompts.answerMessage(Prompts::No);
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_TRUE(doc->isDirty());
    // Cancelling the dialog writes nothing.
    prompts.answerFile(QString());
    EXPECT_FALSE(doc->SaveAs());
}

TEST_F(DocumentFiles, NewComesFromTheTemplateAndSaveThenAsksForAName)
{
    // The first start wrote a default template, and the first document came from it.
    ASSERT_TRUE(QFile::exists(DocumentSession::templatePath()));
    EXPECT_TRUE(readFile(DocumentSession::templatePath()).contains("\r\n"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New File - Tagwright *BETA*"));
    EXPECT_TRUE(doc->currentFile().isEmpty());
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(rich->lineBreak(), EditorControl::LineBreak::CrLf);

    writeFile(DocumentSession::templatePath(), "<TEMPLATE>");
    action("mnuNew")->trigger();
    EXPECT_EQ(rich->documentBytes(), QByteArray("<TEMPLATE>"));
    EXPECT_TRUE(doc->currentFile().isEmpty());
    // With no file name the File menu disables Save and Revert, as there is no file to write or
    // reread.
    openMenu("mnufile");
    EXPECT_FALSE(action("mnuSave")->isEnabled());
    EXPECT_FALSE(action("mnuRevert")->isEnabled());

    rich->setSelText(QStringLiteral("x"));
    // On an unnamed document the toolbar Save opens the save dialog; the recorded request has kind
    // save and text new html.
    prompts.answerFile(QString()); // Save goes to Save As; cancel it
    action("tbSave")->trigger();
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("new html"));

    // A template the user deleted is reported; the text stays.
    QFile::remove(DocumentSession::templatePath());
    // No answers the question about unsaved changes before New, Ok the missing-template message;
    // the editor keeps x<TEMPLATE>.
    prompts.answerMessage(Prompts::No); // do not save changes
    prompts.answerMessage(Prompts::Ok);
    action("mnuNew")->trigger();
    EXPECT_EQ(prompts.lastMessage(),
              QStringLiteral("Auto Tag file was not found! To create a new one click the 'View/Option' menu item "
                             "and edit the Auto Tag."));
    EXPECT_EQ(rich->documentBytes(), QByteArray("x<TEMPLATE>"));
}

TEST_F(DocumentFiles, AFileNamedLikeTheTemplateOpensAsTheDocumentAndSavesIntoItself)
{
    // Open, Recent Files and the project pane all load through PutFile; only New's template load
    // may keep the previous document's name.
    const QString names[] = {DocumentSession::templatePath(), path(QStringLiteral("sub/AutoTag.TWS")),
                             path(QStringLiteral("copy of autotag.tws.htm"))};
    // For the template's own path, a name in a subfolder differing only in case, and a name that
    // merely contains it, opening through the menu names the document after that file, and Save
    // writes into it, not into first.htm.
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString first = writeFile(QStringLiteral("first.htm"), "first");
        writeFile(name, "template text");
        ASSERT_TRUE(doc->PutFile(first));
        prompts.answerFile(name);
        action("mnuOpen")->trigger();
        EXPECT_EQ(doc->currentFile(), name);
        EXPECT_EQ(w->windowTitle(), QFileInfo(name).fileName() + QStringLiteral(" - Tagwright *BETA*"));

        rich->setSelStart(0);
        rich->setSelText(QStringLiteral("edited "));
        ASSERT_TRUE(doc->Save());
        EXPECT_EQ(readFile(first), QByteArray("first"));
        EXPECT_EQ(readFile(name), QByteArray("edited template text"));

        // Loading first and then the name again shows a direct PutFile also keeps that name as the
        // current file.
        ASSERT_TRUE(doc->PutFile(first));
        ASSERT_TRUE(doc->PutFile(name));
        EXPECT_EQ(doc->currentFile(), name);
    }
    // New still starts from the template without naming it.
    writeFile(QStringLiteral("autotag.tws"), "<T>");
    // New shows the rewritten text <T> yet leaves the document without a file name.
    action("mnuNew")->trigger();
    EXPECT_TRUE(doc->currentFile().isEmpty());
    EXPECT_EQ(rich->documentBytes(), QByteArray("<T>"));
}

TEST_F(DocumentFiles, ANameThatIsNotUtf8IsRefusedNeverTakenForAnother)
{
    // "caf\xE9.htm" on disk is listed by the file dialog as "caf\uFFFD.htm", which is the UTF-8 name
    // of another file here.
    const QByteArray rawName = QFile::encodeName(home()) + "/caf\xe9.htm";
    // The raw-named file holds real and is made through ::open so its non-UTF-8 byte reaches the
    // file system as it is; the twin written next holds twin.
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "real", 4), 4);
    ::close(fd);
    const QString shown = path(QStringLiteral("caf\ufffd.htm"));
    const QString first = writeFile(QStringLiteral("first.htm"), "first");
    writeFile(shown, "twin");
    ASSERT_TRUE(doc->PutFile(first));

    prompts.answerFile(shown);
    action("mnuOpen")->trigger();
    // Opening the shown name is refused with a message about UTF-8, and the first document stays
    // loaded.
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("not valid UTF-8"))) << prompts.lastMessage().toStdString();
    EXPECT_EQ(doc->currentFile(), first);
    EXPECT_EQ(rich->documentBytes(), QByteArray("first"));

    rich->setSelText(QStringLiteral("changed "));
    prompts.answerFile(shown);
    // SaveAs to the shown name is refused too and the document stays dirty, so neither file is
    // written.
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(readFile(shown), QByteArray("twin"));
    EXPECT_EQ(readFile(QFile::decodeName(rawName)), QByteArray("twin")); // Qt reads the twin by that name
    QFile raw;
    // QFile takes the descriptor from ::open and closes it itself through AutoCloseHandle; opening
    // by name would reach the twin instead.
    ASSERT_TRUE(raw.open(::open(rawName.constData(), O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(raw.readAll(), QByteArray("real"));

    // A name that really holds U+FFFD, with no such neighbour, opens as any other.
    ::unlink(rawName.constData());
    doc->setDirty(false);
    ASSERT_TRUE(doc->PutFile(shown));
    EXPECT_EQ(doc->currentFile(), shown);
}

// An ordinary page enables Save and Revert; after loading myautotag.htm both are disabled, as for
// an unnamed document.
TEST_F(DocumentFiles, FileMenuOffersSaveAndRevertOnlyForRealFiles)
{
    const QString plain = writeFile(QStringLiteral("page.htm"), "p");
    const QString auto1 = writeFile(QStringLiteral("myautotag.htm"), "a");
    ASSERT_TRUE(doc->PutFile(plain));
    openMenu("mnufile");
    EXPECT_TRUE(action("mnuSave")->isEnabled());
    EXPECT_TRUE(action("mnuRevert")->isEnabled());
    ASSERT_TRUE(doc->PutFile(auto1));
    openMenu("mnufile");
    EXPECT_FALSE(action("mnuSave")->isEnabled());
    EXPECT_FALSE(action("mnuRevert")->isEnabled());

    // With the file name cleared, Revert answered Yes reports that the file does not exist.
    doc->setCurrentFile(QString());
    prompts.answerMessage(Prompts::Yes);
    doc->Revert();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));
}

TEST_F(DocumentFiles, EightBitDocumentNeverTurnsCharactersIntoQuestionMarks)
{
    const QString p = writeFile(QStringLiteral("latin.htm"), "caf\xe9");
    ASSERT_TRUE(doc->PutFile(p));
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::EightBit);
    rich->setSelStart(0);
    rich->setSelText(QStringLiteral("\u4e2d"));
    // Save first asks whether to switch to UTF-8: No leaves the file and the dirty state, Yes
    // writes the whole text as UTF-8.
    prompts.answerMessage(Prompts::No); // do not switch to UTF-8
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(readFile(p), QByteArray("caf\xe9"));
    EXPECT_TRUE(doc->isDirty());
    prompts.answerMessage(Prompts::Yes);
    EXPECT_TRUE(doc->Save());
    EXPECT_EQ(readFile(p), QByteArray("\xe4\xb8\xad" "caf\xc3\xa9"));
}

TEST_F(DocumentFiles, ClosingWithChangesAsksAndCancelKeepsTheProgram)
{
    const QString p = writeFile(QStringLiteral("c.htm"), "c");
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QStringLiteral("x"));
    // Cancel at the Save Changes question keeps the window open; No then lets it close without
    // writing, so the file still holds c.
    prompts.answerMessage(Prompts::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Save Changes"));
    EXPECT_EQ(prompts.asked.last().style, 35);
    prompts.answerMessage(Prompts::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(readFile(p), QByteArray("c"));
}

} // namespace
