#pragma once

#include "sitetools/linkcheck.h"

namespace tw {

struct ProjectNode;

// The files of a project folder (every folder below it) and those of its Publish folder, as the
// link check takes them. `project` is a top-level project folder.
LinkCheck::Site SiteOfProject(const ProjectNode *project);

// The pages among them: the files whose extension contains "htm".
QStringList PagesOf(const QStringList &files);

} // namespace tw
