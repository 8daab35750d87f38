/*
 * Two Qt models back the Project Builder's lists. FileViewModel holds a flat list of entries that
 * setItems replaces wholesale. It answers the display, tooltip, icon and two custom roles from
 * each Item, and looks up icons only when a row is drawn. FolderModel is a filtering proxy over
 * the project tree model that lets through only nodes that hold folders. It vets labels typed into
 * the tree before passing the edit on to the source.
 */
#pragma once

#include "builderfiles.h"
#include "projects/projectcommands.h"
#include "projects/projecttreemodel.h"
#include "buildercommands.h"
#include "desktop/shell.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QSortFilterProxyModel>
#include <QStyle>

#include <functional>

// The Project Builder's two lists as models: the file view's entries, and the folders of the
// working copy for the folder tree.
namespace tw {

// ---- the file view's entries

class FileViewModel : public QAbstractListModel
{
public:
    enum Kind { Drive, Up, Directory, File };
    struct Item
    {
        Kind kind;
        QString key, text, tag;
        int image; // 1 directory, 2 html file, 4 up, 5 any other file or a drive
    };
    static constexpr int TagRole = Qt::UserRole;
    static constexpr int ImageRole = Qt::UserRole + 1;

    FileViewModel(const ProjectTreeModel *pictures, QObject *parent)
        : QAbstractListModel(parent), m_pictures(pictures) {}

    void setItems(QList<Item> items)
    {
        beginResetModel();
        m_items = std::move(items);
        endResetModel();
    }
    const QList<Item> &items() const { return m_items; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Entries have no children, so any valid parent answers zero rows.
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const Item &it = m_items.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The tooltip shows the tag when there is one and falls back to the text, which the
            // display always shows.
            return role == Qt::ToolTipRole && !it.tag.isEmpty() ? it.tag : it.text;
        case Qt::DecorationRole:
            return GetIcoNum(it);
        case TagRole:
            return it.tag;
        case ImageRole:
            return it.image;
        default:
            return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // Every valid entry can be selected and dragged; none can be edited.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled : Qt::NoItemFlags;
    }

private:
    // Icons are looked up when an entry is first shown, so a long listing costs none up front;
    // files share their extension's icon, programs and icons show their own.
    QIcon GetIcoNum(const Item &it) const
    {
        const QStyle *style = QApplication::style();
        switch (it.kind) {
        case Drive:
            return m_provider.icon(QFileInfo(it.key));
        case Up:
            return style->standardIcon(QStyle::SP_FileDialogToParent);
        case Directory:
            return style->standardIcon(QStyle::SP_DirIcon);
        case File:
            break;
        }
        // Html files are picked by their image number, not their extension, and all share the
        // project tree's html icon.
        if (it.image == BuilderFiles::FileImage::HtmlFile)
            return m_pictures->kindIcon(ProjectNodeKind::HtmlFile);
        const QString ext = QFileInfo(it.text).suffix().toLower();
        const bool own = ext == QLatin1String("exe") || ext == QLatin1String("ico") || ext == QLatin1String("lnk");
        // Other files cache one icon per lower-case extension, so "a.PNG" and "b.png" share one.
        // Exe, ico and lnk files are cached per tag instead.
        const QString cacheKey = own ? it.tag : ext;
        auto found = m_icons.constFind(cacheKey);
        if (found == m_icons.constEnd()) {
            QIcon i = FileIcon(it.tag, 16);
            // When no icon comes back, the generic file icon is cached in its place, so the lookup
            // is not repeated for that key.
            if (i.isNull())
                i = m_pictures->kindIcon(ProjectNodeKind::File);
            found = m_icons.insert(cacheKey, i);
        }
        return *found;
    }

    const ProjectTreeModel *m_pictures;
    QList<Item> m_items;
    QFileIconProvider m_provider;
    // Mutable because data() is const yet fills this cache.
    mutable QHash<QString, QIcon> m_icons;
};

// ---- the folder tree: the folders of the working copy

class FolderModel : public QSortFilterProxyModel
{
public:
    FolderModel(ProjectTreeModel *source, QObject *parent) : QSortFilterProxyModel(parent), m_source(source)
    {
        setSourceModel(source);
        // With recursive filtering off, a rejected row hides its whole subtree, even where deeper
        // rows would pass.
        setRecursiveFilteringEnabled(false);
        // Rows are filtered again as the source tree changes.
        setDynamicSortFilter(true);
    }
    std::function<void()> onBarRefused;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role == Qt::EditRole) {
            switch (ProjectBuilderCommands::CheckLabel(value.toString())) {
            case ProjectBuilderCommands::Label::Refused:
                return false;
            case ProjectBuilderCommands::Label::HasBar:
                // The callback is optional; a label with a bar is refused whether or not it is
                // set.
                if (onBarRefused)
                    onBarRefused();
                return false;
            case ProjectBuilderCommands::Label::Accepted:
                break;
            }
        }
        // Other roles, and labels that pass, go to the source model unchanged.
        return QSortFilterProxyModel::setData(index, value, role);
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        // A row without a node is rejected.
        const ProjectNode *n = m_source->node(m_source->index(row, 0, parent));
        return n && n->holdsFolders();
    }

private:
    ProjectTreeModel *m_source;
};

} // namespace tw
