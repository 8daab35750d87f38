#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace tw {

// The syntax texts the tag popup shows, keyed by the lower-case tag openings that call them up.
namespace TagHelp {

struct Entry
{
    QStringList keys; // "<font", "<a " ...: matched exactly
    QString syntax;
};

// The fixed table, in lookup order.
const QList<Entry> &table();

// Looks a typed or selected tag opening up. A text with a blank inside is cut just after its first
// blank ("<a href" becomes "<a "); when that finds nothing and the text ends with a blank, it is
// trimmed and looked up once more ("<table " becomes "<table"). Answers the syntax text, or an empty
// string; `tipTag` is left as it was last looked up.
QString lookUp(QString *tipTag);

} // namespace TagHelp
} // namespace tw
