// Loads and saves a project store of 10,000 file references in 100 folders, with icons.
#include "benchsupport.h"

#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "projects/projectview.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace tw;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString files = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(files);

    // 20 projects, each with its Publish folder and 3 sub folders: 100 folders of 100 files.
    const char *exts[] = {"htm", "html", "gif", "jpg", "png", "css", "js", "txt", "pdf", "zip", "", "exe", "ico"};
    // UserDefined=20 matches the 20 project sections written below.
    QByteArray store = "[Settings]\r\nimport=0\r\ntrash=0\r\nUserDefined=20\r\n";
    int made = 0;
    // Each call creates 100 one-byte files and returns entries numbered 1 to 100 with their full
    // paths; `made` keeps counting across calls, so every file name is unique.
    auto fileList = [&](const QString &section) {
        QByteArray s;
        for (int m = 0; m < 100; ++m, ++made) {
            // Programs and icons are rare in a web project: one in a hundred of each.
            const int e = (made % 100 == 7) ? 11 : (made % 100 == 57) ? 12 : made % 11;
            const QString name = QStringLiteral("f%1%2%3").arg(made).arg(*exts[e] ? QStringLiteral(".") : QString())
                                     .arg(QLatin1String(exts[e]));
            const QString p = QDir(files).filePath(name);
            QFile f(p);
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
            s += QByteArray::number(m + 1) + "=" + p.toUtf8() + "\r\n";
        }
        Q_UNUSED(section);
        return s;
    };
    for (int i = 1; i <= 20; ++i) {
        const QByteArray k = "new" + QByteArray::number(i);
        // Children=104 counts the four folder entries plus the 100 files of the project itself.
        store += "[" + k + "]\r\nChildren=104\r\nTEXT=Project " + QByteArray::number(i) + "\r\n1=" + k + "publish\r\n";
        for (int s = 1; s <= 3; ++s)
            store += QByteArray::number(s + 1) + "=" + k + "sub" + QByteArray::number(s) + "\r\n";
        QByteArray list = fileList(QString());
        // Renumber the file entries after the four folder entries.
        QByteArray renumbered;
        // File entries start at 5, after the four folder entries: entry 1 becomes 5 and entry 100
        // becomes 104. Splitting on '\n' leaves the '\r' in `mid`, so lines stay CRLF.
        int j = 5;
        for (const QByteArray &line : list.split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            renumbered += QByteArray::number(j++) + line.mid(line.indexOf('=')) + "\n";
        }
        store += renumbered;
        // Each of the four folders gets 100 files of its own, so a project holds 500 and the store
        // 10,000.
        for (const char *sub : {"publish", "sub1", "sub2", "sub3"}) {
            store += "[" + k + sub + "]\r\nChildren=100\r\nTEXT=" + sub + "\r\nPARENT=" + k + "\r\n";
            store += fileList(QString());
        }
    }
    const QString storePath = dir.filePath(QStringLiteral("projects.dat"));
    {
        QFile f(storePath);
        f.open(QIODevice::WriteOnly);
        f.write(store);
    }
    std::printf("store: %d file references, %lld bytes\n", made, qint64(store.size()));

    for (int round = 0; round < 2; ++round) {
        ProjectTree tree;
        ProjectStore ps(storePath);
        // The special folders are created before loading, in every round.
        CreateSpecialFolders(tree);
        const double load = bench::seconds([&] {
            ps.read();
            ps.LoadProjectView(tree);
        });
        const double save = bench::seconds([&] {
            ps.SaveProjectView(tree);
            ps.write();
        });
        std::printf("model  round %d: load %.3f s (nodes %lld), save %.3f s\n", round + 1, load,
                    qint64(tree.size()), save);
    }

    // The same through the pane, whose view follows the tree's model.
    qputenv("TAGWRIGHT_HOME", dir.path().toUtf8());
    ProjectView view(nullptr, nullptr);
    const double paneLoad = bench::seconds([&] {
        view.CreateSpecialFolders();
        view.LoadProjectView();
    });
    const double paneSave = bench::seconds([&] { view.SaveProjectView(); });
    std::printf("pane:          load %.3f s (items %d top level), save %.3f s\n", paneLoad, view.model()->rowCount(),
                paneSave);
    return 0;
}
