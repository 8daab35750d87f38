/*
 * Checks how SettingsStore::SaveSettings replaces the stored file on disk: by a single rename,
 * without mixing two runs' values when killed during a save, and without touching the old store
 * when the disk is full. It also checks how RemoveRegistryLeftovers clears what killed writes
 * leave behind. Two fixed runs, A and B, differ in every compared value, so runOf can read a store
 * back and say which run wrote it or list the keys that disagree. One test relaunches this test
 * binary as a child that saves in a loop until it is killed; another runs out of space on a small
 * file system.
 */
#include "platform/apppaths.h"
#include "settings/registry.h"
#include "settings/settingsstore.h"
#include "support/smallfs.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QSysInfo>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/time.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tw {
namespace {

// Two runs of the program that differ in every value they save.
struct Run
{
    Settings settings;
    WindowSettings window;
};

// 'A' selects run A's values; any other character gives run B's.
Run run(char which)
{
    const bool a = which == 'A';
    Run r;
    r.settings.fontName = a ? QStringLiteral("Run A Mono") : QStringLiteral("Run B Sans");
    r.settings.fontSize = a ? 10 : 20;
    r.settings.bold = a;
    r.settings.closeTag = a ? 1 : 2;
    r.settings.lastOpenFile = a ? QStringLiteral("/pages/a.htm") : QStringLiteral("/pages/b.htm");
    r.settings.associations = a ? QStringLiteral("htm") : QStringLiteral("html,shtml");
    r.settings.alternateDirectory = a ? QStringLiteral("a_html") : QStringLiteral("b_html");
    r.window.t2Pos = a ? 1000 : 2000;
    r.window.pWidth = a ? 1111 : 2222;
    return r;
}

bool save(const Run &r)
{
    // Saves with an empty dialog path, so LastDir plays no part in telling the runs apart.
    return SettingsStore::SaveSettings(r.settings, r.window, QString());
}

QString storePath()
{
    return AppPaths::configFile(QStringLiteral("Tagwright.conf"));
}

// Which run the store's values came from: "A", "B", or the keys that disagree.
QString runOf(const QString &store, const QString &scratch)
{
    // A copy of its own, so that nothing QSettings remembers of the store is used.
    QFile::remove(scratch);
    // A failed copy yields '<unreadable>', which is neither run, so the callers' checks fail.
    if (!QFile::copy(store, scratch))
        return QStringLiteral("<unreadable>");
    const QSettings s(scratch, QSettings::IniFormat);
    const struct { const char *key, *a, *b; } values[] = {
        {"editor/fontname", "Run A Mono", "Run B Sans"}, {"editor/fontsize", "10", "20"},
        {"editor/Bold", "True", "False"}, {"editor/CloseTag", "1", "2"},
        {"window/t2pos", "1000", "2000"}, {"window/pWidth", "1111", "2222"},
        {"file/LastOpenFile", "/pages/a.htm", "/pages/b.htm"}, {"file/Associations", "htm", "html,shtml"},
        {"remote/Alternate Directory", "a_html", "b_html"},
    };
    QStringList fromA, fromB, neither;
    for (const auto &v : values) {
        // Each key is sorted by whether its text equals run A's, run B's or neither; e.g. a store
        // with every key from A except fontsize 20 gives 'A: ...; B: editor/fontsize; neither: '.
        const QString text = s.value(QLatin1String(v.key)).toString();
        (text == QLatin1String(v.a) ? fromA : text == QLatin1String(v.b) ? fromB : neither) << QLatin1String(v.key);
    }
    if (neither.isEmpty() && fromB.isEmpty())
        return QStringLiteral("A");
    if (neither.isEmpty() && fromA.isEmpty())
        return QStringLiteral("B");
    return QStringLiteral("A: ") + fromA.join(u' ') + QStringLiteral("; B: ") + fromB.join(u' ')
           + QStringLiteral("; neither: ") + neither.join(u' ');
}

class SettingsWrite : public test::TempHome
{
};

TEST_F(SettingsWrite, ShutdownReplacesTheStoreOnce)
{
    ASSERT_TRUE(save(run('A')));
    // Non-blocking, so the read loop below stops once the queued events are drained instead of
    // waiting for more.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(AppPaths::configDir()).constData(),
                                  IN_MOVED_TO | IN_CREATE), // other events keep the renames from being merged
              0);
    ASSERT_TRUE(save(run('B')));
    int replaced = 0;
    alignas(inotify_event) char buffer[65536];
    // A read returns whole events, and each record is the fixed header followed by len bytes of
    // name, which is how p steps to the next one.
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if ((event->mask & IN_MOVED_TO) && event->len && QByteArray(event->name) == "Tagwright.conf")
                ++replaced;
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    // Exactly one rename onto Tagwright.conf means the new store is written elsewhere and moved
    // into place in one step.
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(runOf(storePath(), path(QStringLiteral("check.conf"))), QStringLiteral("B"));
}

// Saves run A and run B by turns, into the home named by TW_SETTINGS_SAVE_UNTIL_KILLED, until killed.
TEST_F(SettingsWrite, ChildSavesUntilKilled)
{
    const QByteArray home = qgetenv("TW_SETTINGS_SAVE_UNTIL_KILLED");
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillDuringShutdownLeavesTheValuesOfOneRun";
    // Points the child at the parent's home before AppPaths::init, so its saves replace the
    // parent's store.
    qputenv("TAGWRIGHT_HOME", home);
    AppPaths::init();
    for (int i = 0;; ++i) {
        save(run(i % 2 ? 'B' : 'A'));
        // Printed only after the first save returns, so the parent kills a child that is already
        // in its saving loop.
        if (i == 0) {
            std::puts("saving");
            std::fflush(stdout);
        }
    }
}

