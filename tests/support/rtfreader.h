#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace tw::test {

// What an RTF reader makes of a document: its text (a paragraph mark gives "\n") and the colour
// number in force for each character.
struct RtfContent
{
    QString text;
    QList<int> colours;
    QString error; // empty when the groups balance and nothing follows the last one
};

// A small RTF reader following the format's own rules, as word processors apply them: control
// words end at the first character that is not a letter and take an optional number (a hyphen
// after the letters is read as its sign even without digits) and one blank as delimiter; carriage returns and line feeds in the file are not text; unknown
// control words are skipped; "\'hh" and text bytes are Windows-1252; "\uN" is a UTF-16 unit
// followed by one fallback character to skip; the colour table's group is not text.
RtfContent readRtf(const QByteArray &rtf);

} // namespace tw::test
