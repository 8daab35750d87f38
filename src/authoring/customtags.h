#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

// A user-defined wrap command: the menu caption and the texts put before and after the selection.
struct CustomTag
{
    QString name;
    QString begin;
    QString end;
    bool operator==(const CustomTag &other) const = default;
};

// The custom tag file "ct.dat": one tag per line, name + dagger + begin text + double dagger +
// end text, 8-bit text (the separators are the bytes 0x86 and 0x87) with CR LF line breaks.
namespace CustomTagFile {

inline constexpr char16_t kDagger = u'\u2020';
inline constexpr char16_t kDoubleDagger = u'\u2021';

QString path();

// The usable lines of the file: blanks trimmed from both ends, lines shorter than two characters
// dropped, sorted ignoring letter case. The byte 0x1A ends the text. `ok` is false when the file is
// missing or unreadable.
QStringList readLines(const QString &filePath, bool *ok = nullptr);
// The same for text already read; any line break style.
QStringList sortedLines(const QString &text);

// Splits a line. False when it has no dagger. A line without a double dagger after its dagger
// takes the whole rest as the begin text and has no end text.
bool parseLine(const QString &line, CustomTag *tag);

// The menu's tags, in the lines' order, up to (not including) the first line without a dagger.
QList<CustomTag> menuTags(const QStringList &lines);

// One line as the file stores it, CR LF included. False (with `line` untouched) when the tag holds
// a character the 8-bit file cannot store.
bool formatLine(const CustomTag &tag, QByteArray *line);

} // namespace CustomTagFile

} // namespace tw
