/*
 * Runs a save against a nearly full disk through the main window and checks that nothing is lost.
 * The save fails and names the system's reason. The old file bytes, the text and the changed state
 * all stay, and Save stays enabled. Once space returns, the same save succeeds without asking
 * anything.
 */
#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/editorcontrol.h"
#include "support/smallfs.h"
#include "support/windowtest.h"

#include <QAction>

using namespace tw;

namespace {

class DocumentSave : public test::WindowTest
{
};

TEST_F(DocumentSave, FullDiskKeepsTheFileTheTextAndTheChangedStateAndSaysWhy)
{
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    DocumentSession *doc = w->document();
    const QByteArray old = QByteArray("<P>old paragraph</P>\r\n").repeated(100);
    const QString p = writeFile(fs.filePath(QStringLiteral("page.htm")), old);
    ASSERT_TRUE(doc->PutFile(p));
    rich->setSelText(QString(12000, QLatin1Char('x')));
    const QByteArray text = rich->documentBytes();
    // The 12000 x's plus the 2200 old bytes make about 14200, more than the 8192 left free.
    ASSERT_TRUE(fs.leaveFree(8192));

    EXPECT_FALSE(doc->Save());
    EXPECT_EQ(prompts.lastMessage(), QStringLiteral("Could not save '") + p + QStringLiteral("': No space left on device"));
    EXPECT_EQ(readFile(p), old);
    EXPECT_TRUE(doc->isDirty());
    EXPECT_TRUE(action("mnuSave")->isEnabled());
    EXPECT_EQ(rich->documentBytes(), text);

    fs.release();
    prompts.clear();
    EXPECT_TRUE(doc->Save());
    EXPECT_TRUE(prompts.asked.isEmpty());
    EXPECT_EQ(readFile(p), text);
    EXPECT_FALSE(doc->isDirty());
}

} // namespace
