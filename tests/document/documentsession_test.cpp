// The document commands over the model and an editor control, with scripted answers: what they
// ask, in which words, and what each answer does. No main window.
#include "document/document.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "settings/settings.h"
#include "support/smallfs.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <fcntl.h>
#include <unistd.h>

using namespace tw;

namespace {

// Builds a fresh editor control for each test, then the model over it, then the session over the
// model and the fixture's settings.
class DocumentCommands : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        rich = std::make_unique<EditorControl>();
        model = std::make_unique<Document>(rich.get());
        doc = std::make_unique<DocumentSession>(model.get(), &settings);
    }
    void TearDown() override
    {
        // Tears down in the reverse order of construction, session first, so no object outlives
        // the one it was handed by raw pointer.
        doc.reset();
        model.reset();
        rich.reset();
        TempHome::TearDown();
    }

    // Owned by the fixture so a test can change a setting, such as autoTagNew, between commands.
    Settings settings;
    std::unique_ptr<EditorControl> rich;
    std::unique_ptr<Document> model;
    std::unique_ptr<DocumentSession> doc;
};

TEST_F(DocumentCommands, SaveIsOfferedAfterAnEditAndWithdrawnByLoadAndSave)
{
    // Records each change of the Save offer, so the last value emitted after the whole-text
    // replace can be checked.
    QSignalSpy offered(doc.get(), &DocumentSession::saveEnabledChanged);
    const QString p = writeFile(QStringLiteral("page.htm"), "<P>x</P>");
    ASSERT_TRUE(doc->PutFile(p));
    EXPECT_FALSE(doc->saveEnabled());
    // After a load the caret is at the start, so one inserted character goes in front of the old
    // text and marks the document changed.
    rich->setSelText(QStringLiteral("y"));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(doc->saveEnabled());
    ASSERT_TRUE(doc->Save());
    EXPECT_FALSE(doc->isDirty());
    EXPECT_FALSE(doc->saveEnabled());
    // The saved file is the inserted character followed by the original bytes.
    EXPECT_EQ(readFile(p), QByteArray("y<P>x</P>"));

    // Exchanging the whole text is one edit, and it offers Save too.
    rich->replaceAllText(QStringLiteral("new text"));
    EXPECT_TRUE(doc->saveEnabled());
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_TRUE(offered.last().first().toBool());
}

TEST_F(DocumentCommands, MissingBinaryAndFolderPathsAreRefusedWithTheirMessages)
{
    const QString good = writeFile(QStringLiteral("good.htm"), "keep");
    ASSERT_TRUE(doc->PutFile(good));

    EXPECT_FALSE(doc->PutFile(path(QStringLiteral("missing.htm"))));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));

    // A folder path gets the same message as a missing file.
    EXPECT_FALSE(doc->PutFile(home()));
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));

    // Both refused paths get the same offer to open with another program: one file has a \x1a byte
    // in its text, and the other lives under /proc.
    const QString binary = writeFile(QStringLiteral("bin.htm"), "text\x1a");
    const QString unreadable = QStringLiteral("/proc/self/mem");
    for (const QString &refused : {binary, unreadable}) {
        SCOPED_TRACE(refused.toStdString());
        // Each answer is queued before the call that asks. No declines opening the file elsewhere.
        prompts.answerMessage(Prompts::No);
        EXPECT_FALSE(doc->PutFile(refused));
        EXPECT_EQ(prompts.asked.last().text,
                  QStringLiteral("Could not open '") + refused
                      + QStringLiteral("'. This file could contain binary data. Would you like to try opening the "
                                       "file with it's associated program?"));
        EXPECT_EQ(prompts.asked.last().style, 4 + 16);
        EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Open"));
    }

    // None of the refusals replaced the loaded document or marked it changed.
    EXPECT_EQ(doc->currentFile(), good);
    EXPECT_EQ(rich->documentBytes(), QByteArray("keep"));
    EXPECT_FALSE(doc->isDirty());
}

