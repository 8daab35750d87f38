#include "support/testenv.h"

#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"

using namespace tw;
using namespace tw::ProjectCommands;

namespace {

// A tree with three projects: new1 (Publish, one sub folder, two files), new2 (Publish, one
// file), new3 (Publish, one sub folder holding a file), and a file in Removed.
class Commands : public test::TempHome
{
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        CreateSpecialFolders(tree);
        for (int i = 0; i < 3; ++i)
            NewProjectFolder(tree);
        NewSubFolder(tree, tree.node(QStringLiteral("new1")));
        AddFileNode(QStringLiteral("new1"), QStringLiteral("/s/b.htm"), tree);
        AddFileNode(QStringLiteral("new1"), QStringLiteral("/s/A.txt"), tree);
        AddFileNode(QStringLiteral("new2"), QStringLiteral("/s/c.htm"), tree);
        NewSubFolder(tree, tree.node(QStringLiteral("new3")));
        AddFileNode(QStringLiteral("new3sub1"), QStringLiteral("/s/d.htm"), tree);
        AddFileNode(QStringLiteral("trash"), QStringLiteral("/s/old.htm"), tree);
    }
    ProjectNode *n(const char *key) const { return tree.node(QLatin1String(key)); }
    QStringList childKeys(const char *key) const
    {
        QStringList keys;
        for (const ProjectNode *c : n(key)->children)
            keys << c->key;
        return keys;
    }

    ProjectTree tree;
};

TEST_F(Commands, NewFoldersTakeTheirKeysAndPlaces)
{
    EXPECT_EQ(tree.projectCount(), 3);
    QStringList top;
    for (const ProjectNode *t : tree.topLevel())
        top << t->key;
    EXPECT_EQ(top, QStringList({"import", "new1", "new2", "new3", "trash"}));
    EXPECT_EQ(n("new2")->text, QStringLiteral("New Project 2"));
    EXPECT_EQ(childKeys("new1"), QStringList({"new1publish", "new1sub1", "new1b.htm", "new1A.txt"}));

    // In a folder that holds only files, a new sub folder becomes the first child.
    ProjectNode *sub = NewSubFolder(tree, n("new3sub1"));
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->key, QStringLiteral("new3sub1sub0"));
    EXPECT_EQ(n("new3sub1")->children.first(), sub);
    EXPECT_EQ(sub->text, QStringLiteral("New Folder"));

    // After a removal the folder count repeats; the key does not.
    EXPECT_EQ(NewSubFolder(tree, n("new1"))->key, QStringLiteral("new1sub2"));
    ASSERT_EQ(RemoveFolder(tree, n("new1sub1")), RemoveFolderResult::Removed);
    EXPECT_EQ(NewSubFolder(tree, n("new1"))->key, QStringLiteral("new1sub3"));
    EXPECT_EQ(childKeys("new1"), QStringList({"new1publish", "new1sub2", "new1sub3", "new1b.htm", "new1A.txt"}));
}

TEST_F(Commands, RemovingAProjectRenumbersTheOthers)
{
    ASSERT_EQ(RemoveFolder(tree, n("new2")), RemoveFolderResult::Removed);
    EXPECT_EQ(tree.projectCount(), 2);
    EXPECT_EQ(n("new1")->text, QStringLiteral("New Project 1"));
    ASSERT_TRUE(n("new2"));
    EXPECT_EQ(n("new2")->text, QStringLiteral("New Project 3"));
    EXPECT_EQ(childKeys("new2"), QStringList({"new2publish", "new2sub1"}));
    EXPECT_EQ(childKeys("new2sub1"), QStringList({"new2sub1d.htm"}));
    EXPECT_FALSE(n("new3"));
    // The next project takes the next number, and the store round trip keeps all of it.
    EXPECT_EQ(NewProjectFolder(tree)->key, QStringLiteral("new3"));
    ProjectStore store(path(QStringLiteral("projects.dat")));
    store.SaveProjectView(tree);
    ASSERT_TRUE(store.write());
    ProjectTree again;
    ProjectStore reread(path(QStringLiteral("projects.dat")));
    ASSERT_TRUE(reread.read());
    CreateSpecialFolders(again);
    ASSERT_TRUE(reread.LoadProjectView(again));
    EXPECT_EQ(again.size(), tree.size());
    EXPECT_EQ(again.node(QStringLiteral("new2sub1d.htm"))->tag, QStringLiteral("/s/d.htm"));

    // The last project folder stays.
    ASSERT_EQ(RemoveFolder(tree, n("new1")), RemoveFolderResult::Removed);
    ASSERT_EQ(RemoveFolder(tree, n("new1")), RemoveFolderResult::Removed);
    EXPECT_EQ(RemoveFolder(tree, n("new1")), RemoveFolderResult::LastProject);
    EXPECT_EQ(tree.projectCount(), 1);
    EXPECT_EQ(RemoveFolder(tree, n("new1publish")), RemoveFolderResult::NotAFolder);
}

