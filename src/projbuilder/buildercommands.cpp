/*
 * Carries out the Project Builder's edits on a ProjectTree: adding paths as file references,
 * removing or deleting items, moving or copying references between folders, emptying a folder and
 * vetting folder labels. Each command works through the tree's own AddFileNode and remove calls.
 * Large batches are wrapped in one beginUpdate/endUpdate pair. Item lists are walked from last to
 * first, and the counting commands report their tallies in small outcome structs.
 */
#include "buildercommands.h"

#include "projects/projectcommands.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "util/utility.h"

#include <QFile>

namespace tw::ProjectBuilderCommands {

namespace {
// Batches larger than this are added with the views told once, at the end.
constexpr qsizetype kBulk = 64;

// Refuses a path whose name part is empty, or that holds a line feed, a carriage return or a NUL
// character.
bool storable(const QString &path)
{
    return !FileNameOf(path).isEmpty() && !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r'))
           && !path.contains(QChar(0));
}
} // namespace

AddOutcome AddFiles(ProjectTree &tree, const QString &folderKey, const QStringList &paths)
{
    AddOutcome outcome;
    if (!tree.node(folderKey))
        return outcome;
    // Only more than kBulk paths count as bulk: 64 paths notify the views per node, while 65 wrap
    // the whole loop in one update.
    const bool bulk = paths.size() > kBulk;
    if (bulk)
        tree.beginUpdate();
    for (const QString &p : paths) {
        if (!storable(p))
            ++outcome.unstorable;
        else if (AddFileNode(folderKey, p, tree))
            ++outcome.added;
        else
            ++outcome.present;
    }
    if (bulk)
        tree.endUpdate();
    return outcome;
}

QList<ProjectNode *> RemoveItems(ProjectTree &tree, QList<ProjectNode *> items)
{
    QList<ProjectNode *> kept;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        ProjectNode *n = items.at(i);
        // Prepending while walking backwards keeps the input order. For [A Publish, B, C Publish],
        // B is removed and the answer is [A, C].
        if (n->kind == ProjectNodeKind::Publish)
            kept.prepend(n);
        else
            tree.remove(n);
    }
    return kept;
}

DeleteOutcome DeleteFiles(ProjectTree &tree, QList<ProjectNode *> items)
{
    DeleteOutcome outcome;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        ProjectNode *n = items.at(i);
        // Only a reference's own file: a folder item has no file, and a path naming a directory
        // is never removed.
        if (!n->isFile() || n->tag.isEmpty() || !QFile::remove(n->tag)) {
            outcome.failed = true;
            outcome.failedPath = n->isFile() ? n->tag : n->text;
            return outcome;
        }
        // The reference goes only after its file is gone, so the failing item and every item
        // before it in the list stay in the tree.
        tree.remove(n);
        ++outcome.deleted;
    }
    return outcome;
}

int MoveOrCopy(ProjectTree &tree, const QString &targetKey, QList<ProjectNode *> items, bool move)
{
    int added = 0;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        ProjectNode *n = items.at(i);
        if (n->holdsFolders())
            continue;
        if (!AddFileNode(targetKey, n->tag, tree))
            continue;
        // Only items the target actually took are counted and, when moving, removed from their
        // source.
        ++added;
        if (move)
            tree.remove(n);
    }
    return added;
}

bool DropMoves(const ProjectNode *target, const ProjectNode *sourceFolder)
{
    return ProjectCommands::TopLevelIdentity(target) == ProjectCommands::TopLevelIdentity(sourceFolder)
           && target->kind != ProjectNodeKind::Publish && sourceFolder->kind != ProjectNodeKind::Publish;
}

void ClearContents(ProjectTree &tree, ProjectNode *folder)
{
    if (!folder || folder->children.isEmpty())
        return;
    const bool bulk = folder->children.size() > kBulk;
    if (bulk)
        tree.beginUpdate();
    // The loop runs over a copy of the child list, because each remove may change folder->children
    // while the loop runs.
    const QList<ProjectNode *> children = folder->children;
    for (ProjectNode *c : children)
        tree.remove(c);
    if (bulk)
        tree.endUpdate();
}

Label CheckLabel(const QString &text)
{
    // Refused is tested first, so a label that fails both tests reports Refused, not HasBar.
    if (!ProjectCommands::AcceptsLabel(text))
        return Label::Refused;
    if (text.contains(QLatin1Char('|')))
        return Label::HasBar;
    return Label::Accepted;
}

} // namespace tw::ProjectBuilderCommands
