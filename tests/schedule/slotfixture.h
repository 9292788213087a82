#pragma once

#include "common/clock.h"
#include "common/pause.h"
#include "common/checklist.h"
#include "common/resourcelist.h"
#include "common/state.h"
#include "data/dm.h"
#include "schedule/frmmain.h"
#include "schedule/schedulecommands.h"
#include "support/consoletest.h"
#include "support/ptyline.h"
#include "support/scripteddialogs.h"
#include "support/slots.h"
#include "support/testdb.h"
#include "users/session.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <memory>

namespace velmora::test {

// The console's schedule windows on a new database: the main window started
// (port open on a pseudo-terminal, program 01 shown), the editor and the
// deletion window, an operator logged in.
class SlotWindows : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        // 03 a CD player at address 05, 04 the PC sound card, 05 a microphone,
        // 06 an MP3 player; the others are not installed.
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '05' WHERE ID = '03'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'PC声卡', 地址码 = '' WHERE ID = '04'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = '麦克风', 地址码 = '' WHERE ID = '05'");
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'MP3机', 地址码 = '02' WHERE ID = '06'");
    }
    void TearDown() override
    {
        editor_ = nullptr;
        del_ = nullptr;
        main_.reset();
        ConsoleTest::TearDown();
    }

    // Makes the windows after the fixture rows are in, as the console does
    // at start, and logs in. The editor and the deletion window are the main
    // window's own.
    TfrmMain &start()
    {
        main_ = std::make_unique<TfrmMain>();
        editor_ = &main_->schedule->editor;
        del_ = &main_->schedule->deletion;
        main_->FormShow();
        line_.readAll();
        LogIn("管理员", "管理员");
        dialogs_.messages.clear();
        pauses_.clear();
        return *main_;
    }

    // Runs `open` (an opener that shows `window` modally); once the window
    // is on screen runs `whileOpen`, then closes it by "取消" if it is still
    // open. Returns whether the window was shown at all.
    bool whileShown(QDialog *window, const std::function<void()> &open, const std::function<void()> &whileOpen)
    {
        bool shown = false;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, window, [&] {
            shown = true;
            whileOpen();
            if (window->isVisible())
                window->reject();
        });
        timer.start(0);
        open();
        timer.stop();
        return shown;
    }

    // Selects the row of slot `name` in the list of weekday tab `tab`.
    void select(int tab, const QString &name)
    {
        main_->pc1->setCurrentIndex(tab);
        QTableWidget *list = main_->weekList(tab);
        list->clearSelection();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text() == name)
                list->selectRow(r);
    }

    // Names listed on weekday tab `tab`.
    QStringList listed(int tab)
    {
        QStringList names;
        QTableWidget *list = main_->weekList(tab);
        for (int r = 0; r < list->rowCount(); ++r)
            names << list->item(r, 0)->text();
        return names;
    }

    // Everything stored for a slot except its ID, one line per row, so two
    // slots with the same content compare equal.
    QStringList content(const QString &id)
    {
        QStringList lines;
        auto add = [&](const char *table, const ResultSet &r) {
            for (const QStringList &row : r.rows)
                lines << QString::fromUtf8(table) + u'|' + row.join(u'|');
        };
        SqliteDb &db = dm1->connection();
        add("设置", db.query("SELECT 段昵称, 程序ID, 开始时间, 结束时间, 是否循环 FROM 程序段设置 WHERE ID = ?",
                             {id.toLongLong()}));
        add("星期", db.query("SELECT 星期 FROM 程序段星期 WHERE 程序段ID = ? ORDER BY rowid", {id}));
        add("声卡", db.query("SELECT 节目路径 FROM 程序段PC声卡节目 WHERE 程序段ID = ? ORDER BY rowid", {id}));
        add("音源", db.query("SELECT 音源ID, 节目编号 FROM 程序段音源 WHERE 程序段ID = ? ORDER BY rowid", {id}));
        add("通道", db.query("SELECT 功放ID, 音源ID FROM 程序段通道 WHERE 程序段ID = ? ORDER BY rowid", {id}));
        add("分区", db.query("SELECT 分区ID FROM 程序段分区 WHERE 程序段ID = ? ORDER BY rowid", {id}));
        add("电源", db.query("SELECT 电源ID FROM 程序段电源 WHERE 程序段ID = ? ORDER BY rowid", {id}));
        return lines;
    }

    // Rows that refer to slot `id` in each of the eight slot tables.
    int rowsOf(const QString &id)
    {
        return db_.count("SELECT (SELECT count(*) FROM 程序段设置 WHERE ID = ?)"
                         " + (SELECT count(*) FROM 程序段星期 WHERE 程序段ID = ?)"
                         " + (SELECT count(*) FROM 程序段PC声卡节目 WHERE 程序段ID = ?)"
                         " + (SELECT count(*) FROM 程序段音源 WHERE 程序段ID = ?)"
                         " + (SELECT count(*) FROM 程序段通道 WHERE 程序段ID = ?)"
                         " + (SELECT count(*) FROM 程序段分区 WHERE 程序段ID = ?)"
                         " + (SELECT count(*) FROM 程序段电源 WHERE 程序段ID = ?)"
                         " + (SELECT count(*) FROM 程序段功放 WHERE 程序段ID = ?)",
                         {id.toLongLong(), id, id, id, id, id, id, id});
    }

    // All rows of the eight slot tables, for "nothing changed".
    QStringList everything()
    {
        QStringList all;
        SqliteDb &db = dm1->connection();
        for (const ResultSet &r :
             {db.query("SELECT * FROM 程序段设置 ORDER BY ID", {}), db.query("SELECT * FROM 程序段星期 ORDER BY rowid", {}),
              db.query("SELECT * FROM 程序段PC声卡节目 ORDER BY rowid", {}),
              db.query("SELECT * FROM 程序段音源 ORDER BY rowid", {}), db.query("SELECT * FROM 程序段通道 ORDER BY rowid", {}),
              db.query("SELECT * FROM 程序段分区 ORDER BY rowid", {}), db.query("SELECT * FROM 程序段电源 ORDER BY rowid", {}),
              db.query("SELECT * FROM 程序段功放 ORDER BY rowid", {})})
            for (const QStringList &row : r.rows)
                all << row.join(u'|');
        return all;
    }

    QString idOf(const QString &name, const QString &program = "01")
    {
        return db_.scalar("SELECT ID FROM 程序段设置 WHERE 程序ID = ? AND 段昵称 = ?", {program, name});
    }

    static void check(QListWidget *list, const QStringList &ids)
    {
        setAllChecked(list, false);
        for (const QString &id : ids)
            EXPECT_TRUE(checkItemWithId(list, id)) << id.toStdString();
    }

    std::unique_ptr<TfrmMain> main_;
    TfrmNewExe *editor_ = nullptr;
    TfrmDelTimeSlice *del_ = nullptr;
};

} // namespace velmora::test
