/*
 * Holds the project tree as owned ProjectNode objects: top-level nodes in one list, every node in
 * a map from lower-cased key to node. Keys are therefore unique regardless of letter case. add,
 * remove and setKey keep the lists and the map in step, and changes are signalled when
 * announcing() allows. beginUpdate/endUpdate bracket a batch that views see as one reset, and a
 * selection requested meanwhile is delivered after it. Subtrees are copied, unindexed and
 * destroyed with explicit lists instead of recursion. The free functions build the special
 * folders, file references and numbered project folders on top.
 */
#include "projecttree.h"

#include "util/utility.h"

#include <utility>

namespace tw {

ProjectTree::ProjectTree(QObject *parent) : QObject(parent) {}

ProjectTree::~ProjectTree()
{
    destroyAll();
}

void ProjectTree::destroyAll()
{
    for (ProjectNode *n : std::as_const(m_top))
        destroy(n);
    m_top.clear();
    m_index.clear();
}

void ProjectTree::copyFrom(const ProjectTree &other)
{
    if (&other == this)
        return;
    // The whole copy is one batch, so views see a single reset.
    beginUpdate();
    destroyAll();
    // Copied top down without recursion, each node hung on its already copied parent.
    QList<std::pair<const ProjectNode *, ProjectNode *>> pending;
    const auto copy = [this, &pending](const ProjectNode *from, ProjectNode *parent) {
        auto *n = new ProjectNode;
        n->key = from->key;
        n->text = from->text;
        n->tag = from->tag;
        n->kind = from->kind;
        n->expanded = from->expanded;
        n->parent = parent;
        listOf(parent).append(n);
        // The source's keys are already case-unique, so they are indexed without a check.
        m_index.insert(n->key.toLower(), n);
        pending.append({from, n});
    };
    for (const ProjectNode *n : other.m_top)
        copy(n, nullptr);
    while (!pending.isEmpty()) {
        // takeLast visits depth first, but each node's children are appended in their own order,
        // so sibling order matches the source.
        const auto [from, to] = pending.takeLast();
        for (const ProjectNode *c : from->children)
            copy(c, to);
    }
    m_projectCount = other.m_projectCount;
    endUpdate();
}

void ProjectTree::beginUpdate()
{
    // Only the outermost beginUpdate signals; nested calls just count.
    if (m_updates++ == 0)
        emit aboutToBeReset();
}

void ProjectTree::endUpdate()
{
    // An unmatched endUpdate is ignored. Only the last one resets, then delivers the pending
    // selection, looked up by key in case that node is gone.
    if (m_updates == 0 || --m_updates > 0)
        return;
    emit reset();
    const QString key = std::exchange(m_pendingSelect, QString());
    if (ProjectNode *n = key.isEmpty() ? nullptr : node(key))
        emit selectRequested(n);
}

void ProjectTree::destroy(ProjectNode *node)
{
    // Without recursion: a store may nest folders deeper than the stack would allow.
    QList<ProjectNode *> pending{node};
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        // Children are queued before their parent is deleted, while the pointers can still be
        // read.
        pending.append(n->children);
        delete n;
    }
}

const QList<ProjectNode *> &ProjectTree::siblingsOf(const ProjectNode *node) const
{
    return node->parent ? node->parent->children : m_top;
}

ProjectNode *ProjectTree::add(ProjectNode *relative, Relation relation, const QString &key, const QString &text,
                              ProjectNodeKind kind)
{
    const QString lower = key.toLower();
    // A key taken in any letter case is refused with nullptr.
    if (m_index.contains(lower))
        return nullptr;
    auto *n = new ProjectNode;
    n->key = key;
    n->text = text;
    n->kind = kind;
    // Child puts the node under relative, and the other relations make it relative's sibling.
    // Without a relative the node joins the top level.
    n->parent = !relative ? nullptr : relation == Child ? relative : relative->parent;
    QList<ProjectNode *> &list = listOf(n->parent);
    // The default is the end of the list. First means index 0 of relative's sibling list; Next
    // means right after relative.
    qsizetype at = list.size();
    if (relative && relation == First)
        at = 0;
    else if (relative && relation == Previous)
        at = list.indexOf(relative);
    else if (relative && relation == Next)
        at = list.indexOf(relative) + 1;
    if (announcing())
        emit nodeAboutToBeAdded(n->parent, int(at));
    list.insert(at, n);
    m_index.insert(lower, n);
    if (announcing())
        emit nodeAdded(n);
    return n;
}

ProjectNode *ProjectTree::node(const QString &key) const
{
    return m_index.value(key.toLower(), nullptr);
}

void ProjectTree::unindex(ProjectNode *node)
{
    QList<ProjectNode *> pending{node};
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        pending.append(n->children);
        const auto it = m_index.constFind(n->key.toLower());
        // Only an entry that points to this node is erased, so a same-key entry held by another
        // node stays.
        if (it != m_index.constEnd() && *it == n)
            m_index.erase(it);
    }
}

