/*
 * Runs the link check and page validation from the command line and prints what they find.
 * checkProjectCommand loads a stored project and gathers its files with SiteOfProject. It then
 * adds link-check findings and the validation findings of the pages PagesOf picks. validateCommand
 * validates the files it is given, whatever their extension. Both hand their findings to report,
 * which sorts, prints and counts them, and whose result is the exit status.
 */
#include "checkcommand.h"

#include "projectsite.h"

#include "platform/apppaths.h"
#include "projects/projectstore.h"
#include "projects/projecttree.h"
#include "sitetools/linkcheck.h"
#include "sitetools/sitefinding.h"
#include "sitetools/validate.h"

#include <QTextStream>

#include <algorithm>
#include <tuple>

namespace tw {

namespace {

// Prints the errors and warnings in file order and the summary; the exit status.
int report(QList<SiteFinding> findings, QTextStream &out, QTextStream &err)
{
    // Stable, so findings at one position keep the order their checks produced them in.
    std::stable_sort(findings.begin(), findings.end(), [](const SiteFinding &a, const SiteFinding &b) {
        return std::tie(a.file, a.line, a.column) < std::tie(b.file, b.line, b.column);
    });
    int errors = 0, warnings = 0, notes = 0;
    for (const SiteFinding &f : std::as_const(findings)) {
        switch (f.severity) {
        case SiteFinding::Severity::Error:
            ++errors;
            break;
        case SiteFinding::Severity::Warning:
            ++warnings;
            break;
        // Notes are counted for the summary but never printed.
        case SiteFinding::Severity::Info:
            ++notes;
            continue;
        }
        out << FindingLine(f) << '\n';
    }
    // Flushed before the summary, so when both streams reach one terminal the summary follows the
    // findings.
    out.flush();
    err << QStringLiteral("%1 error(s), %2 warning(s), %3 note(s)").arg(errors).arg(warnings).arg(notes) << Qt::endl;
    // Warnings alone still give 0.
    return errors > 0 ? 1 : 0;
}

} // namespace

QString FindingLine(const SiteFinding &f)
{
    const QString kind = f.severity == SiteFinding::Severity::Error ? QStringLiteral("error")
                         : f.severity == SiteFinding::Severity::Warning ? QStringLiteral("warning")
                                                                        : QStringLiteral("note");
    QString message = f.message;
    // The reference, when there is one, goes first in double quotes: x.png with "file not found"
    // reads "x.png": file not found.
    if (!f.reference.isEmpty())
        message = QLatin1Char('"') + f.reference + QStringLiteral("\": ") + message;
    // One finding per line, whatever the page held.
    message.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (f.line <= 0)
        return QStringLiteral("%1: %2: %3").arg(f.file, kind, message);
    return QStringLiteral("%1:%2:%3: %4: %5").arg(f.file).arg(f.line).arg(qMax(1, f.column)).arg(kind, message);
}

int checkProjectCommand(const CheckCommandOptions &options, QTextStream &out, QTextStream &err)
{
    ProjectTree tree;
    QString problem;
    const ProjectNode *project = LoadStoredProject(tree, options.project, &problem);
    // The loader's reason goes to err, and 1 is returned with nothing checked.
    if (!project) {
        err << "tagwright: " << problem << Qt::endl;
        return 1;
    }
    const LinkCheck::Site site = SiteOfProject(project);
    QList<SiteFinding> findings;
    if (options.links)
        findings += LinkCheck::Check(site);
    if (options.validate) {
        for (const QString &page : PagesOf(site.files))
            findings += Validate::File(page);
    }
    return report(findings, out, err);
}

int validateCommand(const QStringList &files, QTextStream &out, QTextStream &err)
{
    QList<SiteFinding> findings;
    for (const QString &file : files)
        findings += Validate::File(file);
    return report(findings, out, err);
}

} // namespace tw
