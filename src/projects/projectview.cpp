/*
 * A tree view that holds the project tree, its model and the popups, and turns mouse, key and drag
 * events into project commands. Each press records its node, position, button and drag and
 * double-click flags, so the move, release and drop handlers can tell what the gesture was;
 * m_current is the node that popups and commands act on. The view clears m_current and m_press
 * before their nodes leave the tree. Qt's expanded state and each node's expanded flag are kept in
 * step both ways, with m_syncing stopping a change made here from being written back.
 */
#include "projectview.h"

#include "projectcommands.h"
#include "document/documentsession.h"
#include "platform/prompts.h"
#include "settings/settings.h"
#include "desktop/screen.h"
#include "desktop/shell.h"
#include "util/utility.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace tw {

using namespace ProjectCommands;

namespace {
// Only local file URLs count, so a drop that carries nothing but remote links yields an empty list
// and is refused.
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

// Folders with more children than this are sorted with the views told once, not per node.
constexpr qsizetype kBulkSort = 200;
} // namespace

ProjectView::ProjectView(DocumentSession *document, Settings *settings, QWidget *parent)
    : QTreeView(parent), m_document(document), m_settings(settings), m_model(&m_tree), m_popups(this)
{
    setObjectName(QStringLiteral("project"));
    setModel(&m_model);
    setHeaderHidden(true);
    setIconSize(QSize(16, 16));
    // A double click opens instead of expanding; nodeClick toggles expansion on a single left
    // click.
    setExpandsOnDoubleClick(false);
    // Renames start from the edit key or a click on the already selected item, keeping the double
    // click free for opening.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false); // drags of nodes are started here, for either button
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);

    connectPopups();
    connectTree();
}

ProjectView::~ProjectView()
{
    // The model goes before the view; the view must not follow it any more.
    setModel(nullptr);
}

void ProjectView::connectPopups()
{
    const ProjectPopups &p = m_popups;
    // Each action's triggered signal runs a lambda with the view as context, so the connections
    // end with the view.
    const auto on = [this](QAction *a, auto &&command) { connect(a, &QAction::triggered, this, command); };
    on(p.open, [this] { OpenInEditor(); });
    on(p.openAssociated, [this] { ProjectActions::OpenWithAssociation(m_current, window()); });
    on(p.insertFile, [this] {
        if (m_current && m_current->isFile())
            emit fileInsertRequested(m_current->tag);
    });
    on(p.remove, [this] { RemoveNode(); });
    on(p.deleteFile, [this] { status(ProjectActions::DeleteFile(m_tree, m_current)); });
    // Both New submenus offer the same three commands, so each one is connected once per menu.
    for (const ProjectPopups::NewMenu &m : {p.filesNew, p.foldersNew}) {
        on(m.htmlFile, [this] { NewHtmlFile(); });
        on(m.projectFolder, [this] { NewProjectFolder(); });
        on(m.subFolder, [this] { NewSubFolder(); });
    }
    on(p.expand, [this] { ExpandOrCollapse(); });
    on(p.addFile, [this] { ProjectActions::AddFile(m_tree, m_current); });
    on(p.clearFolder, [this] { ProjectCommands::ClearFolder(m_tree, m_current); });
    on(p.sortFolder, [this] { SortFolder(); });
    on(p.removeFolder, [this] { RemoveFolder(); });
    on(p.specialExpand, [this] { ExpandOrCollapse(); });
    on(p.newProject, [this] { NewProjectFolder(); });
    on(p.emptyTrash, [this] { ProjectCommands::ClearFolder(m_tree, m_current); });
    on(p.deleteTrash, [this] { ProjectActions::DeleteFilesInRemoved(m_tree, m_current); });
    on(p.uploadSettings, [this] { UploadSettings(); });
    on(p.upload, [this] { Upload(); });
    on(p.clear, [this] { ProjectCommands::ClearFolder(m_tree, m_current); });
    on(p.sort, [this] { SortFolder(); });
    // The source is looked up by key when the command runs, so a source removed since the drop
    // reaches CopyHere as nullptr.
    on(p.copyHere, [this] { status(ProjectCommands::CopyHere(m_tree, m_current, m_tree.node(m_dragSourceKey))); });
    on(p.moveHere, [this] { ProjectActions::MoveHere(m_tree, m_current, m_tree.node(m_dragSourceKey)); });
}

// ---- keeping the view in step with the tree

void ProjectView::connectTree()
{
    // Sent before the node is freed, so pointers into that subtree can still be compared and
    // cleared.
    connect(&m_tree, &ProjectTree::nodeAboutToBeRemoved, this, &ProjectView::forget);
    // A reset replaces every node, so both pointers are cleared.
    connect(&m_tree, &ProjectTree::aboutToBeReset, this, [this] { forget(nullptr); });
    connect(&m_tree, &ProjectTree::selectRequested, this, &ProjectView::onSelectRequested);
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &) { followExpansion(from); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, &ProjectView::followAllExpansions);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) { onViewExpanded(i, true); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) { onViewExpanded(i, false); });
}

