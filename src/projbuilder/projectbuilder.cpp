/*
 * A modal dialog that edits a working copy of the project tree (m_work). The left side shows that
 * copy as a folder tree and lists the contents of one shown folder. The right side is a file view
 * filled by DirectoryLister, with a location box driven by LocationHistory. Popups, drops, keys
 * and double-clicks change m_work through the command functions, and m_work's signals keep the
 * node pointers and views in step. m_current is the folder that commands target and m_shown is the
 * folder whose contents m_pView lists. OK saves the working copy and reloads the pane; Cancel only
 * puts back the pane's project count.
 */
#include "projectbuilder.h"

#include "buildercommands.h"
#include "buildermodels.h"
#include "builderviews.h"
#include "desktop/popups.h"
#include "desktop/screen.h"
#include "desktop/shell.h"
#include "platform/prompts.h"
#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projectview.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileIconProvider>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace tw {

using namespace BuilderFiles;

// ---- the window

namespace {
// Adds a captioned action, gives it the object name, and returns it so the caller can connect it.
QAction *addItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

void addSeparator(QMenu *menu)
{
    menu->addSeparator();
}

// The default text of the hint label. LoadPath puts it back before each listing.
const QString kHint = QStringLiteral("Use the help button in the upper right corner for more information");
} // namespace

ProjectBuilder::ProjectBuilder(ProjectView *pane, QWidget *parent)
    : QDialog(parent), m_pane(pane), m_workModel(&m_work)
{
    setObjectName(QStringLiteral("Builder"));
    setWindowTitle(QStringLiteral("Project Builder.."));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
    if (parent)
        setWindowIcon(parent->windowIcon());

    // The wait cursor stays up for the whole setup. createControls must run before
    // connectControls, which sets callbacks on the views it builds.
    WaitCursor wait;
    createControls();
    createPopups();
    connectControls();
    LoadDrive();
    // The pane's project count at opening. reject writes it back.
    m_openingCount = pane ? pane->tree().projectCount() : 0;
    for (const FileFilter &f : Filters())
        m_combo2->addItem(f.caption);
    // The first filter is selected without a listing, because activated fires only on user action.
    // LoadPath reads this index later.
    m_combo2->setCurrentIndex(0);
    resize(760, 460);
    if (parent)
        CenterOver(this, parent);
    openProjects();
    ApplySettings();
}

ProjectBuilder::~ProjectBuilder()
{
    // The views go before the models they show.
    m_project->setModel(nullptr);
    m_pView->setModel(nullptr);
    m_pc->setModel(nullptr);
}

