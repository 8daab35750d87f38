/*
 * Tests previewing the document in a browser through F4, the View menu item and the toolbar
 * button. ProbeBrowser stands in for the browser: its install() calls set up what the preview
 * finds to run, and call(n) reports the nth start, which shownFile turns back into a local path.
 * An untitled document is written to temp.htm in the data directory and stays dirty and untitled,
 * while a titled one is saved to its own file first. Failures are reported through the fixture's
 * prompts recorder with fixed captions and style 16.
 */
#include "app/mainwindow.h"
#include "document/documentsession.h"
#include "platform/apppaths.h"
#include "platform/editorcontrol.h"
#include "support/probebrowser.h"
#include "support/windowtest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QToolBar>
#include <QUrl>

using namespace tw;
using tw::test::ProbeBrowser;

namespace {

// Matched exactly, spelling included, against the prompt shown when no browser is found.
constexpr char kNoBrowser[] = "Could not find Internet Explorer or Netscape on your system. html files must be "
                              "associated wih one of the two browsers for Tagwright to work properly.";
// Generic failure text; the tests below expect either this alone or this followed by a blank line
// and a reason.
constexpr char kError[] = "An unexpected error occured while trying to open file in browser.";

// Readable and writable by its owner, by nobody else.
bool ownerOnly(const QString &path)
{
    // Any group or other bit, whether read, write or execute, makes the check fail.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    const QFile::Permissions p = QFile::permissions(path);
    return !(p & others) && (p & QFile::ReadOwner) && (p & QFile::WriteOwner);
}

class BrowserPreviewTest : public test::WindowTest
{
protected:
    void SetUp() override
    {
        // Checked before the window starts, so an unusable probe stops the test before any setup
        // work.
        ASSERT_TRUE(probe.isValid());
        test::WindowTest::SetUp();
    }
    // The file the browser was asked to show in its `n`th start.
    QString shownFile(int n = 0)
    {
        const auto call = probe.call(n);
        if (!call) {
            ADD_FAILURE() << "the browser never started";
            return QString();
        }
        // A single argument shows that the path, however odd, was passed whole and not split into
        // several words.
        if (call->arguments.size() != 1) {
            ADD_FAILURE() << "not one argument: " << call->arguments.join('|').toStdString();
            return QString();
        }
        return QUrl(call->arguments[0]).toLocalFile();
    }
    void clickBrowserButton()
    {
        auto *bar = w->findChild<QToolBar *>(QStringLiteral("Toolbar1"));
        // Clicks the widget the toolbar made for tbBrowser, so the real button is exercised and
        // not just its action.
        QTest::mouseClick(bar->widgetForAction(action("tbBrowser")), Qt::LeftButton);
    }

