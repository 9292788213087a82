#include "factoryreset.h"

#include "dm.h"

namespace velmora {

void FactoryReset(Tdm1 &dm, const std::function<void(int)> &progress)
{
    auto step = [&](int position) {
        if (progress)
            progress(position);
    };
    // Every alias is built from the row's own ID, so one statement per table
    // does what a walk over its rows would, whatever rows the table holds.
    dm.transaction([&] {
        dm.ExecADO1("DELETE FROM 报警记录");
        step(1);
        dm.ExecADO1("DELETE FROM 用户操作记录");
        step(5);
        dm.ExecADO1("UPDATE 音量控制器 SET 名称 = ? || ID, 音量 = ?", {"音量", "50"});
        dm.ExecADO1("UPDATE 报警设置 SET 报警名称 = ? || ID, 音乐 = '', 状态 = '0'", {"报警路"});
        step(13);
        dm.ExecADO1("DELETE FROM 程序段电源");
        dm.ExecADO1("DELETE FROM 程序段分区");
        dm.ExecADO1("DELETE FROM 程序段功放");
        dm.ExecADO1("DELETE FROM 程序段设置");
        dm.ExecADO1("DELETE FROM 程序段星期");
        dm.ExecADO1("DELETE FROM 程序段音源");
        dm.ExecADO1("DELETE FROM 程序段PC声卡节目");
        step(20);
        // 状态 of 程序设置 stays: a running program stays marked.
        dm.ExecADO1("UPDATE 程序设置 SET 程序名称 = ? || ID || ?", {"程序", "号"});
        step(25);
        dm.ExecADO1("UPDATE 电源设置 SET 电源名称 = ? || ID, 状态 = '0'", {"电源"});
        step(30);
        dm.ExecADO1("UPDATE 分区设置 SET 分区名称 = ? || ID, 状态 = '0'", {"分区"});
        step(40);
        dm.ExecADO1("UPDATE 功放设置 SET 功放名称 = ? || ID, 状态 = '0'", {"功放"});
        step(50);
        dm.ExecADO1("UPDATE 监听设置 SET 监听名称 = ? || ID, 状态 = '0'", {"监听"});
        step(60);
        dm.ExecADO1("UPDATE 音源设置 SET 音源名称 = ? || ID, 状态 = '0', 音源类型 = '', 地址码 = ''", {"音源"});
        step(85);
        dm.ExecADO1("DELETE FROM 用户设置");
        dm.ExecADO1("INSERT INTO 用户设置 (姓名, 操作权限, 密码, 状态) VALUES (?, ?, '', '1')", {"管理员", "管理员"});
        dm.ExecADO1("INSERT INTO 用户设置 (姓名, 操作权限, 密码, 状态) VALUES (?, ?, '', '0')", {"操作员", "操作员"});
        step(90);
        dm.ExecADO1("UPDATE 运行设置报警模式 SET 报警模式 = '2'");
        step(95);
        dm.ExecADO1("DELETE FROM 程序段通道");
        dm.ExecADO1("DELETE FROM 即时操作广播节目");
        dm.ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '0'");
        step(100);
    });
}

} // namespace velmora
