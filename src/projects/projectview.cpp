#include "projectview.h"

#include "projectcommands.h"
#include "document/documentsession.h"
#include "document/editcommands.h"
#include "document/workspace.h"
#include "platform/editorcontrol.h"
#include "platform/prompts.h"
#include "settings/settings.h"
#include "util/screen.h"
#include "util/shell.h"
#include "util/utility.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QUrl>

namespace tw {

using namespace ProjectCommands;

namespace {
constexpr int kNodeRole = Qt::UserRole + 1;

bool isWithin(const ProjectNode *node, const ProjectNode *top)
{
    for (; node; node = node->parent)
        if (node == top)
            return true;
    return false;
}

QStringList localFiles(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

// A folder picture with a small badge, for the folder kinds that have no standard picture.
QIcon badged(const QIcon &base, const QColor &colour)
{
    QPixmap pm = base.pixmap(16, 16);
    if (pm.isNull()) {
        pm = QPixmap(16, 16);
        pm.fill(Qt::transparent);
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(8.5, 8.5, 7, 7));
    return QIcon(pm);
}
} // namespace

ProjectView::ProjectView(Workspace &ws, QWidget *parent) : QTreeWidget(parent), m_ws(ws)
{
    setObjectName(QStringLiteral("project"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false); // drags of nodes are started here, for either button
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    createImages();
    createPopups();

    connect(&m_tree, &ProjectTree::nodeAdded, this, &ProjectView::onNodeAdded);
    connect(&m_tree, &ProjectTree::nodeAboutToBeRemoved, this, &ProjectView::onNodeAboutToBeRemoved);
    connect(&m_tree, &ProjectTree::nodeChanged, this, &ProjectView::onNodeChanged);
    connect(&m_tree, &ProjectTree::cleared, this, &ProjectView::onCleared);
    connect(&m_tree, &ProjectTree::selectRequested, this, &ProjectView::onSelectRequested);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *i) { onItemExpanded(i, true); });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *i) { onItemExpanded(i, false); });
    connect(this, &QTreeWidget::itemChanged, this, &ProjectView::onItemChanged);
}

ProjectView::~ProjectView()
{
    clearItems();
}

void ProjectView::createImages()
{
    QStyle *s = style();
    const QIcon folder = s->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon folderOpen = s->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon file = s->standardIcon(QStyle::SP_FileIcon);
    m_images.resize(12);
    m_images[ProjectImage::Folder] = folder;
    m_images[ProjectImage::FolderOpen] = folderOpen;
    m_images[ProjectImage::PlainFile] = file;
    m_images[ProjectImage::Publish] = badged(folder, QColor(0xd0, 0x3a, 0x2a));
    m_images[ProjectImage::PublishOpen] = badged(folderOpen, QColor(0xd0, 0x3a, 0x2a));
    m_images[ProjectImage::HtmlFile] = QIcon::fromTheme(QStringLiteral("text-html"), badged(file, QColor(0xe0, 0x6c, 0x1f)));
    m_images[ProjectImage::Removed] = QIcon::fromTheme(QStringLiteral("user-trash"), s->standardIcon(QStyle::SP_TrashIcon));
    m_images[ProjectImage::RemovedOpen] = QIcon::fromTheme(QStringLiteral("user-trash-full"), m_images[ProjectImage::Removed]);
    m_images[ProjectImage::Recent] = QIcon::fromTheme(QStringLiteral("document-open-recent"), badged(folder, QColor(0x3c, 0xa0, 0x3c)));
    m_images[ProjectImage::RecentOpen] = QIcon::fromTheme(QStringLiteral("document-open-recent"), badged(folderOpen, QColor(0x3c, 0xa0, 0x3c)));
    m_images[11] = file;
}

QIcon ProjectView::imageIcon(int image) const
{
    if (image >= ProjectImage::kFirstFileIcon)
        return m_tree.icon(image);
    return image > 0 && image < m_images.size() ? m_images.at(image) : QIcon();
}

QAction *ProjectView::popupItem(QMenu *menu, const char *name, const QString &caption, void (ProjectView::*command)())
{
    QAction *a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (command)
        connect(a, &QAction::triggered, this, [this, command] { (this->*command)(); });
    return a;
}

