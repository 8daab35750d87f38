#include "settingsstore.h"

#include "passwordstore.h"
#include "platform/apppaths.h"
#include "registry.h"
#include "util/utility.h"

#include <QDir>

#include <optional>

namespace tw {

namespace {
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

// What a save writes besides the record: the window's own report of its parts, the folder of the
// last file dialog, and a password of an older version that is still waiting for the secret
// service.
struct Saving
{
    const Settings &settings;
    const WindowSettings &window;
    QString lastDir;
    QString legacyPassword;
};

// One stored value: its subkey and name, how its text is read into the record (a malformed text
// reads as the default) and what text is written for it (nothing when `write` gives no value).
// Loading and saving both walk kRows, so a new setting is one row here.
struct Row
{
    const char *subkey;
    const char *name;
    void (*read)(Settings &s, const QString &text, const Settings &defaults);
    std::optional<QString> (*write)(const Saving &saving);
};

constexpr char kEditor[] = "\\editor";
constexpr char kWindow[] = "\\window";
constexpr char kFile[] = "\\file";
constexpr char kRemote[] = "\\remote";

template <auto Member>
constexpr Row boolRow(const char *subkey, const char *name)
{
    return {subkey, name,
            [](Settings &s, const QString &text, const Settings &d) {
                s.*Member = SettingsStore::parseBool(text, d.*Member);
            },
            [](const Saving &v) -> std::optional<QString> { return SettingsStore::boolText(v.settings.*Member); }};
}

template <auto Member, qint64 Low, qint64 High>
constexpr Row numberRow(const char *subkey, const char *name)
{
    return {subkey, name,
            [](Settings &s, const QString &text, const Settings &d) {
                using T = std::remove_reference_t<decltype(s.*Member)>;
                s.*Member = T(SettingsStore::parseInt(text, d.*Member, Low, High));
            },
            [](const Saving &v) -> std::optional<QString> { return QString::number(v.settings.*Member); }};
}

template <auto Member>
constexpr Row textRow(const char *subkey, const char *name)
{
    return {subkey, name, [](Settings &s, const QString &text, const Settings &) { s.*Member = text; },
            [](const Saving &v) -> std::optional<QString> { return v.settings.*Member; }};
}

// The window's values are written from what the window reports, not from the record.
template <auto Member>
constexpr Row windowBoolRow(const char *name)
{
    return {kWindow, name,
            [](Settings &s, const QString &text, const Settings &d) {
                s.window.*Member = SettingsStore::parseBool(text, d.window.*Member);
            },
            [](const Saving &v) -> std::optional<QString> { return SettingsStore::boolText(v.window.*Member); }};
}

template <auto Member, qint64 Low, qint64 High>
constexpr Row windowNumberRow(const char *name)
{
    return {kWindow, name,
            [](Settings &s, const QString &text, const Settings &d) {
                using T = std::remove_reference_t<decltype(s.window.*Member)>;
                s.window.*Member = T(SettingsStore::parseInt(text, d.window.*Member, Low, High));
            },
            [](const Saving &v) -> std::optional<QString> { return QString::number(v.window.*Member); }};
}

// "fontname" comes first: without it nothing counts as stored.
const Row kRows[] = {
    textRow<&Settings::fontName>(kEditor, "fontname"),
    numberRow<&Settings::fontSize, 7, 46>(kEditor, "fontsize"),
    boolRow<&Settings::bold>(kEditor, "Bold"),
    boolRow<&Settings::italic>(kEditor, "Italic"),
    numberRow<&Settings::backColor, INT32_MIN, INT32_MAX>(kEditor, "backcolor"),
    boolRow<&Settings::wordWrap>(kEditor, "WordWrap"),
    boolRow<&Settings::tagHelp>(kEditor, "TagHelp"),
    numberRow<&Settings::closeTag, 0, 32767>(kEditor, "CloseTag"),
    boolRow<&Settings::autoCopy>(kEditor, "AutoCopy"),
    boolRow<&Settings::colorText>(kEditor, "ColorText"),
    windowBoolRow<&WindowSettings::tVisible>("tVisible"),
    windowBoolRow<&WindowSettings::t2Visible>("t2Visible"),
    windowNumberRow<&WindowSettings::t2Pos, INT32_MIN, INT32_MAX>("t2pos"),
    windowBoolRow<&WindowSettings::sVisible>("sVisible"),
    windowBoolRow<&WindowSettings::pVisible>("pVisible"),
    windowNumberRow<&WindowSettings::pWidth, 0, 32767>("pWidth"),
    windowBoolRow<&WindowSettings::previewVisible>("previewVisible"),
    windowNumberRow<&WindowSettings::previewWidth, 0, 32767>("previewWidth"),
    boolRow<&Settings::autoLoad>(kFile, "AutoLoad"),
    textRow<&Settings::lastOpenFile>(kFile, "LastOpenFile"),
    boolRow<&Settings::autoTagNew>(kFile, "AutoTagNew"),
    textRow<&Settings::associations>(kFile, "Associations"),
    // Written only once a file dialog was used this run.
    {kFile, "LastDir",
     [](Settings &s, const QString &text, const Settings &d) { s.lastDir = text.isEmpty() ? d.lastDir : text; },
     [](const Saving &v) -> std::optional<QString> {
         return v.lastDir.isEmpty() ? std::nullopt : std::optional<QString>(v.lastDir);
     }},
    textRow<&Settings::userId>(kRemote, "UserID"),
    // The secret lives in the secret service; only an older version's value not moved yet stays.
    // LoadPassword reads it.
    {kRemote, "password", nullptr, [](const Saving &v) -> std::optional<QString> { return v.legacyPassword; }},
    textRow<&Settings::host>(kRemote, "Host"),
    textRow<&Settings::alternateDirectory>(kRemote, "Alternate Directory"),
    {kRemote, "Security",
     [](Settings &s, const QString &text, const Settings &d) {
         const UploadProtocolInfo *known = uploadProtocolStoredAs(text);
         s.ftpSecurity = known ? known->id : d.ftpSecurity;
     },
     [](const Saving &v) -> std::optional<QString> {
         return QString::fromLatin1(uploadProtocol(v.settings.ftpSecurity).stored);
     }},
    // Empty for the protocol's own port.
    {kRemote, "Port",
     [](Settings &s, const QString &text, const Settings &d) {
         s.ftpPort = int(SettingsStore::parseInt(text, d.ftpPort, 0, 65535));
     },
     [](const Saving &v) -> std::optional<QString> {
         return v.settings.ftpPort > 0 ? QString::number(v.settings.ftpPort) : QString();
     }},
    boolRow<&Settings::ftpPassive>(kRemote, "Passive"),
    numberRow<&Settings::simultaneousUploads, Settings::kMinUploads, Settings::kMaxUploads>(kRemote,
                                                                                            "Simultaneous Uploads"),
};

QString stored(const Row &row)
{
    return RegGetString(QLatin1String(row.subkey), QLatin1String(row.name));
}

// Reads the rows of one subkey, or of all when `subkey` is null.
void readRows(Settings &s, const Settings &d, const char *subkey)
{
    for (const Row &row : kRows) {
        if (row.read && (!subkey || qstrcmp(row.subkey, subkey) == 0))
            row.read(s, stored(row), d);
    }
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
    const bool storedAtAll = !stored(kRows[0]).isEmpty();
    if (!storedAtAll) {
        s = d;
        // The upload settings may be all there is, written for scripted publishing.
        if (!RegGetString(QLatin1String(kRemote), QStringLiteral("Host")).isEmpty())
            readRows(s, d, kRemote);
    } else {
        readRows(s, d, nullptr);
        if (AppPaths::isTemplateFile(s.lastOpenFile, programDir))
            s.lastOpenFile.clear(); // the template is never reopened as a document
    }
    s.password.clear();
    if ((storedAtAll || !s.host.isEmpty()) && password == Password::Load)
        LoadPassword(s);
    return storedAtAll;
}

void SettingsStore::LoadPassword(Settings &s)
{
    const QString legacyPassword = RegGetString(QLatin1String(kRemote), QStringLiteral("password"));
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
            RegSetString(QLatin1String(kRemote), QStringLiteral("password"), QString());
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
    // First, so that a password of an older version the secret service takes now leaves the store.
    StorePassword(s);
    SecretState &known = secrets();
    if (!known.legacyStored.isEmpty() && known.answered
        && PasswordStore::write(known.legacyAccount, Scramble(known.legacyStored, QString::fromLatin1(kScrambleKey)))
               == PasswordStore::Result::Ok)
        known.legacyStored.clear(); // its user or host changed after the secret service failed at start
    const Saving saving{s, w, DirectoryOf(lastDialogPath), secrets().legacyStored};
    RegistryBatch batch;
    for (const Row &row : kRows) {
        if (const std::optional<QString> text = row.write(saving))
            batch.setString(QLatin1String(row.subkey), QLatin1String(row.name), *text);
    }
    return batch.commit(errorString);
}

} // namespace tw
