#pragma once

#include <QHash>
#include <QIcon>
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
    int image = 0;
    int expandedImage = 0;
    bool expanded = false;
    ProjectNode *parent = nullptr;
    QList<ProjectNode *> children;

    ProjectNodeKind kind() const;
    bool isFile() const { return kind() == ProjectNodeKind::HtmlFile || kind() == ProjectNodeKind::File; }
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

// Image indexes of the tree's image list, which the store's loading assigns by kind; appended
// file icons start at kFirstFileIcon.
namespace ProjectImage {
constexpr int Folder = 1;
constexpr int FolderOpen = 2;
constexpr int PlainFile = 3;
constexpr int Publish = 4;
constexpr int PublishOpen = 5;
constexpr int HtmlFile = 6;
constexpr int Removed = 7;
constexpr int RemovedOpen = 8;
constexpr int Recent = 9;
constexpr int RecentOpen = 10;
constexpr int kFirstFileIcon = 12;
inline bool isFile(int image) { return image == PlainFile || image == HtmlFile || image >= kFirstFileIcon; }
} // namespace ProjectImage

// The project tree: nodes with unique keys (compared without regard to letter case), the number
// of project folders, and the file icons appended while the program runs. Models follow its
// signals; a copy (a working copy for a dialog) is independent of the original.
class ProjectTree : public QObject
{
    Q_OBJECT

public:
    enum Relation { First, Previous, Next, Child };

    static constexpr char kRecentKey[] = "import";
    static constexpr char kRemovedKey[] = "trash";

    explicit ProjectTree(QObject *parent = nullptr);
    ~ProjectTree() override;

    // Makes this tree a copy of `other`: nodes, project count and file icons.
    void copyFrom(const ProjectTree &other);
    // Between these, changes are announced once, as a reset, at the end (calls nest); a select
    // asked for meanwhile happens then.
    void beginUpdate();
    void endUpdate();

    // Adds a node relative to `relative` (nullptr: at the end of the top level). Fails (nullptr)
    // when the key is already in use.
    ProjectNode *add(ProjectNode *relative, Relation relation, const QString &key, const QString &text,
                     int image);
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
    void setExpandedImage(ProjectNode *node, int image);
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

    // File icons appended to the image list; index kFirstFileIcon and up.
    int appendIcon(const QIcon &icon, const QString &key = QString());
    int iconIndex(const QString &key) const { return m_iconKeys.value(key, -1); }
    QIcon icon(int image) const;
    int iconCount() const { return int(m_icons.size()); }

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
    QList<QIcon> m_icons;
    QHash<QString, int> m_iconKeys;
    int m_updates = 0;
    QString m_pendingSelect;
};

} // namespace tw
