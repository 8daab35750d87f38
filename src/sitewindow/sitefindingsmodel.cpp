/*
 * Presents a list of SiteFinding records as a read-only flat table for a view. setFindings
 * replaces the whole list under a model reset, and every lookup goes through finding(), which maps
 * an index to its row's record or to null. data() shows severity as a standard style icon in the
 * File column, gives the path with native separators as both text and tooltip, and leaves line and
 * column blank when they are not positive.
 */
#include "sitefindingsmodel.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QStyle>

namespace tw {

void SiteFindingsModel::setFindings(QList<SiteFinding> findings)
{
    // The reset tells attached views to drop their indexes and row counts before the list changes,
    // so no view reads a row past the new size.
    beginResetModel();
    m_findings = std::move(findings);
    endResetModel();
}

const SiteFinding *SiteFindingsModel::finding(const QModelIndex &index) const
{
    // Checking the owning model stops an index from another model from picking a row here; for
    // example, row 5 of a three-row list gives null.
    return index.isValid() && index.model() == this && index.row() < m_findings.size() ? &m_findings.at(index.row())
                                                                                      : nullptr;
}

int SiteFindingsModel::rowCount(const QModelIndex &parent) const
{
    // Rows exist only at the top level; a valid parent asks for children, which a flat table does
    // not have.
    return parent.isValid() ? 0 : int(m_findings.size());
}

int SiteFindingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SiteFindingsModel::data(const QModelIndex &index, int role) const
{
    const SiteFinding *f = finding(index);
    if (!f)
        return {};
    if (role == Qt::DecorationRole && index.column() == File) {
        // Any severity other than Error or Warning gets the information icon.
        const QStyle::StandardPixmap picture = f->severity == SiteFinding::Severity::Error ? QStyle::SP_MessageBoxCritical
                                               : f->severity == SiteFinding::Severity::Warning
                                                   ? QStyle::SP_MessageBoxWarning
                                                   : QStyle::SP_MessageBoxInformation;
        return QApplication::style()->standardIcon(picture);
    }
    if (role == Qt::ToolTipRole && index.column() == File)
        return QDir::toNativeSeparators(f->file);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case File:
        return QDir::toNativeSeparators(f->file);
    case Line:
        // A line of 0 or less means unknown, and an empty QVariant leaves the cell blank instead
        // of showing 0.
        return f->line > 0 ? QVariant(f->line) : QVariant();
    case ColumnNumber:
        return f->column > 0 ? QVariant(f->column) : QVariant();
    case Reference:
        return f->reference;
    case Problem:
        return f->message;
    default:
        return {};
    }
}

QVariant SiteFindingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case File:
        return QStringLiteral("File");
    case Line:
        return QStringLiteral("Line");
    case ColumnNumber:
        return QStringLiteral("Column");
    case Reference:
        return QStringLiteral("Reference");
    case Problem:
        return QStringLiteral("Problem");
    default:
        return {};
    }
}

} // namespace tw
