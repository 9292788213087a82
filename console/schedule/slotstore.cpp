#include "slotstore.h"

#include "common/progress.h"
#include "data/dm.h"
#include "data/sourcestore.h"

namespace velmora {

namespace {

// The first column of every row.
QStringList column(const ResultSet &r)
{
    QStringList values;
    for (const QStringList &row : r.rows)
        values << row.value(0);
    return values;
}

// A column's values, each followed by ",".
QString listed(const ResultSet &r)
{
    QString text;
    for (const QStringList &row : r.rows)
        text += row.value(0) + u',';
    return text;
}

} // namespace

SlotStore::SlotStore(Tdm1 &dm) : dm_(dm) {}

SlotStore::SlotStore() : dm_(dataModule()) {}

long long SlotStore::insert(const SlotDraft &s)
{
    long long id = 0;
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        db.exec("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) VALUES (?, ?, ?, ?, ?, '0')",
                {s.name, s.program, s.start, s.end, s.loop});
        id = db.lastInsertId();
        const QString slot = QString::number(id);
        setProgress(10);
        for (const QString &day : s.weekdays)
            db.exec("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, ?)", {slot, day});
        setProgress(20);
        for (const QString &path : s.playlist)
            db.exec("INSERT INTO 程序段PC声卡节目 (程序段ID, 节目路径) VALUES (?, ?)", {slot, path});
        setProgress(30);
        for (const auto &[source, item] : s.sources)
            db.exec("INSERT INTO 程序段音源 (程序段ID, 音源ID, 节目编号) VALUES (?, ?, ?)", {slot, source, item});
        setProgress(40);
        for (const auto &[output, source] : s.routing)
            db.exec("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, ?, ?)", {slot, output, source});
        setProgress(60);
        for (const QString &zone : s.zones)
            db.exec("INSERT INTO 程序段分区 (程序段ID, 分区ID) VALUES (?, ?)", {slot, zone});
        setProgress(80);
        for (const QString &power : s.powers)
            db.exec("INSERT INTO 程序段电源 (程序段ID, 电源ID) VALUES (?, ?)", {slot, power});
        setProgress(100);
        setProgress(0);
    });
    return id;
}

SlotDraft SlotStore::load(long long id)
{
    SqliteDb &db = dm_.connection();
    SlotDraft s;
    const ResultSet main =
        db.query("SELECT 程序ID, 段昵称, 开始时间, 结束时间, 是否循环 FROM 程序段设置 WHERE ID = ?", {id});
    if (main.rows.empty())
        return {};
    const QStringList &row = main.rows.front();
    s.program = row.value(0);
    s.name = row.value(1);
    s.start = row.value(2);
    s.end = row.value(3);
    s.loop = row.value(4);
    const QString slot = QString::number(id);
    s.weekdays = column(db.query("SELECT 星期 FROM 程序段星期 WHERE 程序段ID = ?", {slot}));
    s.playlist = playlist(slot);
    for (const QStringList &r :
         db.query("SELECT 音源ID, 节目编号 FROM 程序段音源 WHERE 程序段ID = ? ORDER BY rowid", {slot}).rows)
        s.sources.emplace_back(r.value(0), r.value(1));
    for (const QStringList &r :
         db.query("SELECT 功放ID, 音源ID FROM 程序段通道 WHERE 程序段ID = ? ORDER BY rowid", {slot}).rows)
        s.routing.emplace_back(r.value(0), r.value(1));
    s.zones = zones(slot);
    s.powers = powers(slot);
    return s;
}

QString SlotStore::findId(const QString &program, const QString &name)
{
    // The lists show a missing name (written by another tool) as empty.
    const ResultSet r = dm_.connection().query(
        "SELECT ID FROM 程序段设置 WHERE 程序ID = ? AND IFNULL(段昵称, '') = ? ORDER BY ID", {program, name});
    return r.rows.empty() ? QString() : r.rows.front().value(0);
}

QStringList SlotStore::names(const QString &program)
{
    return column(dm_.connection().query("SELECT 段昵称 FROM 程序段设置 WHERE 程序ID = ? ORDER BY 段昵称", {program}));
}

QStringList SlotStore::ids(const QString &program)
{
    return column(dm_.connection().query("SELECT ID FROM 程序段设置 WHERE 程序ID = ? ORDER BY ID", {program}));
}

int SlotStore::count(const QString &program)
{
    // Every slot of the program counts, also one without weekdays.
    const ResultSet r = dm_.connection().query("SELECT count(*) FROM 程序段设置 WHERE 程序ID = ?", {program});
    return r.rows.empty() ? 0 : r.rows.front().value(0).toInt();
}

std::vector<SlotListing> SlotStore::listing(const QString &program)
{
    SqliteDb &db = dm_.connection();
    std::vector<SlotListing> rowsOut;
    const ResultSet rows = db.query(
        "SELECT ID, 段昵称, 开始时间, 结束时间, 是否循环 FROM 程序段设置 WHERE 程序ID = ? ORDER BY 开始时间, ID", {program});
    for (const QStringList &row : rows.rows) {
        SlotListing s{row.value(0), row.value(1), row.value(2), row.value(3), row.value(4), {}, {}, {}, {}, {}};
        const QString &slot = s.id;
        s.sources = listed(db.query("SELECT DISTINCT 音源ID FROM 程序段音源 WHERE 程序段ID = ? ORDER BY 音源ID", {slot}));
        s.playlist = listed(db.query("SELECT 节目路径 FROM 程序段PC声卡节目 WHERE 程序段ID = ? ORDER BY rowid", {slot}));
        s.zones = listed(db.query("SELECT 分区ID FROM 程序段分区 WHERE 程序段ID = ? ORDER BY rowid", {slot}));
        s.powers = listed(db.query("SELECT 电源ID FROM 程序段电源 WHERE 程序段ID = ? ORDER BY rowid", {slot}));
        s.weekdays = column(db.query("SELECT 星期 FROM 程序段星期 WHERE 程序段ID = ?", {slot}));
        rowsOut.push_back(std::move(s));
    }
    return rowsOut;
}

