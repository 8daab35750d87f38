/*
 * Carries out the project pane's tree edits and drag-and-drop decisions on a ProjectTree, with no
 * window of its own. File references are added only through AddFileNode, which refuses a path the
 * target folder already holds. That refusal decides the copy and move results and the status texts
 * returned. New sub folders and project folders take keys built from their parent's key or the
 * tree's project count, and the tree is asked to select them. Removing a project folder rekeys
 * every later project's whole subtree one number down.
 */
#include "projectcommands.h"

#include "projecttree.h"
#include "util/utility.h"

#include <QFileInfo>

#include <algorithm>

namespace tw::ProjectCommands {

namespace {
// Publish folders count as folders here. Folder counts, the leading-folder run and NewSubFolder's
// parent test all include them.
bool isFolder(const ProjectNode *n)
{
    return n->kind == ProjectNodeKind::Folder || n->kind == ProjectNodeKind::Publish;
}

// Gives the node and everything below it keys that begin with `newPrefix` instead of its key.
void rekey(ProjectTree &tree, ProjectNode *top, const QString &newPrefix)
{
    // Each node's new key is newPrefix plus what follows the first oldLength characters of its old
    // key. With top "new3" and prefix "new2", "new3sub0" becomes "new2sub0".
    const qsizetype oldLength = top->key.size();
    // The subtree is listed breadth first in a list that grows while it is read, so no recursion
    // is needed.
    QList<ProjectNode *> nodes{top};
    for (qsizetype i = 0; i < nodes.size(); ++i)
        nodes.append(nodes.at(i)->children);
    QStringList oldKeys;
    for (ProjectNode *n : std::as_const(nodes)) {
        oldKeys.append(n->key);
        // First pass: each node moves to a temporary key numbered by its position. The second pass
        // then never collides with an old key from the same subtree.
        tree.setKey(n, QStringLiteral("\x01renumbering\x01") + QString::number(oldKeys.size())); // frees the key
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const QString wanted = newPrefix + oldKeys.at(i).mid(oldLength);
        // A file key may clash with another node's in odd cases ("new1" + "2a.htm" against
        // "new12" + "a.htm"); such a reference keeps a private key rather than be lost.
        if (!tree.setKey(nodes.at(i), wanted)) {
            // The fallback is the wanted key, a '\x01' character and a counter tried from 1 upward
            // until setKey accepts it.
            int n = 1;
            while (!tree.setKey(nodes.at(i), wanted + QLatin1Char('\x01') + QString::number(n)))
                ++n;
        }
    }
}
} // namespace

int FolderChildrenCount(const ProjectNode *node)
{
    return int(std::count_if(node->children.begin(), node->children.end(), isFolder));
}

ProjectNode *LastLeadingFolder(const ProjectNode *node)
{
    ProjectNode *last = nullptr;
    for (ProjectNode *c : node->children) {
        // The first file ends the run. Before any file, `last` is still nullptr.
        if (!isFolder(c))
            return last;
        last = c;
    }
    return last;
}

QString TopLevelIdentity(const ProjectNode *node)
{
    // Climbs parent links to the root.
    while (node->parent)
        node = node->parent;
    return node->text;
}

// Uses decimal thresholds with integer division, so 1999 gives "1 Kb(s)" and 2500000 gives "2
// meg(s)". Negative values fall in the bytes branch.
QString SizeText(qint64 bytes)
{
    if (bytes < 1000)
        return QString::number(bytes) + QStringLiteral(" byte(s)");
    if (bytes < 1000000)
        return QString::number(bytes / 1000) + QStringLiteral(" Kb(s)");
    return QString::number(bytes / 1000000) + QStringLiteral(" meg(s)");
}

bool IsListed(const QString &path, const QString &associations)
{
    const QString ext = ExtensionOf(path);
    if (ext.isEmpty())
        return false;
    // Searches for '.' plus the lower-cased extension anywhere in the list. Path "a.htm" against
    // ".html" matches, because ".htm" is a substring.
    return associations.contains(QLatin1Char('.') + ext.toLower());
}

bool OpensInEditor(const ProjectNode *node, const QString &associations)
{
    // HTML pages always open in the editor. Any other node opens only when it is a file reference
    // whose path's extension is listed.
    return node->kind == ProjectNodeKind::HtmlFile || (node->isFile() && IsListed(node->tag, associations));
}

bool AcceptsLabel(const QString &text)
{
    if (TrimBlanks(text).isEmpty())
        return false;
    for (QChar c : text) {
        switch (c.unicode()) {
        // Rejects line feed, carriage return, vertical tab, form feed, NEL and the Unicode line
        // and paragraph separators. A tab is allowed.
        case '\n': case '\r': case '\v': case '\f': case 0x85: case 0x2028: case 0x2029:
            return false;
        default:
            break;
        }
    }
    return true;
}

bool Remove(ProjectTree &tree, ProjectNode *node)
{
    // Only file references are removed this way; any other node, or null, gives false.
    if (!node || !node->isFile())
        return false;
    // The path is offered to Removed first. When Removed already holds it, AddFileNode refuses,
    // and the reference is still taken out of its folder.
    AddFileNode(QLatin1String(ProjectTree::kRemovedKey), node->tag, tree);
    tree.remove(node);
    return true;
}

void ClearFolder(ProjectTree &tree, ProjectNode *node)
{
    // Iterates over a copy, because tree.remove edits node->children.
    const QList<ProjectNode *> children = node->children;
    for (ProjectNode *c : children)
        if (c->kind != ProjectNodeKind::Publish)
            tree.remove(c);
}

void SortFolder(ProjectTree &tree, ProjectNode *node)
{
    if (!node || node->children.isEmpty())
        return;
    // Folders keep their places; only file references are taken out and put back in order.
    struct Entry {
        QString name, path;
    };
    QList<Entry> entries;
    // A copy again, since files are removed while the loop runs.
    const QList<ProjectNode *> children = node->children;
    for (ProjectNode *c : children) {
        if (!c->isFile())
            continue;
        // Name and path are saved before removal, because remove deletes the node.
        entries.append({c->text, c->tag});
        tree.remove(c);
    }
    // By the name shown, then by path: compared as one text, "index.html|..." would come before
    // "index.htm|..." because the separator sorts after the letters.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive))
            return byName < 0;
        return QString::compare(a.path, b.path, Qt::CaseInsensitive) < 0;
    });
    // AddFileNode appends each file as the last child, so the sorted files follow the folders left
    // in place. Keys are rebuilt, so a reference may get a different "/n" suffix than before.
    const QString key = node->key;
    for (const Entry &e : std::as_const(entries))
        AddFileNode(key, e.path, tree);
}

