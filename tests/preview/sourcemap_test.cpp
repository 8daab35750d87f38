/*
 * Checks SourceMap::Build against table-driven pages, where each case lists every expected start
 * tag as its source line, lowercased tag name and ordinal. Comments, declarations, raw text
 * bodies, quoted attribute values, non-tags and unclosed constructs must yield no extra elements.
 * A separate test checks the lookups from a caret line to an element, and from an element back to
 * its line.
 */
#include "preview/sourcemap.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// One expected element. Lines count from zero, tags are lowercase (the source's "<P>" gives "p"),
// and the ordinal counts earlier elements with the same tag.
struct Start
{
    int line;
    const char *tag;
    int ordinal;
};

struct MapCase
{
    const char *name;
    const char *html;
    std::vector<Start> starts;
};

class SourceMapTable : public ::testing::TestWithParam<MapCase>
{
};

TEST_P(SourceMapTable, FindsTheStartTagsTheBrowserMakesElementsOf)
{
    const SourceMap map = SourceMap::Build(QByteArrayView(GetParam().html));
    // ASSERT stops the test here on a size mismatch, so the loop below never reads past the
    // shorter list.
    ASSERT_EQ(map.elements().size(), GetParam().starts.size());
    for (size_t i = 0; i < map.elements().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(map.elements()[i].line, GetParam().starts[i].line);
        EXPECT_EQ(map.elements()[i].tag, QByteArray(GetParam().starts[i].tag));
        EXPECT_EQ(map.elements()[i].ordinal, GetParam().starts[i].ordinal);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, SourceMapTable,
    ::testing::Values(
        MapCase{"LineEnds", "<P>a</P>\r\n<p>b\n<B>c</B>\r<p>d", {{0, "p", 0}, {1, "p", 1}, {2, "b", 0}, {3, "p", 2}}},
        MapCase{"CommentsAndDeclarations",
                "<!DOCTYPE html><!-- <p> in a comment\n--><p>x</p><?php echo '<p>' ?>",
                {{1, "p", 0}}},
        MapCase{"RawTextHoldsNoElements",
                "<script>if (a<b) document.write('<p>')</script>\n<style>p:before{content:'<i>'}</STYLE><i>\n"
                "<textarea><b>not bold</b></textarea><title><em></title><script src=x />\n<p></script><p>",
                {{0, "script", 0}, {1, "style", 0}, {1, "i", 0}, {2, "textarea", 0}, {2, "title", 0},
                 {2, "script", 1}, {3, "p", 0}}},
        MapCase{"QuotedGreaterThan", "<a title=\"1 > 0\" href='x>y'>\n<img alt=\"<p>\">",
                {{0, "a", 0}, {1, "img", 0}}},
        MapCase{"NotTags", "a < b, 1<2, <3 and </ b>\n<x-widget>", {{1, "x-widget", 0}}},
        MapCase{"Unclosed", "<p title=\"open\n<p>\n<!-- open", {{0, "p", 0}}}),
    [](const ::testing::TestParamInfo<MapCase> &info) { return std::string(info.param.name); });

TEST(SourceMap, TheCaretLineGivesTheLastDrawnElementBeforeIt)
{
    const SourceMap map = SourceMap::Build("<html>\n<head><title>t</title>\n<link rel=x>\n</head><body>\n"
                                           "<h1>A</h1>\n<p>one\ntwo</p>\n<table><tbody><tr><td>x\n</table>\n");
    EXPECT_FALSE(map.elementAt(3).has_value()); // only the head and the body so far
    EXPECT_EQ(map.elementAt(4)->tag, "h1");
    EXPECT_EQ(map.elementAt(6)->tag, "p"); // inside the paragraph's second line
    const std::optional<SourceMap::Element> cell = map.elementAt(8);
    EXPECT_EQ(cell->tag, "td");
    EXPECT_EQ(cell->ordinal, 0);
    EXPECT_EQ(map.lineOf("td", 0), 7);
    EXPECT_EQ(map.lineOf("p", 0), 5);
    // The source has only one p, so ordinal 1 has no line.
    EXPECT_FALSE(map.lineOf("p", 1).has_value());
}

} // namespace
} // namespace tw