void ProjectView::createPopups()
{
    const auto popup = [this](const char *name, const QString &caption, QWidget *parent) {
        auto *m = new QMenu(caption, parent);
        m->setObjectName(QLatin1String(name));
        m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
        return m;
    };

    m_popHTML = popup("popHTML", QStringLiteral("files"), this);
    popupItem(m_popHTML, "popOpen", QStringLiteral("Open In &Editor"), &ProjectView::OpenInEditor);
    popupItem(m_popHTML, "popOpenAssociated", QStringLiteral("Open w/ &Association"), &ProjectView::OpenWithAssociation);
    popupItem(m_popHTML, "mnuInsertFile", QStringLiteral("&Insert file.."), &ProjectView::InsertFile);
    popupItem(m_popHTML, "mnuB67", QStringLiteral("-"));
    popupItem(m_popHTML, "popRemove", QStringLiteral("Remove"), &ProjectView::RemoveNode);
    popupItem(m_popHTML, "popDelete", QStringLiteral("Delete File"), &ProjectView::DeleteFile);
    popupItem(m_popHTML, "mnuB18", QStringLiteral("-"));
    QMenu *popNew = popup("popNew", QStringLiteral("New"), m_popHTML);
    popNew->menuAction()->setObjectName(QStringLiteral("popNew"));
    m_popHTML->addMenu(popNew);
    popupItem(popNew, "popNewhtml", QStringLiteral("html file"), &ProjectView::NewHtmlFile);
    popupItem(popNew, "mnuB19", QStringLiteral("-"));
    popupItem(popNew, "mnuNewFolder", QStringLiteral("Project Folder"), &ProjectView::NewProjectFolder);
    popupItem(popNew, "popNewSub2", QStringLiteral("Sub Folder"), &ProjectView::NewSubFolder);
    popupItem(m_popHTML, "mnuProjectBuilder", QStringLiteral("Project Builder"))->setEnabled(false);
    popupItem(m_popHTML, "mnuB21", QStringLiteral("-"));
    popupItem(m_popHTML, "pophtmlCancel", QStringLiteral("Cancel"));

    m_popProjectFolder = popup("popProjectFolder", QStringLiteral("folders"), this);
    popupItem(m_popProjectFolder, "popExpand", QStringLiteral("Expand"), &ProjectView::ExpandOrCollapse);
    popupItem(m_popProjectFolder, "mnuB22", QStringLiteral("-"));
    popupItem(m_popProjectFolder, "popAddFile", QStringLiteral("Add File"), &ProjectView::AddFile);
    popupItem(m_popProjectFolder, "popClearFolder", QStringLiteral("Clear Contents..."), &ProjectView::ClearFolder);
    popupItem(m_popProjectFolder, "popSortProject", QStringLiteral("Sort Contents..."), &ProjectView::SortFolder);
    popupItem(m_popProjectFolder, "popRemoveProject", QStringLiteral("Remove Folder..."), &ProjectView::RemoveFolder);
    popupItem(m_popProjectFolder, "mnuB23", QStringLiteral("-"));
    QMenu *folderNew = popup("popProjectFolderNew", QStringLiteral("New"), m_popProjectFolder);
    folderNew->menuAction()->setObjectName(QStringLiteral("popProjectFolderNew"));
    m_popProjectFolder->addMenu(folderNew);
    popupItem(folderNew, "popProjectNewhtml", QStringLiteral("html File"), &ProjectView::NewHtmlFile);
    popupItem(folderNew, "mnuB24", QStringLiteral("-"));
    popupItem(folderNew, "popNewProject", QStringLiteral("Project Folder..."), &ProjectView::NewProjectFolder);
    popupItem(folderNew, "popNewSub", QStringLiteral("Sub Folder..."), &ProjectView::NewSubFolder);
    popupItem(m_popProjectFolder, "popProjBuilder", QStringLiteral("Project  Builder..."))->setEnabled(false);
    popupItem(m_popProjectFolder, "mnuB25", QStringLiteral("-"));
    popupItem(m_popProjectFolder, "popCancel2", QStringLiteral("Cancel.."));

    m_popGeneral = popup("popGeneral", QStringLiteral("Special"), this);
    popupItem(m_popGeneral, "popSpecialExpand", QStringLiteral("Expand"), &ProjectView::ExpandOrCollapse);
    popupItem(m_popGeneral, "mnuB26", QStringLiteral("-"));
    popupItem(m_popGeneral, "popNewProject2", QStringLiteral("New Project Folder"), &ProjectView::NewProjectFolder);
    popupItem(m_popGeneral, "mnuB27", QStringLiteral("-"));
    popupItem(m_popGeneral, "popEmptyTrash", QStringLiteral("Empty Trash"), &ProjectView::ClearFolder);
    popupItem(m_popGeneral, "popDeleteTrash", QStringLiteral("Delete Files in Trash"), &ProjectView::DeleteFilesInRemoved);
    popupItem(m_popGeneral, "popUpload", QStringLiteral("Upload Files"))->setEnabled(false);
    popupItem(m_popGeneral, "popUploadSettings", QStringLiteral("Settings."), &ProjectView::UploadSettings);
    popupItem(m_popGeneral, "mnuB28", QStringLiteral("-"));
    popupItem(m_popGeneral, "popImportClear", QStringLiteral("Clear"), &ProjectView::ClearFolder);
    popupItem(m_popGeneral, "popImportSort", QStringLiteral("Sort"), &ProjectView::SortFolder);

    m_popDrag = popup("popDrag", QStringLiteral("Drag"), this);
    popupItem(m_popDrag, "popCopy", QStringLiteral("Copy here..."), &ProjectView::DragCopy);
    popupItem(m_popDrag, "popMove", QStringLiteral("Move Here..."), &ProjectView::DragMove);
    popupItem(m_popDrag, "mnuB17", QStringLiteral("-"));
    popupItem(m_popDrag, "popDragCancel", QStringLiteral("Cancel"));
}

