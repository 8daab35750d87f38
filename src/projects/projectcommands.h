#pragma once

#include <QString>
#include <QStringList>

namespace tw {

class ProjectTree;
struct ProjectNode;

// The project pane's decisions and tree edits, without a window.
namespace ProjectCommands {

// Children that are folders (sub folders and a Publish folder).
int FolderChildrenCount(const ProjectNode *node);
// Walking from the first child, the last folder before the first file; nullptr when the first
// child is a file (or there are none); the last child when all are folders.
ProjectNode *LastLeadingFolder(const ProjectNode *node);
// The text of the node's top-level ancestor (its own text at the top level).
QString TopLevelIdentity(const ProjectNode *node);

// "1000 bytes" as the status bar shows it: "999 byte(s)", "1 Kb(s)", "1 meg(s)".
QString SizeText(qint64 bytes);
// Whether a file's extension is in the association list (".htm .txt"): a plain substring test.
bool IsListed(const QString &path, const QString &associations);
// Whether double-click and the popup's default item open the node in the editor.
bool OpensInEditor(const ProjectNode *node, const QString &associations);

// Whether a folder may take this label: not empty after trimming blanks, and on one line (the
// store keeps a label on one line of its file).
bool AcceptsLabel(const QString &text);

// Moves a file reference to Removed (dropped when Removed already holds that file). Special and
// Publish folders stay; false when nothing changed.
bool Remove(ProjectTree &tree, ProjectNode *node);
// Removes every child but a Publish folder.
void ClearFolder(ProjectTree &tree, ProjectNode *node);
// Puts the folder's file references in name order after its leading folders.
void SortFolder(ProjectTree &tree, ProjectNode *node);
// The next project folder, counted in the tree's project count.
ProjectNode *NewProjectFolder(ProjectTree &tree);
ProjectNode *NewSubFolder(ProjectTree &tree, ProjectNode *node);

enum class RemoveFolderResult { Removed, LastProject, NotAFolder };
// Removes a project or sub folder with everything below it. Project folders after a removed one
// are renumbered, with the keys below them, so the keys stay "new1" .. "new<count>".
RemoveFolderResult RemoveFolder(ProjectTree &tree, ProjectNode *node);

// Whether dragging `source` onto `target` shows the move effect (else copy); the drag popup's
// default item follows the same rule.
bool DragMoves(const ProjectTree &tree, const ProjectNode *target, const ProjectNode *source);
// Whether a left-button drop moves (else copies): as above, but never where a key names "publish".
bool DropMoves(const ProjectTree &tree, const ProjectNode *target, const ProjectNode *source);

// Adds files dropped from the file manager to the target's folder (never to a special folder).
void DropFiles(ProjectTree &tree, ProjectNode *target, const QStringList &paths);
// A left-button drop of a file reference on a folder: moved or copied by the drop rule; the status
// text says why nothing changed, else it is empty.
QString DropNode(ProjectTree &tree, const ProjectNode *folder, ProjectNode *source);
// The drag popup's two commands. Moving is refused (false) when the folder already holds the file.
QString CopyHere(ProjectTree &tree, const ProjectNode *folder, const ProjectNode *source);
bool MoveHere(ProjectTree &tree, const ProjectNode *folder, ProjectNode *source);

} // namespace ProjectCommands
} // namespace tw
