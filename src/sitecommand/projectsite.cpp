/*
 * Turns a stored project tree into the file lists that the link check and validation take.
 */
#include "projectsite.h"

#include "projects/projecttree.h"

#include <QFileInfo>
#include <QSet>

namespace tw {

LinkCheck::Site SiteOfProject(const ProjectNode *project)
{
    LinkCheck::Site site;
    QSet<QString> seen; // a file referenced twice is checked once
    // Walks the folders breadth first from the project, taking a file's tag as its path. A file
    // counts as published when the folder directly holding it has the Publish kind. publishFiles
    // is not deduplicated.
    QList<const ProjectNode *> pending{project};
    while (!pending.isEmpty()) {
        const ProjectNode *folder = pending.takeFirst();
        for (const ProjectNode *child : folder->children) {
            if (!child->isFile()) {
                pending.append(child);
                continue;
            }
            if (!seen.contains(child->tag)) {
                seen.insert(child->tag);
                site.files << child->tag;
            }
            if (folder->kind == ProjectNodeKind::Publish)
                site.publishFiles << child->tag;
        }
    }
    return site;
}

QStringList PagesOf(const QStringList &files)
{
    QStringList pages;
    for (const QString &f : files)
        if (QFileInfo(f).suffix().toLower().contains(QLatin1String("htm")))
            pages << f;
    return pages;
}

} // namespace tw
