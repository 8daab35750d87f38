#pragma once

#include "authoring/customtags.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What the options dialog edits, without its widgets: the new-file template, the custom tag list,
// the file-type list and the checks on what the user typed.
namespace tw {

namespace TemplateFile {
QString path();
// The box's text as the file stores it: line breaks at the end cut, exactly one CR LF added.
// 8-bit text when every character has a byte, else UTF-8 (which the template reader takes as such);
// `asUtf8` keeps a file that was UTF-8 in UTF-8.
QByteArray bytesFor(const QString &text, bool asUtf8);
// The file's text, and whether it was UTF-8; false (text empty) when it cannot be read.
bool read(const QString &filePath, QString *text, bool *wasUtf8);
} // namespace TemplateFile

// The Custom Tags page's working copy: entries sorted by name ignoring letter case, at most one
// per name (compared ignoring case).
class CustomTagList
{
public:
    // Reads the file. Lines from the first one without a name separator on cannot be edited; they
    // are kept as they are and written back after the entries. Entries whose names repeat one
    // already read (ignoring case) are dropped and counted.
    void load(const QString &filePath);
    // Replaces the file at once; false with the reason when it could not be written (the old file
    // then stays whole).
    bool save(const QString &filePath, QString *errorString) const;
    QByteArray fileBytes() const;

    const QList<CustomTag> &entries() const { return m_entries; }
    QStringList names() const;
    int indexOf(const QString &name) const; // ignoring case; -1 when absent
    // Inserts in sorted place; returns the index. The name must not be taken.
    int insert(const CustomTag &tag);
    void update(int index, const QString &begin, const QString &end);
    void remove(int index);

    int droppedDuplicates() const { return m_droppedDuplicates; }
    const QStringList &keptLines() const { return m_keptLines; }

private:
    QList<CustomTag> m_entries;
    QStringList m_keptLines;
    int m_droppedDuplicates = 0;
};

// Why a custom tag typed on the page cannot be stored, or empty when it can. The name and texts
// must not hold a separator, a line break or a character the 8-bit file has no byte for.
QString CustomTagProblem(const CustomTag &tag);

namespace FileTypes {
// The association list as the page's entries (`LoadAss`), and back (`SaveAss`).
QStringList entries(const QString &associations);
QString associations(const QStringList &entries);
// The extension "Add" makes of the typed text: blanks trimmed, a dot put in front where missing.
// Empty when the text cannot be an extension (only a dot, or a blank, a wildcard or a path
// separator inside, which would not survive the space-separated list or never match a file).
QString normalise(const QString &typed);
bool contains(const QStringList &entries, const QString &extension); // ignoring case
} // namespace FileTypes

namespace PublishCheck {
// Empty, or a number from 1 to 65535 (empty means the protocol's default port).
bool portOk(const QString &text, int *port);
// A remote directory goes into FTP commands: no line breaks or other control characters.
bool directoryOk(const QString &dir);
} // namespace PublishCheck

} // namespace tw