void ProjectView::forget(const ProjectNode *removed)
{
    if (!removed || isWithin(m_current, removed))
        m_current = nullptr;
    if (!removed || isWithin(m_press, removed))
        m_press = nullptr;
}

void ProjectView::followExpansion(const QModelIndex &index)
{
    const ProjectNode *node = m_model.node(index);
    // Nothing to do when Qt already agrees, which also ends the echo of a change that started in
    // onViewExpanded.
    if (!node || isExpanded(index) == node->expanded)
        return;
    // The flag keeps the expanded or collapsed signal from writing the same state back into the
    // tree.
    m_syncing = true;
    setExpanded(index, node->expanded);
    m_syncing = false;
}

void ProjectView::followAllExpansions()
{
    // Walked without recursion: a store may nest folders deeper than the stack would allow.
    QList<ProjectNode *> pending(m_tree.topLevel().cbegin(), m_tree.topLevel().cend());
    m_syncing = true;
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        // After a model reset Qt shows every item collapsed, so only expanded nodes need a call.
        if (n->expanded)
            setExpanded(m_model.indexOf(n), true);
        pending.append(n->children);
    }
    m_syncing = false;
}

void ProjectView::onViewExpanded(const QModelIndex &index, bool expanded)
{
    if (m_syncing)
        return;
    ProjectNode *node = m_model.node(index);
    if (!node)
        return;
    // An empty folder is not left open: the view collapses it again and the node's flag stays
    // unchanged.
    if (expanded && node->children.isEmpty()) {
        m_syncing = true;
        collapse(index);
        m_syncing = false;
        status(QStringLiteral("No Files in folder"));
        return;
    }
    // The tree then sends nodeChanged, which returns through followExpansion and stops there
    // because the states already match.
    m_tree.setExpanded(node, expanded);
}

void ProjectView::onSelectRequested(ProjectNode *node)
{
    const QModelIndex index = m_model.indexOf(node);
    setCurrentIndex(index);
    scrollTo(index);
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
    // A read error only goes to the status bar; loading goes ahead regardless.
    if (!m_store.read(&readError))
        status(QStringLiteral("The project profile could not be read: ") + readError
               + QStringLiteral(" It will not be overwritten."));
    // Views are told once, when the whole tree is there; much faster for large stores.
    m_tree.beginUpdate();
    const bool ok = m_store.LoadProjectView(m_tree);
    m_tree.endUpdate();
    if (!ok) {
        // The wait cursor is restored first, so the message box shows the normal cursor.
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
    // The tree is copied into the store first and written after; a write failure needs a message
    // box because the status bar may already be gone.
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
    setFont(ListFont());
}

// ---- events

ProjectNode *ProjectView::nodeAt(const QPoint &viewportPos) const
{
    return m_model.node(indexAt(viewportPos));
}

ProjectNode *ProjectView::selectedNode() const
{
    // With no selection the current index is used, so a node the cursor still stands on counts.
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return m_model.node(selected.isEmpty() ? currentIndex() : selected.first());
}

void ProjectView::status(const QString &text)
{
    // Empty text is dropped so the last message stays; nodeClick sends statusChanged directly when
    // it wants an empty tag shown.
    if (!text.isEmpty())
        emit statusChanged(text);
}

QString ProjectView::associations() const
{
    // Without settings OpensInEditor gets no associations.
    return m_settings ? m_settings->associations : QString();
}

void ProjectView::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // Kept for nodeClick, where only a left click toggles expansion, and for dropNode, where a
    // drag made with another button opens a popup.
    m_lastButton = event->button();
    m_press = nodeAt(pos);
    m_pressPos = pos;
    m_dragged = false;
    // A new press starts a new click; the release of an earlier double click may never have come
    // here (a message box it raised took it).
    m_doubleClicked = false;
    const QModelIndex index = indexAt(pos);
    // A press left of the item's rectangle hits the branch arrow, which QTreeView handles itself,
    // so the release must not count as a click too.
    m_pressOnBranch = index.isValid() && pos.x() < visualRect(index).left();
    QTreeView::mousePressEvent(event);
}

