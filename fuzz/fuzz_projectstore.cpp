// The project store: any file loads without harm, and the tree saved and loaded again is the same
// tree (sub folders come back in another order, as loading puts them in reverse).
#include "fuzzsupport.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"

#include <algorithm>

using namespace tw;

namespace {
QStringList dump(const ProjectTree &tree)
{
    QStringList out;
    QList<ProjectNode *> pending = tree.topLevel();
    while (!pending.isEmpty()) {
        ProjectNode *n = pending.takeLast();
        out << (n->parent ? n->parent->key.toLower() : QString()) + QLatin1Char('|') + n->key.toLower()
                   + QLatin1Char('|') + n->text + QLatin1Char('|') + n->tag + QLatin1Char('|')
                   + QString::number(int(n->kind));
        pending.append(n->children);
    }
    std::sort(out.begin(), out.end());
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::writeScratch("projects.dat", data, size);
    QFile::remove(path + QStringLiteral(".bak"));
    ProjectStore store(path);
    TW_FUZZ_CHECK(store.read());
    ProjectTree tree;
    CreateSpecialFolders(tree);
    const bool loaded = store.LoadProjectView(tree);
    TW_FUZZ_CHECK(loaded == !store.loadFailed());
    if (!loaded)
        return 0;
    store.SaveProjectView(tree);
    TW_FUZZ_CHECK(store.write());

    ProjectStore again(path);
    TW_FUZZ_CHECK(again.read());
    ProjectTree back;
    CreateSpecialFolders(back);
    TW_FUZZ_CHECK(again.LoadProjectView(back));
    TW_FUZZ_CHECK(dump(back) == dump(tree));
    return 0;
}
