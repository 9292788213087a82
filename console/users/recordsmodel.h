#pragma once

#include "data/sqlite.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace velmora {

// A read-only table over one query result, for the log lists: the rows stay
// in the result as read, and the view asks only for the cells it paints, so a
// hundred thousand rows show at once without one item per cell.
class RecordsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsModel(QStringList headers, QObject *parent = nullptr);

    // Replaces every row; the result's columns are shown in their order.
    void setRecords(ResultSet records);
    void clear() { setRecords({}); }
    // The text of a cell, "" outside the table.
    QString text(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList headers_;
    std::vector<QStringList> rows_;
};

} // namespace velmora