void ProjectView::mouseMoveEvent(QMouseEvent *event)
{
    // Only file nodes are dragged, while a button is held, once the move reaches the platform drag
    // distance in Manhattan length: with a distance of 10, moving 6 right and 4 down starts the
    // drag.
    if (event->buttons() != Qt::NoButton && m_press && m_press->isFile() && !m_dragged
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dragged = true;
        // The key is kept rather than the pointer because a popup command after the drop may run
        // when the node is gone.
        m_dragSourceKey = m_press->key;
        auto *data = new QMimeData;
        data->setData(QLatin1String(kNodeMime), m_press->key.toUtf8());
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(m_model.icon(m_press).pixmap(16, 16));
        // exec blocks until the drop ends, and dropEvent runs inside it; m_dragged stays set so
        // the press's release is not taken as a click.
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        return;
    }
    // While dragging, QTreeView gets no moves, so it cannot start a selection or drag of its own.
    if (!m_dragged)
        QTreeView::mouseMoveEvent(event);
}

void ProjectView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first so the selection is updated before a popup reads it.
    QTreeView::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    if (m_dragged) {
        m_dragged = false;
        return;
    }
    ProjectNode *node = nodeAt(pos);
    // The key is taken before nodeClick, which may remove a missing file's node from the tree.
    const QString key = node ? node->key : QString();
    // The release that ends a double click is not another click.
    const bool secondClick = m_doubleClicked;
    m_doubleClicked = false;
    // A click counts only when press and release hit the same node and the press was not on the
    // branch arrow.
    if (node && node == m_press && !m_pressOnBranch && !secondClick)
        nodeClick(node);
    if (event->button() == Qt::RightButton) {
        // A click that dropped a missing file's node leaves no popup to show, not even that of
        // the node that moved up under the mouse.
        m_current = node && m_tree.node(key) ? node : nullptr;
        if (!m_current)
            return;
        if (QMenu *menu = preparePopup(m_current))
            menu->popup(event->globalPosition().toPoint());
    }
}

void ProjectView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // Set after the base handler so the release that follows skips nodeClick.
    m_doubleClicked = true;
    if (event->button() == Qt::LeftButton)
        nodeDoubleClick();
}

void ProjectView::nodeClick(ProjectNode *node)
{
    if (node->isFile()) {
        if (FileExists(node->tag)) {
            status(QStringLiteral("File: ") + node->tag + QStringLiteral("   Size: ") + SizeText(FileLength(node->tag)));
        } else {
            status(QStringLiteral("File no longer exists."));
            // After this call the node is no longer in the tree, so the caller may only compare
            // its pointer.
            m_tree.remove(node);
        }
        return;
    }
    emit statusChanged(node->tag); // empty for project and sub folders, and shown so
    // Expansion goes through the tree, and the view follows through nodeChanged; a right click
    // only selects.
    if (!node->children.isEmpty() && m_lastButton == Qt::LeftButton)
        m_tree.setExpanded(node, !node->expanded);
}

void ProjectView::nodeDoubleClick()
{
    m_current = selectedNode();
    if (!m_current)
        return;
    // OpensInEditor decides with the associations; other files go to the desktop's association,
    // and folders do nothing.
    if (OpensInEditor(m_current, associations()))
        OpenInEditor();
    else if (m_current->isFile())
        ProjectActions::OpenWithAssociation(m_current, window());
}

