/*
 * Tests TagVocabulary's tables and text builders: colour codes, the sixteen fixed colours, tag
 * pairs taken from captions, wrapping templates built with a chosen quote character, script
 * templates, entities and font family names.
 */
#include "authoring/tagvocabulary.h"

#include <gtest/gtest.h>

using namespace tw;
using namespace tw::TagVocabulary;

TEST(TagVocabulary, ColourCodeIsRedGreenBlue)
{
    // The value's low byte is red and its high byte blue, so 0x0080FF gives #FF8000 and 0x010203
    // gives #030201.
    const struct { quint32 value; const char *code; } cases[] = {
        {0, "#000000"}, {255, "#FF0000"}, {0x00FF00, "#00FF00"}, {0xFF0000, "#0000FF"},
        {0x0080FF, "#FF8000"}, {0x800000, "#000080"}, {0xFFFFFF, "#FFFFFF"}, {0x010203, "#030201"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColourCode(c.value), QLatin1String(c.code)) << c.value;
    EXPECT_EQ(ColourCode(QColor(255, 128, 0)), QStringLiteral("#FF8000"));
}

TEST(TagVocabulary, FixedColoursAndTheirCodes)
{
    const auto &colours = fixedColours();
    ASSERT_EQ(colours.size(), 16);
    EXPECT_EQ(colours[1].caption, QStringLiteral("Navy"));
    EXPECT_EQ(colours[1].code, QStringLiteral("#000080"));
    EXPECT_EQ(colours[6].caption, QStringLiteral("Baby Poop Yellow"));
    EXPECT_EQ(colours[7].caption, QStringLiteral("Dim Gray"));
    EXPECT_EQ(colours[7].code, QStringLiteral("#C0C0C0"));
    EXPECT_EQ(colours[15].code, QStringLiteral("#FFFFFF"));
}

TEST(TagVocabulary, TagsFromCaptions)
{
    const struct { const char *caption, *begin, *end; } cases[] = {
        {"Bold (<B>)", "<B>", "</B>"},
        {"Italic (<i>)", "<i>", "</i>"},
        {"Strike Thru (<STRIKE>)", "<STRIKE>", "</STRIKE>"},
        {"SubScript (<SUB>)", "<SUB>", "</SUB>"},
    };
    // The tag comes from inside the parentheses with its case kept, and the end tag adds a slash
    // after "<".
    for (const auto &c : cases)
        EXPECT_EQ(tagFromCaption(QLatin1String(c.caption)), (TagPair{QLatin1String(c.begin), QLatin1String(c.end)}))
            << c.caption;
    // Every font attribute caption must give a closing end tag.
    for (const QString &caption : fontAttributeCaptions())
        EXPECT_TRUE(tagFromCaption(caption).end.startsWith(QStringLiteral("</"))) << caption.toStdString();
}

TEST(TagVocabulary, WrapTextsUseTheQuoteCharacter)
{
    const QString q = QStringLiteral("\"");
    EXPECT_EQ(fontSize(QStringLiteral("+2"), q).around(QStringLiteral("S")), QStringLiteral("<FONT SIZE=\"+2\">S</FONT>"));
    EXPECT_EQ(fontColour(QStringLiteral("#000080"), q).around(QStringLiteral("S")),
              QStringLiteral("<FONT COLOR=\"#000080\">S</FONT>"));
    EXPECT_EQ(fontFace(QStringLiteral("Times New Roman"), q).around(QStringLiteral("S")),
              QStringLiteral("<FONT FACE=\"Times New Roman\">S</FONT>"));
    // The quick link's end tag is lower case and its HREF empty; the anchor uses no quotes.
    EXPECT_EQ(quickLink(q).around(QStringLiteral("S")), QStringLiteral("<A HREF=\"\">S</a>"));
    EXPECT_EQ(anchor(QStringLiteral("top")), QStringLiteral("<a name=top></a>"));
    EXPECT_EQ(comment().around(QStringLiteral("S")), QStringLiteral("<!--S-->"));
}

TEST(TagVocabulary, ScriptTemplatesHaveTheirSlashRuns)
{
    const QString q = QStringLiteral("\"");
    const QString vb = vbScript(q).around(QString());
    EXPECT_EQ(vb, QStringLiteral("<SCRIPT LANGUAGE=\"VBScript\">\r\n"
                                 "<!--////////////// Begin VBScript //////////////\r\n"
                                 "\r\n\r\n"
                                 "'//////////////// End VBScript //////////////-->\r\n"
                                 "</SCRIPT>"));
    // With empty inner text the VBScript template has six lines: the empty inner text and a blank
    // line lie between the comment markers.
    EXPECT_EQ(vb.split(QStringLiteral("\r\n")).size(), 6);
    // The inner text gets its own line after the Begin comment, followed by a blank line.
    const QString js = javaScript(q).around(QStringLiteral("S"));
    EXPECT_EQ(js, QStringLiteral("<SCRIPT LANGUAGE=\"JavaScript\">\r\n"
                                 "<!--////////////// Begin JavaScript //////////////\r\n"
                                 "S\r\n\r\n"
                                 "///////////////// End JavaScript //////////////-->\r\n"
                                 "</SCRIPT>"));
    // The runs counted, not read off the literals above.
    EXPECT_TRUE(vb.contains(QLatin1Char('\'') + QString(16, QLatin1Char('/')) + QStringLiteral(" End")));
    EXPECT_TRUE(js.contains(QLatin1Char('\n') + QString(17, QLatin1Char('/')) + QStringLiteral(" End")));
}

TEST(TagVocabulary, EntitiesHaveNoSemicolon)
{
    QStringList texts;
    for (const auto &e : entities())
        texts << e.text;
    // Each entity text ends without a semicolon.
    EXPECT_EQ(texts, (QStringList{"&gt", "&lt", "&amp", "&copy", "&reg", "&pound", "&para", "&nbsp"}));
    // The caption doubles the ampersand, which Qt menu text shows as one literal ampersand rather
    // than a mnemonic.
    EXPECT_EQ(entities()[3].caption, QStringLiteral("\u00A9 (&&copy)"));
}

// As the cases show, a bracketed foundry is dropped where the family appears in more than one
// entry and duplicates merge, so "Mono [Ours]" joins "Mono" while the lone "Odd [name]" stays
// whole; the result is sorted ignoring case.
TEST(TagVocabulary, FontFacesAreFamilyNamesSortedIgnoringCase)
{
    // Families offered by several foundries come as "family [foundry]".
    EXPECT_EQ(fontFaceNames({"Times [Adobe]", "courier", "Times [Cronyx]", "Arial", "Nimbus Sans [URW ]",
                             "Nimbus Sans [urw]", "b&w", "Mono", "Mono [Ours]", "Odd [name]"}),
              (QStringList{"Arial", "b&w", "courier", "Mono", "Nimbus Sans", "Odd [name]", "Times"}));
    // An empty list gives no names.
    EXPECT_TRUE(fontFaceNames({}).isEmpty());
}
