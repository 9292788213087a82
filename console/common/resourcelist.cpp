#include "resourcelist.h"

namespace velmora {

std::vector<AliasRow> aliasRows(const std::vector<QStringList> &rows)
{
    std::vector<AliasRow> out;
    out.reserve(rows.size());
    for (const QStringList &row : rows)
        out.push_back({row.value(0), row.value(1)});
    return out;
}

QStringList resourceItems(const std::vector<AliasRow> &rows)
{
    QStringList items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const AliasRow &row : rows)
        items << row.id + u':' + row.alias;
    return items;
}

QString itemId(const QString &item) { return item.section(u':', 0, 0); }

} // namespace velmora
