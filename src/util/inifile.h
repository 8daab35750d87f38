#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace tw {

// An INI file with the semantics of the classic private-profile calls: section and key names
// compare without regard to letter case; a read answers at most 255 characters and "" for what is
// missing; writing one key keeps every other section, key and comment as it was. The file is read
// with any line break and written with CR LF, replaced atomically. What is written always reads
// back as written or is refused: a value with blanks at either end, or one that looks quoted, is
// written in quotes (which the reader takes off, as the classic calls do); a line break, which
// would split the line, is refused.
class IniFile
{
public:
    static constexpr qsizetype kMaxValueLength = 255;

    IniFile() = default;
    explicit IniFile(const QString &path);

    // Reads the file; a missing file is an empty store (and not an error).
    bool load(QString *errorString = nullptr);
    bool save(QString *errorString = nullptr) const;

    QString path() const { return m_path; }
    void setPath(const QString &path) { m_path = path; }

    QString value(const QString &section, const QString &key) const;
    // The whole stored text, without the 255-character limit.
    QString fullValue(const QString &section, const QString &key) const;
    bool contains(const QString &section, const QString &key) const;
    // False, and nothing changed, when the section, key or value cannot be stored as it is.
    bool setValue(const QString &section, const QString &key, const QString &value);
    static bool canStore(const QString &section, const QString &key, const QString &value);
    void removeKey(const QString &section, const QString &key);
    void removeSection(const QString &section);
    QStringList sections() const;
    QStringList keys(const QString &section) const;

private:
    struct Line {
        QString raw;
        QString key; // empty for comments and blank lines
        QString value;
    };
    struct Section {
        QString name;
        QList<Line> lines;
        QHash<QString, qsizetype> index; // lower-case key -> line
    };
    const Line *find(const QString &section, const QString &key) const;
    void reindex(Section &s);

    QString m_path;
    QList<Line> m_preamble;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex; // lower-case name -> section
};

QString IniRead(const QString &section, const QString &key, const QString &file);
bool IniWrite(const QString &section, const QString &key, const QString &value, const QString &file);

} // namespace tw
