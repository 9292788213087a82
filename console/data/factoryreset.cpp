#include "factoryreset.h"

#include "dm.h"
#include "schema.h"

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
        SqliteDb &db = dm.connection();
        db.exec("DELETE FROM 报警记录", {});
        step(1);
        db.exec("DELETE FROM 用户操作记录", {});
        step(5);
        db.exec("UPDATE 音量控制器 SET 名称 = ? || ID, 音量 = ?", {"音量", "50"});
        db.exec("UPDATE 报警设置 SET 报警名称 = ? || ID, 音乐 = '', 状态 = '0'", {"报警路"});
        step(13);
        db.exec("DELETE FROM 程序段电源", {});
        db.exec("DELETE FROM 程序段分区", {});
        db.exec("DELETE FROM 程序段功放", {});
        db.exec("DELETE FROM 程序段设置", {});
        db.exec("DELETE FROM 程序段星期", {});
        db.exec("DELETE FROM 程序段音源", {});
        db.exec("DELETE FROM 程序段PC声卡节目", {});
        step(20);
        // 状态 of 程序设置 stays: a running program stays marked.
        db.exec("UPDATE 程序设置 SET 程序名称 = ? || ID || ?", {"程序", "号"});
        step(25);
        db.exec("UPDATE 电源设置 SET 电源名称 = ? || ID, 状态 = '0'", {"电源"});
        step(30);
        db.exec("UPDATE 分区设置 SET 分区名称 = ? || ID, 状态 = '0'", {"分区"});
        step(40);
        db.exec("UPDATE 功放设置 SET 功放名称 = ? || ID, 状态 = '0'", {"功放"});
        step(50);
        db.exec("UPDATE 监听设置 SET 监听名称 = ? || ID, 状态 = '0'", {"监听"});
        step(60);
        db.exec("UPDATE 音源设置 SET 音源名称 = ? || ID, 状态 = '0', 音源类型 = '', 地址码 = ''", {"音源"});
        step(85);
        db.exec("DELETE FROM 用户设置", {});
        db.exec("INSERT INTO 用户设置 (姓名, 操作权限, 密码, 状态) VALUES (?, ?, '', '1')", {"管理员", "管理员"});
        db.exec("INSERT INTO 用户设置 (姓名, 操作权限, 密码, 状态) VALUES (?, ?, '', '0')", {"操作员", "操作员"});
        step(90);
        db.exec("UPDATE 运行设置报警模式 SET 报警模式 = '2'", {});
        db.exec("DELETE FROM 运行设置默认报警音乐", {});
        db.exec("INSERT INTO 运行设置默认报警音乐 (音乐) VALUES (?)", {shippedAlarmSound()});
        step(95);
        db.exec("DELETE FROM 程序段通道", {});
        db.exec("DELETE FROM 即时操作广播节目", {});
        db.exec("UPDATE 即时操作呼叫分区 SET 状态 = '0'", {});
        db.exec("DELETE FROM 特殊日期", {});
        db.exec("DELETE FROM 特殊日期运行", {});
        step(100);
    });
}

} // namespace velmora