    ProbeBrowser probe;
};

TEST_F(BrowserPreviewTest, UntitledDocumentIsShownFromTempHtmAndStaysUntitledAndUnsaved)
{
    // A preview file left by an older run, readable by everyone: it is reused, for its owner only.
    const QString temp = AppPaths::dataFile(QStringLiteral("temp.htm"));
    writeFile(temp, "old preview");
    // Leaves the stale file readable by group and others, so the check below shows that the
    // preview narrows its permissions.
    QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    probe.install();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    ASSERT_TRUE(w->document()->currentFile().isEmpty());
    // Replacing the whole text with typed markup makes the untitled document dirty.
    rich->setSelection(0, rich->textLength());
    QTest::keyClicks(rich, QStringLiteral("<p>draft</p>"));
    ASSERT_TRUE(w->document()->isDirty());

    EXPECT_TRUE(action("mnuViewInBrowser")->isEnabled());
    EXPECT_EQ(action("mnuViewInBrowser")->shortcut(), QKeySequence(Qt::Key_F4));
    QTest::keyClick(rich, Qt::Key_F4);
    EXPECT_EQ(shownFile(), temp);
    // Compares raw bytes, so any re-encoding or line-ending change on write would fail.
    EXPECT_EQ(readFile(temp), rich->documentBytes()) << "the document's own bytes";
    EXPECT_TRUE(ownerOnly(temp));
    EXPECT_TRUE(w->document()->currentFile().isEmpty());
    EXPECT_TRUE(w->document()->isDirty());
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.lastMessage().toStdString();

    // A second preview replaces the text; a new preview file is made for its owner only.
    QFile::remove(temp);
    // Removing the file first makes the second preview create it anew, and the new file must also
    // come out owner-only.
    QTest::keyClicks(rich, QStringLiteral("more"));
    clickBrowserButton();
    EXPECT_EQ(shownFile(1), temp);
    EXPECT_EQ(readFile(temp), rich->documentBytes());
    EXPECT_TRUE(ownerOnly(temp));
}

TEST_F(BrowserPreviewTest, TitledDocumentIsSavedFirstAndShownFromItsFile)
{
    probe.install();
    int n = 0;
    // Names with a space, shell punctuation and quotes, a newline, and a leading dash; each must
    // reach the browser as one path, and the pwned check below confirms nothing in them was run.
    for (const char *name : {"my page.htm", "a;b $(touch pwned) `touch pwned` 'q\".htm", "line\nbreak.htm",
                             "-dash.htm"}) {
        SCOPED_TRACE(name);
        const QString file = writeFile(QString::fromUtf8(name), "<p>on disk</p>");
        // Opening the file gives the document a title; the text is then replaced so that saving
        // before preview is visible on disk.
        ASSERT_TRUE(w->document()->PutFile(file));
        rich->setSelection(0, rich->textLength());
        QTest::keyClicks(rich, QStringLiteral("<p>edited</p>"));
        action("mnuViewInBrowser")->trigger();
        EXPECT_EQ(shownFile(n++), file);
        EXPECT_EQ(readFile(file), "<p>edited</p>") << "the browser reads the current text";
        EXPECT_FALSE(w->document()->isDirty());
        EXPECT_EQ(w->document()->currentFile(), file);
    }
    EXPECT_FALSE(QFileInfo::exists(home() + "/pwned"));
    // A titled preview writes to its own file and never creates the temp file.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::dataFile(QStringLiteral("temp.htm"))));
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.lastMessage().toStdString();
}

TEST_F(BrowserPreviewTest, NoBrowserRegisteredSaysSoAndOpensNothing)
{
    // With this setup no browser is found: exactly one "No Browser" prompt appears and the probe
    // never starts.
    probe.install(QStringLiteral("\"@PROBE@\" %U"), false);
    action("mnuViewInBrowser")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, kNoBrowser);
    EXPECT_EQ(prompts.asked[0].caption, "No Browser");
    EXPECT_EQ(prompts.asked[0].style, 16);
    EXPECT_EQ(probe.callCount(), 0);
}

TEST_F(BrowserPreviewTest, OtherFailuresSayError)
{
    // The browser's program is gone.
    // The message says which program or desktop entry failed.
    const struct
    {
        QString exec;
        QString reason;
    } broken[] = {
        {"/nonexistent/browser %U", "The browser's program /nonexistent/browser was not found."},
        {"no-such-browser-on-the-path %U", "The browser's program no-such-browser-on-the-path was not found."},
        {"\"unterminated %U", "has no command that can be run."},
    };
    // Each case reinstalls with a broken command: an absolute missing path, a name not on the
    // search path, and an unbalanced quote that leaves nothing runnable.
    for (const auto &b : broken) {
        prompts.clear();
        probe.install(b.exec);
        action("tbBrowser")->trigger();
        ASSERT_EQ(prompts.asked.size(), 1) << b.exec.toStdString();
        EXPECT_TRUE(prompts.asked[0].text.startsWith(QString::fromLatin1(kError) + "\n\n")) << b.exec.toStdString();
        EXPECT_TRUE(prompts.asked[0].text.endsWith(b.reason)) << prompts.asked[0].text.toStdString();
        // For the unbalanced quote the reason names the desktop entry file instead of a program.
        if (b.exec.startsWith('"'))
            EXPECT_TRUE(prompts.asked[0].text.contains("probe-browser.desktop")) << prompts.asked[0].text.toStdString();
        EXPECT_EQ(prompts.asked[0].caption, "Error");
        EXPECT_EQ(prompts.asked[0].style, 16);
    }

    // The preview file cannot be written: nothing is opened, the document is as it was.
    prompts.clear();
    probe.install();
    const QString temp = AppPaths::dataFile(QStringLiteral("temp.htm"));
    QFile::remove(temp); // written by the first preview
    // A directory standing at temp.htm's path makes writing the preview fail.
    ASSERT_TRUE(QDir().mkpath(temp + "/blocked"));
    rich->setSelection(0, rich->textLength());
    QTest::keyClicks(rich, QStringLiteral("text"));
    action("mnuViewInBrowser")->trigger();
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].text, kError);
    EXPECT_EQ(probe.callCount(), 0);
    // After the failed write the document is still dirty and untitled.
    EXPECT_TRUE(w->document()->isDirty());
    EXPECT_TRUE(w->document()->currentFile().isEmpty());
}

} // namespace
