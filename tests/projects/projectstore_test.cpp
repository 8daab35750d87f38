/*
 * Tests that a ProjectStore reads its file into a ProjectTree, writes the tree back, and survives
 * bad, absent, unreadable, large and odd input. The Store fixture drives the usual sequence: write
 * bytes to projects.dat, read them with a fresh ProjectStore, create the special folders, then
 * call LoadProjectView. Saving goes back through that same store object, which merges with the
 * file on disk and may leave a backup. dump turns the whole tree into text so a test can compare a
 * full load in one check. Free-standing tests cover LeadingNumber and taking down very deep trees.
 */
#include "support/testenv.h"

#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "util/utility.h"

#include <functional>
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace tw;

namespace {

// Maps each node kind to the short word that dump prints after a node, so expected trees can be
// written as plain strings.
QString kindName(ProjectNodeKind kind)
{
    switch (kind) {
    case ProjectNodeKind::Folder: return QStringLiteral("folder");
    case ProjectNodeKind::Publish: return QStringLiteral("publish");
    case ProjectNodeKind::Removed: return QStringLiteral("removed");
    case ProjectNodeKind::Recent: return QStringLiteral("recent");
    case ProjectNodeKind::HtmlFile: return QStringLiteral("page");
    case ProjectNodeKind::File: return QStringLiteral("file");
    }
    // Reached only if kind holds a value outside the listed enumerators; dump then prints empty
    // parentheses.
    return QString();
}

// A store file in the temporary home, loaded into a tree with its special folders.
class Store : public test::TempHome
{
protected:
    // Every fixture helper uses this one path, so load, reload and save all touch the same file.
    QString storePath() const { return path(QStringLiteral("projects.dat")); }

    // Overwrites the store file and loads it again; the result is that of LoadProjectView, so
    // false means a load error that may still leave a partial tree.
    bool load(const QByteArray &bytes)
    {
        writeFile(QStringLiteral("projects.dat"), bytes);
        return reload();
    }
    // Makes a new store each time so nothing from an earlier read carries over. The result of read
    // is ignored here; the special folders are created before the view is loaded, the same order
    // the tests use when they load by hand.
    bool reload()
    {
        store = std::make_unique<ProjectStore>(storePath());
        store->read();
        CreateSpecialFolders(tree);
        return store->LoadProjectView(tree);
    }
    // Writes through the store that did the last read, so the merge and backup behaviour depend on
    // what that read saw; notice is passed straight through to write.
    bool save(QString *notice = nullptr)
    {
        store->SaveProjectView(tree);
        return store->write(notice);
    }
    // The tree as "text[key](kind)" lines, indented by depth.
    QString dump() const
    {
        QString out;
        // A std::function lets the lambda call itself. Each node adds one line, indented two
        // spaces per level, so a child of a top-level folder starts with "  ".
        std::function<void(const ProjectNode *, int)> walk = [&](const ProjectNode *n, int depth) {
            out += QString(depth * 2, QLatin1Char(' ')) + n->text + QLatin1Char('[') + n->key + QStringLiteral("](")
                   + kindName(n->kind) + QStringLiteral(")\n");
            for (const ProjectNode *c : n->children)
                walk(c, depth + 1);
        };
        // Only top-level nodes start a walk, in the order topLevel gives them.
        for (const ProjectNode *n : tree.topLevel())
            walk(n, 0);
        return out;
    }

    // The new1 section lists new1publish as child 1 and new1sub1 as child 2, followed by two file
    // paths under the temporary home's site folder; every line ends in CRLF.
    QByteArray exampleStore() const
    {
        const QByteArray site = QDir::toNativeSeparators(path(QStringLiteral("site"))).toUtf8();
        return "[Settings]\r\nimport=1\r\ntrash=0\r\nUserDefined=1\r\n[import]\r\n1=" + site
               + "/index.htm\r\n[new1]\r\nChildren=4\r\nTEXT=Home page\r\n1=new1publish\r\n2=new1sub1\r\n3=" + site
               + "/index.htm\r\n4=" + site
               + "/logo.gif\r\n[new1publish]\r\nChildren=0\r\nTEXT=Publish\r\nPARENT=new1\r\n[new1sub1]\r\n"
                 "Children=0\r\nTEXT=Old pages\r\nPARENT=new1\r\n";
    }

