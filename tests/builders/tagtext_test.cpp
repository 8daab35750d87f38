/*
 * Table-driven tests fix what TagText's builders produce: linkElement turns link fields into an
 * anchor tag using a given quote character, fontTags turns ticked font properties into a begin/end
 * tag pair or nothing, and two size lists share one preselected index. Each table is walked in a
 * single loop, with the case's description streamed into any failure message. Q, a double quote,
 * is the quote character everywhere except where a test passes its own.
 */
#include "builders/tagtext.h"

#include <gtest/gtest.h>

using namespace tw;

namespace {

const QString Q = QStringLiteral("\"");

TEST(LinkElement, EmptyPartsLeaveNoBlanksAndTheTextIsTidiedToo)
{
    // Link fields run url, text, name, target, status, as the expected tags show; an empty field
    // drops its attribute entirely.
    const struct {
        const char *what;
        TagText::LinkFields link;
        QString expected;
    } cases[] = {
        {"url and text only", {"u", "t", "", "", ""}, "<A HREF=\"u\">t</a>"},
        {"name", {"u", "t", "n", "", ""}, "<A HREF=\"u\" NAME=\"n\">t</a>"},
        {"target", {"u", "t", "", "frame", ""}, "<A HREF=\"u\" TARGET=\"frame\">t</a>"},
        {"status", {"u", "t", "", "", "s"}, "<A HREF=\"u\" OnMouseOver=\"window.status='s';\">t</a>"},
        {"everything", {"u", "t", "n", "x", "s"},
         "<A HREF=\"u\" NAME=\"n\" TARGET=\"x\" OnMouseOver=\"window.status='s';\">t</a>"},
        {"name and status, no target", {"u", "t", "n", "", "s"},
         "<A HREF=\"u\" NAME=\"n\" OnMouseOver=\"window.status='s';\">t</a>"},
        {"no text", {"u", "", "", "", ""}, "<A HREF=\"u\"></a>"},
        {"two blanks in the text", {"u", "a  b", "", "", ""}, "<A HREF=\"u\">a b</a>"},
        {"five blanks in the text", {"u", "a     b", "", "", ""}, "<A HREF=\"u\">a b</a>"},
        {"blank before > in the text", {"u", "a > b", "", "", ""}, "<A HREF=\"u\">a> b</a>"},
        {"blanks before > in the text", {"u", "a   >b", "", "", ""}, "<A HREF=\"u\">a>b</a>"},
        {"blanks at the text's ends", {"u", "  t  ", "", "", ""}, "<A HREF=\"u\"> t </a>"},
        {"blank ending the status", {"u", "t", "", "", "go "}, "<A HREF=\"u\" OnMouseOver=\"window.status='go ';\">t</a>"},
    };
    // Only the text is tidied: runs of blanks shrink to one and blanks before > vanish, so "a
    // >b" gives "a>b", while the status keeps its trailing blank.
    for (const auto &c : cases)
        EXPECT_EQ(TagText::linkElement(c.link, Q), c.expected) << c.what;
}

TEST(LinkElement, UsesTheGivenQuoteCharacter)
{
    // The given quote wraps every attribute value, even the OnMouseOver value, whose inner 's'
    // quotes are unchanged.
    EXPECT_EQ(TagText::linkElement({"u", "t", "n", "", "s"}, QStringLiteral("'")),
              QStringLiteral("<A HREF='u' NAME='n' OnMouseOver='window.status='s';'>t</a>"));
}

TEST(FontTags, TickedPropertiesInTheirOrder)
{
    using F = TagText::FontFields;
    // Texts and colour are fixed here so each case differs only in its ticks; cases overwrite a
    // field where they need another value.
    auto fields = [](bool size, bool face, bool colour, bool bold, bool italic) {
        F f;
        f.size = size;
        f.sizeText = QStringLiteral("+1");
        f.face = face;
        f.faceText = QStringLiteral("Serif Sans");
        f.colour = colour;
        f.colourValue = Qt::black;
        f.bold = bold;
        f.italic = italic;
        return f;
    };
    F red = fields(false, false, true, false, false);
    red.colourValue = QColor(255, 0, 0);
    F fixed = fields(true, false, false, false, false);
    fixed.sizeText = QStringLiteral("4");
    F blueish = fields(false, false, true, false, false);
    // Colour is written as uppercase #RRGGBB, so (0x12, 0x34, 0xAB) becomes #1234AB.
    blueish.colourValue = QColor(0x12, 0x34, 0xAB);
    // Expected nesting is italic outermost, then bold, then FONT with FACE, SIZE, COLOR in that
    // order; end tags close in reverse, and SIZE is unquoted.
    const struct {
        const char *what;
        F font;
        QString begin, end;
    } cases[] = {
        {"initial settings", fields(true, true, true, true, true),
         "<i><B><FONT FACE=\"Serif Sans\" SIZE=+1 COLOR=\"#000000\">", "</FONT></B></i>"},
        {"bold only", fields(false, false, false, true, false), "<B><FONT>", "</FONT></B>"},
        {"italic only", fields(false, false, false, false, true), "<i><FONT>", "</FONT></i>"},
        {"fixed size only", fixed, "<FONT SIZE=4>", "</FONT>"},
        {"face only", fields(false, true, false, false, false), "<FONT FACE=\"Serif Sans\">", "</FONT>"},
        {"red", red, "<FONT COLOR=\"#FF0000\">", "</FONT>"},
        {"digits in red, green, blue order", blueish, "<FONT COLOR=\"#1234AB\">", "</FONT>"},
    };
    for (const auto &c : cases) {
        const auto tags = TagText::fontTags(c.font, Q);
        // Stops this test before dereferencing an empty result.
        ASSERT_TRUE(tags) << c.what;
        EXPECT_EQ(tags->begin, c.begin) << c.what;
        EXPECT_EQ(tags->end, c.end) << c.what;
    }
}

TEST(FontTags, NothingTickedIsNoTag)
{
    TagText::FontFields none;
    none.size = none.face = none.colour = none.bold = none.italic = false;
    // Nothing ticked yields no result at all rather than an empty pair of tags.
    EXPECT_FALSE(TagText::fontTags(none, Q));
}

TEST(FontSizes, ListsAndTheFourthItem)
{
    EXPECT_EQ(TagText::relativeSizes(), (QStringList{"-3", "-2", "-1", "+1", "+2", "+3"}));
    EXPECT_EQ(TagText::fixedSizes(), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
    // kSizeSelected indexes both lists, picking "+1" from the relative sizes and "4" from the
    // fixed ones.
    EXPECT_EQ(TagText::relativeSizes().at(TagText::kSizeSelected), QStringLiteral("+1"));
    EXPECT_EQ(TagText::fixedSizes().at(TagText::kSizeSelected), QStringLiteral("4"));
}

} // namespace
