#pragma once

#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace tw {

class DocumentSession;
class ProjectTree;
struct ProjectNode;

// The project pane's popups, made once, with a typed handle for each item the program serves.
class ProjectPopups
{
public:
    // The menus become children of `parent`.
    explicit ProjectPopups(QWidget *parent);

    // Chooses the popup for a node, shows the items that fit its kind and sets the default item;
    // nullptr when the node has no popup. `associations` is the File Types list.
    QMenu *prepare(const ProjectNode *node, const QString &associations);
    // The drag popup with "Move Here..." or "Copy here..." as its default item.
    QMenu *prepareDrag(bool moves);

    QMenu *files = nullptr; // file references
    QAction *open = nullptr;
    QAction *openAssociated = nullptr;
    QAction *insertFile = nullptr;
    QAction *remove = nullptr;
    QAction *deleteFile = nullptr;
    QAction *projectBuilder = nullptr;

    QMenu *folders = nullptr; // project and sub folders
    QAction *expand = nullptr;
    QAction *addFile = nullptr;
    QAction *clearFolder = nullptr;
    QAction *sortFolder = nullptr;
    QAction *removeFolder = nullptr;
    QAction *folderProjectBuilder = nullptr;
    // On the whole project the folder belongs to.
    QAction *checkLinks = nullptr;
    QAction *validateProject = nullptr;
    QAction *replaceInProject = nullptr;

    // The "New" submenu of the file and of the folder popup.
    struct NewMenu
    {
        QMenu *menu = nullptr;
        QAction *htmlFile = nullptr;
        QAction *projectFolder = nullptr;
        QAction *subFolder = nullptr;
    };
    NewMenu filesNew;
    NewMenu foldersNew;

    QMenu *special = nullptr; // Recent Files, Removed and Publish folders
    QAction *specialExpand = nullptr;
    QAction *newProject = nullptr;
    QAction *emptyTrash = nullptr;
    QAction *deleteTrash = nullptr;
    QAction *upload = nullptr;
    QAction *uploadSettings = nullptr;
    QAction *replaceInPublish = nullptr;
    QAction *uploadSeparator = nullptr;
    QAction *clear = nullptr;
    QAction *sort = nullptr;

    QMenu *drag = nullptr; // after a drag with another button than the left one
    QAction *copyHere = nullptr;
    QAction *moveHere = nullptr;
};

// Commands on the project tree and the files it references, for every menu that offers them. A
// command that has something to say on the status bar returns it; most return "" otherwise.
namespace ProjectActions {

// Opens a file reference as the document (after CheckSave) and records it under Recent Files.
QString OpenInEditor(ProjectTree &tree, const ProjectNode *node, DocumentSession &document);
// Asks the desktop to open the file with its own program.
void OpenWithAssociation(const ProjectNode *node, QWidget *parent);
// Deletes the referenced file from disk after asking, and its node with it.
QString DeleteFile(ProjectTree &tree, const ProjectNode *node);
// Removes a project or sub folder; refuses the last project folder with a message.
void RemoveFolder(ProjectTree &tree, ProjectNode *folder);
// Deletes every file referenced in the folder (Removed) after asking, reporting each failure.
void DeleteFilesInRemoved(ProjectTree &tree, const ProjectNode *folder);
// Asks for a file and adds a reference to it to the folder.
void AddFile(ProjectTree &tree, const ProjectNode *folder);
// Asks for a name, writes an empty file there, makes it the new document's file and adds it to
// the node's folder.
QString NewHtmlFile(ProjectTree &tree, const ProjectNode *node, DocumentSession &document);
// Toggles a folder; an empty one stays closed.
QString ExpandOrCollapse(ProjectTree &tree, ProjectNode *node);
// The drag popup's Move command: says so when the folder already holds the file.
void MoveHere(ProjectTree &tree, const ProjectNode *folder, ProjectNode *source);

} // namespace ProjectActions
} // namespace tw
