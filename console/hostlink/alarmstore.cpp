#include "alarmstore.h"

#include "data/dm.h"
#include "data/ids.h"
#include "data/zonestore.h"

namespace velmora {

AlarmStore::AlarmStore() : dm_(dataModule()) {}

void AlarmStore::recordAlarm(const QString &id, const QString &mode, const QList<int> &range, const QDateTime &at)
{
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        QStringList inputs;
        for (int input : range)
            inputs << Id3(input);
        // One statement for the whole range: the alarm waits for this write.
        db.exec("UPDATE 报警设置 SET 状态 = '1' WHERE instr(?, ',' || ID || ',') > 0", {IdSet(inputs)});
        addAlarmLogRow(id, mode, at);
        QStringList marked;
        for (const QStringList &row : db.query("SELECT ID FROM 报警设置 WHERE 状态 = '1'", {}).rows)
            marked << row.value(0);
        ZoneStore(dm_).markSavedCalled(marked);
        db.exec("UPDATE 报警设置 SET 状态 = '0'", {});
    });
}

void AlarmStore::addAlarmLogRow(const QString &id, const QString &mode, const QDateTime &at)
{
    dm_.connection().exec(
        "INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES (?, ?, ?, ?)",
        {id, mode, at.date().toString(QStringLiteral("yyyy-MM-dd")), at.time().toString(QStringLiteral("HH:mm:ss"))});
}

qint64 AlarmStore::logNoiseBurst(const QString &text, const QString &mode, const QDateTime &at)
{
    addAlarmLogRow(text, mode, at);
    return dm_.connection().lastInsertId();
}

void AlarmStore::updateNoiseBurst(qint64 row, const QString &text)
{
    dm_.connection().exec("UPDATE 报警记录 SET 报警ID = ? WHERE ID = ?", {text, QString::number(row)});
}

QString AlarmStore::alarmMusic(const QString &id)
{
    const ResultSet r = dm_.connection().query("SELECT 音乐 FROM 报警设置 WHERE ID = ?", {id});
    return r.rows.empty() ? QString() : r.rows.front().value(0);
}

QString AlarmStore::zoneAlias(const QString &id) { return ZoneStore(dm_).alias(id); }

std::vector<AlarmInputRow> AlarmStore::inputs()
{
    std::vector<AlarmInputRow> rows;
    for (const QStringList &r : dm_.connection().query("SELECT ID, 报警名称, 音乐 FROM 报警设置 ORDER BY rowid", {}).rows)
        rows.push_back({r.value(0), r.value(1), r.value(2)});
    return rows;
}

void AlarmStore::setMusic(const QString &id, const QString &music)
{
    dm_.connection().exec("UPDATE 报警设置 SET 音乐 = ? WHERE ID = ?", {music, id});
}

std::vector<AliasRow> AlarmStore::aliases()
{
    return aliasRows(dm_.connection().query("SELECT ID, 报警名称 FROM 报警设置 ORDER BY ID", {}).rows);
}

void AlarmStore::setAlias(const QString &id, const QString &alias)
{
    dm_.connection().exec("UPDATE 报警设置 SET 报警名称 = ? WHERE ID = ?", {alias, id});
}

// The log lists take whole results at once, straight from the connection: a
// year of rows is read once instead of being copied through a query object.

ResultSet AlarmStore::log()
{
    return dm_.connection().query("SELECT ID, 报警ID, 报警模式, 报警时间, 时间 FROM 报警记录 "
                                  "ORDER BY 报警时间 DESC, ID DESC",
                                  {});
}

ResultSet AlarmStore::log(const QString &from, const QString &to)
{
    return dm_.connection().query("SELECT ID, 报警ID, 报警模式, 报警时间, 时间 FROM 报警记录 "
                                  "WHERE 报警时间 BETWEEN ? AND ? ORDER BY 报警时间 DESC, ID DESC",
                                  {from, to});
}

bool AlarmStore::logIsEmpty() { return dm_.connection().query("SELECT 1 FROM 报警记录 LIMIT 1", {}).rows.empty(); }

} // namespace velmora