// ---- keeping the widget in step with the tree

ProjectNode *ProjectView::nodeOf(const QTreeWidgetItem *item) const
{
    return item ? reinterpret_cast<ProjectNode *>(item->data(0, kNodeRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *ProjectView::makeItem(ProjectNode *node)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, node->text);
    item->setIcon(0, imageIcon(node->expanded && node->expandedImage ? node->expandedImage : node->image));
    item->setData(0, kNodeRole, QVariant::fromValue(quintptr(node)));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (node->image == ProjectImage::Folder)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    m_items.insert(node, item);
    return item;
}

void ProjectView::onNodeAdded(ProjectNode *node)
{
    if (m_bulk)
        return;
    m_syncing = true;
    QTreeWidgetItem *item = makeItem(node);
    const int at = m_tree.indexOf(node);
    if (QTreeWidgetItem *parent = node->parent ? itemOf(node->parent) : nullptr)
        parent->insertChild(at, item);
    else
        insertTopLevelItem(at, item);
    m_syncing = false;
}

void ProjectView::forgetItems(ProjectNode *node)
{
    QList<ProjectNode *> pending{node};
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        m_items.remove(n);
        pending.append(n->children);
    }
}

void ProjectView::deleteItem(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // A tree item deletes its children recursively, which a deep enough tree turns into a stack
    // overflow. Taken out of the widget first (one notification), the items are deleted from the
    // deepest up, each with no children left.
    if (QTreeWidgetItem *parent = item->parent())
        parent->removeChild(item);
    else if (item->treeWidget())
        item->treeWidget()->takeTopLevelItem(item->treeWidget()->indexOfTopLevelItem(item));
    QList<QTreeWidgetItem *> all{item};
    for (qsizetype i = 0; i < all.size(); ++i)
        for (int c = 0; c < all.at(i)->childCount(); ++c)
            all.append(all.at(i)->child(c));
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        qDeleteAll(all.at(i)->takeChildren());
    delete item;
}

void ProjectView::clearItems()
{
    m_syncing = true;
    const QList<QTreeWidgetItem *> top = invisibleRootItem()->takeChildren();
    for (QTreeWidgetItem *item : top)
        deleteItem(item);
    clear();
    m_syncing = false;
}

void ProjectView::onNodeAboutToBeRemoved(ProjectNode *node)
{
    if (isWithin(m_current, node))
        m_current = nullptr;
    if (isWithin(m_press, node))
        m_press = nullptr;
    if (m_bulk)
        return;
    QTreeWidgetItem *item = itemOf(node);
    forgetItems(node);
    m_syncing = true;
    deleteItem(item);
    m_syncing = false;
}

