#include "resourcelist.h"

#include "data/query.h"

#include <QListWidget>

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

void fillCheckList(QListWidget *list, const QStringList &items)
{
    list->clear();
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void setAllChecked(QListWidget *list, bool checked)
{
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

QStringList checkedItems(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            texts << list->item(i)->text();
    return texts;
}

bool checkItemWithId(QListWidget *list, const QString &id)
{
    for (int i = 0; i < list->count(); ++i) {
        if (itemId(list->item(i)->text()) == id) {
            list->item(i)->setCheckState(Qt::Checked);
            return true;
        }
    }
    return false;
}

} // namespace velmora
