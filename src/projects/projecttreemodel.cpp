/*
 * Presents a ProjectTree as a one-column Qt item model whose indexes carry the node pointer
 * itself, so rows and parents are read back from the nodes and the tree. The constructor turns
 * each tree signal into the matching QAbstractItemModel begin or end call, so the tree must send
 * its about-to and done signals in pairs around every change. Kind pictures are built once at
 * construction, and desktop file icons are cached lazily on first display. Only plain folders can
 * be renamed, and only with a label that ProjectCommands::AcceptsLabel accepts.
 */
#include "projecttreemodel.h"

#include "projectcommands.h"
#include "desktop/shell.h"
#include "util/utility.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace tw {

namespace {
// A picture with a small badge, for the kinds that have no standard picture.
QIcon badged(const QIcon &base, const QColor &colour)
{
    // A style without this picture gives a null pixmap; a transparent square takes its place so
    // the badge still shows on its own.
    QPixmap pm = base.pixmap(16, 16);
    if (pm.isNull()) {
        pm = QPixmap(16, 16);
        pm.fill(Qt::transparent);
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The 7-pixel circle spans 8.5 to 15.5 on both axes, so it sits in the lower right corner
    // inside the 16-pixel square.
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    return QIcon(pm);
}
} // namespace

ProjectTreeModel::ProjectTreeModel(ProjectTree *tree, QObject *parent) : QAbstractItemModel(parent), m_tree(tree)
{
    createIcons();
    // The tree announces a change before it makes it where the model must be told before.
    connect(tree, &ProjectTree::nodeAboutToBeAdded, this, [this](ProjectNode *parent, int row) {
        // Qt needs the begin call before the list changes: row is the slot the node will take, and
        // a null parent gives the invalid root index.
        beginInsertRows(indexOf(parent), row, row);
    });
    connect(tree, &ProjectTree::nodeAdded, this, [this] { endInsertRows(); });
    connect(tree, &ProjectTree::nodeAboutToBeRemoved, this, [this](ProjectNode *node) {
        // The row is read here, while the node is still in its parent's list; after the removal
        // indexOf could no longer find it.
        const int row = m_tree->indexOf(node);
        beginRemoveRows(indexOf(node->parent), row, row);
    });
    connect(tree, &ProjectTree::nodeRemoved, this, [this] { endRemoveRows(); });
    connect(tree, &ProjectTree::nodeChanged, this, [this](ProjectNode *node) {
        const QModelIndex i = indexOf(node);
        emit dataChanged(i, i);
    });
    connect(tree, &ProjectTree::aboutToBeReset, this, [this] { beginResetModel(); });
    connect(tree, &ProjectTree::reset, this, [this] { endResetModel(); });
}

void ProjectTreeModel::createIcons()
{
    using K = ProjectNodeKind;
    const auto set = [this](K kind, const QIcon &closed, const QIcon &open) {
        m_icons[int(kind)][0] = closed;
        m_icons[int(kind)][1] = open;
    };
    QStyle *s = QApplication::style();
    const QIcon folder = s->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon folderOpen = s->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon file = s->standardIcon(QStyle::SP_FileIcon);
    const QColor publish(0xd0, 0x3a, 0x2a), html(0xe0, 0x6c, 0x1f), recent(0x3c, 0xa0, 0x3c);
    const QIcon trash = QIcon::fromTheme(QStringLiteral("user-trash"), s->standardIcon(QStyle::SP_TrashIcon));
    set(K::Folder, folder, folderOpen);
    set(K::Publish, badged(folder, publish), badged(folderOpen, publish));
    set(K::Removed, trash, QIcon::fromTheme(QStringLiteral("user-trash-full"), trash));
    set(K::Recent, QIcon::fromTheme(QStringLiteral("document-open-recent"), badged(folder, recent)),
        QIcon::fromTheme(QStringLiteral("document-open-recent"), badged(folderOpen, recent)));
    const QIcon page = QIcon::fromTheme(QStringLiteral("text-html"), badged(file, html));
    set(K::HtmlFile, page, page);
    set(K::File, file, file);
}

QIcon ProjectTreeModel::kindIcon(ProjectNodeKind kind, bool open) const
{
    // The enum value indexes the array, which is sized File + 1, so each kind has a slot only
    // while File stays the last enumerator.
    return m_icons[int(kind)][open ? 1 : 0];
}

QIcon ProjectTreeModel::icon(const ProjectNode *node) const
{
    if (!node)
        return QIcon();
    if (node->kind != ProjectNodeKind::File)
        return kindIcon(node->kind, node->expanded);
    // The desktop's icon, looked up when the node is first shown: once per extension, also when
    // the desktop has none; programs and icons each show their own picture.
    const QString ext = ExtensionOf(node->tag).toLower();
    if (ext.isEmpty())
        return kindIcon(ProjectNodeKind::File);
    // Programs and icon files each carry their own picture, so they are cached by full path; other
    // files share one entry per extension, so every .txt file reuses the first lookup.
    const bool own = ext == QLatin1String("exe") || ext == QLatin1String("ico");
    const QString key = own ? node->tag : ext;
    auto found = m_fileIcons.constFind(key);
    if (found == m_fileIcons.constEnd()) {
        const QIcon desktop = FileIcon(node->tag, 16);
        // A null desktop icon is cached as the generic file picture too, so a missing picture is
        // looked up only once per key.
        found = m_fileIcons.insert(key, desktop.isNull() ? kindIcon(ProjectNodeKind::File) : desktop);
    }
    return *found;
}

ProjectNode *ProjectTreeModel::node(const QModelIndex &index) const
{
    // An index from another model points at that model's nodes, so it is treated as invalid rather
    // than cast.
    return index.isValid() && index.model() == this ? static_cast<ProjectNode *>(index.internalPointer()) : nullptr;
}

QModelIndex ProjectTreeModel::indexOf(const ProjectNode *node) const
{
    if (!node)
        return QModelIndex();
    // The row is the node's position among its siblings, looked up in the tree on every call.
    return createIndex(m_tree->indexOf(node), 0, const_cast<ProjectNode *>(node));
}

QModelIndex ProjectTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return QModelIndex();
    const ProjectNode *p = node(parent);
    const QList<ProjectNode *> &list = p ? p->children : m_tree->topLevel();
    return row < list.size() ? createIndex(row, 0, list.at(row)) : QModelIndex();
}

