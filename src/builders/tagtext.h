#pragma once

#include "authoring/tagvocabulary.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>

namespace tw {

// The texts the link and font builders write. `q` is the program's quote character.
namespace TagText {

// Every run of blanks shortened to one blank, then every blank before ">" removed: what is left
// of a tag whose empty attributes were joined with blanks.
QString tidyTag(const QString &tag);

struct LinkFields
{
    QString url;
    QString text;
    QString name;   // NAME, left out when empty
    QString target; // TARGET, left out when empty
    QString status; // the status-bar text shown while the pointer is over the link; left out when empty
};
// The whole A element, tidied (the link text too).
QString linkElement(const LinkFields &link, const QString &q);

struct FontFields
{
    bool size = true;
    QString sizeText;
    bool face = true;
    QString faceText;
    bool colour = true;
    QColor colourValue = Qt::black;
    bool bold = true;
    bool italic = true;
};
// The tags put around the selection; none when no property was chosen.
std::optional<TagPair> fontTags(const FontFields &font, const QString &q);

// The font builder's size lists, and the item selected after either is filled (the fourth).
const QStringList &relativeSizes();
const QStringList &fixedSizes();
inline constexpr int kSizeSelected = 3;

} // namespace TagText

} // namespace tw
