/*
 * Tests the project builder's commands on a tree with two projects. In new1 there is Publish, a
 * "New Folder" subfolder and two files that really exist in a temporary directory. The tests add
 * files and check the returned counts, that models see the change, and removal, deletion from
 * disk, moving and copying. They also check which drag and drop gestures move, clearing a project,
 * and label checks. Node keys are formed from the parent key plus the name, for example
 * "new1a.htm".
 */
#include "projbuilder/buildercommands.h"

#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "projects/projecttreemodel.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// A working copy as the builder loads it: two projects, the first with its Publish folder, a sub
// folder and two files.
class WorkingCopy : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AddProjectFolder(tree, 1);
        AddProjectFolder(tree, 2);
        tree.setProjectCount(2);
        // This subfolder becomes new1's second child, after Publish, which is what the tests'
        // children.at(1) relies on.
        ASSERT_TRUE(ProjectCommands::NewSubFolder(tree, n("new1")));
        AddFileNode(QStringLiteral("new1"), file("a.htm"), tree);
        AddFileNode(QStringLiteral("new1"), file("b.htm"), tree);
    }
    ProjectNode *n(const char *key) const { return tree.node(QLatin1String(key)); }
    // Creates a one-byte file only if none exists yet, so asking for the same name twice returns
    // the same path and the same file.
    QString file(const char *name) const
    {
        const QString p = dir.filePath(QLatin1String(name));
        QFile f(p);
        if (!QFile::exists(p) && f.open(QIODevice::WriteOnly))
            f.write("x");
        return p;
    }
    // The display texts of a node's children, in tree order.
    QStringList texts(const char *key) const
    {
        QStringList out;
        for (const ProjectNode *c : n(key)->children)
            out.append(c->text);
        return out;
    }

    QTemporaryDir dir;
    ProjectTree tree;
};

TEST_F(WorkingCopy, AddingKeepsOrderRefusesFilesTheFolderHoldsAndNamesAProjectCannotKeep)
{
    // Another directory's c.htm is a file of its own and is kept beside the first.
    const ProjectBuilderCommands::AddOutcome o = ProjectBuilderCommands::AddFiles(
        tree, QStringLiteral("new2"),
        {file("c.htm"), QStringLiteral("/elsewhere/c.htm"), QStringLiteral("/x/two\nlines.htm"), file("d.gif"),
         file("c.htm")});
    // Of five paths: the first c.htm, /elsewhere/c.htm and d.gif are added. The two-line name
    // cannot be stored, and the repeated c.htm is already present.
    EXPECT_EQ(o.added, 3);
    EXPECT_EQ(o.present, 1);
    EXPECT_EQ(o.unstorable, 1);
    EXPECT_EQ(texts("new2"), (QStringList{"Publish", "c.htm", "c.htm", "d.gif"}));
    // The key new2c.htm belongs to the first c.htm. The second, from /elsewhere, is the child at
    // index 2.
    EXPECT_EQ(n("new2c.htm")->tag, file("c.htm"));
    EXPECT_EQ(n("new2")->children.at(2)->tag, QStringLiteral("/elsewhere/c.htm"));
}

TEST_F(WorkingCopy, ALargeBatchArrivesWholeAndInOrderInEveryModel)
{
    ProjectTreeModel model(&tree);
    QStringList paths;
    for (int i = 0; i < 500; ++i)
        paths.append(QStringLiteral("/site/f%1.htm").arg(i, 4, 10, QLatin1Char('0')));
    paths.append(paths.first()); // once more: already there
    const ProjectBuilderCommands::AddOutcome o = ProjectBuilderCommands::AddFiles(tree, QStringLiteral("new2"), paths);
    EXPECT_EQ(o.added, 500);
    EXPECT_EQ(o.present, 1);
    const QModelIndex folder = model.indexOf(n("new2"));
    // 501 rows: Publish plus the 500 new files. The repeated path adds none.
    ASSERT_EQ(model.rowCount(folder), 501);
    EXPECT_EQ(model.index(1, 0, folder).data().toString(), QStringLiteral("f0000.htm"));
    EXPECT_EQ(model.index(500, 0, folder).data().toString(), QStringLiteral("f0499.htm"));
}

TEST_F(WorkingCopy, RemovingItemsKeepsThePublishFolder)
{
    ProjectNode *sub = n("new1")->children.at(1);
    ASSERT_EQ(sub->kind, ProjectNodeKind::Folder);
    const QString subKey = sub->key;
    AddFileNode(subKey, file("inner.htm"), tree);
    // All of new1's children are passed, including Publish. Only Publish comes back as kept.
    const QList<ProjectNode *> kept = ProjectBuilderCommands::RemoveItems(tree, n("new1")->children);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.first()->key, QStringLiteral("new1publish"));
    EXPECT_EQ(texts("new1"), (QStringList{"Publish"}));
    EXPECT_FALSE(tree.contains(subKey));
    // The subfolder's own file goes with it.
    EXPECT_FALSE(tree.contains(subKey + QStringLiteral("inner.htm")));
}

