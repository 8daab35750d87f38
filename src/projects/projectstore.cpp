/*
 * Reads and writes the project store, an INI-style file, and rebuilds the project tree from it or
 * saves the tree into it. read loads the whole file into an IniFile. LoadProjectView fills Recent
 * Files, Removed and the numbered project folders, hanging sub folders level by level on their
 * stored PARENT key. Saving goes through put, which changes the in-memory copy and records the
 * change. write reloads the file, replays only those records and saves, so keys written meanwhile
 * by anything else survive. A load that stopped part way makes the next write keep a .bak copy
 * first, and a file that could not be read is never written.
 */
#include "projectstore.h"

#include "projecttree.h"
#include "platform/apppaths.h"
#include "util/utility.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace tw {

namespace {
const QString kSettings = QStringLiteral("Settings");
const QString kChildren = QStringLiteral("Children");
const QString kText = QStringLiteral("TEXT");
const QString kParent = QStringLiteral("PARENT");
const QString kUserDefined = QStringLiteral("UserDefined");
// The special folders' keys serve as both section names and Settings key names.
const QString kRecent = QLatin1String(ProjectTree::kRecentKey);
const QString kRemoved = QLatin1String(ProjectTree::kRemovedKey);

// A stored child entry names a folder when it begins with "new"; file paths never do.
bool namesFolder(const QString &entry) { return entry.startsWith(QLatin1String("new")); }

QString projectKey(qint64 i) { return QStringLiteral("new") + QString::number(i); }
} // namespace

