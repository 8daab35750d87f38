/*
 * Builds the project pane's four popups once and supplies the commands they run on a ProjectTree
 * and on the files its nodes reference. Small helpers create menus, items and separators with
 * object names. prepare picks a popup by node kind, shows the items that fit it and sets the bold
 * default item. The ProjectActions functions check the node, ask through Prompts where needed and
 * touch the disk. DeleteFile and DeleteFilesInRemoved then find the node again by key, since a
 * modal question lets events run and the tree may have changed meanwhile. Status text comes back
 * as a string, empty when there is nothing to say.
 */
#include "projectactions.h"

#include "projectcommands.h"
#include "projectstore.h"
#include "projecttree.h"
#include "document/documentsession.h"
#include "platform/prompts.h"
#include "desktop/shell.h"
#include "util/utility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

namespace tw {

namespace {
// The menu is parented to `parent`, so Qt deletes it with that widget. Its menu action is named
// "<name>Action", so the menu and the entry that opens it can be found apart by name.
QMenu *popup(const char *name, const QString &caption, QWidget *parent)
{
    auto *m = new QMenu(caption, parent);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name) + QStringLiteral("Action"));
    return m;
}

// Appends at the end of the menu, so the call order in the constructor is the order on screen.
QAction *item(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    return a;
}

// Separators are named too, so that one can be kept and hidden later, as uploadSeparator is.
QAction *separator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

// The names and captions of one "New" submenu; the two popups word theirs differently.
struct NewMenuRow
{
    const char *menu, *html;
    const char16_t *htmlCaption;
    const char *separator, *project;
    const char16_t *projectCaption;
    const char *sub;
    const char16_t *subCaption;
};

// The submenu is built in a fixed order: html item, separator, project folder, sub folder. It is
// added to `into` at the current end of that menu.
ProjectPopups::NewMenu addNewMenu(QMenu *into, const NewMenuRow &row)
{
    ProjectPopups::NewMenu m;
    m.menu = popup(row.menu, QStringLiteral("New"), into);
    // Overrides the "Action" suffix that popup gave, so the submenu's entry carries the row's bare
    // menu name.
    m.menu->menuAction()->setObjectName(QLatin1String(row.menu));
    into->addMenu(m.menu);
    m.htmlFile = item(m.menu, row.html, QString::fromUtf16(row.htmlCaption));
    separator(m.menu, row.separator);
    m.projectFolder = item(m.menu, row.project, QString::fromUtf16(row.projectCaption));
    m.subFolder = item(m.menu, row.sub, QString::fromUtf16(row.subCaption));
    return m;
}

void setDefaultItem(QMenu *menu, QAction *action)
{
    menu->setDefaultAction(action);
    // The menu keeps the item widths it measured before; the bold default may be wider now, which
    // would cut off the submenu arrows. A font change makes it measure its items again.
    QEvent relayout(QEvent::FontChange);
    QCoreApplication::sendEvent(menu, &relayout);
}

// Null-safe: a missing node counts as not a file, so the commands guarded by this do nothing for
// it.
bool isFile(const ProjectNode *node)
{
    return node && node->isFile();
}
} // namespace