SlotFrameRows SlotStore::frameRows(const QString &slotId)
{
    SqliteDb &db = dm_.connection();
    SlotFrameRows s;
    const ResultSet main =
        db.query("SELECT 程序ID, 段昵称, 开始时间, 结束时间 FROM 程序段设置 WHERE ID = ?", {slotId.toLongLong()});
    if (!main.rows.empty()) {
        const QStringList &row = main.rows.front();
        s.program = row.value(0);
        s.name = row.value(1);
        s.start = row.value(2);
        s.end = row.value(3);
    }
    s.weekdays = column(db.query("SELECT 星期 FROM 程序段星期 WHERE 程序段ID = ? ORDER BY rowid", {slotId}));
    for (const QStringList &r :
         db.query("SELECT 功放ID, 音源ID FROM 程序段通道 WHERE 程序段ID = ? ORDER BY 功放ID", {slotId}).rows)
        s.routing.emplace_back(r.value(0), r.value(1));
    for (const QStringList &r :
         db.query("SELECT 音源ID, 节目编号 FROM 程序段音源 WHERE 程序段ID = ? ORDER BY rowid", {slotId}).rows)
        s.items.emplace_back(r.value(0), r.value(1));
    for (const SourceRow &r : SourceStore(dm_).rows())
        s.sources.emplace(r.id, std::pair(r.type, r.address));
    s.zones = zones(slotId);
    s.powers = powers(slotId);
    return s;
}

void SlotStore::remove(const QString &slotId)
{
    bool numeric = false;
    const long long id = slotId.toLongLong(&numeric);
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        db.exec("DELETE FROM 程序段PC声卡节目 WHERE 程序段ID = ?", {slotId});
        db.exec("DELETE FROM 程序段电源 WHERE 程序段ID = ?", {slotId});
        db.exec("DELETE FROM 程序段分区 WHERE 程序段ID = ?", {slotId});
        db.exec("DELETE FROM 程序段功放 WHERE 程序段ID = ?", {slotId});
        // The main row's key is a number; a text that is none matches no row.
        if (numeric)
            db.exec("DELETE FROM 程序段设置 WHERE ID = ?", {id});
        db.exec("DELETE FROM 程序段通道 WHERE 程序段ID = ?", {slotId});
        db.exec("DELETE FROM 程序段星期 WHERE 程序段ID = ?", {slotId});
        db.exec("DELETE FROM 程序段音源 WHERE 程序段ID = ?", {slotId});
    });
}

void SlotStore::removeWeekday(const QString &slotId, const QString &weekday)
{
    dm_.connection().exec("DELETE FROM 程序段星期 WHERE 程序段ID = ? AND 星期 = ?", {slotId, weekday});
}

void SlotStore::clearProgram(const QString &program)
{
    dm_.transaction([&] {
        for (const QString &id : ids(program))
            remove(id);
    });
}

void SlotStore::markToday(const QString &running, const QString &weekday)
{
    dm_.transaction([&] {
        SqliteDb &db = dm_.connection();
        db.exec("UPDATE 程序段设置 SET 状态 = '0'", {});
        if (!running.isEmpty())
            db.exec("UPDATE 程序段设置 SET 状态 = '1' WHERE 程序ID = ? AND CAST(ID AS TEXT) IN "
                    "(SELECT 程序段ID FROM 程序段星期 WHERE 星期 = ?)",
                    {running, weekday});
    });
}

std::vector<SlotTimes> SlotStore::marked()
{
    std::vector<SlotTimes> marked;
    for (const QStringList &r :
         dm_.connection().query("SELECT ID, 开始时间, 结束时间, 是否循环, 段昵称 FROM 程序段设置 WHERE 状态 = '1' ORDER BY ID", {}).rows)
        marked.push_back({r.value(0), r.value(1), r.value(2), r.value(3), r.value(4)});
    return marked;
}

QStringList SlotStore::playlist(const QString &slotId)
{
    return column(dm_.connection().query("SELECT 节目路径 FROM 程序段PC声卡节目 WHERE 程序段ID = ? ORDER BY rowid", {slotId}));
}

std::vector<std::pair<QString, QString>> SlotStore::routing(const QString &slotId)
{
    std::vector<std::pair<QString, QString>> outputs;
    for (const QStringList &r :
         dm_.connection().query("SELECT 功放ID, 音源ID FROM 程序段通道 WHERE 程序段ID = ? AND 音源ID <> '00' ORDER BY rowid",
                                {slotId}).rows)
        outputs.emplace_back(r.value(0), r.value(1));
    return outputs;
}

QStringList SlotStore::zones(const QString &slotId)
{
    return column(dm_.connection().query("SELECT 分区ID FROM 程序段分区 WHERE 程序段ID = ? ORDER BY rowid", {slotId}));
}

QStringList SlotStore::powers(const QString &slotId)
{
    return column(dm_.connection().query("SELECT 电源ID FROM 程序段电源 WHERE 程序段ID = ? ORDER BY rowid", {slotId}));
}

} // namespace velmora