TEST_F(SettingsWrite, KillDuringShutdownLeavesTheValuesOfOneRun)
{
    ASSERT_TRUE(save(run('A')));
    QTemporaryDir scratch;
    // Eight kills at random points in the save loop; after each one the store must still read as
    // wholly A or wholly B.
    for (int kill = 0; kill < 8; ++kill) {
        SCOPED_TRACE(kill);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TW_SETTINGS_SAVE_UNTIL_KILLED"), home());
        env.insert(QStringLiteral("TMPDIR"), scratch.path()); // what a killed child leaves goes with the test
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=SettingsWrite.ChildSavesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // Waits, 100 ms at a time, for 'saving' on the child's output; if the child exits first,
        // the state check below fails.
        while (!child.readAllStandardOutput().contains("saving") && child.state() == QProcess::Running)
            child.waitForReadyRead(100);
        ASSERT_EQ(child.state(), QProcess::Running);
        // A random delay of 1 to 30 ms lets the kill land at different points of a save.
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 30000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        const QString from = runOf(storePath(), path(QStringLiteral("check.conf")));
        EXPECT_TRUE(from == QLatin1String("A") || from == QLatin1String("B")) << from.toStdString();
    }
    // What the kills left is cleared by the next save.
    ASSERT_TRUE(save(run('B')));
    // After a normal save the config directory holds only Tagwright.conf, so any lock or draft
    // left by the killed children is gone.
    EXPECT_EQ(QDir(AppPaths::configDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tagwright.conf")});
}

TEST_F(SettingsWrite, FullDiskIsReportedAndKeepsTheStoredValues)
{
    // Skipped where no small file system can be mounted.
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    // Points AppPaths at the small file system, so the store lives on it.
    qputenv("TAGWRIGHT_HOME", QFile::encodeName(fs.path()));
    AppPaths::init();
    ASSERT_TRUE(save(run('A')));
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Room for the settings lock but not for a new store.
    ASSERT_TRUE(fs.leaveFree(4096));

    // The failed save returns false and leaves both the stored bytes and the loaded values of run
    // A.
    EXPECT_FALSE(save(run('B')));
    EXPECT_EQ(readFile(storePath()), before);
    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.fontName, QStringLiteral("Run A Mono"));

    // No room even for the lock: the reason is the full disk.
    ASSERT_TRUE(fs.leaveFree(0));
    QString why;
    EXPECT_FALSE(SettingsStore::SaveSettings(run('B').settings, run('B').window, QString(), &why));
    // Through the optional fourth argument the reason comes back as the system's text for ENOSPC.
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_EQ(readFile(storePath()), before);

    // Once the space is freed, the next save succeeds and the store holds run B.
    fs.release();
    EXPECT_TRUE(save(run('B')));
    EXPECT_EQ(runOf(storePath(), path(QStringLiteral("check.conf"))), QStringLiteral("B"));
}

TEST_F(SettingsWrite, LeftoversOfKilledWritesGoAtTheNextStart)
{
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // Sends temporary files into temp, so the test can see what a save leaves there.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    ASSERT_TRUE(save(run('A')));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "a finished write leaves nothing";

    // The expected outcome for each folder: old folders named like ours that hold only draft.conf
    // and check.conf, or nothing at all, are removed; a fresh one, one holding other files, or one
    // with a longer name stays.
    const struct
    {
        const char *name;
        QStringList files;
        int ageSeconds;
        bool kept;
    } folders[] = {
        {"Tagwright-k1ll3d", {"draft.conf", "check.conf"}, 120, false},
        {"Tagwright-Kd0n3x", {"draft.conf"}, 120, false},
        {"Tagwright-empty0", {}, 120, false},
        {"Tagwright-w0rk1n", {"draft.conf"}, 0, true},         // a write under way elsewhere
        {"Tagwright-othrs0", {"draft.conf", "notes.txt"}, 120, true}, // not only ours
        {"Tagwright-longer1", {"draft.conf"}, 120, true},      // not a name of ours
    };
    QStringList kept;
    for (const auto &f : folders) {
        const QString dir = temp.filePath(QLatin1String(f.name));
        ASSERT_TRUE(QDir().mkpath(dir));
        for (const QString &file : f.files)
            writeFile(dir + QLatin1Char('/') + file, "[editor]\nfontname=Run A Mono\n");
        // The folder's times are set after its files are written, because writing them would
        // update its modification time; ageSeconds 120 makes a folder look old, and 0 makes it
        // current.
        const struct timeval then[2] = {{time(nullptr) - f.ageSeconds, 0}, {time(nullptr) - f.ageSeconds, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(dir).constData(), then), 0);
        if (f.kept)
            kept << QLatin1String(f.name);
    }
    // The lock of a writer that was killed: its process is gone.
    const QString lock = storePath() + QStringLiteral(".lock");
    // The lock holds a process id, the application name and the host name, one per line.
    writeFile(lock, "4194305\n" + QCoreApplication::applicationName().toUtf8() + "\n"
                        + QSysInfo::machineHostName().toUtf8() + "\n");

    // Must remove exactly the stale folders and the stale lock, while the store keeps run A.
    RemoveRegistryLeftovers();
    kept.sort();
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name), kept);
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_EQ(runOf(storePath(), path(QStringLiteral("check.conf"))), QStringLiteral("A"));
    // Restores TMPDIR, or unsets it if it was unset or empty before.
    if (oldTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTemp);
}

} // namespace
} // namespace tw
