#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

class ProjectTree;
struct ProjectNode;

// The Project Builder's commands on its working copy of the project tree, without a window.
namespace ProjectBuilderCommands {

// What adding references gave: the ones added, the ones the folder already held (by name), and
// the ones a project cannot keep (a name with a line break, or no name at all).
struct AddOutcome
{
    int added = 0;
    int present = 0;
    int unstorable = 0;
};
// Adds a reference to each path, in order, to the folder. Large batches tell the views once.
AddOutcome AddFiles(ProjectTree &tree, const QString &folderKey, const QStringList &paths);

// Removes the items of a folder's contents, last to first: sub folders with what they hold, file
// references; a Publish folder stays. Answers the nodes that stayed.
QList<ProjectNode *> RemoveItems(ProjectTree &tree, QList<ProjectNode *> items);

// Deletes the items' files from disk, last to first, removing each one's reference; stops at the
// first file that could not be deleted (`failedPath`), keeping what was done before.
struct DeleteOutcome
{
    int deleted = 0;
    bool failed = false;
    QString failedPath;
};
DeleteOutcome DeleteFiles(ProjectTree &tree, QList<ProjectNode *> items);

// Moves or copies file references (folders among the items stay where they are) to the folder,
// last to first. A reference the folder already holds by name is not added; when moving, its
// source stays. Answers how many were added.
int MoveOrCopy(ProjectTree &tree, const QString &targetKey, QList<ProjectNode *> items, bool move);
// Whether dropping a folder's items on `target` with the left button moves them (else copies):
// within one project, and neither folder a Publish folder.
bool DropMoves(const ProjectNode *target, const ProjectNode *sourceFolder);

// Removes every child of the folder, a Publish folder too.
void ClearContents(ProjectTree &tree, ProjectNode *folder);

// Whether a folder may take this label: not empty, on one line (Refused), and without "|" (HasBar),
// which the tree uses between the labels of a path.
enum class Label { Accepted, Refused, HasBar };
Label CheckLabel(const QString &text);

} // namespace ProjectBuilderCommands
} // namespace tw
