#pragma once

#include "projecttree.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

namespace tw {

// The project tree as an item model: one column, a node's label as its text and its kind's picture
// as its icon. Follows every change of the tree; several models (and views) may show one tree.
class ProjectTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ProjectTreeModel(ProjectTree *tree, QObject *parent = nullptr);

    ProjectTree *tree() const { return m_tree; }
    ProjectNode *node(const QModelIndex &index) const;
    QModelIndex indexOf(const ProjectNode *node) const;
    // The picture of a node: by kind, open or closed; files other than pages show the desktop's
    // icon for them.
    QIcon icon(const ProjectNode *node) const;
    // The program's own picture of a kind.
    QIcon kindIcon(ProjectNodeKind kind, bool open = false) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Renames a project or sub folder; a label that is empty after trimming, or of several lines,
    // is refused and the old one stays.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void createIcons();

    ProjectTree *m_tree;
    // By kind; the second of each pair is the open picture of a folder kind.
    QIcon m_icons[int(ProjectNodeKind::File) + 1][2];
    // The desktop's file icons, by extension (by path for programs and icons).
    mutable QHash<QString, QIcon> m_fileIcons;
};

} // namespace tw
