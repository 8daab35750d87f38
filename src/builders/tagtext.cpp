/*
 * Builds the HTML text that the link and font builders insert. linkElement joins every attribute
 * with a blank, even when the attribute is empty, and tidyTag then removes the spare blanks.
 * fontTags nests the FONT tag inside B, and both inside i. The two size lists feed the font
 * builder's size choices.
 */
#include "tagtext.h"

namespace tw::TagText {

QString tidyTag(const QString &tag)
{
    QString out = tag;
    // One pass turns three blanks into two, so the loop repeats until no pair of blanks is left.
    while (out.contains(QLatin1String("  ")))
        out.replace(QLatin1String("  "), QLatin1String(" "));
    // After the loop at most one blank can stand before a ">", so one replace pass removes it.
    out.replace(QLatin1String(" >"), QLatin1String(">"));
    return out;
}

QString linkElement(const LinkFields &link, const QString &q)
{
    // With only url and text filled, the parts give three blanks before ">", and tidyTag removes
    // all of them.
    const QString href = QStringLiteral("<A HREF=") + q + link.url + q;
    const QString name = link.name.isEmpty() ? QString() : QStringLiteral("NAME=") + q + link.name + q;
    const QString target = link.target.isEmpty() ? QString() : QStringLiteral("TARGET=") + q + link.target + q;
    const QString status = link.status.isEmpty()
        ? QString()
        : QStringLiteral("OnMouseOver=") + q + QStringLiteral("window.status='") + link.status + QStringLiteral("';") + q;
    const QString blank = QStringLiteral(" ");
    return tidyTag(href + blank + name + blank + target + blank + status + QStringLiteral(">") + link.text
                   + QStringLiteral("</a>"));
}

std::optional<TagPair> fontTags(const FontFields &font, const QString &q)
{
    QString open = QStringLiteral("<FONT");
    if (font.face)
        open += QStringLiteral(" FACE=") + q + font.faceText + q;
    // SIZE is written without quotes, unlike FACE and COLOR.
    if (font.size)
        open += QStringLiteral(" SIZE=") + font.sizeText;
    if (font.colour)
        open += QStringLiteral(" COLOR=") + q + TagVocabulary::ColourCode(font.colourValue) + q;
    TagPair tags{open + QStringLiteral(">"), QStringLiteral("</FONT>")};
    if (font.bold)
        tags = {QStringLiteral("<B>") + tags.begin, tags.end + QStringLiteral("</B>")};
    // Italic is applied after bold, so it ends up outermost: "<i><B><FONT ...>" and
    // "</FONT></B></i>".
    if (font.italic)
        tags = {QStringLiteral("<i>") + tags.begin, tags.end + QStringLiteral("</i>")};
    // Only begin is compared. When bold or italic is chosen, begin starts with "<B>" or "<i>", so
    // a bare "<FONT>" is kept inside the pair.
    if (tags.begin == QLatin1String("<FONT>"))
        return std::nullopt;
    return tags;
}

const QStringList &relativeSizes()
{
    // kSizeSelected picks "+1" from this list and "4" from the fixed list.
    static const QStringList sizes = {QStringLiteral("-3"), QStringLiteral("-2"), QStringLiteral("-1"),
                                      QStringLiteral("+1"), QStringLiteral("+2"), QStringLiteral("+3")};
    return sizes;
}

const QStringList &fixedSizes()
{
    static const QStringList sizes = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                                      QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    return sizes;
}

} // namespace tw::TagText
