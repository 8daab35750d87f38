/*
 * Tests the option helpers that work without a window: how template text turns into file bytes,
 * how the custom tag file is read, edited and written back, which tags and typed extensions are
 * accepted, how the publish port and directory fields are checked, and how the connection settings
 * pass through the settings store. The tests that touch files derive from TempHome and use its
 * home(), path(), writeFile() and readFile() helpers for everything they write and read.
 */
#include "prefs/optionsdata.h"
#include "settings/registry.h"
#include "settings/settingsstore.h"
#include "support/testenv.h"

#include <QDir>

namespace tw {
namespace {

using test::TempHome;

// Each row gives the text, whether the file is kept as UTF-8, and the exact bytes bytesFor must
// return. Any run of line breaks at the end, CR and LF mixed, becomes one CR LF, and an empty text
// still gives that one CR LF. Breaks inside the text and trailing blanks are left as typed.
TEST(TemplateBytes, TrailingBreaksBecomeOneCrLf)
{
    const struct
    {
        const char *name;
        QString text;
        // When false, the output is 8-bit bytes, with UTF-8 used only for a character that has no
        // 8-bit byte, as the Chinese row shows; when true, the output is always UTF-8.
        bool asUtf8;
        QByteArray bytes;
    } rows[] = {
        {"several blank lines", QStringLiteral("<P>\r\n\r\n\n\r"), false, "<P>\r\n"},
        {"no break", QStringLiteral("<P>"), false, "<P>\r\n"},
        {"empty", QString(), false, "\r\n"},
        {"inner breaks kept", QStringLiteral("a\nb\r\nc\n"), false, "a\nb\r\nc\r\n"},
        {"trailing blanks kept", QStringLiteral("a  \n"), false, "a  \r\n"},
        {"8-bit letters", QStringLiteral("caf\u00e9 \u20ac"), false, "caf\xe9 \x80\r\n"},
        {"no 8-bit byte: UTF-8, never '?'", QStringLiteral("\u4e2d"), false, "\xe4\xb8\xad\r\n"},
        {"a UTF-8 file stays UTF-8", QStringLiteral("caf\u00e9"), true, "caf\xc3\xa9\r\n"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(TemplateFile::bytesFor(row.text, row.asUtf8), row.bytes) << row.name;
}

// An empty subclass, so that the custom tag tests get TempHome's home directory and file helpers.
class CustomTagFileTest : public TempHome
{
};

// Loading what the program itself writes and asking fileBytes() for it again must give back the
// same bytes. A save after insert, update and remove must keep the case-insensitive sort and the
// layout of name, 0x86, begin text, 0x87, end text and CR LF on each line.
TEST_F(CustomTagFileTest, WhatIsWrittenReadsBackUnchanged)
{
    // Written by the program: sorted, 8-bit, the separators as single bytes.
    const QByteArray written = "b\x86<B>\x87</B>\r\n"
                               "Caf\xe9\x86  <I>\x87\r\n"
                               "end only\x86\x87</DIV>\r\n";
    const QString file = writeFile(QStringLiteral("ct.dat"), written);
    CustomTagList list;
    list.load(file);
    ASSERT_EQ(list.names(), (QStringList{"b", QStringLiteral("Caf\u00e9"), "end only"}));
    EXPECT_EQ(list.entries()[1].begin, QStringLiteral("  <I>")); // leading blanks of a text stay
    EXPECT_EQ(list.fileBytes(), written);

    // Changes keep the sort ignoring case and the layout.
    list.insert({QStringLiteral("A"), QStringLiteral("<A>"), QString()});
    // indexOf matches ignoring case, so "B" finds "b" and "END ONLY" finds "end only"; the update
    // keeps the stored name "b", as the expected bytes show.
    list.update(list.indexOf(QStringLiteral("B")), QStringLiteral("<STRONG>"), QStringLiteral("</STRONG>"));
    list.remove(list.indexOf(QStringLiteral("END ONLY")));
    QString error;
    ASSERT_TRUE(list.save(file, &error)) << error.toStdString();
    // "A" sorts before "b" whatever the case, "end only" is gone, and an entry with an empty end
    // text still ends its line with the 0x87 byte.
    EXPECT_EQ(readFile(file), QByteArray("A\x86<A>\x87\r\nb\x86<STRONG>\x87</STRONG>\r\nCaf\xe9\x86  <I>\x87\r\n"));
    CustomTagList again;
    again.load(file);
    // A fresh list loaded from the saved file compares equal entry by entry, so nothing is lost
    // between save and load.
    EXPECT_EQ(again.entries(), list.entries());
}

// Each row gives a hand-edited file, the names that load from it, the number of case duplicates
// that droppedDuplicates() must report, and the bytes that fileBytes() would write back. In the
// last row the padding around a line is trimmed, the empty line and the one-character line are
// gone, and the LF breaks come back as CR LF.
TEST_F(CustomTagFileTest, HandEditedFiles)
{
    const struct
    {
        const char *name;
        QByteArray file;
        QStringList names;
        int dropped;
        QByteArray written;
    } rows[] = {
        {"names colliding by case: the first in sorted order stays",
         "Bold\x86<B>\x87</B>\r\nbold\x86<STRONG>\x87</STRONG>\r\nBOLD\x86x\x87y\r\n", {"Bold"}, 2,
         "Bold\x86<B>\x87</B>\r\n"},
        {"separator bytes inside the texts come back as they were",
         "a\x86<x\x86y>\x87\x87</x>\r\n", {"a"}, 0, "a\x86<x\x86y>\x87\x87</x>\r\n"},
        {"lines without a name separator are kept, not lost",
         "a\x86<A>\x87\r\nno separator\r\nz\x86<Z>\x87\r\n", {"a"}, 0,
         "a\x86<A>\x87\r\nno separator\r\nz\x86<Z>\x87\r\n"},
        {"LF line breaks, padding and a one-character line", "  x\x86<X>\x87  \n\n?\nY\x86<Y>\x87\n", {"x", "Y"}, 0,
         "x\x86<X>\x87\r\nY\x86<Y>\x87\r\n"},
    };
    for (const auto &row : rows) {
        // Each row writes over the same ct.dat, so no row sees another row's file.
        const QString file = writeFile(QStringLiteral("ct.dat"), row.file);
        CustomTagList list;
        list.load(file);
        EXPECT_EQ(list.names(), row.names) << row.name;
        EXPECT_EQ(list.droppedDuplicates(), row.dropped) << row.name;
        EXPECT_EQ(list.fileBytes(), row.written) << row.name;
    }
}

// A directory named ct.dat makes the save fail. The test checks that an error text is given, that
// the directory is still there, and that no file, hidden ones included, is left behind in the home
// directory.
TEST_F(CustomTagFileTest, AFileThatCannotBeWrittenStaysWhole)
{
    CustomTagList list;
    list.insert({QStringLiteral("p"), QStringLiteral("<P>"), QStringLiteral("</P>")});
    // A directory where the file should be: the replace fails.
    ASSERT_TRUE(QDir(home()).mkdir(QStringLiteral("ct.dat")));
    QString error;
    EXPECT_FALSE(list.save(path(QStringLiteral("ct.dat")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("ct.dat"))).isDir());
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// CustomTagProblem returns an empty text for a tag that the file can hold. U+2020 or U+2021 in any
// of the three fields, a CR or LF, or a name with no 8-bit byte is refused, while an 8-bit letter
// and the euro sign pass.
TEST(CustomTagCheck, WhatTheFileCannotHoldIsRefused)
{
    const struct
    {
        CustomTag tag;
        bool ok;
    } rows[] = {
        {{"b", "<B>", "</B>"}, true},
        {{QStringLiteral("caf\u00e9"), QStringLiteral("\u20ac"), ""}, true},
        {{QStringLiteral("a\u2020b"), "<B>", ""}, false},
        {{"a", QStringLiteral("<B>\u2021"), ""}, false},
        {{"a", "", QStringLiteral("</B>\u2020")}, false},
        {{"a", "<B>\n", ""}, false},
        {{"a", "", "</B>\r"}, false},
        {{QStringLiteral("\u4e2d"), "<B>", ""}, false},
    };
    for (const auto &row : rows)
        EXPECT_EQ(CustomTagProblem(row.tag).isEmpty(), row.ok) << row.tag.name.toStdString() << row.tag.begin.toStdString();
}

// normalise trims the blanks, adds a missing leading dot and keeps the case as typed. It returns
// an empty string to refuse inner blanks, tabs, wildcards, path separators or a lone dot, and it
// sets no length limit, as the 300-character row shows.
TEST(FileTypeList, TypedExtensions)
{
    const struct
    {
        QString typed;
        QString extension; // empty: refused
    } rows[] = {
        {"TXT", ".TXT"},
        {" .css ", ".css"},
        {".Txt", ".Txt"},
        {" ", ""},
        {".", ""},
        {"*.*", ""},
        {".A B", ""},
        {"a\tb", ""},
        {"../x", ""},
        {QString(300, QLatin1Char('x')), QLatin1Char('.') + QString(300, QLatin1Char('x'))},
    };
    for (const auto &row : rows)
        EXPECT_EQ(FileTypes::normalise(row.typed), row.extension) << row.typed.toStdString();

    // entries splits on runs of blanks and associations joins with single blanks, so a stored list
    // comes back unchanged. contains ignores case but compares whole entries only.
    EXPECT_EQ(FileTypes::entries(QStringLiteral(".txt  .css .a")), (QStringList{".txt", ".css", ".a"}));
    EXPECT_EQ(FileTypes::entries(QString()), QStringList());
    EXPECT_EQ(FileTypes::associations({".txt", ".css"}), QStringLiteral(".txt .css"));
    EXPECT_EQ(FileTypes::associations({}), QString());
    EXPECT_TRUE(FileTypes::contains({".txt"}, QStringLiteral(".TXT")));
    EXPECT_FALSE(FileTypes::contains({".txt"}, QStringLiteral(".tx")));
}

// portOk accepts an empty field as port 0 and trimmed digits from 1 to 65535. It refuses 0, a
// sign, letters and overflowing numbers, and on a refusal it writes 0 to the out-value, replacing
// the -1 set before the call.
TEST(PublishFields, PortAndDirectory)
{
    const struct
    {
        const char *text;
        bool ok;
        int port;
    } ports[] = {{"", true, 0},     {"21", true, 21},     {" 2222 ", true, 2222}, {"65535", true, 65535},
                 {"0", false, 0},   {"65536", false, 0},  {"-1", false, 0},       {"ftp", false, 0},
                 {"+21", false, 0}, {"99999999999", false, 0}};
    for (const auto &row : ports) {
        int port = -1;
        EXPECT_EQ(PublishCheck::portOk(QString::fromLatin1(row.text), &port), row.ok) << row.text;
        EXPECT_EQ(port, row.port) << row.text;
    }
    for (const char *dir : {"public_html", "/", "../", "www/site"})
        EXPECT_TRUE(PublishCheck::directoryOk(QString::fromLatin1(dir))) << dir;
    // Each refused text holds a line break, a tab or another control character; path text such as
    // "/" and "../" is accepted above.
    for (const char *dir : {"a\nCWD /", "a\r\nDELE x", "a\tb", "x\x01"})
        EXPECT_FALSE(PublishCheck::directoryOk(QString::fromLatin1(dir))) << dir;
}

class ConnectionSettings : public TempHome
{
};

// The defaults are plain FTP, port 0 and passive mode on. Changed values saved by SaveSettings
// come back through LoadSettings, and the security mode is stored as text under "\\remote", "FTPS"
// for explicit FTPS.
TEST_F(ConnectionSettings, StoredAndReadBack)
{
    Settings s = SettingsStore::defaults(home());
    EXPECT_EQ(s.ftpSecurity, Settings::FtpSecurity::Ftp);
    EXPECT_EQ(s.ftpPort, 0);
    EXPECT_TRUE(s.ftpPassive);
    s.ftpSecurity = Settings::FtpSecurity::FtpsExplicit;
    s.ftpPort = 2121;
    s.ftpPassive = false;
    // An extension of 300 characters checks that the associations string is stored and read back
    // without being cut.
    s.associations = QStringLiteral(".txt ") + QLatin1Char('.') + QString(300, QLatin1Char('x'));
    ASSERT_TRUE(SettingsStore::SaveSettings(s, WindowSettings(), QString()));
    EXPECT_EQ(RegGetString(QStringLiteral("\\remote"), QStringLiteral("Security")), QStringLiteral("FTPS"));
    Settings back;
    ASSERT_TRUE(SettingsStore::LoadSettings(back, home()));
    EXPECT_EQ(back.ftpSecurity, Settings::FtpSecurity::FtpsExplicit);
    EXPECT_EQ(back.ftpPort, 2121);
    EXPECT_FALSE(back.ftpPassive);
    EXPECT_EQ(back.associations, s.associations);

    // Hand edits that make no sense read as the defaults.
    for (auto [key, text] : {std::pair{"Security", "telnet"}, {"Port", "70000"}, {"Passive", "maybe"}})
        ASSERT_TRUE(RegSetString(QStringLiteral("\\remote"), QString::fromLatin1(key), QString::fromLatin1(text)));
    // An unknown security name, a port above 65535 and a passive value that is not a boolean each
    // fall back to their default on load, and LoadSettings still reports success.
    ASSERT_TRUE(SettingsStore::LoadSettings(back, home()));
    EXPECT_EQ(back.ftpSecurity, Settings::FtpSecurity::Ftp);
    EXPECT_EQ(back.ftpPort, 0);
    EXPECT_TRUE(back.ftpPassive);
}

} // namespace
} // namespace tw
