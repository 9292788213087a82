#include "runnerstore.h"

#include "data/dm.h"
#include "data/ids.h"

namespace velmora::runnerstore {

namespace {

constexpr int maxZone = 128;

Tdm1 &db()
{
    if (!dm1)
        throw DbError(QStringLiteral("No database"));
    return *dm1;
}

} // namespace

std::vector<MarkedSlot> markedSlots()
{
    Tdm1 &d = db();
    d.OpenADOExe0("SELECT ID, 开始时间, 结束时间, 是否循环 FROM 程序段设置 WHERE 状态 = '1' ORDER BY ID");
    std::vector<MarkedSlot> rows;
    rows.reserve(static_cast<std::size_t>(d.ADOExe0.recordCount()));
    for (Query &q = d.ADOExe0; !q.eof(); q.next()) {
        const std::optional<int> start = slotSeconds(q.str("开始时间"));
        const std::optional<int> end = slotSeconds(q.str("结束时间"));
        if (start && end)
            rows.push_back({q.str("ID"), *start, *end, q.str("是否循环")});
    }
    return rows;
}

QStringList playlist(const QString &slice)
{
    Tdm1 &d = db();
    d.OpenADOExe2("SELECT 节目路径 FROM 程序段PC声卡节目 WHERE 程序段ID = ? ORDER BY rowid", {slice});
    QStringList paths;
    for (Query &q = d.ADOExe2; !q.eof(); q.next())
        paths << q.str("节目路径");
    return paths;
}

std::vector<std::pair<QString, QString>> routing(const QString &slice)
{
    Tdm1 &d = db();
    d.OpenADOExe2("SELECT 功放ID, 音源ID FROM 程序段通道 WHERE 程序段ID = ? AND 音源ID <> '00' ORDER BY rowid",
                  {slice});
    std::vector<std::pair<QString, QString>> outputs;
    for (Query &q = d.ADOExe2; !q.eof(); q.next())
        outputs.emplace_back(q.str("功放ID"), q.str("音源ID"));
    return outputs;
}

void openSliceZones(const QString &slice)
{
    Tdm1 &d = db();
    d.transaction([&] {
        d.ExecADOExe3("UPDATE 分区设置 SET 状态 = '1' WHERE 状态 = '0' AND ID IN "
                      "(SELECT 分区ID FROM 程序段分区 WHERE 程序段ID = ?)",
                      {slice});
    });
}

void openSlicePowers(const QString &slice)
{
    Tdm1 &d = db();
    d.transaction([&] {
        d.ExecADOExe3("UPDATE 电源设置 SET 状态 = '1' WHERE 状态 = '0' AND ID IN "
                      "(SELECT 电源ID FROM 程序段电源 WHERE 程序段ID = ?)",
                      {slice});
    });
}

void closeAllZones()
{
    Tdm1 &d = db();
    d.transaction([&] {
        for (int n = 1; n <= maxZone; ++n)
            d.ExecADOExe3("UPDATE 分区设置 SET 状态 = '0' WHERE ID = ?", {Id3(n)});
    });
}

void closeAllPowers()
{
    Tdm1 &d = db();
    d.transaction([&] {
        for (int n = 1; n <= maxZone; ++n)
            d.ExecADOExe3("UPDATE 电源设置 SET 状态 = '0' WHERE ID = ?", {Id3(n)});
    });
}

std::optional<int> shutdownTime()
{
    Tdm1 &d = db();
    d.OpenADOExe0("SELECT 关机时间 FROM 运行设置定时关机");
    if (d.ADOExe0.isEmpty())
        return std::nullopt;
    return clockSeconds(d.ADOExe0.str("关机时间"));
}

} // namespace velmora::runnerstore
