// Start to exit of `tagwright --publish <project> --dry-run` on a small project, beside
// `tagwright --version`, which answers before any application object exists: the difference is
// what the command line mode costs on top of loading the program.

#include "benchsupport.h"

#include "platform/apppaths.h"
#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "settings/settings.h"
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tw;

namespace {

// Times one run of the program from start to exit. Its output and errors go to the null device, so
// writing them costs nothing. If the run does not finish within 60 s or exits with a nonzero code,
// the arguments are printed to stderr, and the elapsed time is still returned.
double run(const QStringList &arguments, const QProcessEnvironment &env)
{
    return bench::seconds([&] {
        QProcess p;
        p.setProcessEnvironment(env);
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral(TAGWRIGHT_EXECUTABLE), arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            std::fprintf(stderr, "%s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
    });
}

// Takes the samples by value, so sorting leaves the caller's vector in its recorded order. With 15
// samples, index 15 / 2 = 7 is the eighth smallest, which is the true middle.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    // The same temporary home is given to every child process below through its environment, so
    // this setup and the timed runs share one directory.
    qputenv("TAGWRIGHT_HOME", home.path().toUtf8());
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Corvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Tagwright"));
    AppPaths::init();

    Settings s = SettingsStore::defaults(AppPaths::dataDir());
    s.host = QStringLiteral("127.0.0.1");
    s.userId = QStringLiteral("me");
    SettingsStore::SaveSettings(s, WindowSettings(), QString());
    ProjectTree tree;
    CreateSpecialFolders(tree);
    ProjectNode *project = ProjectCommands::NewProjectFolder(tree);
    tree.setText(project, QStringLiteral("My Site"));
    QDir(home.path()).mkpath(QStringLiteral("site"));
    // Pages, pictures and other files: every kind of entry the tree knows.
    const char *names[] = {"index.html", "about.htm", "logo.png", "photo.jpg", "style.css", "notes.txt", "app.exe"};
    for (int i = 0; i < 30; ++i) {
        // Names cycle through the seven kinds. For example, i = 8 gives 8 % 7 = 1 and the path
        // "site/8-about.htm", so the 30 files cover every kind four or five times.
        const QString path = home.filePath(QStringLiteral("site/%1-%2").arg(i).arg(QLatin1String(names[i % 7])));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        AddFileNode(project->key + QStringLiteral("publish"), path, tree);
    }
    ProjectStore store;
    store.read();
    store.SaveProjectView(tree);
    store.SaveProjects(tree);
    store.write();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAGWRIGHT_HOME"), home.path());
    // With these variables removed, the timed child processes have no display to open and no
    // platform plugin named for them.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const QStringList publish{QStringLiteral("--publish"), QStringLiteral("My Site"), QStringLiteral("--dry-run")};
    std::vector<double> ours, version;
    // Each round runs --version and then the publish command, so a slow spell on the machine falls
    // on both series alike rather than on one.
    for (int i = 0; i < 15; ++i) {
        version.push_back(run({QStringLiteral("--version")}, env));
        ours.push_back(run(publish, env));
    }
    std::printf("command line: --publish --dry-run on a project of 30 files\n");
    bench::compare("--publish --dry-run, start to exit", median(ours), "s", "--version", median(version));
    return 0;
}
