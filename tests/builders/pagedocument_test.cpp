/*
 * Checks the page text that PageDocument builds from a PageFields record, calling its static
 * functions directly with no window. lines() builds a page, insists on CR LF breaks with none at
 * the end, and splits the result. withHead supplies the fixed skeleton around the parts a test
 * varies, so each case lists only its own head and body lines. The body tag and the size-key
 * filter are also tested on their own.
 */
#include "builders/pagedocument.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace tw;

namespace {

// The quote string handed to build and bodyTag; every quoted value in the expected text uses it.
const QString Q = QStringLiteral("\"");

// The page's lines; a test fails when the page ends with a line break.
QStringList lines(const PageFields &page)
{
    const QString text = PageDocument::build(page, Q);
    EXPECT_FALSE(text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')));
    // Matches an LF not preceded by a CR, or a CR not followed by an LF.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[^\r]\n|\r[^\n]"))))
        << "a line break that is not CR LF";
    return text.split(QStringLiteral("\r\n"));
}

const QString kGenerator = QStringLiteral("<META NAME=\"Generator\" CONTENT=\"Tagwright beta numero uno\">");

// Skeleton order: HTML and HEAD, the given head lines, the generator META, the closing HEAD and a
// blank line, the body lines, then five blank lines before the closing BODY and HTML.
QStringList withHead(const QStringList &head, const QStringList &body)
{
    QStringList all = QStringList{"<HTML>", "<HEAD>"} + head + QStringList{kGenerator, "</HEAD>", ""} + body;
    all << "" << "" << "" << "" << "" << "</BODY>" << "</HTML>";
    return all;
}

// Even an empty record keeps an empty TITLE and a bare BODY.
TEST(PageDocument, EverythingEmptyIsTheBareSkeleton)
{
    EXPECT_EQ(lines(PageFields()), withHead({"<TITLE></TITLE>"}, {"<BODY>"}));
}

// TITLE is always written. The Description and Keywords METAs appear only when their text is
// non-empty, with Description first.
TEST(PageDocument, HeadLinesOnlyForWhatWasGiven)
{
    const struct {
        const char *what;
        QString title, description, keywords;
        QStringList head;
    } cases[] = {
        {"title", "Cookies", "", "", {"<TITLE>Cookies</TITLE>"}},
        {"keywords without a description", "", "", "a, b",
         {"<TITLE></TITLE>", "<META NAME=\"Keywords\" CONTENT=\"a, b\">"}},
        {"description without keywords", "T", "About", "",
         {"<TITLE>T</TITLE>", "<META NAME=\"Description\" CONTENT=\"About\">"}},
        {"description before keywords", "T", "About", "k",
         {"<TITLE>T</TITLE>", "<META NAME=\"Description\" CONTENT=\"About\">", "<META NAME=\"Keywords\" CONTENT=\"k\">"}},
        // Only the BODY tag is tidied: the head keeps the blanks as typed.
        {"blanks kept in the head", "a  b", "c  >", "", {"<TITLE>a  b</TITLE>", "<META NAME=\"Description\" CONTENT=\"c  >\">"}},
    };
    for (const auto &c : cases) {
        PageFields page;
        page.title = c.title;
        page.description = c.description;
        page.keywords = c.keywords;
        EXPECT_EQ(lines(page), withHead(c.head, {"<BODY>"})) << c.what;
    }
}

TEST(PageDocument, BodyTagPartsInOrderWithoutStrayBlanks)
{
    // All four colours start at the swatch grey, so a ticked part with no colour of its own shows
    // as #E0E0E0. Parts come out as BGCOLOR, BACKGROUND, TEXT, LINK, VLINK, in upper-case hex, and
    // a doubled blank in the image name is collapsed.
    const QColor grey = PageDocument::kSwatchColour;
    auto body = [&](auto set) {
        PageFields page;
        page.text = page.link = page.visited = page.back = grey;
        set(page);
        return PageDocument::bodyTag(page, Q);
    };
    EXPECT_EQ(body([](PageFields &) {}), QStringLiteral("<BODY>"));
    EXPECT_EQ(body([](PageFields &p) { p.backColour = true; }), QStringLiteral("<BODY BGCOLOR=\"#E0E0E0\">"));
    EXPECT_EQ(body([](PageFields &p) { p.visitedColour = true; }), QStringLiteral("<BODY VLINK=\"#E0E0E0\">"));
    EXPECT_EQ(body([](PageFields &p) {
                  p.linkColour = p.visitedColour = p.textColour = true;
                  p.link = QColor(0, 0, 255);
                  p.visited = QColor(128, 0, 128);
                  p.text = QColor(1, 2, 3);
              }),
              QStringLiteral("<BODY TEXT=\"#010203\" LINK=\"#0000FF\" VLINK=\"#800080\">"));
    EXPECT_EQ(body([](PageFields &p) {
                  p.backColour = p.backImage = p.textColour = p.linkColour = p.visitedColour = true;
                  p.back = QColor(255, 255, 255);
                  p.imageName = QStringLiteral("tile.gif");
              }),
              QStringLiteral("<BODY BGCOLOR=\"#FFFFFF\" BACKGROUND=\"tile.gif\" TEXT=\"#E0E0E0\" LINK=\"#E0E0E0\" "
                             "VLINK=\"#E0E0E0\">"));
    EXPECT_EQ(body([](PageFields &p) {
                  p.backImage = p.linkColour = true;
                  p.imageName = QStringLiteral("my  tile.gif");
              }),
              QStringLiteral("<BODY BACKGROUND=\"my tile.gif\" LINK=\"#E0E0E0\">"));
    // An unticked part is left out whatever it holds.
    EXPECT_EQ(body([](PageFields &p) { p.imageName = QStringLiteral("tile.gif"); }), QStringLiteral("<BODY>"));
}

// Each step turns one box on or off and checks the body lines. BASEFONT comes directly after BODY
// and BGSOUND after that. LOOP=INFINITE is added only while both the sound box and the loop box
// are on.
TEST(PageDocument, BaseFontAndSoundLinesFollowTheBody)
{
    PageFields page;
    page.fontFace = QStringLiteral("Serif Sans");
    page.fontSize = QStringLiteral("+2");
    page.soundName = QStringLiteral("tune.mid");
    page.loopSound = true; // without the sound box it writes nothing

    EXPECT_EQ(lines(page), withHead({"<TITLE></TITLE>"}, {"<BODY>"}));
    page.baseFont = true;
    EXPECT_EQ(lines(page), withHead({"<TITLE></TITLE>"}, {"<BODY>", "<BASEFONT FACE=\"Serif Sans\" SIZE=+2>"}));
    page.backSound = true;
    EXPECT_EQ(lines(page), withHead({"<TITLE></TITLE>"}, {"<BODY>", "<BASEFONT FACE=\"Serif Sans\" SIZE=+2>",
                                                          "<BGSOUND SRC=\"tune.mid\" LOOP=INFINITE>"}));
    page.loopSound = false;
    page.baseFont = false;
    EXPECT_EQ(lines(page), withHead({"<TITLE></TITLE>"}, {"<BODY>", "<BGSOUND SRC=\"tune.mid\">"}));
}

// A single ASCII digit, plus or minus passes. Anything longer, an empty key, letters, blanks,
// punctuation, control characters and digits from other scripts all fail.
TEST(PageDocument, SizeBoxTakesDigitsPlusAndMinusOnly)
{
    for (const char *key : {"0", "5", "9", "+", "-"})
        EXPECT_TRUE(PageDocument::isSizeKey(QString::fromLatin1(key))) << key;
    for (const char *key : {"a", " ", "\b", "\x7f", ".", "\x16", "12", "", "\xd9\xa3" /* Arabic-Indic three */})
        EXPECT_FALSE(PageDocument::isSizeKey(QString::fromUtf8(key))) << key;
}

} // namespace
