#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace tw {

// What a node is; each kind has its own picture and popup.
enum class ProjectNodeKind {
    Folder, // a project folder or one of its sub folders
    Publish, // a project's Publish folder
    Removed,
    Recent,
    HtmlFile,
    File, // a file reference of any other type
};

// One entry of the project tree: a folder or a file reference.
struct ProjectNode
{
    QString key;
    QString text;
    QString tag; // a file's full path; a special folder's description
    ProjectNodeKind kind = ProjectNodeKind::Folder;
    bool expanded = false;
    ProjectNode *parent = nullptr;
    QList<ProjectNode *> children;

    bool isFile() const { return kind == ProjectNodeKind::HtmlFile || kind == ProjectNodeKind::File; }
    // Folders of every kind hold nodes; Recent Files and Removed hold only files.
    bool holdsFolders() const { return kind == ProjectNodeKind::Folder || kind == ProjectNodeKind::Publish; }
    ProjectNode *firstChild() const { return children.isEmpty() ? nullptr : children.first(); }
    ProjectNode *topAncestor() { ProjectNode *n = this; while (n->parent) n = n->parent; return n; }
};

// Whether `node` is `top` or lies somewhere below it; a missing node lies nowhere.
inline bool isWithin(const ProjectNode *node, const ProjectNode *top)
{
    for (; node; node = node->parent)
        if (node == top)
            return true;
    return false;
}

// The project tree: nodes with unique keys (compared without regard to letter case) and the number
// of project folders. Models follow its signals; a copy (a working copy for a dialog) is
// independent of the original.
class ProjectTree : public QObject
{
    Q_OBJECT

public:
    enum Relation { First, Previous, Next, Child };

    static constexpr char kRecentKey[] = "import";
    static constexpr char kRemovedKey[] = "trash";

    explicit ProjectTree(QObject *parent = nullptr);
    ~ProjectTree() override;

    // Makes this tree a copy of `other`: nodes and project count.
    void copyFrom(const ProjectTree &other);
    // Between these, changes are announced once, as a reset, at the end (calls nest); a select
    // asked for meanwhile happens then.
    void beginUpdate();
    void endUpdate();

    // Adds a node relative to `relative` (nullptr: at the end of the top level). Fails (nullptr)
    // when the key is already in use.
    ProjectNode *add(ProjectNode *relative, Relation relation, const QString &key, const QString &text,
                     ProjectNodeKind kind);
    ProjectNode *node(const QString &key) const;
    bool contains(const QString &key) const { return node(key) != nullptr; }
    // Removes the node with everything below it.
    void remove(ProjectNode *node);
    void clear();

    const QList<ProjectNode *> &topLevel() const { return m_top; }
    const QList<ProjectNode *> &siblingsOf(const ProjectNode *node) const;
    int indexOf(const ProjectNode *node) const { return int(siblingsOf(node).indexOf(node)); }
    qsizetype size() const { return m_index.size(); }

    void setText(ProjectNode *node, const QString &text);
    void setExpanded(ProjectNode *node, bool expanded);
    void setTag(ProjectNode *node, const QString &tag) { node->tag = tag; }
    // Gives the node a new key; false when the key is taken by another node.
    bool setKey(ProjectNode *node, const QString &key);
    // Asks views to select the node and scroll it into view.
    void select(ProjectNode *node);

    ProjectNode *recentFiles() const { return node(QLatin1String(kRecentKey)); }
    ProjectNode *removedFolder() const { return node(QLatin1String(kRemovedKey)); }

    // Number of top-level project folders ("new1" .. "new<count>").
    int projectCount() const { return m_projectCount; }
    void setProjectCount(int count) { m_projectCount = count; }

signals:
    // `row` is where the node will stand among the children of `parent` (nullptr: the top level).
    void nodeAboutToBeAdded(tw::ProjectNode *parent, int row);
    void nodeAdded(tw::ProjectNode *node);
    void nodeAboutToBeRemoved(tw::ProjectNode *node);
    void nodeRemoved();
    void nodeChanged(tw::ProjectNode *node);
    void selectRequested(tw::ProjectNode *node);
    // Around clear, copyFrom and an update.
    void aboutToBeReset();
    void reset();

private:
    void unindex(ProjectNode *node);
    void destroyAll();
    bool announcing() const { return m_updates == 0; }
    static void destroy(ProjectNode *node);
    QList<ProjectNode *> &listOf(ProjectNode *parent) { return parent ? parent->children : m_top; }

    QList<ProjectNode *> m_top;
    QHash<QString, ProjectNode *> m_index; // lower-case key -> node
    int m_projectCount = 0;
    int m_updates = 0;
    QString m_pendingSelect;
};

// Removes every node and adds Recent Files and Removed.
void CreateSpecialFolders(ProjectTree &tree);
// Adds a file reference as the last child of the folder; false when the folder already holds that
// file (or the folder is missing). Files of one name from different directories are all kept.
bool AddFileNode(const QString &parentKey, const QString &path, ProjectTree &tree);
// Adds project folder `number` ("new<n>", "New Project <n>") before Removed (at the end without
// it) with its Publish folder, and asks views to select it; nullptr when the key is taken.
ProjectNode *AddProjectFolder(ProjectTree &tree, int number);

} // namespace tw
