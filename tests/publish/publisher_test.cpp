/*
 * Tests the publisher window that publishFolder returns, against the same local FTP test server.
 * The tests find its widgets by object name, click its buttons and wait with waitFor, which keeps
 * the event loop running so the batch thread's results reach the window. Messages the window shows
 * go to the scripted prompts object, which records caption, text and style and can be given
 * answers in advance. A QPointer follows the window, because a completed batch and a failed
 * connection delete it. After failed files or a cancel it stays, and the test deletes it itself.
 */
#include "ftptestserver.h"
#include "support/testenv.h"

#include "publish/publisher.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace tw::test {
namespace {

class PublisherTest : public TempHome
{
protected:
    // Built from a default-constructed Settings with the password set in it, so unlike the command
    // tests no input is needed. The port must come from a server that has already started.
    Settings settingsFor(const FtpTestServer &ftp) const
    {
        Settings s;
        s.host = QStringLiteral("127.0.0.1");
        s.userId = QString::fromLatin1(FtpTestServer::kUser);
        s.password = QString::fromLatin1(FtpTestServer::kPassword);
        s.ftpPort = ftp.port();
        return s;
    }
    // Polls done every 20 ms through qWait, which processes events meanwhile, so queued signals
    // and deferred deletions happen during the wait. done is checked once more at the end, so a
    // condition met right at the deadline still counts.
    static bool waitFor(const std::function<bool()> &done, int ms = 20000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QTest::qWait(20);
        return done();
    }
};

// With no entries, no window is made: nullptr comes back and one information message is shown
// instead.
TEST_F(PublisherTest, EmptyFolderOpensNoWindow)
{
    Settings s;
    EXPECT_EQ(publishFolder({}, &s, nullptr), nullptr);
    EXPECT_EQ(prompts.asked,
              QList{test::ScriptedPrompts::message(
                  QStringLiteral("Drag the files that you want to upload into the publish folder.. "
                                 "The project builder provides the fastest method for adding files."),
                  QStringLiteral("Publisher"), Prompts::Information)});
}

// The window stays responsive while the batch runs on its own thread, asks about the missing
// directory, sends the selected files only, and closes after "File Transfer completed!".
TEST_F(PublisherTest, PublishSendsTheSelectedFilesAndCloses)
{
    // All three rows start selected; the draft is deselected so only two files go. public_html
    // does not exist, so the window asks once, the scripted Yes creates it, and the window deletes
    // itself after the completion message.
    FtpTestServer ftp;
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    const Settings settings = settingsFor(ftp);
    const QString a = writeFile(QStringLiteral("site/index.html"), "<p>index</p>");
    const QString b = writeFile(QStringLiteral("site/logo.gif"), QByteArray("GIF\0\r\n", 6));
    const QString c = writeFile(QStringLiteral("site/draft.html"), "draft");
    QPointer<Publisher> window = publishFolder({{a, {}}, {b, {}}, {c, {}}}, &settings, nullptr);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Publisher.."));
    EXPECT_FALSE(window->isModal());
    auto *list = window->findChild<QListView *>(QStringLiteral("lPub"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 3);
    // Leave the draft out.
    list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Deselect);

    // Queued before the click, because the question comes while the batch is running.
    prompts.answerMessage(Prompts::Yes); // create public_html
    QStringList statuses;
    auto *status = window->findChild<QStatusBar *>(QStringLiteral("Status"));
    // Empty strings come when a message is cleared; only real texts are kept, for the failure
    // output below.
    QObject::connect(status, &QStatusBar::messageChanged, [&](const QString &t) { if (!t.isEmpty()) statuses << t; });
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    // Still busy right after the click, so the click returns before the batch is done.
    EXPECT_TRUE(window->busy());
    ASSERT_TRUE(waitFor([&] { return window.isNull(); })) << statuses.join(QLatin1Char('|')).toStdString();

    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("CWD Failed!"));
    EXPECT_EQ(prompts.asked[1].caption, QStringLiteral("Publish"));
    EXPECT_EQ(prompts.asked[1].text, QStringLiteral("File Transfer completed!"));
    EXPECT_EQ(prompts.asked[1].style, Prompts::Exclamation);
    EXPECT_EQ(ftp.files(), (QStringList{QStringLiteral("public_html/index.html"), QStringLiteral("public_html/logo.gif")}));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Uploading logo.gif....")));
}

// Ticked, the box selects only the files changed since they were last sent there.
TEST_F(PublisherTest, ChangedOnlySelectsWhatChangedSinceTheLastPublish)
{
    // The first window publishes both files and closes, leaving them recorded as sent. In the
    // second window the box starts unticked with both rows selected. Ticking it selects only row
    // 1, the changed b.html, and unticking restores both.
    FtpTestServer ftp;
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    const Settings settings = settingsFor(ftp);
    const QList<Publisher::Entry> entries = {{writeFile(QStringLiteral("a.html"), "a"), {}},
                                             {writeFile(QStringLiteral("b.html"), "b"), {}}};
    QPointer<Publisher> first = publishFolder(entries, &settings, nullptr);
    first->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    // Clears the completion message left by the first window.
    prompts.clear();

    writeFile(QStringLiteral("b.html"), "changed");
    QPointer<Publisher> second = publishFolder(entries, &settings, nullptr);
    auto *list = second->findChild<QListView *>(QStringLiteral("lPub"));
    auto *box = second->findChild<QCheckBox *>(QStringLiteral("chkChanged"));
    ASSERT_TRUE(box);
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    box->setChecked(true);
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 1);
    box->setChecked(false);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    // Never published, so it is not deleted by itself.
    delete second;
}