// Each item the program serves is kept in a public handle. The Cancel items are kept in no handle.
ProjectPopups::ProjectPopups(QWidget *parent)
{
    files = popup("popHTML", QStringLiteral("files"), parent);
    open = item(files, "popOpen", QStringLiteral("Open In &Editor"));
    openAssociated = item(files, "popOpenAssociated", QStringLiteral("Open w/ &Association"));
    insertFile = item(files, "mnuInsertFile", QStringLiteral("&Insert file.."));
    separator(files, "mnuB67");
    remove = item(files, "popRemove", QStringLiteral("Remove"));
    deleteFile = item(files, "popDelete", QStringLiteral("Delete File"));
    separator(files, "mnuB18");
    // The file popup's row differs from the folder popup's in every name and in its wording, e.g.
    // "html file" here and "html File" and "Sub Folder..." there.
    filesNew = addNewMenu(files, {"popNew", "popNewhtml", u"html file", "mnuB19", "mnuNewFolder", u"Project Folder",
                                  "popNewSub2", u"Sub Folder"});
    projectBuilder = item(files, "mnuProjectBuilder", QStringLiteral("Project Builder"));
    separator(files, "mnuB21");
    item(files, "pophtmlCancel", QStringLiteral("Cancel"));

    folders = popup("popProjectFolder", QStringLiteral("folders"), parent);
    expand = item(folders, "popExpand", QStringLiteral("Expand"));
    separator(folders, "mnuB22");
    addFile = item(folders, "popAddFile", QStringLiteral("Add File"));
    clearFolder = item(folders, "popClearFolder", QStringLiteral("Clear Contents..."));
    sortFolder = item(folders, "popSortProject", QStringLiteral("Sort Contents..."));
    removeFolder = item(folders, "popRemoveProject", QStringLiteral("Remove Folder..."));
    separator(folders, "mnuB23");
    foldersNew = addNewMenu(folders, {"popProjectFolderNew", "popProjectNewhtml", u"html File", "mnuB24",
                                      "popNewProject", u"Project Folder...", "popNewSub", u"Sub Folder..."});
    folderProjectBuilder = item(folders, "popProjBuilder", QStringLiteral("Project  Builder..."));
    separator(folders, "popSiteSeparator");
    checkLinks = item(folders, "popCheckLinks", QStringLiteral("Check Links"));
    validateProject = item(folders, "popValidateProject", QStringLiteral("Validate Project"));
    replaceInProject = item(folders, "popReplaceInProject", QStringLiteral("Find and Replace in Project..."));
    separator(folders, "mnuB25");
    item(folders, "popCancel2", QStringLiteral("Cancel.."));

    special = popup("popGeneral", QStringLiteral("Special"), parent);
    specialExpand = item(special, "popSpecialExpand", QStringLiteral("Expand"));
    separator(special, "mnuB26");
    newProject = item(special, "popNewProject2", QStringLiteral("New Project Folder"));
    separator(special, "mnuB27");
    emptyTrash = item(special, "popEmptyTrash", QStringLiteral("Empty Trash"));
    deleteTrash = item(special, "popDeleteTrash", QStringLiteral("Delete Files in Trash"));
    upload = item(special, "popUpload", QStringLiteral("Upload Files"));
    uploadSettings = item(special, "popUploadSettings", QStringLiteral("Settings."));
    replaceInPublish = item(special, "popReplaceInPublish", QStringLiteral("Find and Replace in Publish Folder..."));
    uploadSeparator = separator(special, "mnuB28");
    clear = item(special, "popImportClear", QStringLiteral("Clear"));
    sort = item(special, "popImportSort", QStringLiteral("Sort"));

    drag = popup("popDrag", QStringLiteral("Drag"), parent);
    copyHere = item(drag, "popCopy", QStringLiteral("Copy here..."));
    moveHere = item(drag, "popMove", QStringLiteral("Move Here..."));
    separator(drag, "mnuB17");
    item(drag, "popDragCancel", QStringLiteral("Cancel"));
}

// Both file kinds get the files popup, with "Open In Editor" as default when OpensInEditor allows
// it and "Open w/ Association" otherwise. A folder gets the folders popup with Expand as default.
// Publish, Removed and Recent break out of the switch into the special popup below.
QMenu *ProjectPopups::prepare(const ProjectNode *node, const QString &associations)
{
    if (!node)
        return nullptr;
    switch (node->kind) {
    case ProjectNodeKind::HtmlFile:
    case ProjectNodeKind::File:
        setDefaultItem(files, ProjectCommands::OpensInEditor(node, associations) ? open : openAssociated);
        return files;
    case ProjectNodeKind::Folder:
        // The same item toggles, so its caption follows the node's state: "Collapse..." when open,
        // "Expand.." when closed.
        expand->setText(node->expanded ? QStringLiteral("Collapse...") : QStringLiteral("Expand.."));
        setDefaultItem(folders, expand);
        return folders;
    case ProjectNodeKind::Publish:
    case ProjectNodeKind::Removed:
    case ProjectNodeKind::Recent:
        break;
    }
    // Visibility is set on every call because the special popup is shared. For Removed, the two
    // trash items and the separator show and the three upload items hide. For Recent, all six
    // hide.
    const bool publish = node->kind == ProjectNodeKind::Publish;
    const bool removed = node->kind == ProjectNodeKind::Removed;
    emptyTrash->setVisible(removed);
    deleteTrash->setVisible(removed);
    upload->setVisible(publish);
    uploadSettings->setVisible(publish);
    replaceInPublish->setVisible(publish);
    uploadSeparator->setVisible(publish || removed);
    setDefaultItem(special, specialExpand);
    return special;
}

// Only the default changes; both Move and Copy stay in the menu.
QMenu *ProjectPopups::prepareDrag(bool moves)
{
    setDefaultItem(drag, moves ? moveHere : copyHere);
    return drag;
}

