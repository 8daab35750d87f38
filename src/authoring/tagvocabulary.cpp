/*
 * Builds the fixed texts that the HTML menu commands and builders insert: tag pairs put around a
 * selection, single tags, colour codes, menu lists and prompt texts. Most functions assemble a
 * TagPair from literals and the caller's quote character `q`, so one setting decides how every
 * attribute value is quoted. Nothing here touches the editor. The menu lists are function-local
 * statics, built on first use and returned by reference, so every caller shares one copy for the
 * program's life.
 */
#include "tagvocabulary.h"

#include "util/colourvalue.h"

#include <QHash>

#include <algorithm>

namespace tw::TagVocabulary {

namespace {
// Line break put inside the script blocks: CR followed by LF.
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

// Example: 0x0000FF, with red in the lowest byte, pads to "0000FF" and reorders to "#FF0000", and
// 0x123456 gives "#563412". Padding to six digits keeps the byte positions fixed for small values,
// so 0x80 gives "#800000". The digits are upper case.
QString ColourCode(quint32 value)
{
    // Six hex digits of the value read as blue, green, red; the code puts red first.
    const QString hex = QString::number(value, 16).toUpper().rightJustified(6, QLatin1Char('0'));
    return QLatin1Char('#') + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}

QString ColourCode(const QColor &colour)
{
    // Goes through colourValue and the overload above, so both forms share one digit order.
    return ColourCode(colourValue(colour.red(), colour.green(), colour.blue()));
}

const QList<NamedColour> &fixedColours()
{
    // Sixteen entries in menu order; each code is a "#RRGGBB" text of the form ColourCode gives.
    static const QList<NamedColour> colours = {
        {QStringLiteral("Black"), QStringLiteral("#000000")},
        {QStringLiteral("Navy"), QStringLiteral("#000080")},
        {QStringLiteral("Pine Green"), QStringLiteral("#008000")},
        {QStringLiteral("Teal"), QStringLiteral("#008080")},
        {QStringLiteral("Maroon"), QStringLiteral("#800000")},
        {QStringLiteral("Dark Purple"), QStringLiteral("#800080")},
        {QStringLiteral("Baby Poop Yellow"), QStringLiteral("#808000")},
        {QStringLiteral("Dim Gray"), QStringLiteral("#C0C0C0")},
        {QStringLiteral("Gray"), QStringLiteral("#808080")},
        {QStringLiteral("Blue"), QStringLiteral("#0000FF")},
        {QStringLiteral("Green"), QStringLiteral("#00FF00")},
        {QStringLiteral("Aqua"), QStringLiteral("#00FFFF")},
        {QStringLiteral("Red"), QStringLiteral("#FF0000")},
        {QStringLiteral("Purple"), QStringLiteral("#FF00FF")},
        {QStringLiteral("Yellow"), QStringLiteral("#FFFF00")},
        {QStringLiteral("White"), QStringLiteral("#FFFFFF")},
    };
    return colours;
}

const QStringList &fontSizes()
{
    // Signed steps, larger first; fontSize puts the chosen text into the SIZE attribute unchanged.
    static const QStringList sizes = {QStringLiteral("+3"), QStringLiteral("+2"), QStringLiteral("+1"),
                                      QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3")};
    return sizes;
}

const QStringList &fontAttributeCaptions()
{
    // tagFromCaption takes each tag from the text in brackets, so a caption and its tag stay in
    // step.
    static const QStringList captions = {
        QStringLiteral("Bold (<B>)"),       QStringLiteral("Italic (<i>)"),
        QStringLiteral("Underline (<U>)"),  QStringLiteral("Strike Thru (<STRIKE>)"),
        QStringLiteral("SuperScript (<SUP>)"), QStringLiteral("SubScript (<SUB>)"),
    };
    return captions;
}

QStringList fontFaceNames(const QStringList &families)
{
    // A family from several foundries is listed once per foundry; a family listed once keeps its
    // name even when that ends in brackets.
    auto base = [](const QString &family) {
        // Only a name ending in "]" is split, at its last " [", and only when that opener is not
        // at the start: "Foo [Bar]" gives "Foo", while " [Bar]" stays whole.
        const qsizetype open = family.endsWith(QLatin1Char(']')) ? family.lastIndexOf(QStringLiteral(" [")) : -1;
        return open > 0 ? family.left(open) : family;
    };
    QHash<QString, int> listings;
    // Counts how many input families share each base name; only a count above one drops the
    // bracket part. Example: "Foo [A]", "Foo [B]" and "Bar [C]" count Foo 2 and Bar 1, giving
    // "Foo", "Foo" and "Bar [C]".
    for (const QString &family : families)
        ++listings[base(family)];
    QStringList names;
    names.reserve(families.size());
    for (const QString &family : families)
        names.append(listings.value(base(family)) > 1 ? base(family) : family);
    // Names equal but for case sort by their exact form, so repeats stand side by side.
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    // std::unique removes only exact, adjacent repeats, which the sort has grouped, so "Foo" and
    // "foo" both stay; the example above ends as "Bar [C]", "Foo".
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

TagPair tagFromCaption(const QString &caption)
{
    // The tag runs from just after the first "(" to the end, less the last character, which is
    // taken to be ")": "Bold (<B>)" gives "<B>". A caption without "(" keeps everything but its
    // last character.
    const qsizetype open = caption.indexOf(QLatin1Char('('));
    QString begin = open < 0 ? caption : caption.mid(open + 1);
    begin.chop(1);
    // An empty pair for a caption that leaves nothing, such as "x" or "x()"; otherwise the end tag
    // puts "/" after the first character, so "<B>" becomes "</B>".
    if (begin.isEmpty())
        return {};
    return {begin, begin.left(1) + QLatin1Char('/') + begin.mid(1)};
}

TagPair fontFace(const QString &fontName, const QString &q)
{
    // The value goes between two `q`s; an empty `q` leaves it unquoted, as in <FONT FACE=Name>.
    return {QStringLiteral("<FONT FACE=") + q + fontName + q + QLatin1Char('>'), QStringLiteral("</FONT>")};
}

TagPair fontColour(const QString &colourCode, const QString &q)
{
    return {QStringLiteral("<FONT COLOR=") + q + colourCode + q + QLatin1Char('>'), QStringLiteral("</FONT>")};
}

TagPair fontSize(const QString &size, const QString &q)
{
    return {QStringLiteral("<FONT SIZE=") + q + size + q + QLatin1Char('>'), QStringLiteral("</FONT>")};
}

TagPair blink() { return {QStringLiteral("<BLINK>"), QStringLiteral("</BLINK>")}; }
TagPair marquee() { return {QStringLiteral("<MARQUEE>"), QStringLiteral("</MARQUEE>")}; }

TagPair quickLink(const QString &q)
{
    // HREF gets an empty value, two `q`s side by side; the end tag is written in lower case.
    return {QStringLiteral("<A HREF=") + q + q + QLatin1Char('>'), QStringLiteral("</a>")};
}

TagPair comment() { return {QStringLiteral("<!--"), QStringLiteral("-->")}; }

TagPair vbScript(const QString &q)
{
    const QString slashes14(14, QLatin1Char('/'));
    // The begin text opens the SCRIPT tag and then an HTML comment that holds the script body. The
    // end text closes that comment with "-->" on a line starting with the apostrophe, VBScript's
    // comment mark, so the script engine skips it, and then closes the SCRIPT tag. Two CR LFs open
    // the end text, so the selection is followed by a line break and a blank line.
    return {QStringLiteral("<SCRIPT LANGUAGE=") + q + QStringLiteral("VBScript") + q + QLatin1Char('>') + kCrLf
                + QStringLiteral("<!--") + slashes14 + QStringLiteral(" Begin VBScript ") + slashes14 + kCrLf,
            kCrLf + kCrLf + QLatin1Char('\'') + QString(16, QLatin1Char('/')) + QStringLiteral(" End VBScript ")
                + slashes14 + QStringLiteral("-->") + kCrLf + QStringLiteral("</SCRIPT>")};
}

TagPair javaScript(const QString &q)
{
    const QString slashes14(14, QLatin1Char('/'));
    // Laid out as in vbScript, except that the end line starts with slashes, "//" being
    // JavaScript's line comment, here 17 in place of an apostrophe and 16.
    return {QStringLiteral("<SCRIPT LANGUAGE=") + q + QStringLiteral("JavaScript") + q + QLatin1Char('>') + kCrLf
                + QStringLiteral("<!--") + slashes14 + QStringLiteral(" Begin JavaScript ") + slashes14 + kCrLf,
            kCrLf + kCrLf + QString(17, QLatin1Char('/')) + QStringLiteral(" End JavaScript ") + slashes14
                + QStringLiteral("-->") + kCrLf + QStringLiteral("</SCRIPT>")};
}

QString anchor(const QString &name)
{
    // The name is written without quotes, whatever the quote character, and nothing goes between
    // the tags.
    return QStringLiteral("<a name=") + name + QStringLiteral("></a>");
}

QString lineBreak() { return QStringLiteral("<BR>"); }
QString horizontalRule() { return QStringLiteral("<HR>"); }

const QList<Entity> &entities()
{
    // In the captions "&&" shows as one "&" in a Qt menu, where a single "&" would mark the
    // shortcut letter; the inserted texts end without a semicolon.
    static const QList<Entity> list = {
        {"tagGT", QStringLiteral("> (&&gt)"), QStringLiteral("&gt")},
        {"tagLT", QStringLiteral("< (&&lt)"), QStringLiteral("&lt")},
        {"tagAMP", QStringLiteral("&& (&&amp)"), QStringLiteral("&amp")},
        {"tagCOPYRIGHT", QStringLiteral("\u00A9 (&&copy)"), QStringLiteral("&copy")},
        {"tagREGISTERED", QStringLiteral("\u00AE (&&reg)"), QStringLiteral("&reg")},
        {"tagPOUND", QStringLiteral("\u00A3 (&&pound)"), QStringLiteral("&pound")},
        {"tagPARA", QStringLiteral("\u00B6 (&&para)"), QStringLiteral("&para")},
        {"tagnbsp", QStringLiteral("Non Breaking Space (&&nbsp)"), QStringLiteral("&nbsp")},
    };
    return list;
}

QString anchorPrompt()
{
    // A lone CR separates the example from the instruction.
    return QStringLiteral("Enter a name for this anchor.. You can reference the anchor by using the a tag "
                          "as follows. \r<a href=#anchorname>TEXT</a>");
}

QString anchorCaption() { return QStringLiteral("Quick Anchor"); }

} // namespace TagVocabulary