TEST_F(DocumentCommands, FailedSaveKeepsEverythingAndCheckSaveSaysNo)
{
    // The file's folder is removed after loading, so writing the file back must fail.
    QDir(home()).mkdir(QStringLiteral("gone"));
    const QString p = writeFile(QStringLiteral("gone/page.htm"), "old");
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QStringLiteral("new "));
    const QString caption = doc->caption();
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());

    prompts.answerMessage(Prompts::Ok); // the error
    EXPECT_FALSE(doc->Save());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '") + p));
    EXPECT_EQ(prompts.asked.last().style, 16);
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Save"));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(doc->saveEnabled());
    EXPECT_EQ(doc->currentFile(), p);
    EXPECT_EQ(doc->caption(), caption);

    // "Yes, save" fails, so the caller must not go on and lose the text.
    prompts.answerMessage(Prompts::Yes);
    // The answers are used in order: Yes to the save-changes question, then Ok to the save error
    // that follows.
    prompts.answerMessage(Prompts::Ok);
    EXPECT_FALSE(doc->CheckSave());
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Save Changes"));
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '")));
}

TEST_F(DocumentCommands, CheckSaveAsksByTheDocumentsStateAndEachAnswerDoesItsPart)
{
    const QString p = writeFile(QStringLiteral("c.htm"), "c");
    ASSERT_TRUE(doc->PutFile(p));
    EXPECT_TRUE(doc->CheckSave()); // unchanged: nothing asked
    EXPECT_TRUE(prompts.asked.isEmpty());

    rich->setSelText(QStringLiteral("x"));
    // Cancel stops the caller. No lets it go on without writing. Yes writes and lets it go on.
    prompts.answerMessage(Prompts::Cancel);
    EXPECT_FALSE(doc->CheckSave());
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Save changes to file?"));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Save Changes"));
    EXPECT_EQ(prompts.asked.last().style, 35);
    prompts.answerMessage(Prompts::No);
    EXPECT_TRUE(doc->CheckSave());
    EXPECT_EQ(readFile(p), QByteArray("c"));
    prompts.answerMessage(Prompts::Yes);
    EXPECT_TRUE(doc->CheckSave());
    EXPECT_EQ(readFile(p), QByteArray("xc"));
    EXPECT_TRUE(doc->isDirty()); // the caller replaces the document anyway

    // A new document is offered Save As; cancelling its dialog cancels the caller.
    model->clear(QStringLiteral("New File - Tagwright *BETA*"));
    rich->setSelText(QStringLiteral("n"));
    // With no file name, Yes opens the Save As dialog. The empty file answer cancels it, and that
    // cancels the caller too.
    prompts.answerMessage(Prompts::Yes);
    prompts.answerFile(QString());
    EXPECT_FALSE(doc->CheckSave());
    // The save question is second to last because the dialog request is recorded after it.
    EXPECT_EQ(prompts.asked[prompts.asked.size() - 2].text,
              QStringLiteral("This file has not been saved.. Save changes now?"));
    EXPECT_EQ(prompts.asked[prompts.asked.size() - 2].caption, QStringLiteral("Save File?"));
    EXPECT_EQ(prompts.asked[prompts.asked.size() - 2].style, 35);
    // The text survives the cancelled dialog.
    EXPECT_EQ(rich->documentBytes(), QByteArray("n"));
}

