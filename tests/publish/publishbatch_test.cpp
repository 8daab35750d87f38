/*
 * Drives PublishBatch end to end against a live local FTP test server. Each test starts the
 * script, optionally with fault switches, sends a job to "public_html", and checks the status
 * texts, the questions asked, the counters and what landed in the served directory. The fixture
 * routes the batch's questions to the scripted prompts inherited from TempHome, and records every
 * status text in order. Most tests call run; the last two use start, finished and cancel to cover
 * time-outs, faults and cancelling.
 */
#include "ftptestserver.h"
#include "support/testenv.h"

#include "publish/publishbatch.h"
#include "publish/publisher.h"
#include "publish/publishmemory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <iostream>

namespace tw::test {
namespace {

class PublishBatchTest : public TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Questions are then answered from the answers queued with prompts.answerMessage, and each
        // one is recorded in prompts.asked.
        askThroughPrompts(batch);
        // Statuses are kept in emission order, so tests can compare whole lists or slices taken
        // after the connection lines.
        QObject::connect(&batch, &PublishBatch::statusChanged, [this](const QString &t) { statuses << t; });
    }
    // The reason goes into the test report; callers wrap the result in ASSERT_TRUE so the test
    // stops when no server runs.
    bool startServer(const QStringList &options = {})
    {
        QString why;
        const bool ok = ftp.start(options, &why);
        if (!ok)
            ADD_FAILURE() << why.toStdString();
        return ok;
    }
    // A fresh root has no "public_html", so this job asks to create it; tests that do not want
    // that question make the folder with mkpath first.
    PublishJob job(const QStringList &files) const
    {
        PublishJob j;
        j.server = ftp.server();
        j.remoteDirectory = QStringLiteral("public_html");
        j.files = files;
        return j;
    }
    QByteArray served(const QString &name) const
    {
        QFile f(ftp.file(QStringLiteral("public_html/") + name));
        // The "<missing>" marker makes a missing file fail the comparison with a readable value
        // instead of an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    FtpTestServer ftp;
    PublishBatch batch;
    QStringList statuses;
};

TEST_F(PublishBatchTest, MissingDirectoryIsCreatedAfterYesAndTheFilesSent)
{
    ASSERT_TRUE(startServer());
    const QString page = writeFile(QStringLiteral("site/index.html"), "<p>hello</p>");
    // Ten bytes with an explicit length, holding CR LF, NUL and 0xFF, so a text-mode transfer or a
    // cut at the NUL changes the stored copy.
    const QString logo = writeFile(QStringLiteral("site/img/logo.gif"), QByteArray("GIF89a\r\n\0\xff", 10));
    prompts.answerMessage(Prompts::Yes);
    EXPECT_EQ(batch.run(job({page, logo})), PublishBatch::Completed);

    // One question for the missing folder, compared word for word with its title and buttons.
    EXPECT_EQ(prompts.asked,
              QList{test::ScriptedPrompts::message(
                  QStringLiteral("The Directory /public_html was not found! Would you like to create it? If your html "
                                 "directory is something other then 'public_html' then press no and change your "
                                 "Publisher Settings."),
                  QStringLiteral("CWD Failed!"), Prompts::YesNo + Prompts::Critical)});
    const QStringList expected = {
        QStringLiteral("Connecting to 127.0.0.1..."),
        QStringLiteral("Connected! Current directory is /"),
        QStringLiteral("Directory not found..."),
        QStringLiteral("Creating Directory..."),
        QStringLiteral("Begining Batch Upload..."),
        QStringLiteral("Uploading index.html...."),
        QStringLiteral("Transfer succeded..."),
        QStringLiteral("Uploading logo.gif...."),
        QStringLiteral("Transfer succeded..."),
        QStringLiteral("Batch upload complete! Quitting..."),
    };
    // The logo comes from site/img yet lands beside index.html, since only the file name is kept
    // remotely.
    EXPECT_EQ(statuses, expected);
    EXPECT_EQ(served(QStringLiteral("index.html")), QByteArray("<p>hello</p>"));
    EXPECT_EQ(served(QStringLiteral("logo.gif")), QByteArray("GIF89a\r\n\0\xff", 10));
    EXPECT_EQ(batch.sentCount(), 2);
    EXPECT_EQ(batch.failedCount(), 0);
}

TEST_F(PublishBatchTest, NoDisconnectsWithoutSending)
{
    ASSERT_TRUE(startServer());
    prompts.answerMessage(Prompts::No);
    EXPECT_EQ(batch.run(job({writeFile(QStringLiteral("a.html"), "a")})), PublishBatch::Declined);
    // mid(2) skips the two connection lines; after "No" the session only disconnects.
    EXPECT_EQ(statuses.mid(2), (QStringList{QStringLiteral("Directory not found..."), QStringLiteral("Disconnecting..."),
                                            QStringLiteral("Disconnected.")}));
    EXPECT_TRUE(ftp.files().isEmpty());
    // QUIT in the server log shows the disconnect was a proper one.
    EXPECT_TRUE(ftp.log().contains(QStringLiteral("QUIT")));
}

TEST_F(PublishBatchTest, ConnectionFailureIsReportedWithTheReason)
{
    ASSERT_TRUE(startServer());
    PublishJob j = job({});
    j.server.password = QStringLiteral("wrong-one");
    // The spy checks that exactly one connectFailed signal carries the message.
    QSignalSpy failed(&batch, &PublishBatch::connectFailed);
    EXPECT_EQ(batch.run(j), PublishBatch::ConnectFailed);
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("Connecting to 127.0.0.1..."),
                                     QStringLiteral("Couldn't connect to 127.0.0.1... ")}));
    ASSERT_EQ(failed.size(), 1);
    const QString message = failed[0][0].toString();
    EXPECT_TRUE(message.startsWith(PublishBatch::connectFailedText(QStringLiteral("127.0.0.1")))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("refused the user name or password")));
    // The rejected password must not leak into the message shown to the user.
    EXPECT_FALSE(message.contains(QLatin1String("wrong-one")));
}

