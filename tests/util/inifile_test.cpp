#include "support/testenv.h"
#include "util/inifile.h"

using namespace tw;

namespace {

class Ini : public test::TempHome {};

TEST_F(Ini, PrivateProfileSemantics)
{
    const QString p = writeFile(QStringLiteral("p.dat"),
                                "; comment kept\n[Files]\nCount=2\r\nKEY1=a=b\rother=  spaced  \n\n[Two]\nx=1\n");
    IniFile ini(p);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.value(QStringLiteral("files"), QStringLiteral("count")), QStringLiteral("2"));
    EXPECT_EQ(ini.value(QStringLiteral("Files"), QStringLiteral("key1")), QStringLiteral("a=b"));
    EXPECT_EQ(ini.value(QStringLiteral("Files"), QStringLiteral("other")), QStringLiteral("spaced"));
    EXPECT_EQ(ini.value(QStringLiteral("Files"), QStringLiteral("missing")), QString());
    EXPECT_EQ(ini.value(QStringLiteral("Nope"), QStringLiteral("x")), QString());

    ini.setValue(QStringLiteral("FILES"), QStringLiteral("Count"), QStringLiteral("3"));
    ini.setValue(QStringLiteral("Files"), QStringLiteral("new"), QStringLiteral("n"));
    ini.setValue(QStringLiteral("Third"), QStringLiteral("k"), QStringLiteral("v"));
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(p), QByteArray("; comment kept\r\n[Files]\r\nCount=3\r\nKEY1=a=b\r\nother=  spaced  \r\n"
                                      "new=n\r\n\r\n[Two]\r\nx=1\r\n[Third]\r\nk=v\r\n"));
}

TEST_F(Ini, ReadsAreCutAt255Characters)
{
    const QString p = path(QStringLiteral("long.ini"));
    ASSERT_TRUE(IniWrite(QStringLiteral("S"), QStringLiteral("k"), QString(300, QLatin1Char('x')), p));
    EXPECT_EQ(IniRead(QStringLiteral("S"), QStringLiteral("k"), p).size(), 255);
    EXPECT_EQ(IniRead(QStringLiteral("S"), QStringLiteral("none"), p), QString());
    EXPECT_EQ(IniRead(QStringLiteral("S"), QStringLiteral("k"), path(QStringLiteral("absent.ini"))), QString());
}

TEST_F(Ini, NonAsciiValuesRoundTrip)
{
    const QString p = path(QStringLiteral("u.ini"));
    const QString value = QStringLiteral("/home/jürgen/Seiten/€.htm");
    ASSERT_TRUE(IniWrite(QStringLiteral("S"), QStringLiteral("path"), value, p));
    EXPECT_EQ(IniRead(QStringLiteral("S"), QStringLiteral("path"), p), value);
    // A file written by an older version in an 8-bit character set still reads.
    writeFile(QStringLiteral("old.ini"), "[S]\r\npath=caf\xe9\r\n");
    EXPECT_EQ(IniRead(QStringLiteral("S"), QStringLiteral("path"), path(QStringLiteral("old.ini"))), QStringLiteral("café"));
}

} // namespace
