#include "authoring/customtags.h"
#include "support/testenv.h"

using namespace tw;

namespace {

const QString kDagger(QChar(CustomTagFile::kDagger));
const QString kDouble(QChar(CustomTagFile::kDoubleDagger));

} // namespace

TEST(CustomTags, ParsesALine)
{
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
    EXPECT_EQ(CustomTagFile::sortedLines(text),
              (QStringList{"Alpha" + kDagger + "<a>" + kDouble + "</a>", "beta" + kDagger + "<b>" + kDouble + "</b>",
                           "zeta" + kDagger + "<z>" + kDouble + "</z>"}));
}

TEST(CustomTags, MenuStopsAtALineWithoutDagger)
{
    const QStringList lines{"a" + kDagger + "1" + kDouble + "2", "b has none", "c" + kDagger + "3" + kDouble + "4"};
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
    const QStringList lines = CustomTagFile::readLines(file, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(lines.size(), 2);
    CustomTag tag;
    ASSERT_TRUE(CustomTagFile::parseLine(lines[1], &tag));
    EXPECT_EQ(tag, (CustomTag{QStringLiteral("Caf\u00e9"), QStringLiteral("<B>"), QStringLiteral("</B>")}));

    QByteArray written;
    ASSERT_TRUE(CustomTagFile::formatLine(tag, &written));
    EXPECT_EQ(written, QByteArray("Caf\xe9\x86<B>\x87</B>\r\n"));
    EXPECT_FALSE(CustomTagFile::formatLine({QStringLiteral("\u4e2d"), QString(), QString()}, &written));

    CustomTagFile::readLines(path(QStringLiteral("missing.dat")), &ok);
    EXPECT_FALSE(ok);
}
