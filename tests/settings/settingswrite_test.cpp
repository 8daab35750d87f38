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
#include <QThread>

#include <csignal>
#include <cstdio>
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
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(AppPaths::configDir()).constData(),
                                  IN_MOVED_TO | IN_CREATE), // other events keep the renames from being merged
              0);
    ASSERT_TRUE(save(run('B')));
    int replaced = 0;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if ((event->mask & IN_MOVED_TO) && event->len && QByteArray(event->name) == "Tagwright.conf")
                ++replaced;
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(runOf(storePath(), path(QStringLiteral("check.conf"))), QStringLiteral("B"));
}

// Saves run A and run B by turns, into the home named by TW_SETTINGS_SAVE_UNTIL_KILLED, until killed.
TEST_F(SettingsWrite, ChildSavesUntilKilled)
{
    const QByteArray home = qgetenv("TW_SETTINGS_SAVE_UNTIL_KILLED");
    if (home.isEmpty())
        GTEST_SKIP() << "runs only as the child of KillDuringShutdownLeavesTheValuesOfOneRun";
    qputenv("TAGWRIGHT_HOME", home);
    AppPaths::init();
    for (int i = 0;; ++i) {
        save(run(i % 2 ? 'B' : 'A'));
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
        while (!child.readAllStandardOutput().contains("saving") && child.state() == QProcess::Running)
            child.waitForReadyRead(100);
        ASSERT_EQ(child.state(), QProcess::Running);
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 30000));
        ::kill(pid_t(child.processId()), SIGKILL);
        child.waitForFinished();
        const QString from = runOf(storePath(), path(QStringLiteral("check.conf")));
        EXPECT_TRUE(from == QLatin1String("A") || from == QLatin1String("B")) << from.toStdString();
    }
    // What the kills left is cleared by the next save.
    ASSERT_TRUE(save(run('B')));
    EXPECT_EQ(QDir(AppPaths::configDir()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Tagwright.conf")});
}

TEST_F(SettingsWrite, FullDiskIsReportedAndKeepsTheStoredValues)
{
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    qputenv("TAGWRIGHT_HOME", QFile::encodeName(fs.path()));
    AppPaths::init();
    ASSERT_TRUE(save(run('A')));
    QFile f(storePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    // Room for the settings lock but not for a new store.
    ASSERT_TRUE(fs.leaveFree(4096));

    EXPECT_FALSE(save(run('B')));
    EXPECT_EQ(readFile(storePath()), before);
    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.fontName, QStringLiteral("Run A Mono"));

    fs.release();
    EXPECT_TRUE(save(run('B')));
    EXPECT_EQ(runOf(storePath(), path(QStringLiteral("check.conf"))), QStringLiteral("B"));
}

} // namespace
} // namespace tw
