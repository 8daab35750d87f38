/*
 * Tests CustomTagFile, which keeps custom tags as text lines made of a name, a dagger, the begin
 * text, a double dagger and the end text. Parsing, sorting and menu building are checked on
 * strings. Reading and writing are checked on files in a temporary home, including 8-bit files,
 * UTF-8 files and files cut short by an end-of-text byte.
 */
#include "authoring/customtags.h"
#include "support/testenv.h"

using namespace tw;

namespace {

// One-character strings built from the separators, so the lines below can be assembled around
// them.
const QString kDagger{QChar(CustomTagFile::kDagger)};
const QString kDouble{QChar(CustomTagFile::kDoubleDagger)};

} // namespace

TEST(CustomTags, ParsesALine)
{
    // The first dagger splits the name from the rest and the first double dagger after it splits
    // begin from end. A double dagger before the dagger stays in the name, a missing double dagger
    // leaves the end empty, and blanks in the begin text are kept.
    const struct {
        QString line;
        bool ok;
        CustomTag tag;
    } cases[] = {
        {"Box" + kDagger + "<TABLE BORDER=1><TR><TD>" + kDouble + "</TD></TR></TABLE>", true,
         {"Box", "<TABLE BORDER=1><TR><TD>", "</TD></TR></TABLE>"}},
        {"End only" + kDagger + kDouble + "</X>", true, {"End only", "", "</X>"}},
        {"Begin only" + kDagger + "<X>" + kDouble, true, {"Begin only", "<X>", ""}},
        {"Blanks" + kDagger + "  <X>" + kDouble + "</X>", true, {"Blanks", "  <X>", "</X>"}},
        {"No double" + kDagger + "<X></X>", true, {"No double", "<X></X>", ""}},
        {"Double first" + kDouble + "a" + kDagger + "b" + kDouble + "c", true, {"Double first" + kDouble + "a", "b", "c"}},
        {"no separators at all", false, {}},
    };
    for (const auto &c : cases) {
        CustomTag tag;
        // The tag is compared only when parsing succeeds.
        EXPECT_EQ(CustomTagFile::parseLine(c.line, &tag), c.ok) << c.line.toStdString();
        if (c.ok)
            EXPECT_EQ(tag, c.tag) << c.line.toStdString();
    }
}

TEST(CustomTags, LinesAreTrimmedFilteredAndSortedIgnoringCase)
{
    const QString text = "  zeta" + kDagger + "<z>" + kDouble + "</z>  \r\n"
                         "x\r\n"
                         "\r\n"
                         "Alpha" + kDagger + "<a>" + kDouble + "</a>\n"
                         "beta" + kDagger + "<b>" + kDouble + "</b>\r";
    // Surrounding blanks are trimmed, lines without a dagger and empty lines are dropped, and CR
    // LF, LF and CR each end a line; "Alpha" sorts before "beta" because case is ignored.
    EXPECT_EQ(CustomTagFile::sortedLines(text),
              (QStringList{"Alpha" + kDagger + "<a>" + kDouble + "</a>", "beta" + kDagger + "<b>" + kDouble + "</b>",
                           "zeta" + kDagger + "<z>" + kDouble + "</z>"}));
}

TEST(CustomTags, MenuStopsAtALineWithoutDagger)
{
    const QStringList lines{"a" + kDagger + "1" + kDouble + "2", "b has none", "c" + kDagger + "3" + kDouble + "4"};
    // Lines after the first one without a dagger are not used, even when they have one.
    const QList<CustomTag> tags = CustomTagFile::menuTags(lines);
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags[0].name, QStringLiteral("a"));
}

class CustomTagFileTest : public test::TempHome
{
};