void ProjectView::onNodeChanged(ProjectNode *node)
{
    QTreeWidgetItem *item = itemOf(node);
    if (!item || m_bulk)
        return;
    m_syncing = true;
    if (item->text(0) != node->text)
        item->setText(0, node->text);
    item->setIcon(0, imageIcon(node->expanded && node->expandedImage ? node->expandedImage : node->image));
    if (item->isExpanded() != node->expanded)
        item->setExpanded(node->expanded);
    m_syncing = false;
}

void ProjectView::onCleared()
{
    m_current = nullptr;
    m_press = nullptr;
    m_items.clear();
    clearItems();
}

void ProjectView::onSelectRequested(ProjectNode *node)
{
    if (m_bulk) {
        m_pendingSelect = node->key; // selected once the widget is filled
        return;
    }
    if (QTreeWidgetItem *item = itemOf(node)) {
        setCurrentItem(item);
        scrollToItem(item);
    }
}

void ProjectView::rebuildItems()
{
    // Filling the widget in one pass is much faster than node by node for large stores. Items
    // are made top down, each hung on its parent while it is still empty, so nothing is walked
    // twice however deep the folders go.
    clearItems();
    m_items.clear();
    m_syncing = true;
    QList<QTreeWidgetItem *> top;
    QList<ProjectNode *> pending;
    for (ProjectNode *n : m_tree.topLevel()) {
        top.append(makeItem(n));
        pending.append(n);
    }
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        QTreeWidgetItem *item = itemOf(n);
        for (ProjectNode *c : std::as_const(n->children)) {
            item->addChild(makeItem(c));
            pending.append(c);
        }
    }
    addTopLevelItems(top);
    for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it)
        if (it.key()->expanded)
            it.value()->setExpanded(true);
    m_syncing = false;
    if (ProjectNode *n = m_tree.node(m_pendingSelect); n && !m_pendingSelect.isEmpty())
        onSelectRequested(n);
    m_pendingSelect.clear();
}

void ProjectView::onItemExpanded(QTreeWidgetItem *item, bool expanded)
{
    if (m_syncing)
        return;
    ProjectNode *node = nodeOf(item);
    if (!node)
        return;
    if (expanded && node->children.isEmpty()) {
        m_syncing = true;
        item->setExpanded(false);
        m_syncing = false;
        status(QStringLiteral("No Files in folder"));
        return;
    }
    m_tree.setExpanded(node, expanded);
}

void ProjectView::onItemChanged(QTreeWidgetItem *item)
{
    if (m_syncing)
        return;
    ProjectNode *node = nodeOf(item);
    if (!node)
        return;
    const QString text = item->text(0);
    if (!AcceptsLabel(text)) {
        m_syncing = true;
        item->setText(0, node->text); // an empty name, or one of several lines, is refused
        m_syncing = false;
    } else {
        m_tree.setText(node, text);
    }
    viewport()->update();
}

bool ProjectView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Only project and sub folders can be renamed.
    const ProjectNode *node = nodeOf(itemFromIndex(index));
    if (trigger != NoEditTriggers && (!node || node->image != ProjectImage::Folder))
        return false;
    return QTreeWidget::edit(index, trigger, event);
}

// ---- store

void ProjectView::CreateSpecialFolders()
{
    tw::CreateSpecialFolders(m_tree);
}

void ProjectView::LoadProjectView()
{
    WaitCursor wait;
    QString readError;
    if (!m_store.read(&readError))
        status(QStringLiteral("The project profile could not be read: ") + readError
               + QStringLiteral(" It will not be overwritten."));
    m_bulk = true;
    const bool ok = m_store.LoadProjectView(m_tree);
    m_bulk = false;
    rebuildItems();
    if (!ok) {
        wait.restore();
        Prompts::instance()->messageBox(ProjectStore::loadErrorText(), Prompts::OkOnly | Prompts::Information,
                                        QLatin1String(ProjectStore::kLoadErrorCaption));
        // Kept now, while the user can read the status bar; failing that, the first save tries again.
        QString notice, error;
        if (!m_store.keepBackup(&notice, &error))
            status(QStringLiteral("The project profile could not be copied to projects.dat.bak: ") + error);
        else if (!notice.isEmpty())
            status(notice);
    }
}

