/*
 * Checks that SettingsStore saves and loads the editor, window, file and remote settings through
 * the store that RegGetString and RegSetString read and write under a temporary home. A save takes
 * a Settings record, a WindowSettings and the path last chosen in the file dialog as separate
 * arguments. A load returns false and fills in defaults when no stored font name is found. Tests
 * damage single stored values with RegSetString, or edit the stored file by hand, then load again
 * to see which fields fall back to defaults and which survive. The exact text of the stored file
 * and the output of Scramble are pinned to fixed expected values.
 */
#include "settings/registry.h"
#include "settings/settingsstore.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace tw {
namespace {

// The stored file of changed() and window(), with a user and host.
const char kLayout[] = R"([editor]
AutoCopy=False
Bold=True
CloseTag=7
ColorText=True
Italic=True
TagHelp=False
WordWrap=True
backcolor=12648430
fontname=DejaVu Sans Mono
fontsize=14

[file]
Associations="htm,html,shtml"
AutoLoad=False
AutoTagNew=False
LastDir=/srv/site/
LastOpenFile=/tmp/pages/index.htm

[remote]
Alternate%20Directory=www
Host=ftp.example.org
Passive=False
Port=2121
Security=FTPS
Simultaneous%20Uploads=5
UserID=webmaster
password=

[window]
pVisible=False
pWidth=2500
previewVisible=True
previewWidth=4000
sVisible=False
t2Visible=False
t2pos=2880
tVisible=False
)";

// The two helpers give a matching record and window layout; saved together, with a user and host
// added, they produce exactly kLayout.
class SettingsStoreTest : public test::TempHome
{
protected:
    // A record with every field off its default.
    static Settings changed()
    {
        Settings s;
        s.fontName = QStringLiteral("DejaVu Sans Mono");
        s.fontSize = 14;
        s.bold = true;
        s.italic = true;
        // The mask keeps the low 24 bits, so the value is 0xC0FFEE, which appears as
        // backcolor=12648430 in kLayout.
        s.backColor = 0x00C0FFEE & 0x00FFFFFF;
        s.wordWrap = true;
        s.tagHelp = false;
        s.closeTag = 7;
        s.autoCopy = false;
        s.colorText = true;
        s.autoLoad = false;
        s.lastOpenFile = QStringLiteral("/tmp/pages/index.htm");
        s.autoTagNew = false;
        s.userId = QString(); // no password: the secret service is tested on its own
        s.host = QString();
        s.alternateDirectory = QStringLiteral("www");
        // Stored as Security=FTPS in the file.
        s.ftpSecurity = Settings::FtpSecurity::FtpsExplicit;
        s.ftpPort = 2121;
        s.ftpPassive = false;
        s.simultaneousUploads = 5;
        s.associations = QStringLiteral("htm,html,shtml");
        return s;
    }
    static WindowSettings window()
    {
        // Each value differs from the defaults the first-start test checks, e.g. t2Pos 2880
        // against 4395, pWidth 2500 against 1815, and tVisible false against true.
        WindowSettings w;
        w.tVisible = false;
        w.t2Visible = false;
        w.t2Pos = 2880;
        w.sVisible = false;
        w.pVisible = false;
        w.pWidth = 2500;
        w.previewVisible = true;
        w.previewWidth = 4000;
        return w;
    }
};

TEST_F(SettingsStoreTest, FirstStartGivesDefaultsAndWritesNothing)
{
    Settings s;
    s.fontName = QStringLiteral("changed");
    // The font name set beforehand is overwritten, so a failed load still leaves a full set of
    // defaults and none of the caller's values.
    EXPECT_FALSE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.fontName, QStringLiteral("Courier New"));
    EXPECT_EQ(s.fontSize, 9);
    EXPECT_EQ(s.backColor, Settings::kSystemWindowColour);
    EXPECT_EQ(s.window.t2Pos, 4395);
    EXPECT_EQ(s.window.pWidth, 1815);
    EXPECT_EQ(s.alternateDirectory, QStringLiteral("public_html"));
    EXPECT_EQ(s.lastDir, QDir::homePath());
    EXPECT_TRUE(s.tagHelp && s.autoCopy && s.autoLoad && s.autoTagNew);
    EXPECT_TRUE(s.lastOpenFile.isEmpty() && s.password.isEmpty() && s.associations.isEmpty());
    // A load on its own creates no configuration file under the home.
    EXPECT_FALSE(QFileInfo::exists(QDir(home()).filePath(QStringLiteral("config/Corvane/Tagwright.conf"))));
}

