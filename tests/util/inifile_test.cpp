/*
 * Tests for IniFile and the IniRead/IniWrite helpers, each run in a scratch home from
 * test::TempHome whose writeFile, path and readFile set up and inspect the files. They check how a
 * loaded file is read (letter case, the first '=' only, trimmed values, missing keys), how a save
 * rewrites it (comments, blank lines and order kept, CRLF line ends, new keys and sections
 * appended), the 255-character read limit, non-ASCII values, and that any value or name setValue
 * accepts reads back unchanged while the rest are refused.
 */
#include "support/testenv.h"
#include "util/inifile.h"

using namespace tw;

namespace {

class Ini : public test::TempHome {};

TEST_F(Ini, PrivateProfileSemantics)
{
    // The input mixes "\n", "\r\n" and a lone "\r" as line ends, and the save below writes every
    // one of them as "\r\n".
    const QString p = writeFile(QStringLiteral("p.dat"),
                                "; comment kept\n[Files]\nCount=2\r\nKEY1=a=b\rother=  spaced  \n\n[Two]\nx=1\n");
    IniFile ini(p);
    ASSERT_TRUE(ini.load());
    // Section and key names match in any letter case: "files"/"count" finds "Count" under
    // "[Files]".
    EXPECT_EQ(ini.value(QStringLiteral("files"), QStringLiteral("count")), QStringLiteral("2"));
    // Only the first '=' splits a line, so "KEY1=a=b" gives the value "a=b".
    EXPECT_EQ(ini.value(QStringLiteral("Files"), QStringLiteral("key1")), QStringLiteral("a=b"));
    // value() trims the blanks around "  spaced  ", yet the save below writes that line back with
    // them.
    EXPECT_EQ(ini.value(QStringLiteral("Files"), QStringLiteral("other")), QStringLiteral("spaced"));
    EXPECT_EQ(ini.value(QStringLiteral("Files"), QStringLiteral("missing")), QString());
    EXPECT_EQ(ini.value(QStringLiteral("Nope"), QStringLiteral("x")), QString());

    // "FILES" updates the existing Count and keeps the file's own spelling; "new" goes after the
    // section's last key, before its blank line, and the unknown "Third" is added at the end of
    // the file.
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
    // Only 255 of the 300 characters come back; a missing key and a missing file both read as an
    // empty string.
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
    // The byte after "caf" is not valid UTF-8, so the read falls back to an 8-bit decoding instead
    // of failing.
    EXPECT_EQ(IniRead(QStringLiteral("S"), QStringLiteral("path"), path(QStringLiteral("old.ini"))), QStringLiteral("café"));
}

} // namespace

namespace {

// Whatever is stored reads back as it was written, or is refused and leaves the file as it was:
// no value may add a line, hide a key or lose its blanks.
TEST_F(Ini, EveryValueReadsBackOrIsRefused)
{
    QList<QChar> controls;
    // Every character below 0x20 plus five beyond it, each tried alone, before text, between text
    // and after it.
    for (char16_t c = 0; c < 0x20; ++c)
        controls << QChar(c);
    controls << QChar(0x7f) << QChar(0x85) << QChar(0xa0) << QChar(0x2028) << QChar(0x2029);
    QStringList values;
    for (QChar c : controls)
        values << QString(c) << QString(c) + QStringLiteral("mid") << QStringLiteral("a") + c + QStringLiteral("b")
               << QStringLiteral("end") + c;
    // Values that look like INI syntax or have blanks at an end, which a naive writer would change
    // or lose.
    values << QStringLiteral("/site/notes ") << QStringLiteral(" lead") << QStringLiteral("   ") << QStringLiteral("\"q\"")
           << QStringLiteral("'q'") << QStringLiteral("\"\"") << QStringLiteral("\"open") << QStringLiteral("a=b")
           << QStringLiteral("[Section]") << QStringLiteral(";not a comment") << QStringLiteral("C:\\site\\x.htm")
           << QStringLiteral("\" both \"");

    const QString p = path(QStringLiteral("all.ini"));
    IniFile ini(p);
    ini.setValue(QStringLiteral("S"), QStringLiteral("before"), QStringLiteral("kept"));
    QStringList stored;
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QString &v = values.at(i);
        const bool lineBreak = v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r'));
        const QString key = QString::number(i);
        // The key is set to "old" first, so a refused value can be seen leaving the earlier value
        // in place.
        ini.setValue(QStringLiteral("S"), key, QStringLiteral("old"));
        // setValue refuses a value only when it holds '\n' or '\r'; every other control character
        // is accepted.
        EXPECT_EQ(ini.setValue(QStringLiteral("S"), key, v), !lineBreak) << i;
        stored << (lineBreak ? QStringLiteral("old") : v);
    }
    ini.setValue(QStringLiteral("S"), QStringLiteral("after"), QStringLiteral("kept"));
    ASSERT_TRUE(ini.save());

    IniFile back(p);
    ASSERT_TRUE(back.load());
    EXPECT_EQ(back.sections(), QStringList({"S"}));
    // One key per value plus "before" and "after"; a value that broke its line would change this
    // count.
    EXPECT_EQ(back.keys(QStringLiteral("S")).size(), values.size() + 2);
    // fullValue is compared, not value, because value() trims and the stored blanks must come back
    // too.
    for (qsizetype i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.fullValue(QStringLiteral("S"), QString::number(i)), stored.at(i))
            << i << " " << values.at(i).toStdString();
    EXPECT_EQ(back.value(QStringLiteral("S"), QStringLiteral("before")), QStringLiteral("kept"));
    EXPECT_EQ(back.value(QStringLiteral("S"), QStringLiteral("after")), QStringLiteral("kept"));

    // Names the reader would take apart are refused as well.
    struct Name { const char *section, *key; };
    // A line break, ']' or a leading blank in a section; an empty key, or one with '=', '[', ';',
    // a leading blank or '\r'.
    for (const Name &n : {Name{"a\nb", "k"}, Name{"a]b", "k"}, Name{" s", "k"}, Name{"S", ""}, Name{"S", "a=b"},
                          Name{"S", "[x]"}, Name{"S", ";k"}, Name{"S", " k"}, Name{"S", "k\r"}}) {
        EXPECT_FALSE(ini.setValue(QString::fromUtf8(n.section), QString::fromUtf8(n.key), QStringLiteral("v")))
            << n.section << "/" << n.key;
    }
    // Quoted only where needed: plain values keep the classic form.
    const QByteArray bytes = readFile(p);
    EXPECT_TRUE(bytes.contains("\r\nbefore=kept\r\n"));
    EXPECT_TRUE(bytes.contains("=C:\\site\\x.htm\r\n"));
    // A value ending in a blank is written in double quotes, so that the reader's trimming keeps
    // the blank, while the plain values above stay unquoted.
    EXPECT_TRUE(bytes.contains("=\"/site/notes \"\r\n"));
}

} // namespace