void ProjectView::SaveProjectView()
{
    m_store.SaveProjectView(m_tree);
    QString notice, error;
    if (!m_store.write(&notice, &error)) {
        // Saving runs at shutdown, when a status bar text would vanish with the window.
        Prompts::instance()->messageBox(QStringLiteral("The project profile could not be saved: ") + error,
                                        Prompts::OkOnly | Prompts::Exclamation);
    } else if (!notice.isEmpty())
        status(notice);
}

bool ProjectView::AddFileNode(const QString &parentKey, const QString &path)
{
    return tw::AddFileNode(parentKey, path, m_tree);
}

void ProjectView::SetPViewFont()
{
    const QFont system = IconTitleFont();
    QFont f(system.family());
    if (system.pointSizeF() > 0)
        f.setPointSizeF(system.pointSizeF());
    else
        f.setPixelSize(system.pixelSize());
    f.setBold(system.weight() >= QFont::Bold);
    f.setItalic(system.italic());
    setFont(f);
}

// ---- events

ProjectNode *ProjectView::nodeAt(const QPoint &viewportPos) const
{
    return nodeOf(itemAt(viewportPos));
}

ProjectNode *ProjectView::selectedNode() const
{
    const QList<QTreeWidgetItem *> items = selectedItems();
    return items.isEmpty() ? nodeOf(currentItem()) : nodeOf(items.first());
}

void ProjectView::setDefaultItem(QMenu *menu, QAction *action)
{
    menu->setDefaultAction(action);
    // The menu keeps the item widths it measured before; the bold default may be wider now, which
    // would cut off the submenu arrows. A font change makes it measure its items again.
    QEvent relayout(QEvent::FontChange);
    QCoreApplication::sendEvent(menu, &relayout);
}

void ProjectView::status(const QString &text)
{
    if (m_ws.showStatus)
        m_ws.showStatus(text);
}

QString ProjectView::associations() const
{
    return m_ws.settings ? m_ws.settings->associations : QString();
}

void ProjectView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_lastButton = event->button();
    m_press = nodeAt(pos);
    m_pressPos = pos;
    m_dragged = false;
    // A new press starts a new click; the release of an earlier double click may never have come
    // here (a message box it raised took it).
    m_doubleClicked = false;
    const QModelIndex index = indexAt(pos);
    m_pressOnBranch = index.isValid() && pos.x() < visualRect(index).left();
    QTreeWidget::mousePressEvent(event);
}

void ProjectView::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::NoButton && m_press && ProjectImage::isFile(m_press->image) && !m_dragged
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragged = true;
        m_dragSourceKey = m_press->key;
        auto *data = new QMimeData;
        data->setData(QLatin1String(kNodeMime), m_press->key.toUtf8());
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(imageIcon(m_press->image).pixmap(16, 16));
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        return;
    }
    if (!m_dragged)
        QTreeWidget::mouseMoveEvent(event);
}

void ProjectView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (m_dragged) {
        m_dragged = false;
        return;
    }
    ProjectNode *node = nodeAt(pos);
    const QString key = node ? node->key : QString();
    // The release that ends a double click is not another click.
    const bool secondClick = m_doubleClicked;
    m_doubleClicked = false;
    if (node && node == m_press && !m_pressOnBranch && !secondClick)
        nodeClick(node);
    if (event->button() == Qt::RightButton) {
        // A click that dropped a missing file's node leaves no popup to show, not even that of
        // the node that moved up under the mouse.
        m_current = node && m_tree.node(key) ? node : nullptr;
        if (!m_current)
            return;
        if (QMenu *menu = preparePopup(m_current))
            showPopup(menu, event->globalPosition().toPoint());
    }
}

void ProjectView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    m_doubleClicked = true;
    if (event->button() == Qt::LeftButton)
        nodeDoubleClick();
}