TEST_F(WorkingCopy, DeletingStopsAtTheFirstFileThatCannotBeDeleted)
{
    AddFileNode(QStringLiteral("new1"), dir.filePath(QStringLiteral("never-made.htm")), tree);
    AddFileNode(QStringLiteral("new1"), file("c.htm"), tree);
    // Last to first: c.htm goes, never-made.htm fails, a.htm and b.htm stay on disk and in the folder.
    const QList<ProjectNode *> items{n("new1a.htm"), n("new1b.htm"), n("new1never-made.htm"), n("new1c.htm")};
    const ProjectBuilderCommands::DeleteOutcome o = ProjectBuilderCommands::DeleteFiles(tree, items);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.deleted, 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("c.htm"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.htm"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("b.htm"))));
    EXPECT_EQ(texts("new1"), (QStringList{"Publish", "New Folder", "a.htm", "b.htm", "never-made.htm"}));

    // A folder among the items is never taken for a file to delete.
    QDir().mkpath(dir.filePath(QStringLiteral("folder.htm")));
    AddFileNode(QStringLiteral("new2"), dir.filePath(QStringLiteral("folder.htm")), tree);
    EXPECT_TRUE(ProjectBuilderCommands::DeleteFiles(tree, {n("new2folder.htm")}).failed);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("folder.htm"))).exists());
}

TEST_F(WorkingCopy, MovingAndCopyingReferences)
{
    AddFileNode(QStringLiteral("new2"), file("b.htm"), tree);
    ProjectNode *sub = n("new1")->children.at(1);
    // b.htm is already in new2: not added, and when moving its source stays.
    EXPECT_EQ(ProjectBuilderCommands::MoveOrCopy(tree, QStringLiteral("new2"), {n("new1a.htm"), n("new1b.htm"), sub}, true), 1);
    EXPECT_EQ(texts("new1"), (QStringList{"Publish", "New Folder", "b.htm"}));
    EXPECT_EQ(texts("new2"), (QStringList{"Publish", "b.htm", "a.htm"}));

    // false copies, so the source stays in new1. The copy gets the subfolder's key plus "b.htm"
    // and keeps the same file path.
    EXPECT_EQ(ProjectBuilderCommands::MoveOrCopy(tree, sub->key, {n("new1b.htm")}, false), 1);
    EXPECT_TRUE(tree.contains(QStringLiteral("new1b.htm")));
    EXPECT_EQ(tree.node(sub->key + QStringLiteral("b.htm"))->tag, file("b.htm"));
}

TEST_F(WorkingCopy, LeftDropMovesWithinAProjectOutsidePublishFolders)
{
    ProjectNode *sub = n("new1")->children.at(1);
    // Each row is a drop of source onto target and whether it should move. Moves happen only
    // within one project and never into or out of Publish.
    const struct
    {
        ProjectNode *target, *source;
        bool moves;
    } rows[] = {
        {sub, n("new1"), true},
        {n("new1"), sub, true},
        {n("new2"), n("new1"), false},
        {n("new1publish"), n("new1"), false},
        {n("new1"), n("new1publish"), false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ProjectBuilderCommands::DropMoves(r.target, r.source), r.moves)
            << r.source->key.toStdString() << " -> " << r.target->key.toStdString();
}

TEST_F(WorkingCopy, ClearingTakesThePublishFolderToo)
{
    // Unlike RemoveItems, clearing also removes the Publish folder.
    ProjectBuilderCommands::ClearContents(tree, n("new1"));
    EXPECT_TRUE(n("new1")->children.isEmpty());
    EXPECT_FALSE(tree.contains(QStringLiteral("new1publish")));
}

TEST(BuilderLabels, EmptyMultiLineAndBarLabelsAreRefused)
{
    using ProjectBuilderCommands::Label;
    const struct
    {
        const char *text;
        Label answer;
    } rows[] = {
        {"Site", Label::Accepted}, {"", Label::Refused},     {"   ", Label::Refused},
        {"a\nb", Label::Refused},  {"a|b", Label::HasBar},   {"|", Label::HasBar},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ProjectBuilderCommands::CheckLabel(QString::fromUtf8(r.text)), r.answer) << r.text;
}

} // namespace
