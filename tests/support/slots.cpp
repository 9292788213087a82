#include "slots.h"

#include "data/dm.h"
#include "data/ids.h"

namespace velmora::test {

int addSlot(const SlotSpec &s)
{
    int id = 0;
    dm1->transaction([&] {
        dm1->ExecADO1("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) VALUES (?, ?, ?, ?, ?, '0')",
                      {s.name, s.program, s.start, s.end, s.loop});
        id = static_cast<int>(dm1->lastInsertId());
        const QString slot = QString::number(id);
        for (const QString &day : s.weekdays)
            dm1->ExecADO1("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, ?)", {slot, day});
        for (const QString &zone : s.zones)
            dm1->ExecADO1("INSERT INTO 程序段分区 (程序段ID, 分区ID) VALUES (?, ?)", {slot, zone});
        for (const QString &power : s.powers)
            dm1->ExecADO1("INSERT INTO 程序段电源 (程序段ID, 电源ID) VALUES (?, ?)", {slot, power});
        for (const auto &[source, item] : s.sources)
            dm1->ExecADO1("INSERT INTO 程序段音源 (程序段ID, 音源ID, 节目编号) VALUES (?, ?, ?)", {slot, source, item});
        for (int out = 1; out <= 16; ++out)
            dm1->ExecADO1("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, ?, ?)",
                          {slot, Id2(out), s.routing.value(out - 1, QStringLiteral("00"))});
        for (const QString &path : s.playlist)
            dm1->ExecADO1("INSERT INTO 程序段PC声卡节目 (程序段ID, 节目路径) VALUES (?, ?)", {slot, path});
    });
    return id;
}

} // namespace velmora::test