// Folder entries and files that cannot be sent are reported; the batch goes on and completes.
TEST_F(PublishBatchTest, FolderEntriesAreSkippedAndFailuresDoNotStopTheBatch)
{
    ASSERT_TRUE(startServer());
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    const QString good = writeFile(QStringLiteral("good.html"), "good");
    // An empty path is a folder entry, and gone.html is never written, so its send fails.
    EXPECT_EQ(batch.run(job({QString(), path(QStringLiteral("gone.html")), good})), PublishBatch::Completed);
    // mid(3) skips the two connection lines and "Begining Batch Upload...", which is the third
    // because the folder already exists.
    EXPECT_EQ(statuses.mid(3), (QStringList{QStringLiteral("Skipping a folder entry: only files are uploaded..."),
                                            QStringLiteral("Uploading gone.html...."),
                                            QStringLiteral("Transfer Failed! Trying next file..."),
                                            QStringLiteral("Uploading good.html...."),
                                            QStringLiteral("Transfer succeded..."),
                                            QStringLiteral("Batch upload complete! Quitting...")}));
    EXPECT_EQ(batch.sentCount(), 1);
    EXPECT_EQ(batch.failedCount(), 1);
    EXPECT_EQ(batch.skippedCount(), 1);
    // The failed file leaves nothing on the server.
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("public_html/good.html")});
}

