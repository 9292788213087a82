#include "resourcelist.h"

#include "data/query.h"

namespace velmora {

QStringList resourceItems(Query &q, Resource resource)
{
    switch (resource) {
    case Resource::Programs:
        q.open("SELECT ID, 程序名称 AS 名称 FROM 程序设置 ORDER BY ID", {});
        break;
    case Resource::Zones:
        q.open("SELECT ID, 分区名称 AS 名称 FROM 分区设置 ORDER BY ID", {});
        break;
    case Resource::PowerCircuits:
        q.open("SELECT ID, 电源名称 AS 名称 FROM 电源设置 ORDER BY ID", {});
        break;
    case Resource::Outputs:
        q.open("SELECT ID, 功放名称 AS 名称 FROM 功放设置 ORDER BY ID", {});
        break;
    case Resource::InstalledSources:
        q.open("SELECT ID, 音源名称 AS 名称 FROM 音源设置 WHERE 音源类型 IS NOT NULL AND 音源类型 <> '' ORDER BY ID", {});
        break;
    }
    QStringList items;
    for (; !q.eof(); q.next())
        items << q.str("ID") + u':' + q.str("名称");
    return items;
}

QString itemId(const QString &item) { return item.section(u':', 0, 0); }

} // namespace velmora