QModelIndex ProjectTreeModel::parent(const QModelIndex &index) const
{
    const ProjectNode *n = node(index);
    // Top-level nodes have a null parent, and indexOf turns that into the invalid root index.
    return n ? indexOf(n->parent) : QModelIndex();
}

int ProjectTreeModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const ProjectNode *p = node(parent);
    return int(p ? p->children.size() : m_tree->topLevel().size());
}

int ProjectTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool ProjectTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant ProjectTreeModel::data(const QModelIndex &index, int role) const
{
    const ProjectNode *n = node(index);
    if (!n)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return n->text;
    case Qt::DecorationRole:
        return icon(n);
    default:
        return QVariant();
    }
}

bool ProjectTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ProjectNode *n = node(index);
    // Publish, Recent Files, Removed and files refuse a rename, matching flags().
    if (!n || role != Qt::EditRole || n->kind != ProjectNodeKind::Folder)
        return false;
    const QString text = value.toString();
    if (!ProjectCommands::AcceptsLabel(text))
        return false;
    // setText announces nodeChanged, which the constructor turns into dataChanged for this row.
    m_tree->setText(n, text);
    return true;
}

Qt::ItemFlags ProjectTreeModel::flags(const QModelIndex &index) const
{
    const ProjectNode *n = node(index);
    if (!n)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (n->kind == ProjectNodeKind::Folder) // only project and sub folders are renamed
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace tw