// "Yes" makes each missing level of a nested folder; a level that cannot be made is named, and the
// question is not asked again and again.
TEST_F(PublishBatchTest, NestedMissingFoldersAreMadeLevelByLevel)
{
    ASSERT_TRUE(startServer());
    PublishJob j = job({writeFile(QStringLiteral("a.html"), "a")});
    j.remoteDirectory = QStringLiteral("www/new");
    prompts.answerMessage(Prompts::Yes);
    // One "Yes" makes both www and www/new; the connection error is printed only if the run does
    // not complete.
    EXPECT_EQ(batch.run(j), PublishBatch::Completed) << batch.connectError().toStdString();
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("www/new/a.html")});

    // A file stands where a folder should be made.
    QFile blocker(ftp.file(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    j.remoteDirectory = QStringLiteral("blocked/sub");
    prompts.answerMessage(Prompts::Yes);
    EXPECT_EQ(batch.run(j), PublishBatch::Declined);
    EXPECT_EQ(batch.connectError(), QStringLiteral("The folder /blocked could not be made on the server."));
    // Two questions over two runs: the second run asked once and did not ask again after the
    // folder could not be made.
    EXPECT_EQ(prompts.asked.size(), 2);
    EXPECT_TRUE(prompts.unused().isEmpty());
}

// A page changed on the server since it was sent from here is replaced only when the user says so;
// "Skip All" leaves every further such page without asking again.
TEST_F(PublishBatchTest, PagesChangedOnTheServerAreAskedAbout)
{
    ASSERT_TRUE(startServer());
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    PublishMemory memory(path(QStringLiteral("published.dat")));
    batch.setMemory(&memory);
    QStringList files;
    for (const char *name : {"a.html", "b.html", "c.html", "d.html"})
        files << writeFile(QStringLiteral("site/") + QLatin1String(name), name);
    // The first run sends all four files and records them in memory, so later changes can be
    // compared with that record.
    ASSERT_EQ(batch.run(job(files)), PublishBatch::Completed);
    for (const QString &f : std::as_const(files)) {
        QFile remote(ftp.file(QStringLiteral("public_html/") + QFileInfo(f).fileName()));
        ASSERT_TRUE(remote.open(QIODevice::WriteOnly));
        remote.write("changed on the server");
        // Each page now differs both on the server and locally, so all four count as changed on
        // the server.
        writeFile(QStringLiteral("site/") + QFileInfo(f).fileName(), "changed here");
    }
    prompts.answerMessage(0); // a.html: Overwrite
    prompts.answerMessage(2); // b.html: Skip All
    // c.html and d.html are left without a question because of the "Skip All" given for b.html.
    EXPECT_EQ(batch.run(job(files)), PublishBatch::Completed);
    ASSERT_EQ(prompts.asked.size(), 2);
    EXPECT_EQ(prompts.asked[0].kind, QStringLiteral("choice"));
    EXPECT_EQ(prompts.asked[0].text, PublishBatch::changedOnServerText(QStringLiteral("a.html")));
    EXPECT_EQ(prompts.asked[0].style, 1); // Enter skips
    EXPECT_EQ(served(QStringLiteral("a.html")), QByteArray("changed here"));
    for (const char *kept : {"b.html", "c.html", "d.html"})
        EXPECT_EQ(served(QLatin1String(kept)), QByteArray("changed on the server")) << kept;
    // The skipped pages, b, c and d, are listed in job order.
    EXPECT_EQ(batch.changedOnServer(), files.mid(1));
    // Only a.html counts, since the counters cover this run alone.
    EXPECT_EQ(batch.sentCount(), 1);
}

// A batch that did not send everything says what failed and why.
TEST_F(PublishBatchTest, TheSummaryNamesWhatWasNotSent)
{
    // The fault switch is aimed at "bad", so only bad.html is refused.
    ASSERT_TRUE(startServer({QStringLiteral("--fail-stor"), QStringLiteral("bad")}));
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    const QString good = writeFile(QStringLiteral("good.html"), "good");
    const QString bad = writeFile(QStringLiteral("bad.html"), "bad");
    EXPECT_EQ(batch.run(job({good, bad})), PublishBatch::Completed);
    ASSERT_EQ(batch.failures().size(), 1);
    EXPECT_EQ(batch.failures()[0].path, bad);
    // summary(2) reads, for example, "1 of 2 files were sent.\n\nThese were not
    // sent:\n/path/bad.html: reason".
    EXPECT_EQ(batch.summary(2), QStringLiteral("1 of 2 files were sent.\n\nThese were not sent:\n") + bad
                                    + QStringLiteral(": ") + batch.failures()[0].reason);
    EXPECT_FALSE(batch.failures()[0].reason.isEmpty());
}

// Several connections share the files of a batch that takes longer than logging in (the server
// takes 100 KB a second from each): each file arrives whole once, the record lists them in the
// job's order, and what was sent is remembered.
TEST_F(PublishBatchTest, SeveralConnectionsSendEveryFileOnce)
{
    ASSERT_TRUE(startServer({QStringLiteral("--read-limit"), QStringLiteral("100000")}));
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    PublishMemory memory(path(QStringLiteral("published.dat")));
    batch.setMemory(&memory);
    QStringList files;
    QList<QByteArray> contents;
    for (int i = 0; i < 40; ++i) {
        // Each file is filled with its own byte value and ends with CR LF and its index, so a
        // swapped, mixed or cut file shows up. Sizes run from 5003 bytes (f0) to 8787 bytes (f39),
        // about 276 KB in all, close to three seconds on one connection at 100 KB a second.
        QByteArray bytes(5000 + i * 97, char(i));
        bytes += "\r\n" + QByteArray::number(i);
        contents << bytes;
        files << writeFile(QStringLiteral("site/f%1.bin").arg(i), bytes);
    }
    // The folder entry moves the later files up one place and must be counted as skipped.
    files.insert(7, QString()); // a folder entry among them
    PublishJob j = job(files);
    j.connections = 4;
    EXPECT_EQ(batch.run(j), PublishBatch::Completed);
    EXPECT_EQ(batch.sentCount(), 40);
    EXPECT_EQ(batch.skippedCount(), 1);
    EXPECT_EQ(batch.failedCount(), 0);
    QStringList sent = files;
    sent.removeAll(QString());
    // sentFiles keeps the job's order even though four connections finish files in any order.
    EXPECT_EQ(batch.sentFiles(), sent);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(served(QStringLiteral("f%1.bin").arg(i)), contents[i]) << i;
    // Exactly four logins: one per requested connection.
    EXPECT_EQ(ftp.log().count(QStringLiteral("CONNECT")), 4);
    EXPECT_EQ(statuses.count(QStringLiteral("Transfer succeded...")), 40);
    for (const QString &f : sent)
        EXPECT_FALSE(memory.changed(PublishMemory::target(j.server, j.remoteDirectory), f)) << f.toStdString();
    // No temporary ".twpart" upload is left behind.
    EXPECT_EQ(ftp.files().filter(QStringLiteral(".twpart")), QStringList());
}

TEST_F(PublishBatchTest, NothingSelectedStillCompletes)
{
    ASSERT_TRUE(startServer());
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    EXPECT_EQ(batch.run(job({})), PublishBatch::Completed);
    // An empty job still connects and reports the batch as complete.
    EXPECT_EQ(statuses.last(), QStringLiteral("Batch upload complete! Quitting..."));
}

TEST_F(PublishBatchTest, RefusedRenameIsSaidInTheStatus)
{
    ASSERT_TRUE(startServer({QStringLiteral("--refuse-rnto")}));
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    EXPECT_EQ(batch.run(job({writeFile(QStringLiteral("a.html"), "a")})), PublishBatch::Completed);
    EXPECT_TRUE(statuses.contains(QStringLiteral(
        "The server refused to rename the temporary file; a.html was sent directly under its name...")));
    // Even with the rename refused, the file arrives whole under its own name.
    EXPECT_EQ(served(QStringLiteral("a.html")), QByteArray("a"));
}

// Faults of the server or the network end the file in "Transfer Failed!" within the time-outs,
// leave nothing under the file's name (nor its temporary name), and the batch goes on. A passive
// reply naming another address is not followed: the data goes to the server itself.
TEST_F(PublishBatchTest, ServerFaultsFailOnlyTheirFileWithinTheTimeOuts)
{
    const struct {
        const char *fault;
        QStringList options;
        bool bigArrives;
        const char *serverSaw; // shows the fault happened
    } cases[] = {
        {"data connection dropped", {QStringLiteral("--drop-data"), QStringLiteral("big")}, false, "DROP .big.bin.twpart"},
        {"reply trickling in forever", {QStringLiteral("--trickle"), QStringLiteral("big")}, false, "TRICKLE .big.bin.twpart"},
        {"passive reply with another address", {QStringLiteral("--bad-pasv")}, true, "PASV"},
    };
    // A 4 MiB file whose bytes follow i * 7 is long enough to meet the fault mid-transfer, and a
    // shifted or cut copy would not match.
    QByteArray bigBytes(4 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < bigBytes.size(); ++i)
        bigBytes[i] = char(i * 7);
    const QString big = writeFile(QStringLiteral("big.bin"), bigBytes);
    const QString next = writeFile(QStringLiteral("next.html"), "<p>next</p>");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case has its own server and batch, so a connection left hanging by one case cannot
        // affect the next.
        FtpTestServer server;
        QString why;
        ASSERT_TRUE(server.start(c.options, &why)) << why.toStdString();
        QDir(server.root()).mkpath(QStringLiteral("public_html"));
        PublishBatch faulty;
        QStringList seen;
        QObject::connect(&faulty, &PublishBatch::statusChanged, [&](const QString &t) { seen << t; });
        QSignalSpy finished(&faulty, &PublishBatch::finished);
        PublishJob j;
        j.server = server.server();
        // Short time-outs keep each faulty case within seconds.
        j.server.stallTimeoutSeconds = 2;
        j.server.connectTimeoutSeconds = 5;
        j.remoteDirectory = QStringLiteral("public_html");
        j.files = {big, next};
        QElapsedTimer timer;
        timer.start();
        faulty.start(j);
        // Far beyond the time-outs: a batch still running by then hangs.
        while (finished.isEmpty() && timer.elapsed() < 90000)
            QTest::qWait(50);
        const qint64 elapsed = timer.elapsed();
        if (finished.isEmpty()) {
            // Cancel before the batch goes out of scope at the end of the iteration.
            faulty.cancel();
            ADD_FAILURE() << "still running after 90 s: " << seen.join(QLatin1Char('|')).toStdString();
            continue;
        }
        std::cout << "[ measured ] " << c.fault << ": batch ended after " << elapsed << " ms" << std::endl;
        const QString bigOutcome = c.bigArrives ? QStringLiteral("Transfer succeded...")
                                                : QStringLiteral("Transfer Failed! Trying next file...");
        // The slice starts at big.bin's upload so the connection lines before it do not matter.
        EXPECT_EQ(seen.mid(seen.indexOf(QStringLiteral("Uploading big.bin...."))),
                  (QStringList{QStringLiteral("Uploading big.bin...."), bigOutcome,
                               QStringLiteral("Uploading next.html...."), QStringLiteral("Transfer succeded..."),
                               QStringLiteral("Batch upload complete! Quitting...")}));
        QStringList expected{QStringLiteral("public_html/next.html")};
        if (c.bigArrives)
            expected.prepend(QStringLiteral("public_html/big.bin"));
        // In the failing cases neither big.bin nor ".big.bin.twpart" remains; only next.html was
        // stored.
        EXPECT_EQ(server.files(), expected);
        EXPECT_TRUE(server.log().contains(QLatin1String(c.serverSaw))) << server.log().join(QLatin1Char('|')).toStdString();
        if (c.bigArrives) {
            QFile stored(server.file(QStringLiteral("public_html/big.bin")));
            // For the bad passive reply, the intact copy proves the data went to the server itself
            // and not to the announced address.
            EXPECT_TRUE(stored.open(QIODevice::ReadOnly) && stored.readAll() == bigBytes);
        }
    }
}

