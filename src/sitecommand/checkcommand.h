#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace tw {

struct SiteFinding;

// The line a finding is printed as: "path:line:col: error: message" (or "warning"), the form
// editors and build systems read; a finding about the whole file has no line and column.
QString FindingLine(const SiteFinding &finding);

struct CheckCommandOptions
{
    QString project; // the project folder's text
    bool links = true; // check the references of its pages
    bool validate = true; // and validate them
};

// Checks the pages of a project without a window: each problem on a line of `out`, a summary and
// what kept the check from running on `err`. Returns 0 when nothing is an error, 1 otherwise.
int checkProjectCommand(const CheckCommandOptions &options, QTextStream &out, QTextStream &err);
// Validates the given pages; the same output and exit status.
int validateCommand(const QStringList &files, QTextStream &out, QTextStream &err);

} // namespace tw
