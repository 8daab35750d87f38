#include "projecttree.h"

#include <utility>

namespace tw {

ProjectNodeKind ProjectNode::kind() const
{
    switch (image) {
    case ProjectImage::Folder:
    case ProjectImage::FolderOpen:
        return ProjectNodeKind::Folder;
    case ProjectImage::Publish:
    case ProjectImage::PublishOpen:
        return ProjectNodeKind::Publish;
    case ProjectImage::Removed:
    case ProjectImage::RemovedOpen:
        return ProjectNodeKind::Removed;
    case ProjectImage::Recent:
    case ProjectImage::RecentOpen:
        return ProjectNodeKind::Recent;
    case ProjectImage::HtmlFile:
        return ProjectNodeKind::HtmlFile;
    default:
        return ProjectNodeKind::File;
    }
}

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
    beginUpdate();
    destroyAll();
    // Copied top down without recursion, each node hung on its already copied parent.
    QList<std::pair<const ProjectNode *, ProjectNode *>> pending;
    const auto copy = [this, &pending](const ProjectNode *from, ProjectNode *parent) {
        auto *n = new ProjectNode;
        n->key = from->key;
        n->text = from->text;
        n->tag = from->tag;
        n->image = from->image;
        n->expandedImage = from->expandedImage;
        n->expanded = from->expanded;
        n->parent = parent;
        listOf(parent).append(n);
        m_index.insert(n->key.toLower(), n);
        pending.append({from, n});
    };
    for (const ProjectNode *n : other.m_top)
        copy(n, nullptr);
    while (!pending.isEmpty()) {
        const auto [from, to] = pending.takeLast();
        for (const ProjectNode *c : from->children)
            copy(c, to);
    }
    m_projectCount = other.m_projectCount;
    m_icons = other.m_icons;
    m_iconKeys = other.m_iconKeys;
    endUpdate();
}

void ProjectTree::beginUpdate()
{
    if (m_updates++ == 0)
        emit aboutToBeReset();
}

void ProjectTree::endUpdate()
{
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
        pending.append(n->children);
        delete n;
    }
}

const QList<ProjectNode *> &ProjectTree::siblingsOf(const ProjectNode *node) const
{
    return node->parent ? node->parent->children : m_top;
}

ProjectNode *ProjectTree::add(ProjectNode *relative, Relation relation, const QString &key, const QString &text,
                              int image)
{
    const QString lower = key.toLower();
    if (m_index.contains(lower))
        return nullptr;
    auto *n = new ProjectNode;
    n->key = key;
    n->text = text;
    n->image = image;
    n->parent = !relative ? nullptr : relation == Child ? relative : relative->parent;
    QList<ProjectNode *> &list = listOf(n->parent);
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

void ProjectTree::setExpandedImage(ProjectNode *node, int image)
{
    node->expandedImage = image;
    if (announcing())
        emit nodeChanged(node);
}

bool ProjectTree::setKey(ProjectNode *node, const QString &key)
{
    const QString lower = key.toLower();
    ProjectNode *holder = m_index.value(lower, nullptr);
    if (holder == node) {
        node->key = key;
        return true;
    }
    if (holder)
        return false;
    const auto it = m_index.constFind(node->key.toLower());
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

int ProjectTree::appendIcon(const QIcon &icon, const QString &key)
{
    m_icons.append(icon);
    const int index = ProjectImage::kFirstFileIcon + int(m_icons.size()) - 1;
    if (!key.isEmpty())
        m_iconKeys.insert(key, index);
    return index;
}

QIcon ProjectTree::icon(int image) const
{
    const qsizetype i = image - ProjectImage::kFirstFileIcon;
    return i >= 0 && i < m_icons.size() ? m_icons.at(i) : QIcon();
}

} // namespace tw