// On its own thread the batch reports by queued signals; a cancel mid-batch ends it promptly, the
// remaining files failing one after another.
TEST_F(PublishBatchTest, CancelMidBatchOnItsThreadEndsPromptly)
{
    // The server stalls the data of big.bin, and 24 MiB keeps that upload in progress when the
    // stall begins.
    ASSERT_TRUE(startServer({QStringLiteral("--stall-data"), QStringLiteral("big")}));
    QDir(ftp.root()).mkpath(QStringLiteral("public_html"));
    const QStringList files = {writeFile(QStringLiteral("first.html"), "1"),
                               writeFile(QStringLiteral("big.bin"), QByteArray(24 * 1024 * 1024, 'x')),
                               writeFile(QStringLiteral("after1.html"), "2"), writeFile(QStringLiteral("after2.html"), "3")};
    QSignalSpy finished(&batch, &PublishBatch::finished);
    batch.start(job(files));
    QElapsedTimer timer;
    timer.start();
    // Cancel only once the server has logged the stall, so the cancel lands mid-transfer.
    while (timer.elapsed() < 30000 && ftp.log().filter(QStringLiteral("STALL")).isEmpty())
        QTest::qWait(50);
    ASSERT_FALSE(ftp.log().filter(QStringLiteral("STALL")).isEmpty());
    timer.restart();
    batch.cancel();
    while (finished.isEmpty() && timer.elapsed() < 20000)
        QTest::qWait(20);
    // The finished signal must arrive within 2 s of the cancel.
    EXPECT_LT(timer.elapsed(), 2000);
    ASSERT_EQ(finished.size(), 1);
    // A cancelled batch still ends as Completed: first.html was sent, while big.bin and both later
    // files fail, three in all.
    EXPECT_EQ(finished[0][0].toInt(), PublishBatch::Completed);
    EXPECT_EQ(batch.sentCount(), 1);
    EXPECT_EQ(batch.failedCount(), 3);
    EXPECT_EQ(statuses.count(QStringLiteral("Transfer Failed! Trying next file...")), 3);
    // Nothing of the cancelled file stays, under its name or the temporary one.
    EXPECT_EQ(ftp.files(), QStringList{QStringLiteral("public_html/first.html")});
}

} // namespace
} // namespace tw::test
