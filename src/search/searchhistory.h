#pragma once

#include <QString>
#include <QStringList>

namespace tw {

// The search histories "twfnd.mru" and "twrep.mru": one entry per line, oldest first, kept in the
// program directory. Reading is forgiving: it takes what it can from any file and never fails.
namespace SearchHistory {

QString findHistoryPath();
QString replaceHistoryPath();

// The entries of a history file: each line trimmed of blanks, empty lines skipped, in file order,
// duplicates kept. Any line break is accepted; each line is UTF-8, or 8-bit text from older files.
// A missing or unreadable file gives an empty list. Lines too long for the dialog's text box are
// skipped.
QStringList load(const QString &path);

// Writes every entry, in order, each ended by CR LF, replacing the file atomically. An entry
// holding a line break cannot be read back as itself and is left out.
bool save(const QString &path, const QStringList &entries);

} // namespace SearchHistory
} // namespace tw
