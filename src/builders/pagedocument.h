#pragma once

#include <QColor>
#include <QString>

namespace tw {

// What the page wizard gathered; a part whose box is clear is left out of the page.
struct PageFields
{
    QString title;
    QString description;
    QString keywords;

    bool baseFont = false;
    QString fontFace;
    QString fontSize;

    bool textColour = false, linkColour = false, visitedColour = false, backColour = false;
    QColor text, link, visited, back;

    bool backImage = false;
    QString imageName; // the file name only, as the page refers to it
    bool backSound = false;
    QString soundName;
    bool loopSound = false;
};

namespace PageDocument {

// The starting colour of the wizard's swatches.
inline const QColor kSwatchColour = QColor(224, 224, 224);

// The BODY tag, tidied: blanks of the parts left out are dropped.
QString bodyTag(const PageFields &page, const QString &q);
// The whole page: lines joined with CR LF, no line end after the last.
QString build(const PageFields &page, const QString &q);

// The only characters the size box takes from the keyboard: digits, "+" and "-".
bool isSizeKey(const QString &typed);

} // namespace PageDocument

} // namespace tw