qint64 LeadingNumber(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    // The magnitude is capped at 2^62, so negation stays in range. "99999999999999999999" gives
    // 4611686018427387904.
    constexpr qint64 kLimit = qint64(1) << 62;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // Checked before the step, which would overflow past the limit.
        if (value > (kLimit - digit) / 10) {
            value = kLimit;
            break;
        }
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

QString ProjectStore::loadErrorText()
{
    return QStringLiteral("An error occured while trying to load your project profile... The file is located in the "
                          "same directory as this program and is named 'projects.dat'")
           + QLatin1Char('\r')
           + QStringLiteral("If you tampered with this file you will probably have to delete it and start all over "
                            "again..");
}

ProjectStore::ProjectStore() : m_ini(AppPaths::dataFile(QLatin1String(kFileName))) {}

ProjectStore::ProjectStore(const QString &path) : m_ini(path) {}

bool ProjectStore::read(QString *errorString)
{
    // Each read starts over: the load flags and any recorded writes from before are dropped.
    m_loadFailed = false;
    m_backupPending = false;
    m_written.clear();
    // A store that is there but cannot be read is never overwritten with what little was loaded.
    m_unreadable = !m_ini.load(errorString);
    return !m_unreadable;
}

bool ProjectStore::keepBackup(QString *notice, QString *errorString)
{
    if (!m_backupPending)
        return true;
    // Loading stopped part way: what was never loaded would be overwritten by the next save, so
    // the store as the user left it is kept beside it first.
    if (QFileInfo::exists(path())) {
        QFile f(path());
        if (!f.open(QIODevice::ReadOnly) || !WriteFileBytes(backupPath(), f.readAll(), errorString)) {
            // When open failed, or WriteFileBytes left no text, the QFile's error text is
            // reported.
            if (errorString && errorString->isEmpty())
                *errorString = f.errorString();
            return false;
        }
        if (notice)
            *notice = QStringLiteral("The project profile could not be loaded completely; the original was kept as ")
                      + QFileInfo(backupPath()).fileName() + QLatin1Char('.');
    }
    m_backupPending = false;
    return true;
}

bool ProjectStore::write(QString *notice, QString *errorString)
{
    // A store that failed to read is refused here every time until a later read succeeds.
    if (m_unreadable) {
        if (errorString)
            *errorString = QFileInfo(path()).fileName()
                           + QStringLiteral(" could not be read when Tagwright started, so it was left as it was.");
        return false;
    }
    if (!keepBackup(notice, errorString))
        return false; // nothing of the user's store may be lost
    // Another program, or another copy of this one, may have written the file since it was read.
    IniFile current(path());
    if (!current.load(errorString))
        return false;
    // Replays in the order the values were put, so a later put of the same key wins.
    for (const Entry &e : std::as_const(m_written))
        current.setValue(e.section, e.key, e.value);
    if (!current.save(errorString))
        return false;
    // The saved copy becomes the in-memory store and the record is emptied. A second write with no
    // new puts just reloads and saves the file.
    m_ini = current;
    m_written.clear();
    return true;
}

void ProjectStore::put(const QString &section, const QString &key, const QString &value)
{
    // Recorded only when setValue returns true, so write replays just those entries.
    if (m_ini.setValue(section, key, value))
        m_written.append({section, key, value});
}

qint64 ProjectStore::number(const QString &section, const QString &key) const
{
    return LeadingNumber(m_ini.value(section, key));
}

QStringList ProjectStore::entries(const QString &section, qint64 count) const
{
    // Only the entries present are visited: a missing one reads as "" and adds nothing, so a huge
    // count costs no more than the entries the file really holds.
    QStringList values;
    if (count <= 0)
        return values;
    QList<qint64> present;
    for (const QString &k : m_ini.keys(section)) {
        bool ok = false;
        const qint64 i = k.toLongLong(&ok);
        // Only canonical keys from 1 to count are used. "01", "+1" and "0" are skipped because
        // QString::number must give the key back.
        if (ok && i >= 1 && i <= count && QString::number(i) == k)
            present.append(i);
    }
    // Sorted numerically, with repeats removed. With count 5, keys "10", "2" and "1" give entries
    // 1 and 2.
    std::sort(present.begin(), present.end());
    present.erase(std::unique(present.begin(), present.end()), present.end());
    values.reserve(present.size());
    for (qint64 i : std::as_const(present))
        values.append(m_ini.fullValue(section, QString::number(i)));
    return values;
}

bool ProjectStore::LoadProjectView(ProjectTree &tree)
{
    // Recent Files and Removed are filled first, each bounded by its count in Settings.
    // AddFileNode skips duplicate and unusable paths.
    for (const QString &v : entries(kRecent, number(kSettings, kRecent)))
        AddFileNode(kRecent, v, tree);
    for (const QString &v : entries(kRemoved, number(kSettings, kRemoved)))
        AddFileNode(kRemoved, v, tree);
    return LoadProjects(tree);
}

bool ProjectStore::LoadProjects(ProjectTree &tree)
{
    // Projects go in front of Removed when it exists, which keeps them between Recent Files and
    // Removed.
    ProjectNode *removed = tree.removedFolder();
    int loaded = 0;
    auto fail = [&] {
        // The tree keeps what was added; the count follows the project folders really there.
        tree.setProjectCount(loaded);
        m_loadFailed = true;
        // Makes the next write keep the untouched file as a backup first.
        m_backupPending = true;
        return false;
    };

    // The tree counts its project folders in an int.
    qint64 count = qBound(qint64(0), number(kSettings, kUserDefined), qint64(std::numeric_limits<int>::max()));
    if (count > 0) {
        // A count beyond the last stored project folder is lowered to it.
        qint64 highest = 0;
        // Considers sections "new<i>" in any letter case with a canonical i from 1 to count. With
        // UserDefined 5 and sections new1 and new3, count becomes 3, and new2 is still created
        // from whatever its section gives.
        for (const QString &s : m_ini.sections()) {
            if (!s.startsWith(QLatin1String("new"), Qt::CaseInsensitive))
                continue;
            bool ok = false;
            const qint64 i = s.mid(3).toLongLong(&ok);
            if (ok && i >= 1 && i <= count && QString::number(i) == s.mid(3))
                highest = qMax(highest, i);
        }
        count = highest;
    }

    // With no stored project, a default project 1 is made. Without a Removed folder this counts as
    // a failed load.
    if (count == 0) {
        tree.setProjectCount(1);
        if (!removed)
            return fail();
        if (!AddProjectFolder(tree, 1))
            return fail();
        return true;
    }

    // Set before loading, so the tree's count matches; fail lowers it to the projects really
    // added.
    tree.setProjectCount(int(count));
    for (qint64 i = 1; i <= count; ++i) {
        const QString k = projectKey(i);
        ProjectNode *project = removed ? tree.add(removed, ProjectTree::Previous, k, m_ini.fullValue(k, kText),
                                                  ProjectNodeKind::Folder)
                                       : tree.add(nullptr, ProjectTree::Child, k, m_ini.fullValue(k, kText),
                                                  ProjectNodeKind::Folder);
        if (!project)
            return fail();
        ++loaded;

        QStringList pending;
        for (const QString &v : entries(k, number(k, kChildren))) {
            if (namesFolder(v))
                pending.append(v);
            else
                AddFileNode(k, v, tree);
        }
        // Level by level: each folder goes in front of its parent's children, which are already
        // there, so sub folders end up above the files, in the reverse of their stored order.
        // Every folder can be added once only, so a cyclic store ends with the Load Error.
        while (!pending.isEmpty()) {
            const QStringList level = pending;
            pending.clear();
            for (const QString &f : level) {
                const QString p = m_ini.fullValue(f, kParent);
                ProjectNode *parent = tree.node(p);
                // The parent must already be in the tree and able to hold folders, otherwise
                // loading stops.
                if (!parent || !parent->holdsFolders())
                    return fail();
                // A folder becomes Publish when its key contains "publish" and its parent's does
                // not, as with "new1publish" under "new1". Folders inside it stay plain folders.
                const ProjectNodeKind kind = (!p.contains(QLatin1String("publish")) && f.contains(QLatin1String("publish")))
                                                 ? ProjectNodeKind::Publish
                                                 : ProjectNodeKind::Folder;
                const QString text = m_ini.fullValue(f, kText);
                ProjectNode *n = parent->children.isEmpty()
                                     ? tree.add(parent, ProjectTree::Child, f, text, kind)
                                     : tree.add(parent->firstChild(), ProjectTree::First, f, text, kind);
                if (!n)
                    return fail();
                for (const QString &v : entries(f, number(f, kChildren))) {
                    if (namesFolder(v))
                        pending.append(v);
                    else
                        AddFileNode(f, v, tree);
                }
            }
        }
    }
    return true;
}

// Builds the tree from the default store and returns the first top-level plain folder whose text
// matches. `problem` must not be null.
ProjectNode *LoadStoredProject(ProjectTree &tree, const QString &project, QString *problem)
{
    ProjectStore store;
    QString error;
    if (!store.read(&error)) {
        *problem = QStringLiteral("the project store could not be read: ") + error;
        return nullptr;
    }
    CreateSpecialFolders(tree);
    // The load result is not checked, so a partly loaded store still yields any project that got
    // in.
    store.LoadProjectView(tree);
    for (ProjectNode *top : tree.topLevel()) {
        if (top->text == project && top->kind == ProjectNodeKind::Folder)
            return top;
    }
    *problem = QStringLiteral("there is no project \"%1\"").arg(project);
    return nullptr;
}

void ProjectStore::SaveProjectView(const ProjectTree &tree)
{
    // Writes each child's path under "1" .. "n". Entries past n from a longer earlier list remain
    // in the file, but the count in Settings stops reading before them.
    const auto writeFolder = [&](ProjectNode *folder, const QString &section) {
        if (!folder)
            return;
        for (qsizetype j = 0; j < folder->children.size(); ++j)
            put(section, QString::number(j + 1), folder->children.at(j)->tag);
    };
    ProjectNode *recent = tree.recentFiles();
    ProjectNode *removed = tree.removedFolder();
    if (recent)
        put(kSettings, kRecent, QString::number(recent->children.size()));
    if (removed)
        put(kSettings, kRemoved, QString::number(removed->children.size()));
    writeFolder(recent, kRecent);
    writeFolder(removed, kRemoved);
    SaveProjects(tree);
}

void ProjectStore::SaveProjects(const ProjectTree &tree)
{
    put(kSettings, kUserDefined, QString::number(tree.projectCount()));
    QList<ProjectNode *> pending;
    // Children are numbered by position: files store their path, folders their key. Loading tells
    // the two apart by the leading "new" that folder keys carry.
    const auto writeChildren = [&](ProjectNode *folder, QList<ProjectNode *> &next) {
        for (qsizetype j = 0; j < folder->children.size(); ++j) {
            ProjectNode *c = folder->children.at(j);
            if (c->isFile()) {
                put(folder->key, QString::number(j + 1), c->tag);
            } else {
                put(folder->key, QString::number(j + 1), c->key);
                next.append(c);
            }
        }
    };
    // Project folders are looked up by key "new1" .. "new<count>"; a missing one is skipped.
    for (int i = 1; i <= tree.projectCount(); ++i) {
        ProjectNode *n = tree.node(projectKey(i));
        if (!n)
            continue;
        put(n->key, kChildren, QString::number(n->children.size()));
        put(n->key, kText, n->text);
        writeChildren(n, pending);
    }
    // Breadth first, like loading. Only sub folders get PARENT, which the loader needs to hang
    // them on it.
    while (!pending.isEmpty()) {
        const QList<ProjectNode *> level = pending;
        pending.clear();
        for (ProjectNode *f : level) {
            put(f->key, kChildren, QString::number(f->children.size()));
            put(f->key, kText, f->text);
            put(f->key, kParent, f->parent ? f->parent->key : QString());
            writeChildren(f, pending);
        }
    }
}

} // namespace tw