ProjectNode *NewProjectFolder(ProjectTree &tree)
{
    const int n = tree.projectCount() + 1;
    ProjectNode *p = AddProjectFolder(tree, n);
    // The count is raised only when the folder was added. AddProjectFolder returns nullptr when
    // "new<n>" is already taken.
    if (p)
        tree.setProjectCount(n);
    return p;
}

ProjectNode *NewSubFolder(ProjectTree &tree, ProjectNode *node)
{
    if (!node || !isFolder(node))
        return nullptr;
    // The number starts at the folder count and skips keys still in use after a removal.
    int number = FolderChildrenCount(node);
    while (tree.contains(node->key + QStringLiteral("sub") + QString::number(number)))
        ++number;
    // Example: two folder children and "Xsub2" still in use give "Xsub3".
    const QString key = node->key + QStringLiteral("sub") + QString::number(number);
    const QString text = QStringLiteral("New Folder");
    ProjectNode *sub = nullptr;
    // Placement keeps folders ahead of files. The new folder is the sole child of an empty folder,
    // goes after the last leading folder, or goes in front of a first child that is a file.
    if (node->children.isEmpty())
        sub = tree.add(node, ProjectTree::Child, key, text, ProjectNodeKind::Folder);
    else if (ProjectNode *last = LastLeadingFolder(node))
        sub = tree.add(last, ProjectTree::Next, key, text, ProjectNodeKind::Folder);
    else
        sub = tree.add(node->firstChild(), ProjectTree::First, key, text, ProjectNodeKind::Folder);
    if (!sub)
        return nullptr;
    tree.select(sub);
    return sub;
}

