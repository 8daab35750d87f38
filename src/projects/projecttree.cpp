#include "projecttree.h"

namespace tw {

ProjectTree::ProjectTree(QObject *parent) : QObject(parent) {}

ProjectTree::~ProjectTree()
{
    for (ProjectNode *n : std::as_const(m_top))
        destroy(n);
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
    if (!relative) {
        m_top.append(n);
    } else if (relation == Child) {
        n->parent = relative;
        relative->children.append(n);
    } else {
        n->parent = relative->parent;
        QList<ProjectNode *> &list = listOf(relative->parent);
        const qsizetype at = list.indexOf(relative);
        if (relation == First)
            list.prepend(n);
        else if (relation == Previous)
            list.insert(at, n);
        else
            list.insert(at + 1, n);
    }
    m_index.insert(lower, n);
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
    emit nodeAboutToBeRemoved(node);
    listOf(node->parent).removeOne(node);
    unindex(node);
    destroy(node);
}

void ProjectTree::clear()
{
    for (ProjectNode *n : std::as_const(m_top))
        destroy(n);
    m_top.clear();
    m_index.clear();
    emit cleared();
}

void ProjectTree::setText(ProjectNode *node, const QString &text)
{
    if (node->text == text)
        return;
    node->text = text;
    emit nodeChanged(node);
}

void ProjectTree::setExpanded(ProjectNode *node, bool expanded)
{
    if (node->expanded == expanded)
        return;
    node->expanded = expanded;
    emit nodeChanged(node);
}

void ProjectTree::setExpandedImage(ProjectNode *node, int image)
{
    node->expandedImage = image;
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
    emit selectRequested(node);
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
