#pragma once

#include "sitetools/sitefinding.h"

#include <QAbstractTableModel>
#include <QList>

namespace tw {

// The findings of a check as a table: file, line, column, reference, problem; the severity shows
// as the row's picture.
class SiteFindingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { File, Line, ColumnNumber, Reference, Problem, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setFindings(QList<SiteFinding> findings);
    const QList<SiteFinding> &findings() const { return m_findings; }
    const SiteFinding *finding(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<SiteFinding> m_findings;
};

} // namespace tw