TEST_F(DocumentCommands, SaveAsAddsHtmOnlyWithoutAnExtension)
{
    // Each name given to the dialog, paired with the path the save must write.
    struct Case { const char *chosen; const char *written; };
    const Case cases[] = {{"plain", "plain.htm"}, {"notes.txt", "notes.txt"}, {"page.html", "page.html"}};
    for (const auto &c : cases) {
        rich->setSelText(QStringLiteral("x"));
        prompts.answerFile(path(QString::fromLatin1(c.chosen)));
        // A name without an extension gets .htm appended, while a given extension, .txt included,
        // is kept.
        ASSERT_TRUE(doc->SaveAs());
        EXPECT_EQ(doc->currentFile(), path(QString::fromLatin1(c.written)));
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(c.written))));
        EXPECT_EQ(doc->caption(), QString::fromLatin1(c.written) + QStringLiteral(" - Tagwright *BETA*"));
    }
    // An existing "plain.htm" that the dialog never asked about is not overwritten silently.
    rich->setSelText(QStringLiteral("y"));
    prompts.answerFile(path(QStringLiteral("plain")));
    // The dialog only saw "plain", but plain.htm exists from the first case, so the session asks
    // itself. No aborts the save and keeps the edit unsaved.
    prompts.answerMessage(Prompts::No);
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("'plain.htm' already exists. Do you want to replace it?"));
    EXPECT_TRUE(doc->isDirty());
    // Cancelling the dialog writes nothing.
    prompts.answerFile(QString());
    // The empty file answer stands for a cancelled dialog.
    EXPECT_FALSE(doc->SaveAs());
}

TEST_F(DocumentCommands, NewComesFromTheTemplateAndSaveThenAsksForAName)
{
    // Writing the template file decides what New loads.
    writeFile(DocumentSession::templatePath(), "<TEMPLATE>");
    doc->New();
    EXPECT_EQ(rich->documentBytes(), QByteArray("<TEMPLATE>"));
    EXPECT_EQ(doc->caption(), QStringLiteral("New File - Tagwright *BETA*"));
    EXPECT_TRUE(doc->currentFile().isEmpty());
    EXPECT_FALSE(doc->isDirty());
    // A new document has no file, so neither Save nor Revert is offered.
    EXPECT_FALSE(doc->canSaveOrRevert());

    rich->setSelText(QStringLiteral("x"));
    prompts.answerFile(QString()); // Save goes to Save As; cancel it
    EXPECT_FALSE(doc->Save());
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("new html"));

    // A template the user deleted is reported; the text stays.
    QFile::remove(DocumentSession::templatePath());
    prompts.answerMessage(Prompts::No); // do not save changes
    // The first answer goes to the save-changes question raised by the edit. Ok acknowledges the
    // missing-template message.
    prompts.answerMessage(Prompts::Ok);
    doc->New();
    EXPECT_EQ(prompts.lastMessage(),
              QStringLiteral("Auto Tag file was not found! To create a new one click the 'View/Option' menu item "
                             "and edit the Auto Tag."));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Auto Tag"));
    EXPECT_EQ(prompts.asked.last().style, 48);
    // The edited text stays when the template is missing.
    EXPECT_EQ(rich->documentBytes(), QByteArray("x<TEMPLATE>"));

    // Without the template setting, New is an empty document.
    settings.autoTagNew = false;
    // New asks about the unsaved text first, and No discards it. With autoTagNew off, New then
    // skips the template and gives an empty, unchanged document.
    prompts.answerMessage(Prompts::No);
    doc->New();
    EXPECT_TRUE(rich->documentBytes().isEmpty());
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(doc->caption(), QStringLiteral("New File - Tagwright *BETA*"));
}

