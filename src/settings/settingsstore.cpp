#include "settingsstore.h"

#include "passwordstore.h"
#include "platform/apppaths.h"
#include "registry.h"
#include "util/utility.h"

#include <QDir>

namespace tw {

namespace {
const QString kEditor = QStringLiteral("\\editor");
const QString kWindow = QStringLiteral("\\window");
const QString kFile = QStringLiteral("\\file");
const QString kRemote = QStringLiteral("\\remote");

// What this run knows of the secret service: whether it answered at all, and the entry it holds
// for the current account, so an unchanged password is not written again.
struct SecretState
{
    bool answered = false;
    QString account;
    QString password;
    bool noticeDue = false;
    bool noticeGiven = false;
    // A password stored by an older version that the secret service has not taken yet: the
    // stored value stays until it has.
    QString legacyStored;
    QString legacyAccount;
};
SecretState &secrets()
{
    static SecretState state;
    return state;
}

QString securityText(UploadProtocol security)
{
    return QLatin1String(uploadProtocol(security).stored);
}

UploadProtocol securityOf(const QString &text, UploadProtocol fallback)
{
    const UploadProtocolInfo *known = uploadProtocolStoredAs(text);
    return known ? known->id : fallback;
}

void secretServiceFailed()
{
    if (!secrets().noticeGiven)
        secrets().noticeDue = true;
}

void remember(const QString &account, const QString &password)
{
    secrets().answered = true;
    secrets().account = account;
    secrets().password = password;
    if (account == secrets().legacyAccount)
        secrets().legacyStored.clear();
}
} // namespace

QString Scramble(const QString &text, const QString &key)
{
    QString out = text;
    const qsizetype keyLength = key.size();
    if (keyLength == 0)
        return out;
    qsizetype k = keyLength;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (--k == 0)
            k = keyLength;
        out[i] = QChar(char16_t(text.at(i).unicode() ^ key.at(k - 1).unicode()));
    }
    return out;
}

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

bool SettingsStore::LoadSettings(Settings &s, const QString &programDir, Password password)
{
    const Settings d = defaults(programDir);
    auto b = [](const QString &sub, const char *name, bool def) {
        return parseBool(RegGetString(sub, QString::fromLatin1(name)), def);
    };
    auto n = [](const QString &sub, const char *name, qint64 def, qint64 low, qint64 high) {
        return parseInt(RegGetString(sub, QString::fromLatin1(name)), def, low, high);
    };
    auto readRemote = [&] {
        s.userId = RegGetString(kRemote, QStringLiteral("UserID"));
        s.host = RegGetString(kRemote, QStringLiteral("Host"));
        s.alternateDirectory = RegGetString(kRemote, QStringLiteral("Alternate Directory"));
        s.ftpSecurity = securityOf(RegGetString(kRemote, QStringLiteral("Security")), d.ftpSecurity);
        s.ftpPort = int(n(kRemote, "Port", d.ftpPort, 0, 65535));
        s.ftpPassive = b(kRemote, "Passive", d.ftpPassive);
        s.simultaneousUploads = int(n(kRemote, "Simultaneous Uploads", d.simultaneousUploads, Settings::kMinUploads,
                                      Settings::kMaxUploads));
        s.password.clear();
        if (password == Password::Load)
            LoadPassword(s);
    };
    const QString fontName = RegGetString(kEditor, QStringLiteral("fontname"));
    if (fontName.isEmpty()) {
        s = d;
        // The upload settings may be all there is, written for scripted publishing.
        if (!RegGetString(kRemote, QStringLiteral("Host")).isEmpty())
            readRemote();
        return false;
    }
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
    s.window.tVisible = b(kWindow, "tVisible", d.window.tVisible);
    s.window.t2Visible = b(kWindow, "t2Visible", d.window.t2Visible);
    s.window.t2Pos = qint32(n(kWindow, "t2pos", d.window.t2Pos, INT32_MIN, INT32_MAX));
    s.window.sVisible = b(kWindow, "sVisible", d.window.sVisible);
    s.window.pVisible = b(kWindow, "pVisible", d.window.pVisible);
    s.window.pWidth = qint16(n(kWindow, "pWidth", d.window.pWidth, 0, 32767));
    s.autoLoad = b(kFile, "AutoLoad", d.autoLoad);
    s.lastOpenFile = RegGetString(kFile, QStringLiteral("LastOpenFile"));
    s.lastDir = RegGetString(kFile, QStringLiteral("LastDir"));
    if (s.lastDir.isEmpty())
        s.lastDir = d.lastDir;
    s.associations = RegGetString(kFile, QStringLiteral("Associations"));
    if (AppPaths::isTemplateFile(s.lastOpenFile, programDir))
        s.lastOpenFile.clear(); // the template is never reopened as a document
    s.autoTagNew = b(kFile, "AutoTagNew", d.autoTagNew);
    readRemote();
    return true;
}

void SettingsStore::LoadPassword(Settings &s)
{
    const QString legacyPassword = RegGetString(kRemote, QStringLiteral("password"));
    s.password.clear();
    const QString account = PasswordStore::account(s.userId, s.host);
    secrets().legacyStored.clear();
    secrets().legacyAccount.clear();
    if (!legacyPassword.isEmpty()) {
        // Stored scrambled by an older version: moved into the secret service, and cleared from
        // the store once the service has taken it. Until then the stored value stays where it is
        // and the password lasts for this run.
        s.password = Scramble(legacyPassword, QString::fromLatin1(kScrambleKey));
        secrets().legacyStored = legacyPassword;
        secrets().legacyAccount = account;
        if (PasswordStore::write(account, s.password) == PasswordStore::Result::Ok) {
            remember(account, s.password);
            RegSetString(kRemote, QStringLiteral("password"), QString());
        } else {
            secretServiceFailed();
        }
    } else if (!s.userId.isEmpty() || !s.host.isEmpty()) {
        // Without a user or host there is no entry to look for, and no reason to wake the
        // secret service at every start.
        QString password;
        if (PasswordStore::read(account, &password) != PasswordStore::Result::Unavailable) {
            s.password = password;
            remember(account, password);
        }
    }
}