void ProjectView::nodeClick(ProjectNode *node)
{
    if (ProjectImage::isFile(node->image)) {
        if (FileExists(node->tag)) {
            status(QStringLiteral("File: ") + node->tag + QStringLiteral("   Size: ") + SizeText(FileLength(node->tag)));
        } else {
            status(QStringLiteral("File no longer exists."));
            m_tree.remove(node);
        }
        return;
    }
    status(node->tag);
    if (!node->children.isEmpty() && m_lastButton == Qt::LeftButton)
        m_tree.setExpanded(node, !node->expanded);
}

void ProjectView::nodeDoubleClick()
{
    m_current = selectedNode();
    if (!m_current)
        return;
    if (OpensInEditor(m_current, associations()))
        OpenInEditor();
    else if (ProjectImage::isFile(m_current->image))
        OpenWithAssociation();
}

void ProjectView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        deletePressed();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ProjectView::deletePressed()
{
    m_current = selectedNode();
    if (!m_current || m_current == m_tree.recentFiles() || m_current == m_tree.removedFolder())
        return;
    if (m_current->image == ProjectImage::Folder)
        RemoveFolder();
    else
        RemoveNode();
}

QMenu *ProjectView::preparePopup(ProjectNode *node)
{
    if (!node)
        return nullptr;
    const auto item = [this](const char *name) { return findChild<QAction *>(QLatin1String(name)); };
    if (ProjectImage::isFile(node->image)) {
        setDefaultItem(m_popHTML, OpensInEditor(node, associations()) ? item("popOpen") : item("popOpenAssociated"));
        return m_popHTML;
    }
    if (node->image == ProjectImage::Folder) {
        QAction *expand = item("popExpand");
        expand->setText(node->expanded ? QStringLiteral("Collapse...") : QStringLiteral("Expand.."));
        setDefaultItem(m_popProjectFolder, expand);
        return m_popProjectFolder;
    }
    const bool publish = node->image == ProjectImage::Publish;
    const bool removed = node->image == ProjectImage::Removed;
    if (!publish && !removed && node->image != ProjectImage::Recent)
        return nullptr;
    item("popEmptyTrash")->setVisible(removed);
    item("popDeleteTrash")->setVisible(removed);
    item("popUpload")->setVisible(publish);
    item("popUploadSettings")->setVisible(publish);
    item("mnuB28")->setVisible(publish || removed);
    setDefaultItem(m_popGeneral, item("popSpecialExpand"));
    return m_popGeneral;
}

void ProjectView::showPopup(QMenu *menu, const QPoint &globalPos)
{
    menu->popup(globalPos);
}

// ---- drag and drop

bool ProjectView::isNodeDrag(const QDropEvent *event) const
{
    // Node keys mean something in this tree only; the same data from another window or program
    // would name an unrelated node here.
    return event->source() == this && event->mimeData()->hasFormat(QLatin1String(kNodeMime));
}

void ProjectView::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (isNodeDrag(event) || !localFiles(data).isEmpty())
        event->accept();
    else
        event->ignore();
}