TEST_F(PublisherTest, FailedConnectionIsToldAndTheWindowCloses)
{
    FtpTestServer ftp;
    QString why;
    ASSERT_TRUE(ftp.start({}, &why)) << why.toStdString();
    // With a wrong password, exactly one Information message is shown and the window still deletes
    // itself.
    Settings settings = settingsFor(ftp);
    settings.password = QStringLiteral("wrong");
    QPointer<Publisher> window = publishFolder({{writeFile(QStringLiteral("a.html"), "a"), {}}}, &settings, nullptr);
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitFor([&] { return window.isNull(); }));
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Publish"));
    EXPECT_EQ(prompts.asked[0].style, Prompts::Information);
    EXPECT_TRUE(prompts.asked[0].text.startsWith(QStringLiteral("A Connection with 127.0.0.1 could not be established.. ")));
}

// A batch that did not send everything keeps the window open with the record of what failed,
// instead of "File Transfer completed!".
TEST_F(PublisherTest, FailedFilesKeepTheWindowOpenWithTheirNames)
{
    FtpTestServer ftp;
    QString why;
    // The server is started with a --fail-stor option naming bad, and bad.html does not reach the
    // server. One message lists the files not sent. The window stays with the count in its status
    // bar, and Publish is enabled again.
    ASSERT_TRUE(ftp.start({QStringLiteral("--fail-stor"), QStringLiteral("bad")}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    const Settings settings = settingsFor(ftp);
    const QString good = writeFile(QStringLiteral("good.html"), "good");
    const QString bad = writeFile(QStringLiteral("bad.html"), "bad");
    QPointer<Publisher> window = publishFolder({{good, {}}, {bad, {}}}, &settings, nullptr);
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitFor([&] { return !window->busy(); }));
    // Gives any pending deletion a chance to run before checking that the window is still there.
    QTest::qWait(50);
    ASSERT_FALSE(window.isNull());
    ASSERT_EQ(prompts.asked.size(), 1);
    EXPECT_EQ(prompts.asked[0].caption, QStringLiteral("Publish"));
    EXPECT_TRUE(prompts.asked[0].text.startsWith(QStringLiteral("1 of 2 files were sent.\n\nThese were not sent:\n") + bad))
        << prompts.asked[0].text.toStdString();
    EXPECT_EQ(window->findChild<QStatusBar *>(QStringLiteral("Status"))->currentMessage(),
              QStringLiteral("1 of 2 files were sent."));
    // The batch is over: the file bar speaks of no file, not of the failed one's "0%".
    EXPECT_EQ(window->findChild<QProgressBar *>(QStringLiteral("fileProgress"))->text(), QString());
    // Both files were attempted, so the batch bar reads 2 of 2 even though only 1 was sent.
    EXPECT_EQ(window->findChild<QProgressBar *>(QStringLiteral("batchProgress"))->text(), QStringLiteral("2 of 2 files"));
    EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled());
    delete window;
}

// Cancel while connecting stops quietly: no failure box, the window stays with Publish enabled.
TEST_F(PublisherTest, CancelWhileConnectingKeepsTheWindow)
{
    FtpTestServer ftp;
    QString why;
    // Started with --silent; the CONNECT log line shows the client has reached the server before
    // Cancel (Command3) is clicked. Busy must end within 5 s, with no message shown and Publish
    // enabled again.
    ASSERT_TRUE(ftp.start({QStringLiteral("--silent")}, &why)) << why.toStdString();
    const Settings settings = settingsFor(ftp);
    QPointer<Publisher> window = publishFolder({{writeFile(QStringLiteral("a.html"), "a"), {}}}, &settings, nullptr);
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitFor([&] { return ftp.log().contains(QStringLiteral("CONNECT")); }));
    window->findChild<QPushButton *>(QStringLiteral("Command3"))->click();
    ASSERT_TRUE(waitFor([&] { return !window->busy(); }, 5000));
    QTest::qWait(50);
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.lastMessage().toStdString();
    EXPECT_TRUE(window->findChild<QPushButton *>(QStringLiteral("Command1"))->isEnabled());
    delete window;
}

// Closing the window (as the program's exit does) during an upload ends the upload and the close
// goes through, so the exit is never held up by a window that refuses to close.
TEST_F(PublisherTest, ClosingDuringAnUploadCompletes)
{
    FtpTestServer ftp;
    QString why;
    // Started with a read limit, so the 8 MiB file (8 * 1024 * 1024 = 8,388,608 bytes) is still
    // being sent when the window is closed once a STOR appears in the log. close() must return
    // true within 5 s, and the window is deleted without any message shown.
    ASSERT_TRUE(ftp.start({QStringLiteral("--read-limit"), QStringLiteral("65536")}, &why)) << why.toStdString();
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    const Settings settings = settingsFor(ftp);
    QPointer<Publisher> window =
        publishFolder({{writeFile(QStringLiteral("big.bin"), QByteArray(8 * 1024 * 1024, 'b')), {}}}, &settings, nullptr);
    window->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    ASSERT_TRUE(waitFor([&] { return !ftp.log().filter(QStringLiteral("STOR")).isEmpty(); }));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(window->close());
    EXPECT_LT(timer.elapsed(), 5000);
    QTest::qWait(50);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(prompts.asked.isEmpty()) << prompts.lastMessage().toStdString();
    // No file at the destination name is left behind by the interrupted upload.
    EXPECT_FALSE(QFileInfo::exists(ftp.file(QStringLiteral("public_html/big.bin"))));
}

} // namespace
} // namespace tw::test