namespace ProjectActions {

// Returns empty without a message when the node is not a file or CheckSave returns false. The file
// is recorded under Recent Files only after PutFile succeeds.
QString OpenInEditor(ProjectTree &tree, const ProjectNode *node, DocumentSession &document)
{
    if (!isFile(node))
        return QString();
    const QString path = node->tag;
    if (!document.CheckSave())
        return QString();
    if (!document.PutFile(path))
        return QStringLiteral("Error while opening file...");
    AddFileNode(QLatin1String(ProjectTree::kRecentKey), path, tree);
    return QString();
}

// Does nothing for folders or a null node.
void OpenWithAssociation(const ProjectNode *node, QWidget *parent)
{
    if (isFile(node))
        ShellOpen(parent, node->tag);
}

QString DeleteFile(ProjectTree &tree, const ProjectNode *node)
{
    if (!isFile(node))
        return QString();
    // Path and key are copied before the question, because the node may be gone once it returns.
    const QString path = node->tag;
    const QString key = node->key;
    if (Prompts::instance()->messageBox(QStringLiteral("Are you sure you want to delete the file ") + path
                                            + QLatin1Char('?'),
                                        Prompts::YesNo | Prompts::Question, QStringLiteral("Delete"))
        != Prompts::Yes)
        return QString();
    // When the disk removal fails, the node stays in the tree and the message is returned.
    if (!QFile::remove(path))
        return QStringLiteral("File could not be deleted...");
    if (ProjectNode *still = tree.node(key)) // the question let events run
        tree.remove(still);
    return QString();
}

// Only the LastProject result is reported; every other result of ProjectCommands::RemoveFolder
// passes silently.
void RemoveFolder(ProjectTree &tree, ProjectNode *folder)
{
    if (folder && ProjectCommands::RemoveFolder(tree, folder) == ProjectCommands::RemoveFolderResult::LastProject)
        Prompts::instance()->messageBox(QStringLiteral("There has to be at least 1 project folder.."),
                                        Prompts::OkOnly | Prompts::Information, QStringLiteral("Remove"));
}

void DeleteFilesInRemoved(ProjectTree &tree, const ProjectNode *folder)
{
    if (!folder)
        return;
    if (Prompts::instance()->messageBox(
            QStringLiteral("All files in the trash folder will be *DELETED* from your hard drive and not just removed "
                           "from the trash folder. Are you totally positive you wish to continue?"),
            Prompts::YesNo | Prompts::Question, QStringLiteral("Delete all files?"))
        != Prompts::Yes)
        return;
    const QString key = folder->key;
    // Each pass finds the folder again by key and takes its first child, so the loop ends when the
    // folder is gone or empty. With a.htm and b.htm, pass one deletes a.htm, pass two b.htm, and
    // pass three breaks.
    while (ProjectNode *f = tree.node(key)) {
        if (f->children.isEmpty())
            break;
        ProjectNode *child = f->firstChild();
        // A non-file child is only removed from the folder. A file that cannot be deleted is
        // reported, and its node is still taken out of the trash.
        if (isFile(child) && !QFile::remove(child->tag))
            Prompts::instance()->messageBox(QStringLiteral("Error deleting ") + child->tag,
                                            Prompts::OkOnly | Prompts::Critical, QStringLiteral("Error"));
        // Removes the child only if it is still first; otherwise the next pass works on whatever
        // is first now.
        if (ProjectNode *still = tree.node(key); still && still->firstChild() == child)
            tree.remove(child);
    }
}

void AddFile(ProjectTree &tree, const ProjectNode *folder)
{
    if (!folder)
        return;
    // The key is copied before the file dialog, which leaves the folder by key. A cancelled dialog
    // gives an empty path, and nothing is added.
    const QString key = folder->key;
    const QString path = Prompts::instance()->openFileName(QStringLiteral("Select File to Add"), QString(),
                                                           QStringLiteral("All Files|*.*"));
    if (!path.isEmpty())
        AddFileNode(key, path, tree);
}

QString NewHtmlFile(ProjectTree &tree, const ProjectNode *node, DocumentSession &document)
{
    if (!node)
        return QString();
    // A folder takes the file itself; a file node hands it to its parent folder. With no parent
    // the key is empty, and the file is still created but not added.
    const QString folderKey = node->kind == ProjectNodeKind::Folder ? node->key
                                                                      : (node->parent ? node->parent->key : QString());
    QString path = Prompts::instance()->saveFileName(QStringLiteral("Save New File As.."), QString(), QString(),
                                                     QLatin1String(DocumentSession::kFileFilter));
    if (path.isEmpty())
        return QString();
    // When ExtensionOf gives nothing, ".htm" is appended, so "index" is saved as "index.htm".
    if (ExtensionOf(path).isEmpty())
        path += QStringLiteral(".htm");
    QString error;
    // An empty byte array writes a zero-length file. On failure, the writer's error text is
    // appended to the message.
    if (!WriteTextFile(path, QByteArray(), &error))
        return QStringLiteral("File could not be created: ") + error;
    document.New();
    // Cancelling the offer to save the open document leaves it as it was.
    if (!document.isDirty())
        document.adoptFile(path);
    if (!folderKey.isEmpty())
        AddFileNode(folderKey, path, tree);
    return QString();
}

QString ExpandOrCollapse(ProjectTree &tree, ProjectNode *node)
{
    if (!node)
        return QString();
    // A closed, childless folder stays closed with a message. An open empty folder can still be
    // collapsed.
    if (!node->expanded && node->children.isEmpty())
        return QStringLiteral("No Files in folder");
    tree.setExpanded(node, !node->expanded);
    return QString();
}

void MoveHere(ProjectTree &tree, const ProjectNode *folder, ProjectNode *source)
{
    // A false result from ProjectCommands::MoveHere is shown as "File already exists!". A null
    // folder or source does nothing.
    if (folder && source && !ProjectCommands::MoveHere(tree, folder, source))
        Prompts::instance()->messageBox(QStringLiteral("File already exists!"), Prompts::OkOnly | Prompts::Information,
                                        QStringLiteral("Move"));
}

} // namespace ProjectActions
} // namespace tw
