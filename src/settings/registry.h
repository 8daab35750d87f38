#pragma once

#include <QList>
#include <QString>

#include <optional>

// The preference store: QSettings("Corvane", "Tagwright") in the platform's native format, one group
// per subkey ("\editor" -> "editor"). Every value is text.
namespace tw {

inline constexpr char kRegistryBase[] = "Software\\Corvane\\Tagwright";

// Text up to its first NUL, trimmed of blanks; a missing key or value reads as empty.
QString RegGetString(const QString &subkey, const QString &valueName);
// An empty value name sets the subkey's default value. False when the store cannot be written.
bool RegSetString(const QString &subkey, const QString &valueName, const QString &value);
bool RegDeleteValue(const QString &subkey, const QString &valueName);

// Removes what writes of the store killed halfway left behind: a lock file whose program is gone,
// and the program's scratch folders in the temporary folder that no write has used for a minute.
void RemoveRegistryLeftovers();

// Several changes to the store written together: the store file is replaced once, whole, holding
// every change or none (a kill or a full disk leaves the values of one run, never a mixture).
class RegistryBatch
{
public:
    void setString(const QString &subkey, const QString &valueName, const QString &value);
    void deleteValue(const QString &subkey, const QString &valueName);
    // False, with the reason, when the store could not be written; it then holds what it held.
    bool commit(QString *errorString = nullptr);

private:
    QList<std::pair<QString, std::optional<QString>>> m_changes; // key, new value or removal
};

} // namespace tw