TEST_F(CustomTagFileTest, ReadsTheEightBitFile)
{
    // Separators as the bytes 0x86 and 0x87; 0xE9 is an e with an acute accent in the same code page.
    const QString file = writeFile(QStringLiteral("ct.dat"), "Caf\xe9\x86<B>\x87</B>\r\nbig\x86<BIG>\x87</BIG>\r\n");
    bool ok = false;
    // readLines returns the lines sorted, so "big" comes before "Café" and the tag being checked
    // is the second line.
    const QStringList lines = CustomTagFile::readLines(file, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 2);
    CustomTag tag;
    ASSERT_TRUE(CustomTagFile::parseLine(lines[1], &tag));
    EXPECT_EQ(tag, (CustomTag{QStringLiteral("Caf\u00e9"), QStringLiteral("<B>"), QStringLiteral("</B>")}));

    QByteArray written;
    // Writing turns the tag back into the 8-bit bytes it was read from, ending with CR LF.
    ASSERT_TRUE(CustomTagFile::formatLine(tag, &written));
    EXPECT_EQ(written, QByteArray("Caf\xe9\x86<B>\x87</B>\r\n"));
    // formatLine reports failure for this name instead of writing it.
    EXPECT_FALSE(CustomTagFile::formatLine({QStringLiteral("\u4e2d"), QString(), QString()}, &written));

    // A missing file sets ok to false.
    CustomTagFile::readLines(path(QStringLiteral("missing.dat")), &ok);
    EXPECT_FALSE(ok);

    // An accented letter before the separators can make the 8-bit bytes a valid UTF-8 sequence
    // ("\xe9\x86\x87"); they are still the separators. A file written as UTF-8 reads as UTF-8.
    const struct { QByteArray bytes; CustomTag tag; } files[] = {
        {"Caf\xe9\x86\x87</CAFE>\r\n", {QStringLiteral("Caf\u00e9"), QString(), QStringLiteral("</CAFE>")}},
        {"\xdc\x86<U>\xdf\x87</U>\r\n", {QStringLiteral("\u00dc"), QStringLiteral("<U>\u00df"), QStringLiteral("</U>")}},
        {"Caf\xc3\xa9\xe2\x80\xa0<B>\xe2\x80\xa1</B>\r\n", {QStringLiteral("Caf\u00e9"), QStringLiteral("<B>"), QStringLiteral("</B>")}},
        // Found by fuzzing: a line the program wrote whose 8-bit bytes are also UTF-8 with a dagger
        // in it ("\xE2\x80\xA0" in the name).
        {"a\xe2\x80\xa0" "b\xe9\x86\x87</B>\r\n", {QStringLiteral("a\u00e2\u20ac\u00a0b\u00e9"), QString(), QStringLiteral("</B>")}},
    };
    // Each file must read as exactly one line that parses to the expected parts; in the second,
    // the byte before the double dagger belongs to the begin text.
    for (const auto &f : files) {
        const QStringList read = CustomTagFile::readLines(writeFile(QStringLiteral("ct.dat"), f.bytes));
        ASSERT_EQ(read.size(), 1) << f.bytes.toStdString();
        ASSERT_TRUE(CustomTagFile::parseLine(read[0], &tag)) << f.bytes.toStdString();
        EXPECT_EQ(tag, f.tag) << f.bytes.toStdString();
    }
}

TEST_F(CustomTagFileTest, EndOfTextMarkEndsTheFile)
{
    // 0x1A is the old end-of-text mark of 8-bit text files: what comes before it is read as usual.
    const QByteArray good = "b\x86<B>\x87</B>\r\n"
                            "a\x86<A>\x87</A>\r\n";
    // Tags come back sorted by name, so "a" precedes "b" whatever their order in the file.
    const struct { const char *name; QByteArray bytes; QStringList names; } cases[] = {
        {"at the end", good + "\x1a", {"a", "b"}},
        {"padding after the last line", good + QByteArray(64, '\x1a'), {"a", "b"}},
        {"between lines", good + "\x1a" "c\x86<C>\x87</C>\r\n", {"a", "b"}},
        {"inside a line", good + "c\x86<C>\x87</C\x1a>\r\nd\x86<D>\x87</D>\r\n", {"a", "b", "c"}},
        {"last line without line break", "b\x86<B>\x87</B>\r\na\x86<A>\x87</A>\x1a", {"a", "b"}},
        {"first byte", "\x1a" + good, {}},
    };
    // Nothing after the mark is read, not even the rest of its line: in "inside a line" the cut
    // line still holds a dagger and yields tag "c", while "d" is lost. A mark as the first byte
    // gives no tags, yet the read still succeeds.
    for (const auto &c : cases) {
        bool ok = false;
        const QStringList lines = CustomTagFile::readLines(writeFile(QStringLiteral("ct.dat"), c.bytes), &ok);
        EXPECT_TRUE(ok) << c.name;
        QStringList names;
        for (const CustomTag &tag : CustomTagFile::menuTags(lines))
            names << tag.name;
        EXPECT_EQ(names, c.names) << c.name;
    }
}