void ProjectView::keyPressEvent(QKeyEvent *event)
{
    // While a label is being edited, Delete belongs to the editor.
    if (event->key() == Qt::Key_Delete && state() != EditingState) {
        deletePressed();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ProjectView::deletePressed()
{
    m_current = selectedNode();
    // Recent Files and Removed are never removed by this key.
    if (!m_current || m_current == m_tree.recentFiles() || m_current == m_tree.removedFolder())
        return;
    // Plain folders go through RemoveFolder; Publish folders and files go through RemoveNode.
    if (m_current->kind == ProjectNodeKind::Folder)
        RemoveFolder();
    else
        RemoveNode();
}

QMenu *ProjectView::preparePopup(ProjectNode *node)
{
    return m_popups.prepare(node, associations());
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
    // Either kind of data is accepted here; dragMoveEvent then decides per target.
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
        // The node under the mouse becomes current, showing where the files will go.
        setCurrentIndex(m_model.indexOf(target));
        // Only references are taken, so the file manager is never told to move the files.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    if (target)
        setCurrentIndex(m_model.indexOf(target));
    if (!hasFocus())
        setFocus();
    // Near the top edge the view scrolls up one row so targets above can be reached.
    if (pos.y() < TwipsToPixelsY(50)) {
        if (const QModelIndex above = indexAbove(currentIndex()); above.isValid())
            scrollTo(above);
    }
    // The source is found again by key; one removed during the drag gives nullptr and the drop is
    // refused.
    ProjectNode *source = m_tree.node(QString::fromUtf8(data->data(QLatin1String(kNodeMime))));
    if (!target || !source || !source->isFile()) {
        event->ignore();
        return;
    }
    // DragMoves picks which action the cursor shows; dropEvent itself always reports a copy.
    event->setDropAction(DragMoves(m_tree, target, source) ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
}

void ProjectView::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->position().toPoint();
    ProjectNode *target = nodeAt(pos);
    const QMimeData *data = event->mimeData();
    if (isNodeDrag(event)) {
        // Reported as a copy in every case; any move is done by dropNode through the tree.
        event->setDropAction(Qt::CopyAction);
        event->accept();
        // m_lastButton is the button of the press that started the drag: a left drag drops at
        // once, any other opens the Copy/Move popup.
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
    // The target may be null when the files land on empty space; DropFiles gets it as it is.
    dropFiles(target, files);
}

void ProjectView::dropFiles(ProjectNode *target, const QStringList &paths)
{
    ProjectCommands::DropFiles(m_tree, target, paths);
}

void ProjectView::dropNode(ProjectNode *target, const QString &sourceKey, Qt::MouseButton button, const QPoint &at)
{
    if (!target)
        return;
    setCurrentIndex(m_model.indexOf(target));
    // A file target stands for the folder holding it.
    if (target->isFile())
        target = target->parent;
    ProjectNode *source = m_tree.node(sourceKey);
    if (!target || !source || !source->isFile())
        return;
    m_current = target;
    if (button == Qt::LeftButton) {
        status(ProjectCommands::DropNode(m_tree, target, source));
        return;
    }
    m_dragSourceKey = sourceKey;
    // The popup's copyHere and moveHere actions act on m_current and find the source again through
    // m_dragSourceKey.
    m_popups.prepareDrag(DragMoves(m_tree, target, source))->popup(at);
}

// ---- commands

void ProjectView::OpenInEditor()
{
    // Without a document session nothing is opened.
    if (m_document)
        status(ProjectActions::OpenInEditor(m_tree, m_current, *m_document));
}

void ProjectView::RemoveNode()
{
    ProjectCommands::Remove(m_tree, m_current);
}

void ProjectView::RemoveFolder()
{
    ProjectActions::RemoveFolder(m_tree, m_current);
}

void ProjectView::SortFolder()
{
    if (!m_current || m_current->children.isEmpty())
        return;
    WaitCursor wait;
    ProjectNode *node = m_current;
    // A folder of 201 children is sorted inside one update and announced as a single reset; one of
    // 200 or fewer is announced node by node.
    const bool bulk = node->children.size() > kBulkSort;
    if (bulk)
        m_tree.beginUpdate();
    ProjectCommands::SortFolder(m_tree, node);
    if (bulk)
        m_tree.endUpdate();
    // The bulk reset clears m_current through forget(nullptr), so it is set back here.
    m_current = node;
}

void ProjectView::NewHtmlFile()
{
    if (m_document)
        status(ProjectActions::NewHtmlFile(m_tree, m_current, *m_document));
}

void ProjectView::startLabelEdit(ProjectNode *node, double pauseSeconds)
{
    // The key is kept because the pause lets events run, which may remove the node.
    const QString key = node->key;
    Pause(pauseSeconds);
    // The node may be gone after the pause.
    if (ProjectNode *n = m_tree.node(key))
        edit(m_model.indexOf(n));
}

void ProjectView::NewProjectFolder()
{
    if (ProjectNode *p = ProjectCommands::NewProjectFolder(m_tree))
        startLabelEdit(p, 0.3);
}

void ProjectView::NewSubFolder()
{
    ProjectNode *node = m_current;
    // For a file its parent folder is used, so the sub folder goes beside it; a top-level node of
    // another kind has no parent and nothing is added.
    if (node && node->kind != ProjectNodeKind::Folder)
        node = node->parent;
    if (!node)
        return;
    if (ProjectNode *sub = ProjectCommands::NewSubFolder(m_tree, node))
        startLabelEdit(sub, 0.5);
}

void ProjectView::ExpandOrCollapse()
{
    status(ProjectActions::ExpandOrCollapse(m_tree, m_current));
}

void ProjectView::UploadSettings()
{
    emit optionsRequested(3); // the Publish page
}

void ProjectView::Upload()
{
    if (!m_current || m_current->kind != ProjectNodeKind::Publish)
        return;
    // All three remote fields must be filled before anything is sent.
    if (m_settings->host.isEmpty() || m_settings->userId.isEmpty() || m_settings->password.isEmpty()) {
        Prompts::instance()->messageBox(QStringLiteral("Please fill out the remote information needed to upload these files"),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Publish"));
        emit optionsDeferred(3); // the Publish page, once this popup's event has returned
        return;
    }
    QList<std::pair<QString, QIcon>> entries;
    for (const ProjectNode *child : m_current->children)
        entries.append({child->isFile() ? child->tag : QString(), m_model.icon(child)});
    emit uploadRequested(entries);
}

} // namespace tw