TEST_F(SettingsStoreTest, EveryFieldRoundTrips)
{
    const Settings saved = changed();
    // The third argument is the file dialog's last path; only its directory with the trailing
    // separator, '/srv/site/', becomes lastDir.
    SettingsStore::SaveSettings(saved, window(), QStringLiteral("/srv/site/about.htm"));

    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    Settings expected = saved;
    expected.window = window(); // the window values come from the window, not from the record
    expected.lastDir = QStringLiteral("/srv/site/"); // the directory part keeps its separator
    EXPECT_TRUE(s == expected);
}

TEST_F(SettingsStoreTest, ValuesAreStoredAsText)
{
    Settings s; // defaults
    s.closeTag = 3;
    WindowSettings w;
    w.t2Pos = -240;
    SettingsStore::SaveSettings(s, w, QString());
    // Booleans are stored as True/False, numbers as decimal text, an unset last file as an empty
    // string, and the default colour as the negative number -2147483643.
    const struct { const char *subkey, *name, *text; } rows[] = {
        {"\\editor", "fontname", "Courier New"},
        {"\\editor", "fontsize", "9"},
        {"\\editor", "Bold", "False"},
        {"\\editor", "backcolor", "-2147483643"},
        {"\\editor", "TagHelp", "True"},
        {"\\editor", "CloseTag", "3"},
        {"\\window", "t2pos", "-240"},
        {"\\window", "pWidth", "1815"},
        {"\\file", "AutoLoad", "True"},
        {"\\file", "LastOpenFile", ""},
        {"\\remote", "Alternate Directory", "public_html"},
        {"\\remote", "password", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(RegGetString(QLatin1String(row.subkey), QLatin1String(row.name)), QLatin1String(row.text))
            << row.name;
}

TEST_F(SettingsStoreTest, MalformedValuesReadAsTheirDefaults)
{
    const struct { const char *subkey, *name, *text; } rows[] = {
        {"\\editor", "fontsize", "large"}, {"\\editor", "fontsize", "6"},  {"\\editor", "fontsize", "47"},
        {"\\editor", "Bold", "maybe"},    {"\\editor", "TagHelp", "yes"},  {"\\editor", "CloseTag", "-1"},
        {"\\editor", "backcolor", "red"}, {"\\window", "t2pos", "4e3"},    {"\\window", "pWidth", "70000"},
        {"\\window", "sVisible", ""},     {"\\file", "AutoLoad", "Tru"},
        {"\\remote", "Simultaneous Uploads", "9"}, {"\\remote", "Simultaneous Uploads", "0"},
    };
    // Defaults come from SettingsStore::defaults for the same home, so home-dependent fields match
    // what a load falls back to.
    const Settings d = SettingsStore::defaults(home());
    for (const auto &row : rows) {
        // Each row starts from a fresh save of changed(), so only one stored value is bad at a
        // time and damage from the previous row cannot carry over.
        SettingsStore::SaveSettings(changed(), window(), QString());
        RegSetString(QLatin1String(row.subkey), QLatin1String(row.name), QLatin1String(row.text));
        Settings s;
        ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
        const QString name = QLatin1String(row.name);
        SCOPED_TRACE(std::string(row.name) + " = " + row.text);
        // Only the field named by the row is compared with its default; e.g. fontsize 'large', '6'
        // and '47' must all load as d.fontSize, and Simultaneous Uploads '9' and '0' as
        // d.simultaneousUploads.
        if (name == "fontsize") EXPECT_EQ(s.fontSize, d.fontSize);
        if (name == "Bold") EXPECT_EQ(s.bold, d.bold);
        if (name == "TagHelp") EXPECT_EQ(s.tagHelp, d.tagHelp);
        if (name == "CloseTag") EXPECT_EQ(s.closeTag, d.closeTag);
        if (name == "backcolor") EXPECT_EQ(s.backColor, d.backColor);
        if (name == "t2pos") EXPECT_EQ(s.window.t2Pos, d.window.t2Pos);
        if (name == "pWidth") EXPECT_EQ(s.window.pWidth, d.window.pWidth);
        if (name == "sVisible") EXPECT_EQ(s.window.sVisible, d.window.sVisible);
        if (name == "AutoLoad") EXPECT_EQ(s.autoLoad, d.autoLoad);
        if (name == "Simultaneous Uploads") EXPECT_EQ(s.simultaneousUploads, d.simultaneousUploads);
        // The neighbours are still read.
        EXPECT_EQ(s.italic, true);
        EXPECT_EQ(s.associations, QStringLiteral("htm,html,shtml"));
    }
}

TEST_F(SettingsStoreTest, MissingFontNameMeansNoStoredSettings)
{
    SettingsStore::SaveSettings(changed(), window(), QString());
    // Without the font name the load treats the whole store as absent: it returns false and resets
    // s, which started as changed(), even though the other stored values are still there.
    RegDeleteValue(QStringLiteral("\\editor"), QStringLiteral("fontname"));
    Settings s = changed();
    EXPECT_FALSE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.fontSize, 9);
    EXPECT_TRUE(s.window.tVisible);
    EXPECT_EQ(s.alternateDirectory, QStringLiteral("public_html"));
}

TEST_F(SettingsStoreTest, TemplateIsNeverReopenedAndBlanksAreTrimmed)
{
    Settings saved = changed();
    // A last open file equal to autotag.tws in the home is dropped on load, while a file of the
    // same name elsewhere is kept, as the second half shows.
    saved.lastOpenFile = QDir(home()).filePath(QStringLiteral("autotag.tws"));
    SettingsStore::SaveSettings(saved, window(), QString());
    // Leading and trailing blanks around the font name are trimmed on load.
    RegSetString(QStringLiteral("\\editor"), QStringLiteral("fontname"), QStringLiteral("  Liberation Mono "));
    Settings s;
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    EXPECT_TRUE(s.lastOpenFile.isEmpty());
    EXPECT_EQ(s.fontName, QStringLiteral("Liberation Mono"));

    // A document of the same name elsewhere is reopened.
    saved.lastOpenFile = QStringLiteral("/srv/site/autotag.tws");
    SettingsStore::SaveSettings(saved, window(), QString());
    ASSERT_TRUE(SettingsStore::LoadSettings(s, home()));
    EXPECT_EQ(s.lastOpenFile, saved.lastOpenFile);
}

TEST_F(SettingsStoreTest, HandEditedValuesWithCommasReadWhole)
{
    RegSetString(QStringLiteral("\\file"), QStringLiteral("Associations"), QStringLiteral(".htm,.html"));
    // A QSettings with the same organisation and application names locates the file the store
    // writes, without going through the store.
    const QString conf = QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).fileName();
    QFile f(conf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    f.close();
    ASSERT_TRUE(text.contains("\".htm,.html\"")); // written quoted
    // Unquoted, the value holds commas and a blank after one; RegGetString gives back
    // '.htm,.html,.shtml', the parts rejoined with commas and the blank dropped.
    text.replace("\".htm,.html\"", ".htm,.html, .shtml"); // as a person types it
    writeFile(conf, text);
    EXPECT_EQ(RegGetString(QStringLiteral("\\file"), QStringLiteral("Associations")), QStringLiteral(".htm,.html,.shtml"));
}

TEST_F(SettingsStoreTest, LastDirIsWrittenOnlyAfterTheFileDialogWasUsed)
{
    SettingsStore::SaveSettings(changed(), window(), QStringLiteral("/srv/site/a.htm"));
    // An empty dialog path leaves the LastDir stored by the previous save untouched.
    SettingsStore::SaveSettings(changed(), window(), QString());
    EXPECT_EQ(RegGetString(QStringLiteral("\\file"), QStringLiteral("LastDir")), QStringLiteral("/srv/site/"));
    SettingsStore::SaveSettings(changed(), window(), QStringLiteral("/home/me/pages/b.htm"));
    EXPECT_EQ(RegGetString(QStringLiteral("\\file"), QStringLiteral("LastDir")), QStringLiteral("/home/me/pages/"));
}

TEST_F(SettingsStoreTest, StoredFileKeepsItsLayout)
{
    // Files written by earlier versions and by deploy scripts look exactly like this.
    Settings s = changed();
    s.userId = QStringLiteral("webmaster");
    s.host = QStringLiteral("ftp.example.org");
    // The dialog path gives LastDir=/srv/site/; changed() has no password, so the remote section
    // still ends with password= and nothing after it.
    SettingsStore::SaveSettings(s, window(), QStringLiteral("/srv/site/a.htm"));
    QFile f(QSettings(QStringLiteral("Corvane"), QStringLiteral("Tagwright")).fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Byte-for-byte comparison: sections and keys in kLayout's order, key names with blanks
    // escaped as %20, and values holding commas quoted.
    EXPECT_EQ(text, QByteArray(kLayout));
}

TEST(Scramble, MatchesValuesWrittenByOlderVersionsAndIsItsOwnInverse)
{
    // The expected results are fixed constants that must keep matching values already stored; the
    // loop checks that scrambling twice with the same key gives back the input, including empty
    // and accented text.
    const QString key = QString::fromLatin1(kScrambleKey);
    // Hand-worked: the key is walked backwards from its next-to-last character and wraps.
    EXPECT_EQ(Scramble(QStringLiteral("abc"), key), QString::fromLatin1("\x16W@"));
    EXPECT_EQ(Scramble(QStringLiteral("abcdef"), key), QString::fromLatin1("B\x13" "7\x13PE"));
    for (const QString &text : {QString(), QStringLiteral("x"), QStringLiteral("s3cret pass phrase!"),
                                QStringLiteral("p\u00e4ssw\u00f6rd")})
        EXPECT_EQ(Scramble(Scramble(text, key), key), text);
}

} // namespace
} // namespace tw
