/*
 * Exports into a small mounted file system that lacks room, checking that the command exits with 1
 * and leaves the earlier output as it was, then succeeds once the space is released; skipped where
 * the file system cannot be mounted.
 */
#include "authoring/colourcoding.h"
#include "authoring/rtfexport.h"
#include "support/smallfs.h"
#include "support/testenv.h"

using namespace tw;

namespace {

class RtfExportSave : public test::TempHome
{
};

TEST_F(RtfExportSave, FullDiskFailsAndKeepsTheOldOutput)
{
    test::SmallFileSystem fs;
    if (!fs.isMounted())
        GTEST_SKIP() << fs.reason().toStdString();
    // Less than a write buffer, more than the room left.
    QByteArray page;
    // The page grows until its RTF is at least 12000 bytes, more than the 8192 left free.
    while (ColourCoding::toRtf(page).size() < 12000)
        page += "<P CLASS=\"x\">text &amp; more</P>\r\n";
    ASSERT_LT(ColourCoding::toRtf(page).size(), 16000);
    const QString in = writeFile(QStringLiteral("page.htm"), page);
    const QString out = writeFile(fs.filePath(QStringLiteral("page.rtf")), "{\\rtf1 old}");
    ASSERT_TRUE(fs.leaveFree(8192));
    EXPECT_EQ(exportRtfCommand({in, out}), 1);
    EXPECT_EQ(readFile(out), QByteArray("{\\rtf1 old}"));

    fs.release();
    EXPECT_EQ(exportRtfCommand({in, out}), 0);
    EXPECT_EQ(readFile(out), ColourCoding::toRtf(page));
}

} // namespace
