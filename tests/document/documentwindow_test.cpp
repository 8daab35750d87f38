// The document as the main window shows it: title, Save button, File menu, closing.
#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "support/windowtest.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QToolBar>
#include <QWindow>

using namespace tw;

namespace {

// Runs on the full main window and keeps the session that window owns.
class DocumentWindow : public test::WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        doc = w->document();
    }
    // Emitting aboutToShow lets the menu refresh its actions' enabled state, as when the user
    // opens it.
    void openMenu(const char *name)
    {
        ASSERT_TRUE(menu(name));
        emit menu(name)->aboutToShow();
    }

    DocumentSession *doc = nullptr;
};

TEST_F(DocumentWindow, LoadingSetsCaptionCleanStateAndSaveButton)
{
    QAction *saveButton = action("tbSave");
    ASSERT_TRUE(saveButton);
    // The toolbar's Save is the same action object checked below.
    ASSERT_TRUE(w->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->actions().contains(saveButton));
    // A name with a semicolon, quotes and é must appear in the title unchanged.
    const QString p = writeFile(QStringLiteral("My Page; \"q\" \u00e9.htm"), "<P>x</P>");
    ASSERT_TRUE(doc->PutFile(p));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("My Page; \"q\" \u00e9.htm - Tagwright *BETA*"));
    EXPECT_EQ(doc->currentFile(), p);
    EXPECT_FALSE(doc->isDirty());
    EXPECT_FALSE(saveButton->isEnabled());
    rich->setSelText(QStringLiteral("y"));
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(saveButton->isEnabled());
    // The menu's Save acts on the same document state as the toolbar button.
    action("mnuSave")->trigger();
    EXPECT_FALSE(doc->isDirty());
    EXPECT_FALSE(saveButton->isEnabled());
    EXPECT_EQ(readFile(p), QByteArray("y<P>x</P>"));
}

TEST_F(DocumentWindow, CaptionShowsTheFileNameAsItIs)
{
    // "[*]" is the toolkit's mark for a modified window; in a file name it is just text.
    w->winId();
    const QString p = writeFile(QStringLiteral("a[*]b.htm"), "x");
    ASSERT_TRUE(doc->PutFile(p));
    ASSERT_TRUE(w->windowHandle());
    EXPECT_EQ(w->windowHandle()->title(), QStringLiteral("a[*]b.htm - Tagwright *BETA*"));
}

TEST_F(DocumentWindow, FailedSaveKeepsTheCaptionAndTheProgramOpen)
{
    QDir(home()).mkdir(QStringLiteral("gone"));
    const QString p = writeFile(QStringLiteral("gone/page.htm"), "old");
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QStringLiteral("new "));
    const QString caption = w->windowTitle();
    ASSERT_TRUE(QDir(path(QStringLiteral("gone"))).removeRecursively());

    prompts.answerMessage(Prompts::Ok); // the error
    action("mnuSave")->trigger();
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '") + p));
    EXPECT_EQ(w->windowTitle(), caption);
    // The failed save leaves Save enabled, so the user can try again.
    EXPECT_TRUE(action("tbSave")->isEnabled());

    // Closing: "Yes, save" fails, so the program must not close and lose the text.
    prompts.answerMessage(Prompts::Yes);
    // Yes answers the close question and Ok acknowledges the save error. close then returns false
    // and the window stays open.
    prompts.answerMessage(Prompts::Ok);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(prompts.lastMessage().startsWith(QStringLiteral("Could not save '")));
}

TEST_F(DocumentWindow, NewComesFromTheTemplateAndSaveThenAsksForAName)
{
    // The first start wrote a default template, and the first document came from it.
    ASSERT_TRUE(QFile::exists(DocumentSession::templatePath()));
    // The default template uses CRLF line breaks, and the editor takes that line break for the
    // first document.
    EXPECT_TRUE(readFile(DocumentSession::templatePath()).contains("\r\n"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("New File - Tagwright *BETA*"));
    EXPECT_TRUE(doc->currentFile().isEmpty());
    EXPECT_FALSE(doc->isDirty());
    EXPECT_EQ(rich->lineBreak(), EditorControl::LineBreak::CrLf);

    writeFile(DocumentSession::templatePath(), "<TEMPLATE>");
    action("mnuNew")->trigger();
    EXPECT_EQ(rich->documentBytes(), QByteArray("<TEMPLATE>"));
    EXPECT_TRUE(doc->currentFile().isEmpty());
    // Opening the menu refreshes the enabled state checked below.
    openMenu("mnufile");
    EXPECT_FALSE(action("mnuSave")->isEnabled());
    EXPECT_FALSE(action("mnuRevert")->isEnabled());

    rich->setSelText(QStringLiteral("x"));
    prompts.answerFile(QString()); // Save goes to Save As; cancel it
    action("tbSave")->trigger();
    ASSERT_FALSE(prompts.asked.isEmpty());
    EXPECT_EQ(prompts.asked.last().kind, QStringLiteral("save"));
    EXPECT_EQ(prompts.asked.last().text, QStringLiteral("new html"));

    // A template the user deleted is reported; the text stays.
    QFile::remove(DocumentSession::templatePath());
    prompts.answerMessage(Prompts::No); // do not save changes
    prompts.answerMessage(Prompts::Ok);
    action("mnuNew")->trigger();
    EXPECT_EQ(prompts.lastMessage(),
              QStringLiteral("Auto Tag file was not found! To create a new one click the 'View/Option' menu item "
                             "and edit the Auto Tag."));
    // The edited text stays when the template is missing.
    EXPECT_EQ(rich->documentBytes(), QByteArray("x<TEMPLATE>"));
}

TEST_F(DocumentWindow, FileMenuOffersSaveAndRevertOnlyForRealFiles)
{
    const QString plain = writeFile(QStringLiteral("page.htm"), "p");
    const QString auto1 = writeFile(QStringLiteral("myautotag.htm"), "a");
    ASSERT_TRUE(doc->PutFile(plain));
    // The menu is reopened before each check, since its enabled state is set only when it is
    // shown.
    openMenu("mnufile");
    EXPECT_TRUE(action("mnuSave")->isEnabled());
    EXPECT_TRUE(action("mnuRevert")->isEnabled());
    ASSERT_TRUE(doc->PutFile(auto1));
    openMenu("mnufile");
    EXPECT_FALSE(action("mnuSave")->isEnabled());
    EXPECT_FALSE(action("mnuRevert")->isEnabled());

    // With no current file, Revert after Yes reports the file as missing.
    doc->setCurrentFile(QString());
    prompts.answerMessage(Prompts::Yes);
    doc->Revert();
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("This file does not exist!"));
}

TEST_F(DocumentWindow, ClosingWithChangesAsksAndCancelKeepsTheProgram)
{
    const QString p = writeFile(QStringLiteral("c.htm"), "c");
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QStringLiteral("x"));
    // Cancel keeps the window open. The following No closes it without writing, so the file keeps
    // its old bytes.
    prompts.answerMessage(Prompts::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompts.asked.last().caption, QStringLiteral("Save Changes"));
    EXPECT_EQ(prompts.asked.last().style, 35);
    prompts.answerMessage(Prompts::No);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(readFile(p), QByteArray("c"));
}

} // namespace