TEST_F(DocumentCommands, AFileNamedLikeTheTemplateOpensAsTheDocumentAndSavesIntoItself)
{
    // Open, Recent Files and the project pane all load through PutFile; only New's template load
    // may keep the previous document's name.
    const QString names[] = {DocumentSession::templatePath(), path(QStringLiteral("sub/AutoTag.TWS")),
                             path(QStringLiteral("copy of autotag.tws.htm"))};
    // Collects each path the session reports as recorded, so every name opened through Open can be
    // checked.
    QSignalSpy recorded(doc.get(), &DocumentSession::fileRecorded);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        // Every round starts from a loaded first.htm, so a save that went to the previous document
        // would show.
        const QString first = writeFile(QStringLiteral("first.htm"), "first");
        writeFile(name, "template text");
        ASSERT_TRUE(doc->PutFile(first));
        prompts.answerFile(name);
        // Open takes its name from the queued file answer and loads the template-named file like
        // any other.
        doc->Open();
        EXPECT_EQ(doc->currentFile(), name);
        EXPECT_EQ(doc->caption(), QFileInfo(name).fileName() + QStringLiteral(" - Tagwright *BETA*"));
        EXPECT_EQ(recorded.last().first().toString(), name);

        // Inserting at the very start makes the saved bytes predictable.
        rich->setSelStart(0);
        rich->setSelText(QStringLiteral("edited "));
        ASSERT_TRUE(doc->Save());
        // An unchanged first.htm shows the save went into the template-named file itself.
        EXPECT_EQ(readFile(first), QByteArray("first"));
        EXPECT_EQ(readFile(name), QByteArray("edited template text"));

        // Loading another file and then this one again still makes the template-named file the
        // current one.
        ASSERT_TRUE(doc->PutFile(first));
        ASSERT_TRUE(doc->PutFile(name));
        EXPECT_EQ(doc->currentFile(), name);
    }
    // New still starts from the template without naming it.
    writeFile(QStringLiteral("autotag.tws"), "<T>");
    doc->New();
    EXPECT_TRUE(doc->currentFile().isEmpty());
    EXPECT_EQ(rich->documentBytes(), QByteArray("<T>"));
}

TEST_F(DocumentCommands, ANameThatIsNotUtf8IsRefusedNeverTakenForAnother)
{
    // "caf\xE9.htm" on disk is listed by the file dialog as "caf\uFFFD.htm", which is the UTF-8 name
    // of another file here.
    const QByteArray rawName = QFile::encodeName(home()) + "/caf\xe9.htm";
    // The name is created with the raw system call so its byte \xe9 reaches the file system as it
    // is, without passing through a QString.
    const int fd = ::open(rawName.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "real", 4), 4);
    ::close(fd);
    // The name the dialog would list for that file, which is also the name of a real UTF-8 file
    // written next to it.
    const QString shown = path(QStringLiteral("caf\ufffd.htm"));
    const QString first = writeFile(QStringLiteral("first.htm"), "first");
    writeFile(shown, "twin");
    ASSERT_TRUE(doc->PutFile(first));

    // Open with the listed name must refuse rather than load the twin, and the first document
    // stays loaded.
    prompts.answerFile(shown);
    doc->Open();
    EXPECT_TRUE(prompts.lastMessage().contains(QStringLiteral("not valid UTF-8"))) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not open '") + shown + QStringLiteral("'. ")));
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Open"));
    EXPECT_EQ(doc->currentFile(), first);
    EXPECT_EQ(rich->documentBytes(), QByteArray("first"));

    rich->setSelText(QStringLiteral("changed "));
    prompts.answerFile(shown);
    // Save As to that name is refused too, so neither file is written and the edit stays unsaved.
    EXPECT_FALSE(doc->SaveAs());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '") + shown + QStringLiteral("'. ")));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_EQ(readFile(shown), QByteArray("twin"));
    EXPECT_EQ(readFile(QFile::decodeName(rawName)), QByteArray("twin")); // Qt reads the twin by that name
    QFile raw;
    // Opening by descriptor skips Qt's name decoding, so this reads the file with the raw name
    // itself.
    ASSERT_TRUE(raw.open(::open(rawName.constData(), O_RDONLY), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(raw.readAll(), QByteArray("real"));

    // A name that really holds U+FFFD, with no such neighbour, opens as any other.
    ::unlink(rawName.constData());
    // Clearing the changed state lets the load go ahead without a save-changes question.
    doc->setDirty(false);
    // With the raw-named file gone, the same name loads normally.
    ASSERT_TRUE(doc->PutFile(shown));
    EXPECT_EQ(doc->currentFile(), shown);
}

TEST_F(DocumentCommands, SaveAndRevertAreOfferedOnlyForRealFiles)
{
    const QString plain = writeFile(QStringLiteral("page.htm"), "p");
    const QString auto1 = writeFile(QStringLiteral("myautotag.htm"), "a");
    // canSaveOrRevert is checked after each load, because it follows the current file's name.
    ASSERT_TRUE(doc->PutFile(plain));
    EXPECT_TRUE(doc->canSaveOrRevert());
    ASSERT_TRUE(doc->PutFile(auto1));
    EXPECT_FALSE(doc->canSaveOrRevert());

    // Revert asks first, and reloads on Yes.
    ASSERT_TRUE(doc->PutFile(plain));
    rich->setSelText(QStringLiteral("x"));
    // No keeps the edit. The later Yes reloads the file from disk and clears the changed state.
    prompts.answerMessage(Prompts::No);
    doc->Revert();
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("Re-Load file and lose all changes?"));
    EXPECT_EQ(prompts.asked.last().style, 36);
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Revert"));
    EXPECT_EQ(rich->documentBytes(), QByteArray("xp"));
    prompts.answerMessage(Prompts::Yes);
    doc->Revert();
    EXPECT_EQ(rich->documentBytes(), QByteArray("p"));
    EXPECT_FALSE(doc->isDirty());

    // With no current file, Revert after Yes reports the file as missing instead of reloading.
    doc->setCurrentFile(QString());
    prompts.answerMessage(Prompts::Yes);
    doc->Revert();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));
}

