#pragma once

#include "util/inifile.h"

#include <QString>

namespace tw {

class ProjectTree;
struct ProjectNode;

// The project store "projects.dat" and the operations that build the tree from it and write it
// back. Saving merges: the file is read again and only the keys the tree writes are replaced, so
// what anything else put there meanwhile stays.
class ProjectStore
{
public:
    static constexpr char kFileName[] = "projects.dat";
    static constexpr char kLoadErrorCaption[] = "Load Error";
    static QString loadErrorText();

    // The store in the program directory, or the given file.
    ProjectStore();
    explicit ProjectStore(const QString &path);

    QString path() const { return m_ini.path(); }
    QString backupPath() const { return path() + QStringLiteral(".bak"); }
    IniFile &ini() { return m_ini; }

    // Reads the file into memory; a missing file is an empty store.
    bool read(QString *errorString = nullptr);
    // After a load that stopped with the Load Error, keeps the untouched file as "<name>.bak"
    // (replacing an older one) unless that was done already; `notice` then says so. False when
    // the copy could not be made.
    bool keepBackup(QString *notice = nullptr, QString *errorString = nullptr);
    // Puts the values SaveProjectView / SaveProjects gave into the file as it is now, keeping the
    // backup first if it is still owed (without it nothing is written). The file is replaced whole.
    bool write(QString *notice = nullptr, QString *errorString = nullptr);

    // Recent Files, Removed and the project folders into `tree`, whose special folders exist.
    // False when loading the project folders stopped with the Load Error.
    bool LoadProjectView(ProjectTree &tree);
    bool LoadProjects(ProjectTree &tree);
    void SaveProjectView(const ProjectTree &tree);
    void SaveProjects(const ProjectTree &tree);

    bool loadFailed() const { return m_loadFailed; }

private:
    // The entries "1" .. count of a section that are present, in order (missing ones read as "").
    QStringList entries(const QString &section, qint64 count) const;
    qint64 number(const QString &section, const QString &key) const;
    // Sets a value in memory and remembers it for the next write.
    void put(const QString &section, const QString &key, const QString &value);

    struct Entry {
        QString section, key, value;
    };
    IniFile m_ini;
    QList<Entry> m_written;
    bool m_loadFailed = false;
    bool m_backupPending = false;
    bool m_unreadable = false;
};

// Reads the store into `tree` and gives the top-level project folder whose text is `project`;
// nullptr, with `problem` saying why, when the store cannot be read or holds no such project.
ProjectNode *LoadStoredProject(ProjectTree &tree, const QString &project, QString *problem);

// The leading decimal number of a text (optional blanks and sign); 0 when there is none. Saturates.
qint64 LeadingNumber(const QString &text);

} // namespace tw
