#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

// A begin and an end text put around the selection.
struct TagPair
{
    QString begin;
    QString end;

    QString around(const QString &selected) const { return begin + selected + end; }
    bool operator==(const TagPair &other) const = default;
};

// The texts the HTML commands insert. `q` is the program's quote character.
namespace TagVocabulary {

// "#RRGGBB" for a colour value holding red in its lowest byte, green next, blue in the third.
QString ColourCode(quint32 value);
QString ColourCode(const QColor &colour);

struct NamedColour
{
    QString caption;
    QString code;
};
// The "Font Colors" items, in menu order.
const QList<NamedColour> &fixedColours();
// The "Font Sizes" items, in menu order.
const QStringList &fontSizes();
// The "Font Attributes" captions, in menu order; each carries its tag in brackets.
const QStringList &fontAttributeCaptions();

// The font-face menu's names from the installed font families: each family once, by its own name
// (a family installed from several foundries is listed as "family [foundry]"), sorted ignoring case.
QStringList fontFaceNames(const QStringList &families);

// The tag in a caption such as "Bold (<B>)", and its end tag "</B>".
TagPair tagFromCaption(const QString &caption);

TagPair fontFace(const QString &fontName, const QString &q);
TagPair fontColour(const QString &colourCode, const QString &q);
TagPair fontSize(const QString &size, const QString &q);
TagPair blink();
TagPair marquee();
TagPair quickLink(const QString &q);
TagPair comment();
TagPair vbScript(const QString &q);
TagPair javaScript(const QString &q);
QString anchor(const QString &name);
QString lineBreak();
QString horizontalRule();

// The entity commands of the "&mISC" menu (written without a closing semicolon).
struct Entity
{
    const char *objectName;
    QString caption;
    QString text;
};
const QList<Entity> &entities();

// The "Quick Anchor" prompt.
QString anchorPrompt();
QString anchorCaption();

} // namespace TagVocabulary

} // namespace tw