TEST_F(DocumentCommands, EightBitDocumentNeverTurnsCharactersIntoQuestionMarks)
{
    const QString p = writeFile(QStringLiteral("latin.htm"), "caf\xe9");
    ASSERT_TRUE(doc->PutFile(p));
    // The lone \xe9 byte is not valid UTF-8, so the file loads as eight-bit.
    EXPECT_EQ(doc->encoding(), DocumentCodec::Encoding::EightBit);
    rich->setSelStart(0);
    // The inserted character cannot be stored in the eight-bit set, so Save stops to ask.
    rich->setSelText(QStringLiteral("\u4e2d"));
    prompts.answerMessage(Prompts::No); // do not switch to UTF-8
    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("The document holds characters that its 8-bit character set "
                                                    "cannot store. Save it as UTF-8 instead?"));
    EXPECT_EQ(prompts.asked.last().style, 4 + 48);
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Save"));
    // Declining leaves the file's bytes and the changed state as they were, rather than writing
    // replacement characters.
    EXPECT_EQ(readFile(p), QByteArray("caf\xe9"));
    EXPECT_TRUE(doc->isDirty());
    // Yes switches the document to UTF-8 and writes the whole text that way: the inserted
    // character first, then the é re-encoded.
    prompts.answerMessage(Prompts::Yes);
    EXPECT_TRUE(doc->Save());
    EXPECT_EQ(readFile(p), QByteArray("\xe4\xb8\xad" "caf\xc3\xa9"));
}

TEST_F(DocumentCommands, FullDiskKeepsTheFileTheTextAndTheChangedStateAndSaysWhy)
{
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    const QByteArray old = QByteArray("<P>old paragraph</P>\r\n").repeated(100);
    const QString p = writeFile(fs.filePath(QStringLiteral("page.htm")), old);
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QString(12000, QLatin1Char('x')));
    const QByteArray text = rich->documentBytes();
    // The 12000 x's plus the 2200 old bytes need about 14200 bytes, more than the 8192 left free.
    ASSERT_TRUE(fs.leaveFree(8192));

    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Could not save '") + p + QStringLiteral("': No space left on device"));
    // The old bytes are intact, so the failed write did not cut the file short.
    EXPECT_EQ(readFile(p), old);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(doc->saveEnabled());
    EXPECT_EQ(rich->documentBytes(), text);

    // After the space is freed, the same session saves without asking anything and clears the
    // changed state.
    fs.release();
    prompts.clear();
    EXPECT_TRUE(doc->Save());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(readFile(p), text);
    EXPECT_FALSE(doc->isDirty());
}

} // namespace