RemoveFolderResult RemoveFolder(ProjectTree &tree, ProjectNode *node)
{
    // Only plain Folder nodes qualify; Publish and special folders give NotAFolder.
    if (!node || node->kind != ProjectNodeKind::Folder)
        return RemoveFolderResult::NotAFolder;
    // A sub folder goes with its subtree, and nothing is renumbered.
    if (node->parent) {
        tree.remove(node);
        return RemoveFolderResult::Removed;
    }
    const int count = tree.projectCount();
    // The last remaining project folder is kept.
    if (count <= 1)
        return RemoveFolderResult::LastProject;
    const QString key = node->key;
    // Reads the project's number from its key, e.g. "new3" gives 3. A key not starting with "new"
    // gives 0 and skips renumbering.
    const int removedNumber = key.startsWith(QLatin1String("new")) ? key.mid(3).toInt() : 0;
    tree.remove(node);
    tree.setProjectCount(count - 1);
    if (removedNumber >= 1) {
        // Each later project j becomes j-1 in ascending order, so the key j-1 has just been freed.
        // With count 4 and "new2" removed, "new3" becomes "new2", then "new4" becomes "new3".
        for (int j = removedNumber + 1; j <= count; ++j)
            if (ProjectNode *p = tree.node(QStringLiteral("new") + QString::number(j)))
                rekey(tree, p, QStringLiteral("new") + QString::number(j - 1));
    }
    return RemoveFolderResult::Removed;
}

bool DragMoves(const ProjectTree &tree, const ProjectNode *target, const ProjectNode *source)
{
    const ProjectNode *removed = tree.removedFolder();
    // Anything dropped on Removed, or taken out of it, moves. Otherwise it moves only within one
    // project, judged by top-level text.
    if (removed && (target == removed || source->parent == removed))
        return true;
    return TopLevelIdentity(target) == TopLevelIdentity(source);
}

bool DropMoves(const ProjectTree &tree, const ProjectNode *target, const ProjectNode *source)
{
    const ProjectNode *removed = tree.removedFolder();
    if (removed && (target == removed || source->parent == removed))
        return true;
    // A key containing "publish" also makes it a copy. This covers a Publish folder such as
    // "new1publish" and the files in it, whose keys start with that key.
    return TopLevelIdentity(target) == TopLevelIdentity(source) && !target->key.contains(QLatin1String("publish"))
           && !source->key.contains(QLatin1String("publish"));
}

void DropFiles(ProjectTree &tree, ProjectNode *target, const QStringList &paths)
{
    if (!target)
        return;
    // A drop on a file goes to that file's parent. Only a plain Folder takes the files, so special
    // and Publish folders take none.
    if (target->kind != ProjectNodeKind::Folder)
        target = target->parent;
    if (!target || target->kind != ProjectNodeKind::Folder)
        return;
    const QString key = target->key;
    for (const QString &p : paths)
        if (!QFileInfo(p).isDir()) // the tree holds file references; a directory would not open
            AddFileNode(key, p, tree);
}

QString DropNode(ProjectTree &tree, const ProjectNode *folder, ProjectNode *source)
{
    if (!folder || !source || !source->isFile())
        return QString();
    const bool move = DropMoves(tree, folder, source);
    const bool added = AddFileNode(folder->key, source->tag, tree);
    // The reference is added first and the source removed only after success, so a refused move
    // leaves it where it was.
    if (move) {
        if (!added)
            return QStringLiteral("File already exists.. Move canceled..");
        tree.remove(source);
    } else if (!added) {
        return QStringLiteral("File already Exists.. Copy Canceled");
    }
    return QString();
}

QString CopyHere(ProjectTree &tree, const ProjectNode *folder, const ProjectNode *source)
{
    if (!folder || !source)
        return QString();
    if (!AddFileNode(folder->key, source->tag, tree))
        return QStringLiteral("File already exists... Copy Canceled");
    return QString();
}

bool MoveHere(ProjectTree &tree, const ProjectNode *folder, ProjectNode *source)
{
    // With nothing to move, true means no refusal to report.
    if (!folder || !source)
        return true;
    if (!AddFileNode(folder->key, source->tag, tree))
        return false;
    tree.remove(source);
    return true;
}

} // namespace tw::ProjectCommands
