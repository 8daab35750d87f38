/*
 * Turns the page wizard's PageFields into the text of a new HTML page. attribute and
 * colourAttribute give a NAME=value pair wrapped in the quote string, or an empty string when the
 * box is unticked. bodyTag strings these together with single blanks and leaves the extra blanks
 * to TagText::tidyTag. build puts that BODY tag between the head lines and the closing lines.
 * isSizeKey is the typing rule for the wizard's size box.
 */
#include "pagedocument.h"

#include "authoring/tagvocabulary.h"
#include "tagtext.h"

#include <QStringList>

namespace tw::PageDocument {

namespace {
QString attribute(bool ticked, const char *name, const QString &value, const QString &q)
{
    // Example: ticked, "BACKGROUND", "sky.gif" and a double-quote q give BACKGROUND="sky.gif".
    // Unticked gives an empty string whatever the value.
    return ticked ? QLatin1String(name) + QLatin1Char('=') + q + value + q : QString();
}
QString colourAttribute(bool ticked, const char *name, const QColor &colour, const QString &q)
{
    return ticked ? attribute(true, name, TagVocabulary::ColourCode(colour), q) : QString();
}
} // namespace

QString bodyTag(const PageFields &page, const QString &q)
{
    const QString blank = QStringLiteral(" ");
    // A blank follows every slot even when the slot is empty. With only TEXT ticked, the raw
    // string has three blanks before TEXT and two before ">", and tidyTag is relied on to drop
    // them.
    return TagText::tidyTag(QStringLiteral("<BODY ") + colourAttribute(page.backColour, "BGCOLOR", page.back, q) + blank
                            + attribute(page.backImage, "BACKGROUND", page.imageName, q) + blank
                            + colourAttribute(page.textColour, "TEXT", page.text, q) + blank
                            + colourAttribute(page.linkColour, "LINK", page.link, q) + blank
                            + colourAttribute(page.visitedColour, "VLINK", page.visited, q) + QStringLiteral(">"));
}

QString build(const PageFields &page, const QString &q)
{
    auto meta = [&](const char *name, const QString &content) {
        return QStringLiteral("<META NAME=") + q + QLatin1String(name) + q + QStringLiteral(" CONTENT=") + q + content
            + q + QStringLiteral(">");
    };
    QStringList lines = {QStringLiteral("<HTML>"), QStringLiteral("<HEAD>"),
                         QStringLiteral("<TITLE>") + page.title + QStringLiteral("</TITLE>")};
    if (!page.description.isEmpty())
        lines << meta("Description", page.description);
    if (!page.keywords.isEmpty())
        lines << meta("Keywords", page.keywords);
    // The Generator META is always written. The empty string becomes a blank line between HEAD and
    // BODY.
    lines << meta("Generator", QStringLiteral("Tagwright beta numero uno")) << QStringLiteral("</HEAD>") << QString()
          << bodyTag(page, q);
    if (page.baseFont)
        lines << QStringLiteral("<BASEFONT FACE=") + q + page.fontFace + q + QStringLiteral(" SIZE=") + page.fontSize
                + QStringLiteral(">");
    if (page.backSound)
        lines << QStringLiteral("<BGSOUND SRC=") + q + page.soundName + q
                + (page.loopSound ? QStringLiteral(" LOOP=INFINITE>") : QStringLiteral(">"));
    // Five empty lines leave room for content between the BODY tags.
    for (int i = 0; i < 5; ++i)
        lines << QString();
    lines << QStringLiteral("</BODY>") << QStringLiteral("</HTML>");
    return lines.join(QStringLiteral("\r\n"));
}

bool isSizeKey(const QString &typed)
{
    // Only a single character qualifies, so "5" and "+" pass while "12" and an empty string fail.
    if (typed.size() != 1)
        return false;
    const QChar c = typed.at(0);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('+') || c == QLatin1Char('-');
}

} // namespace tw::PageDocument
