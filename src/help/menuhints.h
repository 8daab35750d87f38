#pragma once

#include <QList>
#include <QString>

namespace tw {

// The one-line descriptions of menu items shown on the status bar while an item is highlighted.
namespace MenuHints {

struct Row
{
    QString key;
    QString hint;
};

// The lookup key of a menu caption: the text before its first Tab (the shortcut column), every "&"
// removed, trimmed, in lower case. Only the first 255 characters of a caption count.
QString key(const QString &caption);

// The hint for a lookup key: the first row of the table whose key equals it, else empty.
QString hintForKey(const QString &key);

// The hint for a highlighted item's caption.
inline QString hint(const QString &caption) { return hintForKey(key(caption)); }

// Every row, in the order they are compared.
const QList<Row> &table();

} // namespace MenuHints

} // namespace tw
