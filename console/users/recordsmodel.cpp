#include "recordsmodel.h"

namespace velmora {

RecordsModel::RecordsModel(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent), headers_(std::move(headers))
{
}

void RecordsModel::setRecords(ResultSet records)
{
    beginResetModel();
    rows_ = std::move(records.rows);
    endResetModel();
}

QString RecordsModel::text(int row, int column) const
{
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    return rows_[row].value(column);
}

int RecordsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RecordsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant RecordsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return text(index.row(), index.column());
}

QVariant RecordsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_.value(section);
}

} // namespace velmora
