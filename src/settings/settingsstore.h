#pragma once

#include "settings.h"

namespace tw {

// The key older versions scrambled the stored FTP password with; read once to move such a value
// into the secret service.
inline constexpr char kScrambleKey[] = "Tw5#q";

// Exclusive-or of each character with the key, walked from the last character backwards; applying
// it twice with the same key restores the text. Kept for values written by older versions.
QString Scramble(const QString &text, const QString &key);

// Reads and writes the preference record. A malformed stored value (not a number, not a boolean,
// a font size outside 7-46, a number out of its field's range) reads as its field's default.
// The FTP password never goes into the store: it lives in the secret service, keyed by user and
// host, and only in memory when no secret service answers.
class SettingsStore
{
public:
    enum class Password { Load, Later };
    // False when nothing was stored ("fontname" empty): the record then holds the defaults, and
    // still the remote values stored without the rest (as a deploy script writes them). With
    // Password::Later the secret service is not asked: LoadPassword() does that when needed.
    static bool LoadSettings(Settings &settings, const QString &programDir, Password password = Password::Load);
    // The FTP password for the record's user and host, from the secret service (a password stored
    // by an older version is moved there first).
    static void LoadPassword(Settings &settings);
    // `lastDialogPath` is the last path chosen in a file dialog this run, or empty. The store is
    // replaced once, whole; false when it could not be written (it then holds what it held).
    static bool SaveSettings(const Settings &settings, const WindowSettings &window,
                             const QString &lastDialogPath, QString *errorString = nullptr);
    static Settings defaults(const QString &programDir);

    // Puts the record's password into the secret service now, keyed by user and host (an empty
    // password removes the entry; with neither user nor host nothing is stored). False when no
    // secret service answered: the password then lasts for this run only. Once stored under a new
    // user or host, the entry seen for the old pair is removed.
    static bool StorePassword(const Settings &settings);
    // After the secret service failed to store the password: the status text to show, once per
    // run; empty otherwise.
    static QString takeSecretServiceNotice();

    static bool parseBool(const QString &text, bool fallback);
    static qint64 parseInt(const QString &text, qint64 fallback, qint64 low, qint64 high);
    static QString boolText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
};

} // namespace tw
