#pragma once

#include <QString>

// The preference store: QSettings("Corvane", "Tagwright") in the platform's native format, one group
// per subkey ("\editor" -> "editor"). Every value is text.
namespace tw {

inline constexpr char kRegistryBase[] = "Software\\Corvane\\Tagwright";

// Text up to its first NUL, trimmed of blanks; a missing key or value reads as empty.
QString RegGetString(const QString &subkey, const QString &valueName);
// An empty value name sets the subkey's default value. False when the store cannot be written.
bool RegSetString(const QString &subkey, const QString &valueName, const QString &value);
bool RegDeleteValue(const QString &subkey, const QString &valueName);

} // namespace tw
