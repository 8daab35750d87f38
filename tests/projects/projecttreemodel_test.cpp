#include "support/testenv.h"

#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "projects/projecttreemodel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QSignalSpy>
#include <QTreeView>

using namespace tw;

namespace {

// The warnings the model tester gives, collected while a test runs.
QStringList g_modelWarnings;
QtMessageHandler g_previousHandler = nullptr;
void collectModelWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QLatin1String(context.category) == QLatin1String("qt.modeltest") && type != QtDebugMsg)
        g_modelWarnings << message;
    else if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// A tree loaded from a store with one project (Publish, a sub folder, two files), a file in
// Recent Files and one in Removed, shown by a model that the tester watches throughout.
class TreeModel : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        g_modelWarnings.clear();
        g_previousHandler = qInstallMessageHandler(collectModelWarnings);
        page = writeFile(QStringLiteral("site/index.htm"), "<P>hello</P>");
        text = writeFile(QStringLiteral("site/notes.txt"), "notes");
        store = writeFile(QStringLiteral("projects.dat"),
                          "[Settings]\r\nimport=1\r\ntrash=1\r\nUserDefined=1\r\n[import]\r\n1=" + page.toUtf8()
                              + "\r\n[trash]\r\n1=/gone/old.htm\r\n[new1]\r\nChildren=4\r\nTEXT=Home page\r\n"
                                "1=new1publish\r\n2=new1sub1\r\n3="
                              + page.toUtf8() + "\r\n4=" + text.toUtf8()
                              + "\r\n[new1publish]\r\nChildren=0\r\nTEXT=Publish\r\nPARENT=new1\r\n[new1sub1]\r\n"
                                "Children=0\r\nTEXT=Old pages\r\nPARENT=new1\r\n");
        CreateSpecialFolders(tree);
        ProjectStore s(store);
        ASSERT_TRUE(s.read());
        tree.beginUpdate();
        ASSERT_TRUE(s.LoadProjectView(tree));
        tree.endUpdate();
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    void TearDown() override
    {
        tester.reset();
        qInstallMessageHandler(g_previousHandler);
        EXPECT_TRUE(g_modelWarnings.isEmpty()) << g_modelWarnings.join(QLatin1Char('\n')).toStdString();
        TempHome::TearDown();
    }
    ProjectNode *n(const char *key) const { return tree.node(QLatin1String(key)); }
    QModelIndex at(const char *key) const { return model.indexOf(n(key)); }
    // The labels under a node as the model gives them (the top level for nullptr).
    static QStringList rows(const ProjectTreeModel &m, const QModelIndex &parent = QModelIndex())
    {
        QStringList texts;
        for (int r = 0; r < m.rowCount(parent); ++r)
            texts << m.index(r, 0, parent).data().toString();
        return texts;
    }
    QString storedBy(const ProjectTree &t, const QString &name) const
    {
        ProjectStore s(path(name));
        s.SaveProjectView(t);
        s.write();
        return QString::fromUtf8(readFile(path(name)));
    }

    QString page, text, store;
    ProjectTree tree;
    ProjectTreeModel model{&tree};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(TreeModel, ShowsTheTreeWithAPicturePerKind)
{
    EXPECT_EQ(rows(model), QStringList({"Recent Files", "Home page", "Removed"}));
    EXPECT_EQ(rows(model, at("new1")), QStringList({"Old pages", "Publish", "index.htm", "notes.txt"}));
    EXPECT_EQ(model.parent(at("new1sub1")), at("new1"));
    EXPECT_FALSE(model.hasChildren(at("new1sub1")));

    struct Row { const char *key; ProjectNodeKind kind; };
    const Row kinds[] = {{"import", ProjectNodeKind::Recent},       {"trash", ProjectNodeKind::Removed},
                         {"new1", ProjectNodeKind::Folder},         {"new1sub1", ProjectNodeKind::Folder},
                         {"new1publish", ProjectNodeKind::Publish}, {"new1index.htm", ProjectNodeKind::HtmlFile}};
    for (const Row &row : kinds) {
        EXPECT_EQ(n(row.key)->kind, row.kind) << row.key;
        EXPECT_FALSE(at(row.key).data(Qt::DecorationRole).value<QIcon>().isNull()) << row.key;
    }
    // Every kind has its own picture; a folder changes its picture when it opens.
    const auto picture = [this](const char *key) {
        return at(key).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    };
    EXPECT_NE(picture("import"), picture("new1"));
    EXPECT_NE(picture("new1publish"), picture("new1"));
    EXPECT_NE(picture("new1index.htm"), picture("new1sub1"));
    const QImage closed = picture("new1");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    tree.setExpanded(n("new1"), true);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>(), at("new1"));
    EXPECT_NE(picture("new1"), closed);
}

