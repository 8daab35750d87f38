#include "settingsstore.h"

#include "registry.h"
#include "util/utility.h"

#include <QDir>

namespace tw {

namespace {
const QString kEditor = QStringLiteral("\\editor");
const QString kWindow = QStringLiteral("\\window");
const QString kFile = QStringLiteral("\\file");
const QString kRemote = QStringLiteral("\\remote");
} // namespace

bool SettingsStore::parseBool(const QString &text, bool fallback)
{
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Older stores and hand edits: numbers as the classic conversion reads them.
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    return ok ? n != 0 : fallback;
}

qint64 SettingsStore::parseInt(const QString &text, qint64 fallback, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok && n >= low && n <= high ? n : fallback;
}

Settings SettingsStore::defaults(const QString &programDir)
{
    Settings s;
    Q_UNUSED(programDir);
    s.lastDir = QDir::homePath(); // the data directory holds only the program's own files
    return s;
}

bool SettingsStore::LoadSettings(Settings &s, const QString &programDir)
{
    const Settings d = defaults(programDir);
    const QString fontName = RegGetString(kEditor, QStringLiteral("fontname"));
    if (fontName.isEmpty()) {
        s = d;
        return false;
    }
    auto b = [](const QString &sub, const char *name, bool def) {
        return parseBool(RegGetString(sub, QString::fromLatin1(name)), def);
    };
    auto n = [](const QString &sub, const char *name, qint64 def, qint64 low, qint64 high) {
        return parseInt(RegGetString(sub, QString::fromLatin1(name)), def, low, high);
    };
    s.fontName = fontName;
    s.fontSize = qint16(n(kEditor, "fontsize", d.fontSize, 7, 46));
    s.bold = b(kEditor, "Bold", d.bold);
    s.italic = b(kEditor, "Italic", d.italic);
    s.backColor = qint32(n(kEditor, "backcolor", d.backColor, INT32_MIN, INT32_MAX));
    s.wordWrap = b(kEditor, "WordWrap", d.wordWrap);
    s.tagHelp = b(kEditor, "TagHelp", d.tagHelp);
    s.closeTag = qint16(n(kEditor, "CloseTag", d.closeTag, 0, 32767));
    s.autoCopy = b(kEditor, "AutoCopy", d.autoCopy);
    s.colorText = b(kEditor, "ColorText", d.colorText);
    s.tVisible = b(kWindow, "tVisible", d.tVisible);
    s.t2Visible = b(kWindow, "t2Visible", d.t2Visible);
    s.t2Pos = qint32(n(kWindow, "t2pos", d.t2Pos, INT32_MIN, INT32_MAX));
    s.sVisible = b(kWindow, "sVisible", d.sVisible);
    s.pVisible = b(kWindow, "pVisible", d.pVisible);
    s.pWidth = qint16(n(kWindow, "pWidth", d.pWidth, 0, 32767));
    s.autoLoad = b(kFile, "AutoLoad", d.autoLoad);
    s.lastOpenFile = RegGetString(kFile, QStringLiteral("LastOpenFile"));
    s.lastDir = RegGetString(kFile, QStringLiteral("LastDir"));
    if (s.lastDir.isEmpty())
        s.lastDir = d.lastDir;
    s.associations = RegGetString(kFile, QStringLiteral("Associations"));
    if (s.lastOpenFile == JoinPath(programDir, QStringLiteral("autotag.tws")))
        s.lastOpenFile.clear(); // the template is never reopened as a document
    s.autoTagNew = b(kFile, "AutoTagNew", d.autoTagNew);
    s.userId = RegGetString(kRemote, QStringLiteral("UserID"));
    s.password.clear();
    s.host = RegGetString(kRemote, QStringLiteral("Host"));
    s.alternateDirectory = RegGetString(kRemote, QStringLiteral("Alternate Directory"));
    return true;
}

void SettingsStore::SaveSettings(const Settings &s, const WindowSettings &w, const QString &lastDialogPath)
{
    auto num = [](qint64 v) { return QString::number(v); };
    RegSetString(kEditor, QStringLiteral("fontname"), s.fontName);
    RegSetString(kEditor, QStringLiteral("fontsize"), num(s.fontSize));
    RegSetString(kEditor, QStringLiteral("Bold"), boolText(s.bold));
    RegSetString(kEditor, QStringLiteral("Italic"), boolText(s.italic));
    RegSetString(kEditor, QStringLiteral("backcolor"), num(s.backColor));
    RegSetString(kEditor, QStringLiteral("WordWrap"), boolText(s.wordWrap));
    RegSetString(kEditor, QStringLiteral("TagHelp"), boolText(s.tagHelp));
    RegSetString(kEditor, QStringLiteral("CloseTag"), num(s.closeTag));
    RegSetString(kEditor, QStringLiteral("AutoCopy"), boolText(s.autoCopy));
    RegSetString(kEditor, QStringLiteral("ColorText"), boolText(s.colorText));
    RegSetString(kWindow, QStringLiteral("tVisible"), boolText(w.tVisible));
    RegSetString(kWindow, QStringLiteral("t2Visible"), boolText(w.t2Visible));
    RegSetString(kWindow, QStringLiteral("t2pos"), num(w.t2Pos));
    RegSetString(kWindow, QStringLiteral("sVisible"), boolText(w.sVisible));
    RegSetString(kWindow, QStringLiteral("pVisible"), boolText(w.pVisible));
    RegSetString(kWindow, QStringLiteral("pWidth"), num(w.pWidth));
    RegSetString(kFile, QStringLiteral("AutoLoad"), boolText(s.autoLoad));
    RegSetString(kFile, QStringLiteral("LastOpenFile"), s.lastOpenFile);
    RegSetString(kFile, QStringLiteral("AutoTagNew"), boolText(s.autoTagNew));
    RegSetString(kFile, QStringLiteral("Associations"), s.associations);
    if (!DirectoryOf(lastDialogPath).isEmpty())
        RegSetString(kFile, QStringLiteral("LastDir"), DirectoryOf(lastDialogPath));
    RegSetString(kRemote, QStringLiteral("UserID"), s.userId);
    RegSetString(kRemote, QStringLiteral("password"), QString()); // the secret lives in the secret service
    RegSetString(kRemote, QStringLiteral("Host"), s.host);
    RegSetString(kRemote, QStringLiteral("Alternate Directory"), s.alternateDirectory);
}

} // namespace tw