    ProjectTree tree;
    std::unique_ptr<ProjectStore> store;
};

TEST_F(Store, ExampleStoreLoadsWithSubFoldersAboveFiles)
{
    ASSERT_TRUE(load(exampleStore()));
    // Old pages stands above Publish even though the store listed new1publish first; the files
    // follow the folders, and .htm loads as a page while .gif loads as a file.
    EXPECT_EQ(dump(), QStringLiteral("Recent Files[import](recent)\n"
                                     "  index.htm[importindex.htm](page)\n"
                                     "Home page[new1](folder)\n"
                                     "  Old pages[new1sub1](folder)\n"
                                     "  Publish[new1publish](publish)\n"
                                     "  index.htm[new1index.htm](page)\n"
                                     "  logo.gif[new1logo.gif](file)\n"
                                     "Removed[trash](removed)\n"));
    EXPECT_EQ(tree.projectCount(), 1);
    EXPECT_EQ(tree.node(QStringLiteral("new1logo.gif"))->tag, path(QStringLiteral("site/logo.gif")));

    // Written back, the structure is the same; loading it again gives the same tree apart from
    // the sub folders' order, which every load reverses.
    ASSERT_TRUE(save());
    const QByteArray written = readFile(storePath());
    // The written order is the tree's order, sub folder first, so the next load flips it back,
    // which the check on child 0 confirms.
    EXPECT_TRUE(written.contains("[new1]\r\nChildren=4\r\nTEXT=Home page\r\n1=new1sub1\r\n2=new1publish\r\n"));
    EXPECT_TRUE(written.contains("[new1sub1]\r\nChildren=0\r\nTEXT=Old pages\r\nPARENT=new1\r\n"));
    ASSERT_TRUE(reload());
    EXPECT_EQ(tree.node(QStringLiteral("new1"))->children.at(0)->key, QStringLiteral("new1publish"));
    // 8 nodes: import, its file, new1, its two folders, its two files, and trash.
    EXPECT_EQ(tree.size(), 8);
}

TEST_F(Store, AbsentStoreGivesTheDefaultProjectAndWritesNothing)
{
    store = std::make_unique<ProjectStore>(storePath());
    ASSERT_TRUE(store->read());
    CreateSpecialFolders(tree);
    // A store file that does not exist still reads and loads, and the result is the default
    // project with a Publish folder.
    ASSERT_TRUE(store->LoadProjectView(tree));
    EXPECT_EQ(dump(), QStringLiteral("Recent Files[import](recent)\nNew Project 1[new1](folder)\n  Publish[new1publish](publish)\n"
                                     "Removed[trash](removed)\n"));
    EXPECT_EQ(tree.projectCount(), 1);
    // Loading creates no file; only write does.
    EXPECT_FALSE(QFile::exists(storePath()));
    ASSERT_TRUE(save());
    // import=0 and trash=0 because both folders are empty, and neither has a section in the
    // output.
    EXPECT_EQ(readFile(storePath()),
              QByteArray("[Settings]\r\nimport=0\r\ntrash=0\r\nUserDefined=1\r\n[new1]\r\nChildren=1\r\n"
                         "TEXT=New Project 1\r\n1=new1publish\r\n[new1publish]\r\nChildren=0\r\nTEXT=Publish\r\n"
                         "PARENT=new1\r\n"));
}

TEST_F(Store, SavingKeepsKeysItDoesNotWrite)
{
    // The import count is 5 and there is a section, old, that the tree knows nothing about.
    ASSERT_TRUE(load("[Settings]\r\nimport=5\r\nUserDefined=1\r\n[import]\r\n1=/a/1.txt\r\n2=/a/2.txt\r\n3=/a/3.txt\r\n"
                     "4=/a/4.txt\r\n5=/a/5.txt\r\n[new1]\r\nTEXT=P\r\n[old]\r\nx=y\r\n"));
    ProjectNode *recent = tree.recentFiles();
    ASSERT_EQ(recent->children.size(), 5);
    tree.remove(recent->children.at(0));
    tree.remove(recent->children.at(0));
    ASSERT_TRUE(save());
    const QByteArray written = readFile(storePath());
    // The save rewrites the count and keys 1 to 3; keys 4 and 5 stay as they were read. The reload
    // below finds 3 children, so keys beyond the count are ignored.
    EXPECT_TRUE(written.contains("[import]\r\n1=/a/3.txt\r\n2=/a/4.txt\r\n3=/a/5.txt\r\n4=/a/4.txt\r\n5=/a/5.txt\r\n"));
    EXPECT_TRUE(written.contains("[old]\r\nx=y\r\n"));
    ASSERT_TRUE(reload());
    EXPECT_EQ(tree.recentFiles()->children.size(), 3);
}

// Between start-up and exit something else may write the store (another copy of the program, the
// user in a text editor); saving replaces the keys the tree writes and keeps everything else.
TEST_F(Store, SavingMergesWithWhatWasWrittenMeanwhile)
{
    // The tree gains a second recent file and a new project name before anything is saved.
    ASSERT_TRUE(load("[Settings]\r\nimport=1\r\nUserDefined=1\r\n[import]\r\n1=/a/1.txt\r\n[new1]\r\nTEXT=P\r\n"));
    ASSERT_TRUE(AddFileNode(QStringLiteral("import"), QStringLiteral("/a/2.txt"), tree));
    tree.setText(tree.node(QStringLiteral("new1")), QStringLiteral("Mine"));

    // This stands in for another writer changing the file between load and save.
    writeFile(QStringLiteral("projects.dat"),
              "; notes\r\n[Settings]\r\nimport=1\r\nUserDefined=1\r\nTheirs=yes\r\n[import]\r\n1=/a/1.txt\r\n"
              "[new1]\r\nTEXT=Renamed elsewhere\r\nColour=red\r\n[Elsewhere]\r\nx=1\r\n");
    ASSERT_TRUE(save());
    const QByteArray written = readFile(storePath());
    // Lines added only by the other writer survive the merge.
    for (const char *kept : {"; notes\r\n", "Theirs=yes\r\n", "Colour=red\r\n", "[Elsewhere]\r\nx=1\r\n"})
        EXPECT_TRUE(written.contains(kept)) << kept << "\n" << written.constData();
    // Keys that the tree writes take the tree's values: the import count goes from 1 to 2.
    for (const char *ours : {"import=2\r\n", "2=/a/2.txt\r\n", "TEXT=Mine\r\n"})
        EXPECT_TRUE(written.contains(ours)) << ours << "\n" << written.constData();
    // Both sides changed new1's TEXT; the tree's value wins.
    EXPECT_FALSE(written.contains("Renamed elsewhere"));

    // The next save merges with the file as it is then, not as it was read at start-up.
    writeFile(QStringLiteral("projects.dat"), written + "[Later]\r\ny=2\r\n");
    // This save must read the file again, or the Later section would be lost; Elsewhere survives
    // because the first merge wrote it.
    ASSERT_TRUE(save());
    EXPECT_TRUE(readFile(storePath()).contains("[Later]\r\ny=2\r\n"));
    EXPECT_TRUE(readFile(storePath()).contains("[Elsewhere]\r\nx=1\r\n"));
}

TEST_F(Store, AddFileNodeChoosesKindsAndRefusesTheSameFileTwice)
{
    // The tree gets only its special folders here, with no store loaded; "import" is the Recent
    // Files folder.
    CreateSpecialFolders(tree);
    const QString r = QStringLiteral("import");
    struct Row { const char *path; ProjectNodeKind kind; };
    // The extension decides the kind, case-insensitively (.HTML), and .shtml also counts as a
    // page. A dot in the directory name, as in /w.d/noext, does not count as an extension.
    const Row rows[] = {
        {"/w/a.htm", ProjectNodeKind::HtmlFile}, {"/w/b.HTML", ProjectNodeKind::HtmlFile},
        {"/w/c.shtml", ProjectNodeKind::HtmlFile}, {"/w/README", ProjectNodeKind::File},
        {"/w.d/noext", ProjectNodeKind::File}, {"/w/x.gif", ProjectNodeKind::File},
    };
    for (const Row &row : rows) {
        ASSERT_TRUE(AddFileNode(r, QLatin1String(row.path), tree)) << row.path;
        // A file node's key is the folder key followed by the file name, for example "import" +
        // "a.htm" gives "importa.htm".
        EXPECT_EQ(tree.node(r + FileNameOf(QLatin1String(row.path)))->kind, row.kind) << row.path;
    }

    // The same file twice is refused; another file of the same name is kept beside it.
    EXPECT_FALSE(AddFileNode(r, QStringLiteral("/w/a.htm"), tree));
    // Another file with the same name in a different directory is accepted, and so is a name that
    // differs only in case; a key therefore has to be told apart from the plain name.
    EXPECT_TRUE(AddFileNode(r, QStringLiteral("/other/a.htm"), tree));
    EXPECT_TRUE(AddFileNode(r, QStringLiteral("/w/A.htm"), tree));
    EXPECT_FALSE(AddFileNode(r, QStringLiteral("/other/a.htm"), tree));
    // A path ending in a slash has no file name and is refused.
    EXPECT_FALSE(AddFileNode(r, QStringLiteral("/w/dir/"), tree));
    EXPECT_FALSE(AddFileNode(QStringLiteral("nosuchfolder"), QStringLiteral("/w/z.txt"), tree));
    // A line break in the path is refused, because the store keeps one entry per line.
    EXPECT_FALSE(AddFileNode(r, QStringLiteral("/w/line\nbreak.txt"), tree));
    // The refusal is per folder: a file already in Recent Files can still go into Removed.
    EXPECT_TRUE(AddFileNode(QStringLiteral("trash"), QStringLiteral("/other/a.htm"), tree));
    EXPECT_TRUE(AddFileNode(r, QStringLiteral("/home/jürgen/Seiten/übersicht.htm"), tree));
}

// Bad stores: each ends in the tree the loader can build, a Load Error, never a crash or a hang.
TEST_F(Store, BadStoresEndInALoadErrorOrAPartialTree)
{
    // ok is the expected return of load; projects and nodes describe the tree that remains
    // afterwards.
    struct Row {
        const char *name;
        QByteArray store;
        bool ok;
        int projects;
        int nodes;
    };
    // For example, "names itself as parent" leaves 3 nodes: import, new1 and trash, with the sub
    // folder dropped. "the same file twice" gives 6: the two special folders, new1, and three
    // distinct files, because /a/x.htm is kept once.
    const Row rows[] = {
        {"missing parent", "[Settings]\nUserDefined=1\n[new1]\nTEXT=P\nChildren=2\n1=/a/x.txt\n2=new1sub1\n[new1sub1]\nPARENT=new7\n",
         false, 1, 4},
        {"names itself as parent", "[Settings]\nUserDefined=1\n[new1]\nTEXT=P\nChildren=1\n1=new1sub1\n[new1sub1]\nPARENT=new1sub1\n",
         false, 1, 3},
        {"cycle", "[Settings]\nUserDefined=1\n[new1]\nTEXT=P\nChildren=1\n1=new1sub1\n[new1sub1]\nPARENT=new1\nChildren=1\n"
                  "1=new1sub2\n[new1sub2]\nPARENT=new1sub1\nChildren=1\n1=new1sub1\n",
         false, 1, 5},
        {"folder listed twice", "[Settings]\nUserDefined=1\n[new1]\nChildren=2\n1=new1sub1\n2=new1sub1\n[new1sub1]\nPARENT=new1\n",
         false, 1, 4},
        {"parent is a file", "[Settings]\nUserDefined=1\n[new1]\nChildren=2\n1=/a/x\n2=new1sub1\n[new1sub1]\nPARENT=new1x\n",
         false, 1, 4},
        {"the same file twice kept once", "[Settings]\nimport=4\nUserDefined=1\n[import]\n1=/a/x.htm\n2=/b/x.htm\n3=/c/y.htm\n"
                                          "4=/a/x.htm\n[new1]\n",
         true, 1, 6},
        {"non-numeric counts", "[Settings]\nimport=lots\ntrash=\nUserDefined=one\n[import]\n1=/a/x.htm\n",
         true, 1, 4},
        {"negative counts", "[Settings]\nimport=-3\nUserDefined=-1\n[import]\n1=/a/x.htm\n", true, 1, 4},
        {"2^31 counts", "[Settings]\nimport=2147483648\nUserDefined=2147483648\n[import]\n1=/a/x.htm\n[new1]\nTEXT=P\n"
                        "Children=2147483648\n1=/a/y.htm\n[new2]\nTEXT=Q\n",
         true, 2, 6},
        {"20-digit counts", "[Settings]\nimport=99999999999999999999\nUserDefined=99999999999999999999\n[import]\n"
                            "1=/a/x.htm\n[new1]\nTEXT=P\nChildren=-99999999999999999999\n1=/a/y.htm\n",
         true, 1, 4},
        {"binary junk", QByteArray(1, '\0') + QByteArray("\xff\xfe[Settings\x01]\n\x1a\x1a=\n[Settings]\nUserDefined=\x80\x81\n"),
         true, 1, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(load(row.store), row.ok); // a huge count must not be walked (the suite's time limit)
        EXPECT_EQ(tree.projectCount(), row.projects);
        EXPECT_EQ(tree.size(), row.nodes);
        // Whatever the store holds, both special folders exist after the load.
        EXPECT_TRUE(tree.removedFolder() && tree.recentFiles());
    }
}

// Leading blanks and one sign are skipped, and the digits are read until the first non-digit; text
// with no digits gives 0. The magnitude stops at 2^62, so every value from 4611686018427387904
// upward gives kMost, with its sign kept. Leading zeros do not count toward that limit.
TEST(LeadingNumber, ReadsAnyNumberOfDigitsWithoutOverflow)
{
    // 2^62, which is 4611686018427387904.
    constexpr qint64 kMost = qint64(1) << 62;
    struct Row { const char *text; qint64 value; };
    const Row rows[] = {
        {"12", 12}, {"  +7 files", 7}, {"\t-3", -3}, {"x1", 0}, {"", 0}, {"-", 0},
        {"4611686018427387903", kMost - 1}, {"4611686018427387904", kMost}, {"4611686018427387905", kMost},
        {"9223372036854775807", kMost}, {"9223372036854775808", kMost}, {"99999999999999999999", kMost},
        {"-99999999999999999999", -kMost}, {"18446744073709551617", kMost},
        {"000000000000000000000000000042", 42},
    };
    for (const Row &row : rows)
        EXPECT_EQ(LeadingNumber(QLatin1String(row.text)), row.value) << row.text;
}

TEST_F(Store, FirstSaveAfterAFailedLoadKeepsTheStoreAsBackup)
{
    // new1sub1 names a parent, gone, that does not exist, so the load reports an error and new2's
    // section is never reached.
    const QByteArray broken = "[Settings]\r\nUserDefined=2\r\n[new1]\r\nTEXT=Mine\r\nChildren=1\r\n1=new1sub1\r\n"
                              "[new1sub1]\r\nPARENT=gone\r\n[new2]\r\nTEXT=Never loaded\r\n";
    // A backup that already exists is replaced by the first save after a failed load.
    writeFile(QStringLiteral("projects.dat.bak"), "older backup");
    ASSERT_FALSE(load(broken));
    QString notice;
    ASSERT_TRUE(save(&notice));
    // The notice names the backup file, and the backup holds the broken store byte for byte.
    EXPECT_TRUE(notice.contains(QLatin1String("projects.dat.bak"))) << notice.toStdString();
    EXPECT_EQ(readFile(storePath() + QStringLiteral(".bak")), broken);
    // Later saves leave the backup alone.
    notice.clear();
    writeFile(QStringLiteral("projects.dat.bak"), "kept");
    // A second save after the same failed load neither writes the backup again nor sets a notice.
    ASSERT_TRUE(save(&notice));
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(readFile(storePath() + QStringLiteral(".bak")), QByteArray("kept"));
    // A clean load makes no backup.
    QFile::remove(storePath() + QStringLiteral(".bak"));
    ASSERT_TRUE(reload());
    ASSERT_TRUE(save(&notice));
    // After a load without error, saving creates no backup.
    EXPECT_FALSE(QFile::exists(storePath() + QStringLiteral(".bak")));
}

TEST_F(Store, AStoreThatCannotBeReadIsNeverOverwritten)
{
    // A pipe stands for any store that is there but cannot be read (tests run as root, to whom
    // every regular file is readable). Reading it must neither wait for a writer nor let the
    // save replace it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(storePath()).constData(), 0600), 0);
    store = std::make_unique<ProjectStore>(storePath());
    // Reading the pipe returns false at once instead of blocking.
    EXPECT_FALSE(store->read());
    CreateSpecialFolders(tree);
    store->LoadProjectView(tree);
    QString error;
    store->SaveProjectView(tree);
    // write refuses and names the store file in the error; the pipe is still there afterwards.
    EXPECT_FALSE(store->write(nullptr, &error));
    EXPECT_TRUE(error.contains(QLatin1String("projects.dat"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo(storePath()).isFile()); // still the pipe
}

TEST_F(Store, LongPathsAndNamesSurviveARoundTrip)
{
    // A path over 300 characters and a project name of 280 characters, to show that neither is cut
    // short.
    const QString deep = QStringLiteral("/d/") + QString(300, QLatin1Char('n')) + QStringLiteral("/page.htm");
    CreateSpecialFolders(tree);
    store = std::make_unique<ProjectStore>(storePath());
    // With no read and no file, loading gives the default project new1.
    ASSERT_TRUE(store->LoadProjectView(tree));
    ASSERT_TRUE(AddFileNode(QStringLiteral("new1"), deep, tree));
    tree.setText(tree.node(QStringLiteral("new1")), QString(280, QLatin1Char('t')));
    ASSERT_TRUE(save());
    ASSERT_TRUE(reload());
    EXPECT_EQ(tree.node(QStringLiteral("new1page.htm"))->tag, deep);
    EXPECT_EQ(tree.node(QStringLiteral("new1"))->text.size(), 280);
}

// Folders nested deeper than the stack could take in one frame per level: removing, clearing and
// destroying the tree must not recurse.
TEST(ProjectTreeDepth, DeepChainsAreTakenDownWithoutRecursion)
{
    // Two chains of 300000 levels make 600000 nodes.
    constexpr int kDepth = 300000;
    const auto chain = [](ProjectTree &tree, const QString &top) {
        // A null parent makes a top-level node. Deeper keys are the top key plus the level, so
        // "a77" is the 78th node of chain a.
        ProjectNode *n = tree.add(nullptr, ProjectTree::Child, top, top, ProjectNodeKind::Folder);
        ProjectNode *first = n;
        for (int i = 1; i < kDepth; ++i)
            n = tree.add(n, ProjectTree::Child, top + QString::number(i), QStringLiteral("f"), ProjectNodeKind::Folder);
        return first;
    };
    {
        ProjectTree tree;
        ProjectNode *a = chain(tree, QStringLiteral("a"));
        chain(tree, QStringLiteral("b"));
        ASSERT_EQ(tree.size(), 2 * kDepth);
        // Removing a's first child takes 299999 nodes away, which leaves a itself plus all of
        // chain b: 300001.
        tree.remove(a->children.first()); // everything below the top of one chain
        EXPECT_EQ(tree.size(), kDepth + 1);
        EXPECT_FALSE(tree.contains(QStringLiteral("a77")));
        tree.clear();
        EXPECT_EQ(tree.size(), 0);
        // A third chain is left for the tree's destructor to take down.
        chain(tree, QStringLiteral("c"));
    } // and the destructor
}

// Real names a person can give files: blanks at the end, a backslash. Each stays its own file in
// Recent Files and in a project, and comes back from the store whole.
TEST_F(Store, FilesOfOneNameFromTwoFoldersAreBothKept)
{
    // /x/index.htm and /y/index.htm share a name, and /y/INDEX.htm differs from them only in case.
    const QByteArray stored = "[Settings]\r\nimport=2\r\ntrash=0\r\nUserDefined=1\r\n[import]\r\n1=/x/index.htm\r\n"
                              "2=/y/index.htm\r\n[new1]\r\nChildren=4\r\nTEXT=Site\r\n1=/x/index.htm\r\n2=/y/index.htm\r\n"
                              "3=/y/INDEX.htm\r\n4=/z/sub0\r\n";
    ASSERT_TRUE(load(stored));
    for (const char *folder : {"import", "new1"}) {
        QStringList tags;
        for (const ProjectNode *c : tree.node(QLatin1String(folder))->children)
            tags << c->tag;
        // Both folders keep every entry, in the order the store lists them.
        const QStringList want = QLatin1String(folder) == QLatin1String("import")
                                     ? QStringList{"/x/index.htm", "/y/index.htm"}
                                     : QStringList{"/x/index.htm", "/y/index.htm", "/y/INDEX.htm", "/z/sub0"};
        EXPECT_EQ(tags, want) << folder;
    }
    // Written back whole at exit; a new folder whose key a file's name would make is no trouble.
    ASSERT_NE(ProjectCommands::NewSubFolder(tree, tree.node(QStringLiteral("new1"))), nullptr);
    ASSERT_TRUE(save());
    const QByteArray file = readFile(storePath());
    // The new sub folder is written first, and the four files are renumbered 2 to 5 after it.
    for (const char *entry : {"[import]\r\n1=/x/index.htm\r\n2=/y/index.htm\r\n", "1=new1sub1\r\n2=/x/index.htm\r\n"
                                                                                    "3=/y/index.htm\r\n4=/y/INDEX.htm\r\n5=/z/sub0\r\n"})
        EXPECT_TRUE(file.contains(entry)) << entry << "\nin\n" << file.toStdString();
    ASSERT_TRUE(reload());
    EXPECT_EQ(tree.node(QStringLiteral("new1"))->children.size(), 5); // the sub folder and four files
}

TEST_F(Store, OddFileNamesKeepTheirOwnReferences)
{
    // writeFile returns the full path. The names have a trailing blank or a leading blank.
    QStringList files{writeFile(QStringLiteral("site/notes "), "x"), writeFile(QStringLiteral("site/ lead.htm"), "x"),
                      writeFile(QStringLiteral("site/b.htm"), "x")};
#ifndef Q_OS_WIN
    // A backslash and quotes go only off Windows, where a backslash separates directories.
    files << writeFile(QStringLiteral("site/a\\b.htm"), "x") << writeFile(QStringLiteral("site/'q'"), "x");
#endif
    CreateSpecialFolders(tree);
    store = std::make_unique<ProjectStore>(storePath());
    ASSERT_TRUE(store->LoadProjectView(tree));
    for (const QString &f : std::as_const(files)) {
        ASSERT_TRUE(AddFileNode(QStringLiteral("import"), f, tree)) << f.toStdString();
        ASSERT_TRUE(AddFileNode(QStringLiteral("new1"), f, tree)) << f.toStdString();
    }
    ASSERT_TRUE(save());
    ASSERT_TRUE(reload());
    for (const char *folder : {"import", "new1"}) {
        QStringList tags, texts;
        for (const ProjectNode *c : tree.node(QLatin1String(folder))->children)
            if (c->isFile()) {
                tags << c->tag;
                texts << c->text;
                // The file exists at the reloaded tag, so the path came back exactly, blanks
                // included.
                EXPECT_TRUE(FileExists(c->tag)) << c->tag.toStdString();
            }
        // The tags come back in the order they were added, and each shown name is the file's own
        // name.
        EXPECT_EQ(tags, files) << folder;
        QStringList names;
        for (const QString &f : std::as_const(files))
            names << QFileInfo(f).fileName();
        EXPECT_EQ(texts, names) << folder;
    }
}

TEST_F(Store, LargeStoresLoadQuickly)
{
    // 20000 recent entries whose extension varies with i % 7; i = 8, for example, gives
    // /data/f8.1x.
    QByteArray s = "[Settings]\r\nimport=20000\r\nUserDefined=1\r\n[import]\r\n";
    for (int i = 1; i <= 20000; ++i)
        s += QByteArray::number(i) + "=/data/f" + QByteArray::number(i) + "." + QByteArray::number(i % 7) + "x\r\n";
    s += "[new1]\r\nTEXT=P\r\n";
    ASSERT_TRUE(load(s)); // bench_projects measures the speed
    EXPECT_EQ(tree.recentFiles()->children.size(), 20000);
    // A save of the same size must also succeed.
    ASSERT_TRUE(save());
}

} // namespace