bool SettingsStore::StorePassword(const Settings &s)
{
    SecretState &known = secrets();
    const QString account = PasswordStore::account(s.userId, s.host);
    if (s.userId.isEmpty() && s.host.isEmpty())
        return true; // nothing to key it by: it lasts for this run
    if (known.answered && known.account == account && known.password == s.password)
        return true;
    if (s.password.isEmpty()) {
        // Only remove what the secret service was seen to hold: an empty password may just mean
        // the service did not answer at start.
        if (!known.answered)
            return true;
        if (PasswordStore::remove(account) != PasswordStore::Result::Ok)
            return false;
        remember(account, QString());
        return true;
    }
    if (PasswordStore::write(account, s.password) != PasswordStore::Result::Ok) {
        secretServiceFailed();
        return false;
    }
    // A new user or host: the entry seen for the old pair would otherwise stay in the keyring for
    // good. Removed only now that the new one is stored.
    if (known.answered && known.account != account && !known.password.isEmpty())
        PasswordStore::remove(known.account);
    remember(account, s.password);
    return true;
}

QString SettingsStore::takeSecretServiceNotice()
{
    SecretState &known = secrets();
    if (!known.noticeDue)
        return QString();
    known.noticeDue = false;
    known.noticeGiven = true;
    return QStringLiteral("The FTP password could not be stored: no secret service answered. "
                          "It is kept until Tagwright closes.");
}

bool SettingsStore::SaveSettings(const Settings &s, const WindowSettings &w, const QString &lastDialogPath,
                                 QString *errorString)
{
    auto num = [](qint64 v) { return QString::number(v); };
    // First, so that a password of an older version the secret service takes now leaves the store.
    StorePassword(s);
    SecretState &known = secrets();
    if (!known.legacyStored.isEmpty() && known.answered
        && PasswordStore::write(known.legacyAccount, Scramble(known.legacyStored, QString::fromLatin1(kScrambleKey)))
               == PasswordStore::Result::Ok)
        known.legacyStored.clear(); // its user or host changed after the secret service failed at start
    RegistryBatch batch;
    batch.setString(kEditor, QStringLiteral("fontname"), s.fontName);
    batch.setString(kEditor, QStringLiteral("fontsize"), num(s.fontSize));
    batch.setString(kEditor, QStringLiteral("Bold"), boolText(s.bold));
    batch.setString(kEditor, QStringLiteral("Italic"), boolText(s.italic));
    batch.setString(kEditor, QStringLiteral("backcolor"), num(s.backColor));
    batch.setString(kEditor, QStringLiteral("WordWrap"), boolText(s.wordWrap));
    batch.setString(kEditor, QStringLiteral("TagHelp"), boolText(s.tagHelp));
    batch.setString(kEditor, QStringLiteral("CloseTag"), num(s.closeTag));
    batch.setString(kEditor, QStringLiteral("AutoCopy"), boolText(s.autoCopy));
    batch.setString(kEditor, QStringLiteral("ColorText"), boolText(s.colorText));
    batch.setString(kWindow, QStringLiteral("tVisible"), boolText(w.tVisible));
    batch.setString(kWindow, QStringLiteral("t2Visible"), boolText(w.t2Visible));
    batch.setString(kWindow, QStringLiteral("t2pos"), num(w.t2Pos));
    batch.setString(kWindow, QStringLiteral("sVisible"), boolText(w.sVisible));
    batch.setString(kWindow, QStringLiteral("pVisible"), boolText(w.pVisible));
    batch.setString(kWindow, QStringLiteral("pWidth"), num(w.pWidth));
    batch.setString(kFile, QStringLiteral("AutoLoad"), boolText(s.autoLoad));
    batch.setString(kFile, QStringLiteral("LastOpenFile"), s.lastOpenFile);
    batch.setString(kFile, QStringLiteral("AutoTagNew"), boolText(s.autoTagNew));
    batch.setString(kFile, QStringLiteral("Associations"), s.associations);
    if (!DirectoryOf(lastDialogPath).isEmpty())
        batch.setString(kFile, QStringLiteral("LastDir"), DirectoryOf(lastDialogPath));
    batch.setString(kRemote, QStringLiteral("UserID"), s.userId);
    // The secret lives in the secret service; only an older version's value not moved yet stays.
    batch.setString(kRemote, QStringLiteral("password"), secrets().legacyStored);
    batch.setString(kRemote, QStringLiteral("Host"), s.host);
    batch.setString(kRemote, QStringLiteral("Alternate Directory"), s.alternateDirectory);
    batch.setString(kRemote, QStringLiteral("Security"), securityText(s.ftpSecurity));
    batch.setString(kRemote, QStringLiteral("Port"), s.ftpPort > 0 ? num(s.ftpPort) : QString());
    batch.setString(kRemote, QStringLiteral("Passive"), boolText(s.ftpPassive));
    batch.setString(kRemote, QStringLiteral("Simultaneous Uploads"), num(s.simultaneousUploads));
    return batch.commit(errorString);
}

} // namespace tw