// Other files show the desktop's icon, looked up when first shown and shared by an extension.
TEST_F(TreeModel, FilesShowTheDesktopsIconOncePerExtension)
{
    for (const char *file : {"/w/x.gif", "/w/y.GIF", "/w/README"})
        ASSERT_TRUE(AddFileNode(QStringLiteral("import"), QLatin1String(file), tree)) << file;
    const QIcon gif = model.icon(n("importx.gif"));
    EXPECT_FALSE(gif.isNull());
    EXPECT_EQ(model.icon(n("importy.gif")).cacheKey(), gif.cacheKey());
    EXPECT_EQ(model.icon(n("importREADME")).cacheKey(), model.kindIcon(ProjectNodeKind::File).cacheKey());
    EXPECT_EQ(model.icon(n("new1index.htm")).cacheKey(), model.kindIcon(ProjectNodeKind::HtmlFile).cacheKey());
}

TEST_F(TreeModel, OnlyFoldersAreRenamedAndNeverToNothingOrSeveralLines)
{
    EXPECT_TRUE(model.flags(at("new1")) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(at("new1sub1")) & Qt::ItemIsEditable);
    for (const char *key : {"new1index.htm", "new1publish", "import", "trash"}) {
        EXPECT_FALSE(model.flags(at(key)) & Qt::ItemIsEditable) << key;
        EXPECT_FALSE(model.setData(at(key), QStringLiteral("Renamed"))) << key;
    }
    // A label pasted with line breaks would split its line in the store and lose the folder's
    // contents at the next start; it is refused like an empty one.
    for (const char16_t *refused : {u"", u"   ", u"Two\nlines", u"Two\r\nlines", u"Two\rlines", u"Two\u2028lines",
                                    u"Two\vlines"}) {
        EXPECT_FALSE(model.setData(at("new1"), QString::fromUtf16(refused)));
        EXPECT_EQ(at("new1").data().toString(), QStringLiteral("Home page"));
    }
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(model.setData(at("new1"), QStringLiteral("My site")));
    EXPECT_EQ(n("new1")->text, QStringLiteral("My site"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(storedBy(tree, QStringLiteral("renamed.dat")).contains(QLatin1String("TEXT=My site\r\n")));
}

// Every edit the pane makes, watched by the tester: rows come and go where the tree puts them.
TEST_F(TreeModel, FollowsEditsAndMoves)
{
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    ProjectNode *sub = ProjectCommands::NewSubFolder(tree, n("new1"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(rows(model, at("new1")).mid(0, 3), QStringList({"Old pages", "Publish", "New Folder"}));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.last().at(1).toInt(), 2);

    // A left-button drop inside one project moves the reference: one row out, one row in.
    EXPECT_EQ(ProjectCommands::DropNode(tree, sub, n("new1notes.txt")), QString());
    EXPECT_FALSE(n("new1notes.txt"));
    EXPECT_EQ(rows(model, model.indexOf(sub)), QStringList({"notes.txt"}));
    EXPECT_EQ(removed.size(), 1);
    // Into Publish it is copied, and a second copy is refused.
    EXPECT_EQ(ProjectCommands::DropNode(tree, n("new1publish"), n("new1sub2notes.txt")), QString());
    EXPECT_EQ(ProjectCommands::DropNode(tree, n("new1publish"), n("new1sub2notes.txt")),
              QStringLiteral("File already Exists.. Copy Canceled"));
    EXPECT_EQ(rows(model, at("new1publish")), QStringList({"notes.txt"}));
    ProjectCommands::MoveHere(tree, n("trash"), n("new1publishnotes.txt"));
    EXPECT_EQ(rows(model, at("trash")), QStringList({"old.htm", "notes.txt"}));

    ProjectCommands::Remove(tree, n("new1index.htm"));
    EXPECT_EQ(rows(model, at("trash")), QStringList({"old.htm", "notes.txt", "index.htm"}));
    ProjectCommands::SortFolder(tree, n("trash"));
    EXPECT_EQ(rows(model, at("trash")), QStringList({"index.htm", "notes.txt", "old.htm"}));
    ProjectCommands::ClearFolder(tree, n("new1"));
    EXPECT_EQ(rows(model, at("new1")), QStringList({"Publish"}));

    ProjectNode *second = ProjectCommands::NewProjectFolder(tree);
    ASSERT_TRUE(second);
    EXPECT_EQ(rows(model), QStringList({"Recent Files", "Home page", "New Project 2", "Removed"}));
    EXPECT_EQ(rows(model, model.indexOf(second)), QStringList({"Publish"}));
    // Removing the first project renumbers the second; the rows stay in step.
    EXPECT_EQ(ProjectCommands::RemoveFolder(tree, n("new1")), ProjectCommands::RemoveFolderResult::Removed);
    EXPECT_EQ(rows(model), QStringList({"Recent Files", "New Project 2", "Removed"}));
    EXPECT_EQ(model.indexOf(n("new1")).row(), 1);

    // Clearing starts the model over; an update is announced once, at its end.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    CreateSpecialFolders(tree);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(rows(model), QStringList({"Recent Files", "Removed"}));
    inserted.clear();
    tree.beginUpdate();
    tree.beginUpdate(); // calls nest
    AddFileNode(QStringLiteral("import"), page, tree);
    tree.endUpdate();
    EXPECT_EQ(reset.size(), 1);
    tree.endUpdate();
    EXPECT_EQ(reset.size(), 2);
    EXPECT_TRUE(inserted.isEmpty());
    EXPECT_EQ(rows(model, at("import")), QStringList({"index.htm"}));
}

// A dialog edits a working copy through a second model and view; the original stays as it was
// until the copy is taken back.
TEST_F(TreeModel, AWorkingCopyIsViewedAndEditedApart)
{
    const QString original = storedBy(tree, QStringLiteral("original.dat"));
    tree.setExpanded(n("new1"), true);

    ProjectTree copy;
    copy.copyFrom(tree);
    EXPECT_EQ(storedBy(copy, QStringLiteral("copy.dat")), original);
    EXPECT_EQ(copy.projectCount(), tree.projectCount());
    EXPECT_TRUE(copy.node(QStringLiteral("new1"))->expanded);
    EXPECT_EQ(copy.node(QStringLiteral("NEW1SUB1"))->parent, copy.node(QStringLiteral("new1")));

    ProjectTreeModel second(&copy);
    QAbstractItemModelTester secondTester(&second, QAbstractItemModelTester::FailureReportingMode::Warning);
    QTreeView view;
    view.setModel(&second);
    view.resize(200, 200);
    view.show();
    QApplication::processEvents();
    EXPECT_EQ(rows(second), rows(model));
    EXPECT_EQ(second.index(0, 0, second.indexOf(copy.node(QStringLiteral("new1")))).data().toString(),
              QStringLiteral("Old pages"));
    EXPECT_EQ(second.icon(copy.node(QStringLiteral("new1index.htm"))).pixmap(16, 16).toImage(),
              model.icon(n("new1index.htm")).pixmap(16, 16).toImage());

    EXPECT_TRUE(second.setData(second.indexOf(copy.node(QStringLiteral("new1"))), QStringLiteral("Renamed")));
    ProjectCommands::NewProjectFolder(copy);
    ProjectCommands::Remove(copy, copy.node(QStringLiteral("new1index.htm")));
    EXPECT_EQ(rows(second), QStringList({"Recent Files", "Renamed", "New Project 2", "Removed"}));
    EXPECT_EQ(rows(model), QStringList({"Recent Files", "Home page", "Removed"}));
    EXPECT_EQ(storedBy(tree, QStringLiteral("original.dat")), original);
    EXPECT_TRUE(n("new1index.htm"));

    // Taking the copy back resets the first model over the edited tree.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    tree.copyFrom(copy);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(rows(model), QStringList({"Recent Files", "Renamed", "New Project 2", "Removed"}));
    EXPECT_EQ(tree.projectCount(), 2);
    EXPECT_FALSE(n("new1index.htm"));
}

} // namespace
