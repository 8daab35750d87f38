#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace tw {

// The user's manual shipped inside the program: XHTML pages under ":/help", and the What's-This
// texts of the windows' controls, which are the manual's own control lists.
namespace HelpManual {

// The contents page.
QUrl contentsUrl();
// Resource paths of every page (":/help/....html").
QStringList pages();

// The control topics of one page: each <dt id="window.control"> with the <dd> after it in a <dl>
// gives the text for the control `control` of the window whose objectName is `window`. The text
// is rich text: the term in bold, then its description. False with `error` set when the page is
// not well-formed.
bool controlTopics(const QString &xhtml, QHash<QString, QString> *topics, QString *error = nullptr);

// The control topics of every page, read once.
const QHash<QString, QString> &whatsThisTexts();

// The What's-This text for a control of a window, or empty.
QString whatsThis(const QString &window, const QString &control);

} // namespace HelpManual

} // namespace tw