void ProjectView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint pos = event->position().toPoint();
    ProjectNode *target = nodeAt(pos);
    const QMimeData *data = event->mimeData();
    if (!isNodeDrag(event)) {
        if (!target || localFiles(data).isEmpty()) {
            event->ignore();
            return;
        }
        setCurrentItem(itemOf(target));
        // Only references are taken, so the file manager is never told to move the files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (target)
        setCurrentItem(itemOf(target));
    if (!hasFocus())
        setFocus();
    if (pos.y() < TwipsToPixelsY(50)) {
        if (QTreeWidgetItem *above = itemAbove(currentItem()))
            scrollToItem(above);
    }
    ProjectNode *source = m_tree.node(QString::fromUtf8(data->data(QLatin1String(kNodeMime))));
    if (!target || !source || !ProjectImage::isFile(source->image)) {
        event->ignore();
        return;
    }
    event->setDropAction(DragMoves(m_tree, target, source) ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void ProjectView::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    ProjectNode *target = nodeAt(pos);
    const QMimeData *data = event->mimeData();
    if (isNodeDrag(event)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        dropNode(target, QString::fromUtf8(data->data(QLatin1String(kNodeMime))), m_lastButton,
                 viewport()->mapToGlobal(pos));
        return;
    }
    const QStringList files = localFiles(data);
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    dropFiles(target, files);
}

void ProjectView::dropFiles(ProjectNode *target, const QStringList &paths)
{
    if (!target)
        return;
    if (target->image != ProjectImage::Folder)
        target = target->parent;
    if (!target || target->image != ProjectImage::Folder)
        return;
    const QString key = target->key;
    for (const QString &p : paths)
        if (!QFileInfo(p).isDir()) // the tree holds file references; a directory would not open
            tw::AddFileNode(key, p, m_tree);
}

void ProjectView::dropNode(ProjectNode *target, const QString &sourceKey, Qt::MouseButton button, const QPoint &at)
{
    if (!target)
        return;
    setCurrentItem(itemOf(target));
    if (ProjectImage::isFile(target->image))
        target = target->parent;
    ProjectNode *source = m_tree.node(sourceKey);
    if (!target || !source || !ProjectImage::isFile(source->image))
        return;
    m_current = target;
    if (button == Qt::LeftButton) {
        const bool move = DropMoves(m_tree, target, source);
        const bool added = tw::AddFileNode(target->key, source->tag, m_tree);
        if (move) {
            if (added)
                m_tree.remove(source);
            else
                status(QStringLiteral("File already exists.. Move canceled.."));
        } else if (!added) {
            status(QStringLiteral("File already Exists.. Copy Canceled"));
        }
        return;
    }
    m_dragSourceKey = sourceKey;
    setDefaultItem(m_popDrag, findChild<QAction *>(DragMoves(m_tree, target, source) ? QStringLiteral("popMove")
                                                                                       : QStringLiteral("popCopy")));
    showPopup(m_popDrag, at);
}

void ProjectView::DragCopy()
{
    ProjectNode *source = m_tree.node(m_dragSourceKey);
    if (!m_current || !source)
        return;
    if (!tw::AddFileNode(m_current->key, source->tag, m_tree))
        status(QStringLiteral("File already exists... Copy Canceled"));
}

void ProjectView::DragMove()
{
    ProjectNode *source = m_tree.node(m_dragSourceKey);
    if (!m_current || !source)
        return;
    if (tw::AddFileNode(m_current->key, source->tag, m_tree))
        m_tree.remove(source);
    else
        Prompts::instance()->messageBox(QStringLiteral("File already exists!"), Prompts::OkOnly | Prompts::Information,
                                        QStringLiteral("Move"));
}

// ---- commands

void ProjectView::OpenInEditor()
{
    ProjectNode *node = m_current;
    if (!node || !ProjectImage::isFile(node->image) || !m_ws.document)
        return;
    const QString path = node->tag;
    if (!m_ws.document->CheckSave())
        return;
    if (m_ws.document->PutFile(path))
        tw::AddFileNode(QLatin1String(ProjectTree::kRecentKey), path, m_tree);
    else
        status(QStringLiteral("Error while opening file..."));
}

void ProjectView::OpenWithAssociation()
{
    if (m_current && ProjectImage::isFile(m_current->image))
        ShellOpen(window(), m_current->tag);
}

void ProjectView::InsertFile()
{
    if (m_current && ProjectImage::isFile(m_current->image) && m_ws.edit)
        m_ws.edit->insertFile(m_current->tag);
}

void ProjectView::RemoveNode()
{
    ProjectCommands::Remove(m_tree, m_current);
}

void ProjectView::DeleteFile()
{
    ProjectNode *node = m_current;
    if (!node || !ProjectImage::isFile(node->image))
        return;
    const QString path = node->tag;
    const QString key = node->key;
    if (Prompts::instance()->messageBox(QStringLiteral("Are you sure you want to delete the file ") + path
                                            + QLatin1Char('?'),
                                        Prompts::YesNo | Prompts::Question, QStringLiteral("Delete"))
        != Prompts::Yes)
        return;
    if (QFile::remove(path)) {
        if (ProjectNode *still = m_tree.node(key))
            m_tree.remove(still);
    } else {
        status(QStringLiteral("File could not be deleted..."));
    }
}

void ProjectView::RemoveFolder()
{
    if (!m_current)
        return;
    if (ProjectCommands::RemoveFolder(m_tree, m_current) == RemoveFolderResult::LastProject)
        Prompts::instance()->messageBox(QStringLiteral("There has to be at least 1 project folder.."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Remove"));
}

void ProjectView::ClearFolder()
{
    if (m_current)
        ProjectCommands::ClearFolder(m_tree, m_current);
}

void ProjectView::DeleteFilesInRemoved()
{
    ProjectNode *folder = m_current;
    if (!folder)
        return;
    if (Prompts::instance()->messageBox(
            QStringLiteral("All files in the trash folder will be *DELETED* from your hard drive and not just removed "
                           "from the trash folder. Are you totally positive you wish to continue?"),
            Prompts::YesNo | Prompts::Question, QStringLiteral("Delete all files?"))
        != Prompts::Yes)
        return;
    const QString key = folder->key;
    while (ProjectNode *f = m_tree.node(key)) {
        if (f->children.isEmpty())
            break;
        ProjectNode *child = f->firstChild();
        if (ProjectImage::isFile(child->image) && !QFile::remove(child->tag))
            Prompts::instance()->messageBox(QStringLiteral("Error deleting ") + child->tag,
                                            Prompts::OkOnly | Prompts::Critical, QStringLiteral("Error"));
        m_tree.remove(child);
    }
}

void ProjectView::SortFolder()
{
    if (!m_current || m_current->children.isEmpty())
        return;
    WaitCursor wait;
    const bool bulk = m_current->children.size() > 200;
    ProjectNode *node = m_current;
    m_bulk = bulk;
    ProjectCommands::SortFolder(m_tree, node);
    m_bulk = false;
    if (bulk)
        rebuildItems();
    m_current = node;
}

void ProjectView::AddFile()
{
    if (!m_current)
        return;
    const QString key = m_current->key;
    const QString path = Prompts::instance()->openFileName(QStringLiteral("Select File to Add"), QString(),
                                                           QStringLiteral("All Files|*.*"));
    if (path.isEmpty())
        return;
    tw::AddFileNode(key, path, m_tree);
}

void ProjectView::NewHtmlFile()
{
    if (!m_current || !m_ws.document)
        return;
    const QString folderKey = m_current->image == ProjectImage::Folder
                                  ? m_current->key
                                  : (m_current->parent ? m_current->parent->key : QString());
    QString path = Prompts::instance()->saveFileName(QStringLiteral("Save New File As.."), QString(), QString(),
                                                     QLatin1String(DocumentSession::kFileFilter));
    if (path.isEmpty())
        return;
    if (ExtensionOf(path).isEmpty())
        path += QStringLiteral(".htm");
    QString error;
    if (!WriteTextFile(path, QByteArray(), &error)) {
        status(QStringLiteral("File could not be created: ") + error);
        return;
    }
    m_ws.document->New();
    // Cancelling the offer to save the open document leaves it as it was.
    if (!m_ws.document->isDirty()) {
        m_ws.document->setCurrentFile(path);
        m_ws.window->setWindowTitle(FileNameOf(path) + QLatin1String(DocumentSession::kTitleSuffix));
    }
    if (!folderKey.isEmpty())
        tw::AddFileNode(folderKey, path, m_tree);
}

void ProjectView::startLabelEdit(ProjectNode *node, double pauseSeconds)
{
    const QString key = node->key;
    Pause(pauseSeconds);
    // The node may be gone after the pause.
    if (ProjectNode *n = m_tree.node(key))
        if (QTreeWidgetItem *item = itemOf(n))
            editItem(item);
}

void ProjectView::NewProjectFolder()
{
    if (ProjectNode *p = ProjectCommands::NewProjectFolder(m_tree))
        startLabelEdit(p, 0.3);
}

void ProjectView::NewSubFolder()
{
    ProjectNode *node = m_current;
    if (!node)
        return;
    if (node->image != ProjectImage::Folder)
        node = node->parent;
    if (!node)
        return;
    if (ProjectNode *sub = ProjectCommands::NewSubFolder(m_tree, node))
        startLabelEdit(sub, 0.5);
}

void ProjectView::ExpandOrCollapse()
{
    if (!m_current)
        return;
    if (!m_current->expanded && m_current->children.isEmpty()) {
        status(QStringLiteral("No Files in folder"));
        return;
    }
    m_tree.setExpanded(m_current, !m_current->expanded);
}

void ProjectView::UploadSettings()
{
    emit uploadSettingsRequested();
}

} // namespace tw