void ProjectBuilder::createControls()
{
    // m_folders is used as a proxy over m_workModel (folderAt maps through it). m_blank is the
    // empty model that m_pView shows when no folder is shown.
    m_folders = new FolderModel(&m_workModel, this);
    m_files = new FileViewModel(&m_workModel, this);
    m_blank = new QStandardItemModel(this);

    auto *projectLabel = new QLabel(QStringLiteral("Project View"), this);
    projectLabel->setObjectName(QStringLiteral("Label3"));
    projectLabel->setProperty("index", 0);
    auto *fileLabel = new QLabel(QStringLiteral("File View"), this);
    fileLabel->setObjectName(QStringLiteral("Label3"));
    fileLabel->setProperty("index", 1);

    m_sizer = new QSplitter(Qt::Horizontal, this);
    m_sizer->setObjectName(QStringLiteral("Sizer"));
    m_sizer->setChildrenCollapsible(false);
    m_project = new BuilderTreeView(m_sizer);
    m_project->setObjectName(QStringLiteral("project"));
    m_project->setModel(m_folders);
    m_project->setHeaderHidden(true);
    m_project->setIconSize(kListIconSize);
    // Single clicks already open and close folders through nodeClick, so double-click expansion is
    // turned off.
    m_project->setExpandsOnDoubleClick(false);
    m_project->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    m_project->setSelectionMode(QAbstractItemView::SingleSelection);
    m_project->setAcceptDrops(true);
    m_project->viewport()->setAcceptDrops(true);
    m_project->setDropIndicatorShown(false);
    m_pView = new BuilderListView(kItemsMime, m_sizer);
    m_pView->setObjectName(QStringLiteral("pView"));
    m_pView->setModel(m_blank);
    m_pView->setAcceptDrops(true);
    m_pView->viewport()->setAcceptDrops(true);
    m_sizer->addWidget(m_project);
    m_sizer->addWidget(m_pView);
    // Neither side narrower than twice the splitter.
    m_project->setMinimumWidth(2 * m_sizer->handleWidth());
    m_pView->setMinimumWidth(2 * m_sizer->handleWidth());
    // Both sides of the splitter start at the same width.
    m_sizer->setSizes({200, 200});

    m_combo1 = new QComboBox(this);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_combo1->setMinimumContentsLength(16);
    m_toolbar1 = new QToolBar(this);
    m_toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar1->setIconSize(QSize(16, 16));
    m_cdup = m_toolbar1->addAction(style()->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral("Up One Level"));
    m_cdup->setObjectName(QStringLiteral("cdup"));
    m_pc = new BuilderListView(kFilesMime, this);
    m_pc->setObjectName(QStringLiteral("PC"));
    m_pc->setModel(m_files);
    auto *typesLabel = new QLabel(QStringLiteral("File Types:"), this);
    typesLabel->setObjectName(QStringLiteral("Label1"));
    m_combo2 = new QComboBox(this);
    m_combo2->setObjectName(QStringLiteral("Combo2"));
    // The filter lets eventFilter take Ctrl keys pressed while this box has focus.
    m_combo2->installEventFilter(this);

    m_hint = new QLabel(kHint, this);
    m_hint->setObjectName(QStringLiteral("Label2"));
    m_hint->setWordWrap(true);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("Command1"));
    // Neither button becomes the dialog's default, so Enter in a list is not taken as OK or
    // Cancel.
    m_ok->setAutoDefault(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Command2"));
    m_cancel->setAutoDefault(false);

    auto *left = new QVBoxLayout;
    left->addWidget(projectLabel);
    left->addWidget(m_sizer, 1);
    auto *location = new QHBoxLayout;
    location->addWidget(m_combo1, 1);
    location->addWidget(m_toolbar1);
    auto *types = new QHBoxLayout;
    types->addWidget(typesLabel);
    types->addWidget(m_combo2, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(fileLabel);
    right->addLayout(location);
    right->addWidget(m_pc, 1);
    right->addLayout(types);
    auto *panes = new QHBoxLayout;
    // The folder side gets three parts of the width and the file side gets two.
    panes->addLayout(left, 3);
    panes->addLayout(right, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_hint, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *all = new QVBoxLayout(this);
    all->addLayout(panes, 1);
    all->addLayout(buttons);
}

void ProjectBuilder::createPopups()
{
    m_popProjectFolder = new QMenu(QStringLiteral("Project"), this);
    m_popProjectFolder->setObjectName(QStringLiteral("popProjectFolder"));
    QMenu *p = m_popProjectFolder;
    m_popExpand = addItem(p, "popExpand", QStringLiteral("Expand"));
    addSeparator(p);
    QAction *addSel = addItem(p, "popAddSelected", QStringLiteral("Add Selected Files"));
    QAction *addAll = addItem(p, "popAddAll", QStringLiteral("Add all html Files"));
    addSeparator(p);
    QAction *remove = addItem(p, "popRemove", QStringLiteral("Remove Folder"));
    addSeparator(p);
    QMenu *pnew = p->addMenu(QStringLiteral("New"));
    pnew->setObjectName(QStringLiteral("popNew"));
    pnew->menuAction()->setObjectName(QStringLiteral("popNew"));
    QAction *newProject = addItem(pnew, "popNewProject", QStringLiteral("Project Folder"));
    QAction *newSub = addItem(pnew, "popNewSub", QStringLiteral("Sub Folder"));
    addSeparator(p);
    addItem(p, "popCan1", QStringLiteral("Cancel"));

    m_popHtml = new QMenu(QStringLiteral("files"), this);
    m_popHtml->setObjectName(QStringLiteral("pophtml"));
    QMenu *h = m_popHtml;
    QAction *addSel3 = addItem(h, "popAddSelected3", QStringLiteral("Add selected files..."));
    QAction *addAll3 = addItem(h, "popAddAll3", QStringLiteral("Add all html files.."));
    addSeparator(h);
    QAction *removeFile = addItem(h, "popRemoveFile", QStringLiteral("Remove.."));
    QAction *del = addItem(h, "popDelete", QStringLiteral("Delete Files..."));
    addSeparator(h);
    QAction *sort = addItem(h, "popSort", QStringLiteral("Sort Contents.."));
    QAction *clear = addItem(h, "popClear", QStringLiteral("Clear Contents.."));
    addSeparator(h);
    QMenu *hnew = h->addMenu(QStringLiteral("New"));
    hnew->setObjectName(QStringLiteral("popNew2"));
    hnew->menuAction()->setObjectName(QStringLiteral("popNew2"));
    QAction *newProject2 = addItem(hnew, "popNewProject2", QStringLiteral("Project Folder"));
    QAction *newSub2 = addItem(hnew, "popNewSub2", QStringLiteral("Sub Folder"));
    addSeparator(h);
    addItem(h, "popCan4", QStringLiteral("Cancel"));

    m_popFileView = new QMenu(QStringLiteral("FileView"), this);
    m_popFileView->setObjectName(QStringLiteral("popFileView"));
    QMenu *f = m_popFileView;
    QAction *addSel2 = addItem(f, "popAddSelected2", QStringLiteral("Add Selected Files"));
    QAction *addAll2 = addItem(f, "popAddAll2", QStringLiteral("Add all html Files"));
    addSeparator(f);
    QAction *selAll = addItem(f, "popSelAll", QStringLiteral("Select All"));
    QAction *refreshItem = addItem(f, "popRefresh", QStringLiteral("Refresh"));
    addSeparator(f);
    addItem(f, "popCan3", QStringLiteral("Cancel"));

    m_popDrag = new QMenu(QStringLiteral("DragDrop"), this);
    m_popDrag->setObjectName(QStringLiteral("popDrag"));
    m_popMove = addItem(m_popDrag, "popMove", QStringLiteral("Move.."));
    m_popCopy = addItem(m_popDrag, "popCopy", QStringLiteral("Copy..."));
    addSeparator(m_popDrag);
    addItem(m_popDrag, "popCan2", QStringLiteral("Cancel.."));

    // Connects an action straight to a command run on this dialog.
    const auto on = [this](QAction *a, auto &&command) { connect(a, &QAction::triggered, this, command); };
    // The file list's variants act on the shown folder.
    const auto onShown = [this](QAction *a, auto &&command) {
        connect(a, &QAction::triggered, this, [this, command] {
            // Only when a folder is shown: the add commands then target the folder being listed,
            // not the one last clicked in the tree.
            if (m_shown)
                m_current = m_shown;
            command();
        });
    };
    on(m_popExpand, [this] { expandCurrent(); });
    on(addSel, [this] { addSelected(); });
    on(addAll, [this] { addAllHtml(); });
    on(remove, [this] { removeFolder(); });
    on(newProject, [this] { newProjectFolder(); });
    // From the tree popup the sub folder goes under m_current. The contents popup's variant below
    // passes true to use m_shown instead.
    on(newSub, [this] { newSubFolder(false); });
    onShown(addSel3, [this] { addSelected(); });
    onShown(addAll3, [this] { addAllHtml(); });
    on(removeFile, [this] { removeItems(); });
    on(del, [this] { deleteFiles(); });
    on(sort, [this] { sortContents(); });
    on(clear, [this] { clearContents(); });
    on(newProject2, [this] { newProjectFolder(); });
    on(newSub2, [this] { newSubFolder(true); });
    on(addSel2, [this] { addSelected(); });
    on(addAll2, [this] { addAllHtml(); });
    on(selAll, [this] { m_pc->selectAll(); });
    on(refreshItem, [this] { refresh(); });
    on(m_popMove, [this] { moveItems(); });
    on(m_popCopy, [this] { copyItems(); });
}

void ProjectBuilder::connectControls()
{
    connect(&m_lister, &DirectoryLister::finished, this, &ProjectBuilder::onListed);
    // OK goes through accepted, which saves. Cancel goes through reject, which saves nothing.
    connect(m_ok, &QPushButton::clicked, this, &ProjectBuilder::accepted);
    connect(m_cancel, &QPushButton::clicked, this, &ProjectBuilder::reject);
    connect(m_cdup, &QAction::triggered, this, &ProjectBuilder::upOneLevel);
    connect(m_combo1, &QComboBox::activated, this, &ProjectBuilder::chooseLocation);
    connect(m_combo2, &QComboBox::activated, this, &ProjectBuilder::chooseFilter);

    // Keeping the window's nodes and views in step with the working copy.
    connect(&m_work, &ProjectTree::nodeAboutToBeRemoved, this, &ProjectBuilder::forget);
    // Before a reset, the current and shown folders are set aside as keys. restoreViews turns them
    // back into nodes once the reset is done.
    connect(&m_work, &ProjectTree::aboutToBeReset, this, [this] {
        m_currentKey = m_current ? m_current->key : QString();
        m_shownKey = m_shown ? m_shown->key : QString();
    });
    connect(&m_work, &ProjectTree::reset, this, &ProjectBuilder::restoreViews);
    connect(&m_work, &ProjectTree::selectRequested, this, [this](ProjectNode *n) { selectFolder(n); });
    // Called by the folder model when it refuses a name.
    m_folders->onBarRefused = [] {
        Prompts::instance()->messageBox(QStringLiteral("Folder names can not contain a | in them.."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Rename"));
    };

    // The folder tree.
    m_project->onClick = [this](const QModelIndex &i) {
        if (ProjectNode *n = folderAt(i))
            nodeClick(n);
    };
    // The right-clicked folder becomes m_current before its menu opens, so the menu's commands act
    // on it. Files get no menu, because prepareFolderPopup returns null for them.
    m_project->onPopup = [this](const QModelIndex &i, const QPoint &global) {
        ProjectNode *n = folderAt(i);
        if (!n)
            return;
        m_current = n;
        if (QMenu *menu = prepareFolderPopup(n))
            menu->popup(global);
    };
    // Dragging over a folder makes it current and highlights it, so a drop or drag-popup command
    // targets the folder under the pointer.
    m_project->onDragOver = [this](const QModelIndex &i) {
        if (ProjectNode *n = folderAt(i)) {
            m_current = n;
            m_project->setCurrentIndex(i);
        }
    };
    m_project->onDrop = [this](const QModelIndex &i, bool fromFileView, const QPoint &global) {
        // The button that started the drag from the contents list decides whether the drop acts at
        // once or asks through a popup.
        dropOnFolder(folderAt(i), fromFileView, m_pView->pressButton(), global);
    };
    connect(m_project, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        // m_syncing is set while the code itself opens or closes tree rows. Without this check,
        // those changes would write m_work again and change the shown folder.
        if (m_syncing)
            return;
        if (ProjectNode *n = folderAt(i)) {
            m_work.setExpanded(n, true);
            showContents(n);
        }
    });
    connect(m_project, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (m_syncing)
            return;
        if (ProjectNode *n = folderAt(i)) {
            m_work.setExpanded(n, false);
            // Closing a folder that has sub folders shows its contents. A folder without sub
            // folders shows nothing new.
            if (m_folders->rowCount(i) > 0)
                showContents(n);
        }
    });

    // The folder's contents.
    m_pView->onKey = [this](QKeyEvent *e) {
        if (e->key() == Qt::Key_Delete) {
            removeItems();
            return true;
        }
        return false; // Ctrl+A selects all, as the list does
    };
    m_pView->onPopup = [this](const QPoint &global) { m_popHtml->popup(global); };
    m_pView->onDoubleClick = [this](const QModelIndex &i) {
        // The list can open only nodes of the working model. While m_blank is set, there is
        // nothing to open.
        if (m_pView->model() == &m_workModel)
            folderListDoubleClick(m_workModel.node(i));
    };
    // Files dropped from the file view are added to m_current, as Add Selected Files does.
    m_pView->onFilesDropped = [this] { addSelected(); };

    // The file view.
    m_pc->onPopup = [this](const QPoint &global) { m_popFileView->popup(global); };
    m_pc->onDoubleClick = [this](const QModelIndex &i) { fileViewDoubleClick(i.row()); };
    m_pc->onKey = [this](QKeyEvent *e) {
        // Enter opens the current entry as a double-click does.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_pc->currentIndex().isValid()) {
            fileViewDoubleClick(m_pc->currentIndex().row());
            return true;
        }
        return false;
    };
}

bool ProjectBuilder::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl with a key in the file-type box goes to the file view (Ctrl+A selects every entry).
    if (watched == m_combo2 && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->modifiers() & Qt::ControlModifier) {
            if (k->key() == Qt::Key_A)
                m_pc->selectAll();
            // Every Ctrl combination is swallowed, so the combo box never acts on one itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- opening

void ProjectBuilder::openProjects()
{
    // A profile that fails to read is reported, and loading still goes on afterwards.
    ProjectStore store;
    QString error;
    if (!store.read(&error))
        Prompts::instance()->messageBox(QStringLiteral("The project profile could not be read: ") + error,
                                        Prompts::OkOnly | Prompts::Exclamation);
    m_work.beginUpdate();
    const bool ok = store.LoadProjects(m_work);
    m_work.endUpdate();
    if (m_work.topLevel().isEmpty()) {
        // A store without project folders: the builder starts with one.
        m_work.setProjectCount(0);
        ProjectCommands::NewProjectFolder(m_work);
    } else if (!ok) {
        Prompts::instance()->messageBox(ProjectStore::loadErrorText(), Prompts::OkOnly | Prompts::Information,
                                        QLatin1String(ProjectStore::kLoadErrorCaption));
    }
    LoadNodes();
}

void ProjectBuilder::LoadNodes()
{
    // The folder tree is the working copy's folders, in their order; it follows every change.
    m_folders->invalidate();
    // The folder keyed new1 is preferred as the first one shown, then the first top-level folder.
    // With no folders at all, nothing is shown or selected.
    ProjectNode *first = m_work.node(QStringLiteral("new1"));
    if (!first && !m_work.topLevel().isEmpty())
        first = m_work.topLevel().first();
    if (!first)
        return;
    // Goes through setExpandedInTree so the tree's expanded handler does not run showContents a
    // second time.
    setExpandedInTree(first, true);
    showContents(first);
    m_current = first;
    m_project->setCurrentIndex(folderIndex(first));
}

void ProjectBuilder::ApplySettings()
{
    // All three lists share the font from ListFont.
    const QFont f = ListFont();
    m_project->setFont(f);
    m_pView->setFont(f);
    m_pc->setFont(f);
}

// ---- the file view

void ProjectBuilder::LoadDrive()
{
    // chooseLocation does nothing while m_loading is set, so refilling the box cannot start a
    // listing.
    m_loading = true;
    // The listing under way is cancelled so its answer cannot replace the drive list.
    m_lister.cancel();
    // An empty m_currentPath marks the drive level. upOneLevel, chooseFilter and refresh all test
    // for it.
    m_currentPath.clear();
    m_drives = Drives();
    QList<FileViewModel::Item> items;
    QStringList texts;
    for (const Drive &d : std::as_const(m_drives)) {
        // A drive item's key and text are its path and its tag stays empty, so selectedFilePaths
        // and addAllHtml skip it.
        items.append({FileViewModel::Drive, d.path, d.path, QString(), FileImage::NoIcon});
        texts.append(d.path);
    }
    m_files->setItems(items);
    m_pc->scrollToTop();
    // Clearing the listed path makes the next listing, even of the same directory, start at its
    // top.
    m_listedPath.clear();
    m_history.reset(texts);
    fillLocations();
    setCursor(Qt::ArrowCursor);
    m_loading = false;
}

void ProjectBuilder::fillLocations()
{
    // The earlier value is put back at the end. When LoadDrive calls this, its own flag stays set.
    const bool was = m_loading;
    m_loading = true;
    m_combo1->clear();
    QFileIconProvider icons;
    for (const LocationHistory::Entry &e : m_history.entries()) {
        // Only drives get a system icon. Root and directory paths go in as plain text.
        if (e.kind == LocationHistory::Drive)
            m_combo1->addItem(icons.icon(QFileInfo(e.text)), e.text);
        else
            m_combo1->addItem(e.text);
    }
    // Box rows match history entries one to one, so the index that activated passes can index
    // m_history.entries() directly.
    m_combo1->setCurrentIndex(m_history.current());
    m_loading = was;
}

void ProjectBuilder::LoadPath(const QString &path)
{
    // Puts back the default hint, removing any note about unreadable names left by the previous
    // listing.
    setHint(kHint);
    m_currentPath = path;
    setCursor(Qt::BusyCursor);
    // With no filter chosen (index -1) the first filter is used. The returned number is kept so
    // onListed accepts only this listing's answer.
    m_request = m_lister.start(path, Filters().value(qMax(0, m_combo2->currentIndex())));
}

void ProjectBuilder::onListed(int request, const Listing &listing)
{
    // Answers to any earlier request are ignored.
    if (request != m_request)
        return;
    setCursor(Qt::ArrowCursor);
    // A failed listing shows the disk message, which also returns the view to the drive level.
    // listingDone is emitted on both paths.
    if (!listing.ok) {
        diskNotReady();
        emit listingDone();
        return;
    }
    QList<FileViewModel::Item> items;
    items.reserve(listing.directories.size() + listing.files.size() + 1);
    // The first row is always the up entry. Its tag is empty, so it never counts as a file.
    items.append({FileViewModel::Up, QStringLiteral("cdup"), UpText(listing.path), QString(), FileImage::Up});
    for (const QString &d : listing.directories) {
        // The name is the part after the last '/'; for example, C:/web/a.html gives a.html. With
        // no '/', lastIndexOf gives -1 and the whole string is kept.
        const QString name = d.mid(d.lastIndexOf(QLatin1Char('/')) + 1);
        items.append({FileViewModel::Directory, QString(), name, d, FileImage::Directory});
    }
    for (const QString &f : listing.files) {
        const QString name = f.mid(f.lastIndexOf(QLatin1Char('/')) + 1);
        // Only names that pass IsHtmlName get the html picture, and addAllHtml picks files by that
        // picture.
        items.append({FileViewModel::File, QString(), DisplayName(name), f,
                      IsHtmlName(name) ? FileImage::HtmlFile : FileImage::NoIcon});
    }
    m_files->setItems(std::move(items));
    // Another directory starts at its top; Refresh of the same one keeps the place.
    if (listing.path != m_listedPath)
        m_pc->scrollToTop();
    m_listedPath = listing.path;
    if (listing.unreadableNames > 0)
        setHint(QString::number(listing.unreadableNames)
                + QStringLiteral(" name(s) in this directory are not valid text for this system and are not shown."));
    emit listingDone();
}

void ProjectBuilder::diskNotReady()
{
    Prompts::instance()->messageBox(QStringLiteral("Disk not ready!"), Prompts::OkOnly | Prompts::Critical,
                                    QStringLiteral("Error"));
    // After the message, the file view falls back to the drive list.
    LoadDrive();
}

void ProjectBuilder::fileViewDoubleClick(int row)
{
    // Rows outside the item list are ignored.
    if (row < 0 || row >= m_files->items().size())
        return;
    const FileViewModel::Item it = m_files->items().at(row);
    switch (it.kind) {
    case FileViewModel::Up:
        upOneLevel();
        break;
    case FileViewModel::Directory:
        // A directory's tag is its full path. It goes into the history after the current entry,
        // the box is refilled, and then the directory is listed.
        m_history.enter(it.tag);
        fillLocations();
        LoadPath(it.tag);
        break;
    case FileViewModel::Drive: {
        // A drive's key is its path. Readiness is checked before anything changes, so a drive that
        // is not ready leaves the history as it was.
        const Drive *d = FindDrive(m_drives, it.key);
        if (!d || !DriveReady(*d)) {
            diskNotReady();
            return;
        }
        // If the drive is not in the history, indexOf gives -1 and choose leaves the history
        // unchanged.
        m_history.choose(m_history.indexOf(it.key));
        fillLocations();
        LoadPath(it.key);
        break;
    }
    case FileViewModel::File:
        // Double-clicking a file adds the file view's current selection to m_current.
        addSelected();
        break;
    }
}

void ProjectBuilder::upOneLevel()
{
    // Ignored while a listing runs, so the history cannot move ahead of what is shown.
    if (m_lister.busy())
        return;
    if (m_currentPath.isEmpty() || m_history.up() == LocationHistory::Up::AlreadyAtTop) {
        Prompts::instance()->messageBox(QStringLiteral("Already at TopMost Directory"),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("CDUP"));
        return;
    }
    // From a drive's own listing, going up returns to the drive list.
    if (m_history.up() == LocationHistory::Up::DriveLevel) {
        LoadDrive();
        return;
    }
    // Going up means choosing the entry before the current one. For example, with Root, C:,
    // C:/web, C:/web/img and current 3, index 2 is chosen: C:/web is listed and C:/web/img drops
    // out.
    chooseLocation(m_history.current() - 1);
}

void ProjectBuilder::chooseLocation(int index)
{
    // Calls made while loading, while hidden, or with an index outside the history are ignored.
    if (m_loading || !isVisible() || index < 0 || index >= m_history.entries().size())
        return;
    const LocationHistory::Entry e = m_history.entries().at(index);
    // Choosing Root returns to the drive list and keeps no paths.
    if (e.kind == LocationHistory::Root) {
        LoadDrive();
        return;
    }
    if (e.kind == LocationHistory::Drive) {
        const Drive *d = FindDrive(m_drives, e.text);
        if (!d || !DriveReady(*d)) {
            diskNotReady();
            return;
        }
    }
    m_history.choose(index);
    fillLocations();
    LoadPath(e.text.trimmed());
}

void ProjectBuilder::chooseFilter(int)
{
    // At the drive level nothing is listed. The next LoadPath reads the new filter.
    if (!m_currentPath.isEmpty())
        LoadPath(m_currentPath);
}

void ProjectBuilder::refresh()
{
    // With no current path, the drive level lists its drives again; otherwise the current
    // directory is listed again.
    if (m_currentPath.isEmpty())
        LoadDrive(); // the drive level lists its drives again
    else
        LoadPath(m_currentPath);
}

QStringList ProjectBuilder::selectedFilePaths() const
{
    QModelIndexList rows = m_pc->selectionModel()->selectedRows();
    // Sorting by row makes the paths follow the list's order, not the order of selection.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList paths;
    for (const QModelIndex &i : std::as_const(rows)) {
        const QString tag = m_files->items().at(i.row()).tag;
        if (!tag.isEmpty()) // a drive or the up entry adds nothing
            paths.append(tag);
    }
    return paths;
}

void ProjectBuilder::reportAdded(int unstorable)
{
    if (unstorable > 0)
        Prompts::instance()->messageBox(
            QString::number(unstorable)
                + QStringLiteral(" file(s) were not added: a name with a line break can not be kept in a project."),
            Prompts::OkOnly | Prompts::Information, QStringLiteral("Add"));
}

void ProjectBuilder::addSelected()
{
    if (!m_current)
        return;
    WaitCursor wait;
    // Files go into the folder named by m_current's key. The outcome counts names that could not
    // be stored.
    const ProjectBuilderCommands::AddOutcome outcome = ProjectBuilderCommands::AddFiles(m_work, m_current->key, selectedFilePaths());
    // The normal cursor comes back before any message is shown.
    wait.restore();
    reportAdded(outcome.unstorable);
}

void ProjectBuilder::addAllHtml()
{
    if (!m_current)
        return;
    WaitCursor wait;
    QStringList paths;
    // Only listed files with the html picture and a path are taken, which leaves out the up entry,
    // drives and directories.
    for (const FileViewModel::Item &it : m_files->items())
        if (it.image == FileImage::HtmlFile && !it.tag.isEmpty())
            paths.append(it.tag);
    const ProjectBuilderCommands::AddOutcome outcome = ProjectBuilderCommands::AddFiles(m_work, m_current->key, paths);
    wait.restore();
    reportAdded(outcome.unstorable);
}

// ---- the folder tree

ProjectNode *ProjectBuilder::folderAt(const QModelIndex &proxyIndex) const
{
    // Views work with proxy indexes, while nodes are found through source indexes of m_workModel.
    return proxyIndex.isValid() ? m_workModel.node(m_folders->mapToSource(proxyIndex)) : nullptr;
}

QModelIndex ProjectBuilder::folderIndex(const ProjectNode *node) const
{
    return node ? m_folders->mapFromSource(m_workModel.indexOf(node)) : QModelIndex();
}

void ProjectBuilder::setExpandedInTree(ProjectNode *node, bool expanded)
{
    m_work.setExpanded(node, expanded);
    // m_work is updated directly, and m_syncing mutes the tree's expanded and collapsed handlers
    // while the view follows.
    m_syncing = true;
    m_project->setExpanded(folderIndex(node), expanded);
    m_syncing = false;
}

void ProjectBuilder::selectFolder(ProjectNode *node)
{
    const QModelIndex i = folderIndex(node);
    if (!i.isValid())
        return;
    // Scrolling opens the folders above it; that alone shows no other folder's contents.
    for (ProjectNode *p = node->parent; p; p = p->parent)
        m_work.setExpanded(p, true);
    // The parents are marked expanded in m_work by hand above, because the handlers are muted
    // here.
    m_syncing = true;
    m_project->setCurrentIndex(i);
    m_project->scrollTo(i);
    m_syncing = false;
}

void ProjectBuilder::startLabelEdit(ProjectNode *node)
{
    const QModelIndex i = folderIndex(node);
    if (!i.isValid())
        return;
    m_current = node;
    selectFolder(node);
    // Opens the name editor on the folder, now current and scrolled into view.
    m_project->edit(i);
}

void ProjectBuilder::nodeClick(ProjectNode *node)
{
    if (!node)
        return;
    m_current = node;
    const QModelIndex i = folderIndex(node);
    // A folder without sub folders is shown on its first click, and clicking it again while shown
    // does nothing. An open folder that is not shown gets shown without closing. Any other click
    // toggles the folder, and opening it also shows it.
    if (m_folders->rowCount(i) == 0) {
        if (node == m_shown)
            return;
        m_work.setExpanded(node, true);
        showContents(node);
    } else if (m_project->isExpanded(i) && node != m_shown) {
        showContents(node);
    } else {
        const bool open = !m_project->isExpanded(i);
        setExpandedInTree(node, open);
        if (open)
            showContents(node);
    }
    // Updates which folders without sub folders keep the open picture.
    exNode(node);
}

void ProjectBuilder::showContents(ProjectNode *folder)
{
    m_shown = folder;
    // A null folder leaves the list on the empty model.
    if (!folder) {
        m_pView->setModel(m_blank);
        return;
    }
    if (m_pView->model() != &m_workModel)
        m_pView->setModel(&m_workModel);
    const QModelIndex root = m_workModel.indexOf(folder);
    // Another folder starts at its top; the same one shown again stays where it was.
    const bool another = m_pView->rootIndex() != root;
    m_pView->setRootIndex(root);
    if (another)
        m_pView->scrollToTop();
    // The selection is cleared, so commands act only on items picked in this folder.
    m_pView->clearSelection();
    exNode(folder);
}

void ProjectBuilder::exNode(ProjectNode *folder)
{
    // Only the shown folder keeps the open picture among the folders without sub folders.
    QList<ProjectNode *> pending(m_work.topLevel().cbegin(), m_work.topLevel().cend());
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        if (n->isFile())
            continue;
        // A folder without sub folders uses its expanded flag only as a picture, so any such
        // folder other than the given one loses it.
        if (ProjectCommands::FolderChildrenCount(n) == 0 && n != folder && n->expanded)
            m_work.setExpanded(n, false);
        for (ProjectNode *c : n->children)
            if (!c->isFile())
                pending.append(c);
    }
    // The given folder gets the open picture last, whether or not it has sub folders.
    if (folder && !folder->expanded)
        m_work.setExpanded(folder, true);
}

QMenu *ProjectBuilder::prepareFolderPopup(ProjectNode *node)
{
    if (!node || node->kind != ProjectNodeKind::Folder)
        return nullptr;
    // The caption follows the tree's current state, because expandCurrent toggles it.
    m_popExpand->setText(m_project->isExpanded(folderIndex(node)) ? QStringLiteral("Collapse...")
                                                                    : QStringLiteral("Expand..."));
    m_popProjectFolder->setDefaultAction(m_popExpand);
    return m_popProjectFolder;
}

QMenu *ProjectBuilder::prepareDragPopup(bool moves)
{
    // The default item is the action a left-button drop would have taken.
    m_popDrag->setDefaultAction(moves ? m_popMove : m_popCopy);
    return m_popDrag;
}

void ProjectBuilder::expandCurrent()
{
    if (!m_current)
        return;
    // Toggles the tree row. Contents are shown in either direction.
    const bool open = !m_project->isExpanded(folderIndex(m_current));
    setExpandedInTree(m_current, open);
    showContents(m_current);
}

void ProjectBuilder::folderListDoubleClick(ProjectNode *node)
{
    // Only nodes for which holdsFolders is true can be entered from the contents list.
    if (!node || !node->holdsFolders())
        return;
    m_current = node;
    selectFolder(node);
    // The parent is opened too, so the entered folder is visible in the tree.
    if (node->parent)
        setExpandedInTree(node->parent, true);
    setExpandedInTree(node, true);
    showContents(node);
}

void ProjectBuilder::dropOnFolder(ProjectNode *target, bool fromFileView, Qt::MouseButton button,
                                  const QPoint &globalPos)
{
    if (!target)
        return;
    // The target becomes current because the add, move and copy commands all use m_current as
    // their destination.
    m_current = target;
    selectFolder(target);
    if (fromFileView) {
        addSelected();
        return;
    }
    // Items dragged from the contents list come from the shown folder.
    ProjectNode *source = m_shown;
    if (!source)
        return;
    if (target == source) {
        Prompts::instance()->messageBox(QStringLiteral("Drag and Destination folder are the same..."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Drag Error"));
        return;
    }
    // DropMoves decides between move and copy for this pair of folders.
    const bool moves = ProjectBuilderCommands::DropMoves(target, source);
    // A left-button drag acts at once. Any other button asks through the popup, whose default item
    // is that same action.
    if (button == Qt::LeftButton) {
        if (moves)
            moveItems();
        else
            copyItems();
        return;
    }
    // Shown once the drag has ended: the drag still holds the pointer while it delivers the drop.
    QMenu *menu = prepareDragPopup(moves);
    QTimer::singleShot(0, menu, [menu, globalPos] { menu->popup(globalPos); });
}

// ---- commands on the folder's contents

QList<ProjectNode *> ProjectBuilder::selectedItems() const
{
    QList<ProjectNode *> items;
    // With the empty model shown, nothing counts as selected.
    if (m_pView->model() != &m_workModel)
        return items;
    QModelIndexList rows = m_pView->selectionModel()->selectedIndexes();
    // Sorted by row so commands get the items in the list's order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &i : std::as_const(rows))
        if (ProjectNode *n = m_workModel.node(i))
            items.append(n);
    return items;
}

void ProjectBuilder::removeFolder()
{
    if (!m_current)
        return;
    // Removal is refused for the last project folder, and this is the message for that case.
    if (ProjectCommands::RemoveFolder(m_work, m_current) == ProjectCommands::RemoveFolderResult::LastProject)
        Prompts::instance()->messageBox(QStringLiteral("There has to be at least 1 project folder.."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Remove"));
}

void ProjectBuilder::removeItems()
{
    // Used by both the Delete key and the contents popup. The items come in row order.
    ProjectBuilderCommands::RemoveItems(m_work, selectedItems());
}

void ProjectBuilder::deleteFiles()
{
    const QList<ProjectNode *> items = selectedItems();
    if (items.isEmpty())
        return;
    // Nothing is deleted unless the answer is Yes.
    if (Prompts::instance()->messageBox(
            QStringLiteral("Are you possitive you want to *DELETE* these files from your system?"),
            Prompts::YesNo | Prompts::Question, QStringLiteral("Delete"))
        != Prompts::Yes)
        return;
    // Failure is reported with one message, without naming the files.
    if (ProjectBuilderCommands::DeleteFiles(m_work, items).failed)
        Prompts::instance()->messageBox(QStringLiteral("Some Files could not be deleted..."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Delete"));
}

void ProjectBuilder::moveItems()
{
    if (!m_current)
        return;
    // Moves the selection of the shown folder into m_current.
    ProjectBuilderCommands::MoveOrCopy(m_work, m_current->key, selectedItems(), true);
    // The shown folder is shown again, which clears the selection.
    showContents(m_shown);
}

void ProjectBuilder::copyItems()
{
    if (!m_current)
        return;
    ProjectBuilderCommands::MoveOrCopy(m_work, m_current->key, selectedItems(), false);
}

void ProjectBuilder::sortContents()
{
    if (!m_shown)
        return;
    ProjectCommands::SortFolder(m_work, m_shown);
    // Re-showing the folder clears the selection after the sort.
    showContents(m_shown);
}

void ProjectBuilder::clearContents()
{
    if (m_shown)
        ProjectBuilderCommands::ClearContents(m_work, m_shown);
}

void ProjectBuilder::newProjectFolder()
{
    if (ProjectNode *p = ProjectCommands::NewProjectFolder(m_work)) {
        // The new folder opens for renaming at once.
        startLabelEdit(p);
    }
}

void ProjectBuilder::newSubFolder(bool ofShownFolder)
{
    // true comes from the contents popup and uses the shown folder. false comes from the tree
    // popup and uses m_current.
    ProjectNode *parent = ofShownFolder ? m_shown : m_current;
    ProjectNode *sub = ProjectCommands::NewSubFolder(m_work, parent);
    if (!sub)
        return;
    if (ofShownFolder)
        showContents(parent);
    // The parent is opened so the new sub folder is visible before its name editor opens.
    setExpandedInTree(parent, true);
    startLabelEdit(sub);
}

// ---- keeping in step

void ProjectBuilder::forget(ProjectNode *removed)
{
    // Runs before the node goes. A pointer to the removed node, or to anything inside it, is
    // dropped before it can dangle.
    if (isWithin(m_current, removed))
        m_current = nullptr;
    if (isWithin(m_shown, removed))
        showContents(nullptr);
}

void ProjectBuilder::restoreViews()
{
    // A reset of the working copy loses the views' places; nodes keep their keys meanwhile.
    m_current = m_currentKey.isEmpty() ? nullptr : m_work.node(m_currentKey);
    ProjectNode *shown = m_shownKey.isEmpty() ? nullptr : m_work.node(m_shownKey);
    // Handlers are muted while the tree is reopened. Only folders with sub folders are opened in
    // the view, because for the others expanded is only the picture.
    m_syncing = true;
    QList<ProjectNode *> pending(m_work.topLevel().cbegin(), m_work.topLevel().cend());
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        if (n->isFile())
            continue;
        if (n->expanded && ProjectCommands::FolderChildrenCount(n) > 0)
            m_project->setExpanded(folderIndex(n), true);
        for (ProjectNode *c : n->children)
            if (!c->isFile())
                pending.append(c);
    }
    m_syncing = false;
    // If the shown folder's key is no longer found, the empty model is shown.
    showContents(shown);
    if (m_current)
        m_project->setCurrentIndex(folderIndex(m_current));
}

void ProjectBuilder::setHint(const QString &text)
{
    m_hint->setText(text);
}

// ---- closing

void ProjectBuilder::CollapseOld()
{
    ProjectStore store;
    QString error, notice;
    // The profile is saved only if reading it worked first.
    bool ok = store.read(&error);
    if (ok) {
        store.SaveProjects(m_work);
        ok = store.write(&notice, &error);
    }
    if (!ok) {
        // The project pane keeps its tree, and the builder its work, so nothing is lost.
        Prompts::instance()->messageBox(QStringLiteral("The project profile could not be saved: ") + error,
                                        Prompts::OkOnly | Prompts::Exclamation);
        return;
    }
    // The pane is rebuilt only after a successful write.
    if (m_pane) {
        m_pane->CreateSpecialFolders();
        m_pane->LoadProjectView();
    }
    // The dialog closes only on success. On a failure above, it stays open.
    accept();
}

void ProjectBuilder::accepted()
{
    // The lister is cancelled so no listing answer arrives while saving.
    m_lister.cancel();
    CollapseOld();
}

void ProjectBuilder::reject()
{
    m_lister.cancel();
    if (m_pane)
        m_pane->tree().setProjectCount(m_openingCount);
    QDialog::reject();
}

} // namespace tw