void ProjectTree::remove(ProjectNode *node)
{
    if (!node)
        return;
    if (announcing())
        emit nodeAboutToBeRemoved(node);
    // The node is detached, unindexed and then deleted, so no lookup can reach a deleted node.
    listOf(node->parent).removeOne(node);
    unindex(node);
    destroy(node);
    if (announcing())
        emit nodeRemoved();
}

void ProjectTree::clear()
{
    beginUpdate();
    destroyAll();
    endUpdate();
}

void ProjectTree::setText(ProjectNode *node, const QString &text)
{
    if (node->text == text)
        return;
    node->text = text;
    if (announcing())
        emit nodeChanged(node);
}

void ProjectTree::setExpanded(ProjectNode *node, bool expanded)
{
    if (node->expanded == expanded)
        return;
    node->expanded = expanded;
    if (announcing())
        emit nodeChanged(node);
}

bool ProjectTree::setKey(ProjectNode *node, const QString &key)
{
    const QString lower = key.toLower();
    ProjectNode *holder = m_index.value(lower, nullptr);
    // A node may change the letter case of its own key.
    if (holder == node) {
        node->key = key;
        return true;
    }
    if (holder)
        return false;
    const auto it = m_index.constFind(node->key.toLower());
    // The old key's entry is erased only when it points to this node.
    if (it != m_index.constEnd() && *it == node)
        m_index.erase(it);
    node->key = key;
    m_index.insert(lower, node);
    return true;
}

void ProjectTree::select(ProjectNode *node)
{
    if (announcing())
        emit selectRequested(node);
    else
        m_pendingSelect = node->key; // once the views know the node
}

void CreateSpecialFolders(ProjectTree &tree)
{
    // Clearing first means every node already in the tree is destroyed.
    tree.clear();
    ProjectNode *recent = tree.add(nullptr, ProjectTree::Child, QLatin1String(ProjectTree::kRecentKey),
                                   QStringLiteral("Recent Files"), ProjectNodeKind::Recent);
    tree.setTag(recent, QStringLiteral("All files you open will be stored in here for quick retrieval"));
    ProjectNode *removed = tree.add(nullptr, ProjectTree::Child, QLatin1String(ProjectTree::kRemovedKey),
                                    QStringLiteral("Removed"), ProjectNodeKind::Removed);
    tree.setTag(removed, QStringLiteral("Documents that you don't want anymore go here. Use it like the recycle bin!"));
}

bool AddFileNode(const QString &parentKey, const QString &path, ProjectTree &tree)
{
    ProjectNode *parent = tree.node(parentKey.toLower());
    if (!parent || parent->isFile())
        return false;
    const QString name = FileNameOf(path);
    // A line break would split the stored entry.
    if (name.isEmpty() || path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')) || path.contains(QChar(0)))
        return false;
    // The key is the folder's key and the file name. Another file of that name (from another
    // directory, or differing in letter case) gets the key with "/2", "/3", ... after it, which no
    // file name can make; the same file twice is refused. Only folder keys are stored, so the
    // numbers never reach the store.
    QString key = parentKey + name;
    // Example: "a.htm" from two directories under "new1" gives "new1a.htm" and then "new1a.htm/2".
    for (int n = 2;; ++n) {
        const ProjectNode *taken = tree.node(key);
        if (!taken)
            break;
        // Paths are compared exactly, so the same path in other letter case gets a numbered key.
        if (taken->tag == path)
            return false;
        key = parentKey + name + QLatin1Char('/') + QString::number(n);
    }

    // Pages have a picture of their own; other files show the desktop's icon, which views look up
    // when they show the node.
    const ProjectNodeKind kind = ExtensionOf(path).toLower().contains(QLatin1String("htm")) ? ProjectNodeKind::HtmlFile
                                                                                          : ProjectNodeKind::File;
    ProjectNode *n = tree.add(parent, ProjectTree::Child, key, name, kind);
    if (!n)
        return false;
    tree.setTag(n, path);
    return true;
}

ProjectNode *AddProjectFolder(ProjectTree &tree, int number)
{
    // The project is placed before Removed when Removed exists. Each project gets a Publish child
    // keyed "<key>publish".
    const QString key = QStringLiteral("new") + QString::number(number);
    const QString text = QStringLiteral("New Project ") + QString::number(number);
    ProjectNode *removed = tree.removedFolder();
    ProjectNode *p = removed ? tree.add(removed, ProjectTree::Previous, key, text, ProjectNodeKind::Folder)
                             : tree.add(nullptr, ProjectTree::Child, key, text, ProjectNodeKind::Folder);
    if (!p)
        return nullptr;
    tree.add(p, ProjectTree::Child, key + QStringLiteral("publish"), QStringLiteral("Publish"), ProjectNodeKind::Publish);
    tree.select(p);
    return p;
}

} // namespace tw