TEST_F(Commands, RemoveClearAndSort)
{
    // Remove moves a reference to Removed; Publish and special folders stay.
    EXPECT_TRUE(Remove(tree, n("new1b.htm")));
    EXPECT_TRUE(n("trashb.htm"));
    EXPECT_FALSE(Remove(tree, n("new1publish")));
    EXPECT_FALSE(Remove(tree, n("trash")));
    // A reference removed from inside Removed is dropped.
    EXPECT_TRUE(Remove(tree, n("trashold.htm")));
    EXPECT_EQ(childKeys("trash"), QStringList({"trashb.htm"}));

    // Sorting keeps the leading folders and puts the files in name order, ignoring case.
    for (const char *f : {"/s/zeta.htm", "/s/alpha.htm", "/s/Beta.txt"})
        AddFileNode(QStringLiteral("new1"), QLatin1String(f), tree);
    SortFolder(tree, n("new1"));
    EXPECT_EQ(childKeys("new1"),
              QStringList({"new1publish", "new1sub1", "new1A.txt", "new1alpha.htm", "new1Beta.txt", "new1zeta.htm"}));

    // Clear keeps a project's Publish folder wherever it stands.
    AddFileNode(QStringLiteral("new1publish"), QStringLiteral("/s/up.htm"), tree);
    ClearFolder(tree, n("new1"));
    EXPECT_EQ(childKeys("new1"), QStringList({"new1publish"}));
    EXPECT_TRUE(n("new1publishup.htm"));
}

// Sort Contents orders by the name shown, a name before its own longer forms.
TEST_F(Commands, SortOrdersByTheShownName)
{
    struct Row { QStringList paths, sorted; };
    const Row rows[] = {
        {{"/s/index.html", "/s/index.htm"}, {"index.htm", "index.html"}},
        {{"/s/main.cpp", "/s/main.c", "/s/main.h"}, {"main.c", "main.cpp", "main.h"}},
        {{"/s/a_b", "/s/a", "/s/a.b", "/s/A-b"}, {"a", "A-b", "a.b", "a_b"}},
        {{"/z/Zeta.txt", "/y/alpha.txt", "/x/beta.txt"}, {"alpha.txt", "beta.txt", "Zeta.txt"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.paths.join(QLatin1Char(' ')).toStdString());
        ClearFolder(tree, n("new2"));
        for (const QString &p : row.paths)
            ASSERT_TRUE(AddFileNode(QStringLiteral("new2"), p, tree));
        SortFolder(tree, n("new2"));
        QStringList names;
        for (const ProjectNode *c : n("new2")->children)
            names << c->text;
        EXPECT_EQ(names, QStringList{"Publish"} + row.sorted);
    }
}

TEST_F(Commands, MoveOrCopy)
{
    AddFileNode(QStringLiteral("new1publish"), QStringLiteral("/s/p.htm"), tree);
    struct Row { const char *target; const char *source; bool dragMoves; bool dropMoves; };
    const Row rows[] = {
        {"new2", "new1b.htm", false, false},          // to another project: copy
        {"new1sub1", "new1b.htm", true, true},        // within one project: move
        {"new1", "new1b.htm", true, true},            // onto its own top folder too
        {"new1publish", "new1b.htm", true, false},    // into a Publish folder: copy
        {"new1", "new1publishp.htm", true, false},    // out of a Publish folder: copy
        {"trash", "new2c.htm", true, true},           // into Removed: move
        {"new3", "trashold.htm", true, true},         // out of Removed: move
        {"import", "new2c.htm", false, false},        // into Recent Files: copy
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.source) + " -> " + row.target);
        EXPECT_EQ(DragMoves(tree, n(row.target), n(row.source)), row.dragMoves);
        EXPECT_EQ(DropMoves(tree, n(row.target), n(row.source)), row.dropMoves);
    }
    EXPECT_EQ(TopLevelIdentity(n("new3sub1d.htm")), QStringLiteral("New Project 3"));
    EXPECT_EQ(LastLeadingFolder(n("new1"))->key, QStringLiteral("new1sub1"));
    EXPECT_EQ(LastLeadingFolder(n("new3sub1")), nullptr);
    EXPECT_EQ(FolderChildrenCount(n("new1")), 2);
}

TEST(ProjectText, SizeText)
{
    const std::pair<qint64, const char *> rows[] = {
        {0, "0 byte(s)"}, {999, "999 byte(s)"}, {1000, "1 Kb(s)"}, {999999, "999 Kb(s)"},
        {1234567, "1 meg(s)"}, {5000000000LL, "5000 meg(s)"},
    };
    for (const auto &[bytes, text] : rows)
        EXPECT_EQ(SizeText(bytes), QLatin1String(text)) << bytes;
}

TEST(ProjectText, AssociationTest)
{
    struct Row { const char *list; const char *path; bool listed; };
    const Row rows[] = {
        {".txt", "/n/notes.txt", true},    {".txt", "/n/NOTES.TXT", true}, {".css", "/n/main.c", true},
        {".css", "/n/main.cpp", false},    {".html", "/n/a.htm", true},    {".txt .css", "/n/README", false},
        {"", "/n/a.txt", false},           {".txt", "/n.d/README", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(IsListed(QLatin1String(row.path), QLatin1String(row.list)), row.listed) << row.path << " in " << row.list;
}

} // namespace
