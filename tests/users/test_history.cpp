#include "common/state.h"
#include "schedule/frmmain.h"
#include "schedule/mainwindowfixture.h"
#include "support/consoletest.h"
#include "support/slots.h"
#include "users/historycommands.h"
#include "users/operationlogstore.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QProgressBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

const QDate kToday = kMonday.date(); // 2024-03-04

// Every row of every table, as text, so a test can tell whether anything
// at all changed.
using Snapshot = std::map<QString, std::vector<QStringList>>;

Snapshot snapshot(TestDb &db)
{
    Snapshot s;
    auto take = [&](const char *table, Sql sql) { s[QString::fromUtf8(table)] = db.dm().connection().query(sql, {}).rows; };
    take("分区设置", "SELECT * FROM 分区设置 ORDER BY rowid");
    take("电源设置", "SELECT * FROM 电源设置 ORDER BY rowid");
    take("功放设置", "SELECT * FROM 功放设置 ORDER BY rowid");
    take("音源设置", "SELECT * FROM 音源设置 ORDER BY rowid");
    take("监听设置", "SELECT * FROM 监听设置 ORDER BY rowid");
    take("音量控制器", "SELECT * FROM 音量控制器 ORDER BY rowid");
    take("报警设置", "SELECT * FROM 报警设置 ORDER BY rowid");
    take("程序设置", "SELECT * FROM 程序设置 ORDER BY rowid");
    take("程序段设置", "SELECT * FROM 程序段设置 ORDER BY rowid");
    take("程序段星期", "SELECT * FROM 程序段星期 ORDER BY rowid");
    take("程序段分区", "SELECT * FROM 程序段分区 ORDER BY rowid");
    take("程序段电源", "SELECT * FROM 程序段电源 ORDER BY rowid");
    take("程序段音源", "SELECT * FROM 程序段音源 ORDER BY rowid");
    take("程序段通道", "SELECT * FROM 程序段通道 ORDER BY rowid");
    take("程序段PC声卡节目", "SELECT * FROM 程序段PC声卡节目 ORDER BY rowid");
    take("程序段功放", "SELECT * FROM 程序段功放 ORDER BY rowid");
    take("用户设置", "SELECT * FROM 用户设置 ORDER BY rowid");
    take("用户操作记录", "SELECT * FROM 用户操作记录 ORDER BY rowid");
    take("报警记录", "SELECT * FROM 报警记录 ORDER BY rowid");
    take("即时操作呼叫分区", "SELECT * FROM 即时操作呼叫分区 ORDER BY rowid");
    take("即时操作广播节目", "SELECT * FROM 即时操作广播节目 ORDER BY rowid");
    take("运行设置串口", "SELECT * FROM 运行设置串口 ORDER BY rowid");
    take("运行设置报警模式", "SELECT * FROM 运行设置报警模式 ORDER BY rowid");
    take("运行设置定时关机", "SELECT * FROM 运行设置定时关机 ORDER BY rowid");
    return s;
}

class History : public MainWindowTest {
protected:
    // The start-up commands are not what these tests look at.
    TfrmMain &start()
    {
        MainWindowTest::start();
        line_.readAll();
        return *frm_;
    }

    // An operation logged by `user` at that moment, through the log writer.
    void logged(const QString &user, QDate day, QTime time, const QString &text)
    {
        const QString before = CurrentUser;
        CurrentUser = user;
        clock_.set(QDateTime(day, time));
        OperationLogStore(*dm1).LogOperation(text);
        clock_.set(kMonday);
        CurrentUser = before;
    }

    // An alarm row as the alarm path stores it.
    void alarmed(const QString &input, const QString &mode, QDate day, QTime time)
    {
        dm1->ExecADO1("INSERT INTO 报警记录 (报警ID, 报警模式, 报警时间, 时间) VALUES (?, ?, ?, ?)",
                      {input, mode, day.toString("yyyy-MM-dd"), time.toString("HH:mm:ss")});
    }

    // The list's lines, cells joined by "|", in the order shown.
    static QStringList lines(const RecordsModel &m)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m.columnCount(); ++c)
                cells << m.text(r, c);
            out << cells.join('|');
        }
        return out;
    }
    static QStringList headers(const RecordsModel &m)
    {
        QStringList out;
        for (int c = 0; c < m.columnCount(); ++c)
            out << m.headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // Column `c` of every line.
    static QStringList column(const RecordsModel &m, int c)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.text(r, c);
        return out;
    }

    // The operator picking a name in cmbUser.
    static void choose(TfrmRecordOfOP &frm, const QString &name)
    {
        const int index = frm.cmbUser->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        frm.cmbUser->setCurrentIndex(index);
        emit frm.cmbUser->activated(index);
    }

    // A week of operations by two users; Monday 4 March is today.
    void aWeekOfOperations()
    {
        dm1->ExecADO1("INSERT INTO 用户设置 (姓名, 密码, 操作权限, 状态) VALUES ('张三', '', '操作员', '0')");
        dm1->ExecADO1("INSERT INTO 用户设置 (姓名, 密码, 操作权限, 状态) VALUES ('李四', '', '操作员', '0')");
        logged("张三", QDate(2024, 3, 1), QTime(8, 0, 0), "开关分区");
        logged("李四", kToday, QTime(9, 0, 0), "全部停止");
        logged("张三", QDate(2024, 3, 2), QTime(17, 30, 5), "时间同步");
        logged("张三", kToday, QTime(9, 30, 0), "开关电源");
        logged("李四", QDate(2024, 3, 5), QTime(0, 0, 1), "通道切换");
    }
};

// Operation log --------------------------------------------------------------

TEST_F(History, OperationLogListsEveryOperationNewestDayFirstWithNoUserChosen)
{
    aWeekOfOperations();
    TfrmRecordOfOP frm;
    frm.FormShow();

    EXPECT_EQ(frm.windowTitle(), "操作记录");
    EXPECT_EQ(headers(*frm.records), (QStringList{"ID", "操作者", "操作时间", "操作内容", "时间"}));
    EXPECT_EQ(lines(*frm.records), (QStringList{"5|李四|2024-03-05|通道切换|00:00:01",
                                                "4|张三|2024-03-04|开关电源|09:30:00",
                                                "2|李四|2024-03-04|全部停止|09:00:00",
                                                "3|张三|2024-03-02|时间同步|17:30:05",
                                                "1|张三|2024-03-01|开关分区|08:00:00"}));
    EXPECT_EQ(frm.cmbUser->currentIndex(), -1);
    QStringList offered;
    for (int i = 0; i < frm.cmbUser->count(); ++i)
        offered << frm.cmbUser->itemText(i);
    EXPECT_EQ(offered, (QStringList{"管理员", "操作员", "张三", "李四"}));
    EXPECT_EQ(frm.dtpStart->date(), kToday);
    EXPECT_EQ(frm.dtpEnd->date(), kToday);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(History, OperationLogEndDateListsTheRangeForAllUsersWhateverIsChosen)
{
    aWeekOfOperations();
    TfrmRecordOfOP frm;
    frm.FormShow();
    choose(frm, "张三");
    EXPECT_EQ(column(*frm.records, 3), (QStringList{"开关电源"}));

    // Away and back to today, as the operator does in the picker.
    frm.dtpEnd->setDate(kToday.addDays(1));
    EXPECT_EQ(column(*frm.records, 3), (QStringList{"通道切换", "开关电源", "全部停止"}));
    frm.dtpEnd->setDate(kToday);
    EXPECT_EQ(column(*frm.records, 3), (QStringList{"开关电源", "全部停止"}));

    // The start alone changes nothing until the user or the end changes.
    frm.dtpStart->setDate(QDate(2024, 3, 2));
    EXPECT_EQ(column(*frm.records, 3), (QStringList{"开关电源", "全部停止"}));
    choose(frm, "张三");
    EXPECT_EQ(column(*frm.records, 3), (QStringList{"开关电源", "时间同步"}));
    choose(frm, "李四");
    EXPECT_EQ(column(*frm.records, 3), (QStringList{"全部停止"}));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(History, OperationLogEndBeforeStartGivesAnEmptyListThenChoosingAUserIsRefused)
{
    aWeekOfOperations();
    TfrmRecordOfOP frm;
    frm.FormShow();

    frm.dtpEnd->setDate(kToday.addDays(-1));
    EXPECT_EQ(frm.records->rowCount(), 0);
    EXPECT_TRUE(dialogs_.messages.empty());
    choose(frm, "张三");
    ASSERT_EQ(dialogs_.texts(), QStringList{"请正确选择时间！"});
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(frm.records->rowCount(), 0);

    // A start moved after the end leaves the full list as it is.
    frm.FormShow();
    frm.dtpStart->setDate(kToday.addDays(1));
    choose(frm, "张三");
    EXPECT_EQ(dialogs_.texts(), (QStringList{"请正确选择时间！", "请正确选择时间！"}));
    EXPECT_EQ(frm.records->rowCount(), 5);
}

TEST_F(History, ADeletedUsersRowsStayListedButTheUserIsNoLongerOffered)
{
    dm1->ExecADO1("INSERT INTO 用户设置 (姓名, 密码, 操作权限, 状态) VALUES ('王五', '', '操作员', '0')");
    logged("王五", kToday, QTime(8, 15, 0), "开关监听");
    logged("管理员", kToday, QTime(8, 20, 0), "用户管理");
    dm1->ExecADO1("DELETE FROM 用户设置 WHERE 姓名 = '王五'");

    TfrmRecordOfOP frm;
    frm.FormShow();
    EXPECT_EQ(frm.cmbUser->findText("王五"), -1);
    EXPECT_EQ(column(*frm.records, 1), (QStringList{"管理员", "王五"}));
    frm.dtpEnd->setDate(kToday.addDays(1));
    EXPECT_EQ(column(*frm.records, 1), (QStringList{"管理员", "王五"}));
}

TEST_F(History, EachShowingStartsAgainFromTodayWithNoUserChosen)
{
    aWeekOfOperations();
    TfrmRecordOfOP frm;
    frm.FormShow();
    frm.dtpStart->setDate(QDate(2024, 3, 2));
    choose(frm, "管理员");
    EXPECT_EQ(frm.records->rowCount(), 0);

    clock_.set(QDateTime(QDate(2024, 3, 5), QTime(7, 0)));
    frm.FormShow();
    EXPECT_EQ(frm.dtpStart->date(), QDate(2024, 3, 5));
    EXPECT_EQ(frm.dtpEnd->date(), QDate(2024, 3, 5));
    EXPECT_EQ(frm.cmbUser->currentIndex(), -1);
    EXPECT_EQ(frm.records->rowCount(), 5);
}

// Alarm log ------------------------------------------------------------------

TEST_F(History, AlarmLogListsNewestDayFirstWithTheModeAsTheOperatorReadsIt)
{
    alarmed("005", "2", QDate(2024, 3, 1), QTime(14, 2, 3));
    alarmed("017", "6", kToday, QTime(9, 59, 58));
    alarmed("128", "0", QDate(2024, 2, 29), QTime(23, 0, 0));
    TfrmRecordOfAlarm frm;
    frm.FormShow();

    EXPECT_EQ(frm.windowTitle(), "报警记录");
    EXPECT_EQ(headers(*frm.records), (QStringList{"ID", "报警ID", "报警模式", "报警日期", "时间"}));
    // The log keeps the mode's number; the list shows its name.
    EXPECT_EQ(lines(*frm.records), (QStringList{"2|017|全部|2024-03-04|09:59:58", "1|005|N±2|2024-03-01|14:02:03",
                                                "3|128|N±0|2024-02-29|23:00:00"}));

    frm.dtpStart->setDate(QDate(2024, 3, 1));
    EXPECT_EQ(frm.records->rowCount(), 3); // the start alone does nothing
    frm.dtpEnd->setDate(QDate(2024, 3, 3));
    EXPECT_EQ(column(*frm.records, 1), (QStringList{"005"}));
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(History, AlarmLogEndBeforeStartIsRefusedAndTheListStays)
{
    alarmed("005", "2", kToday, QTime(10, 0, 0));
    alarmed("006", "2", kToday.addDays(-3), QTime(10, 0, 0));
    TfrmRecordOfAlarm frm;
    frm.FormShow();

    frm.dtpEnd->setDate(kToday.addDays(-1));
    ASSERT_EQ(dialogs_.texts(), QStringList{"开始时间不能大于结束时间！"});
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Information);
    EXPECT_EQ(column(*frm.records, 1), (QStringList{"005", "006"}));

    // Equal dates pass.
    frm.dtpEnd->setDate(kToday);
    EXPECT_EQ(column(*frm.records, 1), (QStringList{"005"}));
    EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(History, AnEmptyAlarmLogIgnoresTheEndDate)
{
    TfrmRecordOfAlarm frm;
    frm.FormShow();
    frm.dtpEnd->setDate(kToday.addDays(-1));
    frm.dtpEnd->setDate(kToday.addDays(1));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(frm.records->rowCount(), 0);
}

// Menu entries ---------------------------------------------------------------

TEST_F(History, TheLogEntriesNeedALogin)
{
    TfrmMain &frm = start();
    frm.N23Click();
    frm.N24Click();
    EXPECT_EQ(dialogs_.texts(), (QStringList{"未登录,请先登录！", "未登录,请先登录！"}));
    EXPECT_FALSE(frm.history->frmRecordOfOP.isVisible());
    EXPECT_FALSE(frm.history->frmRecordOfAlarm.isVisible());
}

TEST_F(History, TheMenuShowsEachLogModallyUntilCancelled)
{
    TfrmMain &frm = start();
    LogIn("管理员", "管理员");
    OperationLogStore(*dm1).LogOperation("开关分区");
    alarmed("005", "2", kToday, QTime(10, 0, 0));

    QStringList seen;
    QTimer::singleShot(0, [&] {
        auto &w = frm.history->frmRecordOfOP;
        seen << QString::number(w.isVisible() && w.isModal()) << lines(*w.records).join(';');
        w.SpeedButton2->click();
    });
    frm.N23Click();
    QTimer::singleShot(0, [&] {
        auto &w = frm.history->frmRecordOfAlarm;
        seen << QString::number(w.isVisible() && w.isModal()) << lines(*w.records).join(';');
        w.SpeedButton2->click();
    });
    frm.N24Click();

    EXPECT_EQ(seen, (QStringList{"1", "1|管理员|2024-03-04|开关分区|10:00:00", "1", "1|005|N±2|2024-03-04|10:00:00"}));
    EXPECT_FALSE(frm.history->frmRecordOfOP.isVisible());
    EXPECT_FALSE(frm.history->frmRecordOfAlarm.isVisible());
    EXPECT_TRUE(dialogs_.messages.empty());
}

// Factory reset --------------------------------------------------------------

class FactoryResetTest : public History {
protected:
    // A database in use: renamed resources, slots in two programs, logs,
    // changed users, states, settings; program 03 runs.
    void useTheDatabase()
    {
        db_.dm().transaction([] {
            dm1->ExecADO1("UPDATE 分区设置 SET 分区名称 = '大厅', 状态 = '2' WHERE ID = '007'");
            dm1->ExecADO1("UPDATE 电源设置 SET 电源名称 = '一楼', 状态 = '1' WHERE ID = '003'");
            dm1->ExecADO1("UPDATE 功放设置 SET 功放名称 = '主功放', 状态 = '1' WHERE ID = '07'");
            dm1->ExecADO1("UPDATE 音源设置 SET 音源名称 = '唱机', 音源类型 = 'CD机', 地址码 = '01', 状态 = '1' WHERE ID = '02'");
            dm1->ExecADO1("UPDATE 监听设置 SET 监听名称 = '值班室', 状态 = '1' WHERE ID = '04'");
            dm1->ExecADO1("UPDATE 音量控制器 SET 名称 = '大厅音量', 音量 = '30' WHERE ID = '07'");
            dm1->ExecADO1("UPDATE 报警设置 SET 报警名称 = '厨房', 音乐 = '/srv/alarm.mp3', 状态 = '1' WHERE ID = '005'");
            dm1->ExecADO1("UPDATE 程序设置 SET 程序名称 = '夏季', 状态 = '1' WHERE ID = '03'");
            dm1->ExecADO1("UPDATE 程序设置 SET 程序名称 = '冬季' WHERE ID = '01'");
            dm1->ExecADO1("UPDATE 用户设置 SET 密码 = 'pbkdf2$x' WHERE 姓名 = '管理员'");
            dm1->ExecADO1("INSERT INTO 用户设置 (姓名, 密码, 操作权限, 状态) VALUES ('张三', 'pbkdf2$y', '管理员', '')");
            dm1->ExecADO1("UPDATE 运行设置报警模式 SET 报警模式 = '5'");
            dm1->ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('22:30:00')");
            dm1->ExecADO1("UPDATE 运行设置串口 SET 串口 = '3'");
            dm1->ExecADO1("UPDATE 即时操作呼叫分区 SET 状态 = '2' WHERE ID IN ('001', '002')");
            dm1->ExecADO1("INSERT INTO 即时操作广播节目 (节目路径) VALUES ('/srv/a.mp3')");
            dm1->ExecADO1("INSERT INTO 程序段功放 (程序段ID) VALUES ('1')");
        });
        addSlot({.program = "03", .name = "早操", .weekdays = {"星期一", "星期二"}, .zones = {"001"}, .powers = {"003"},
                 .sources = {{"02", "001"}}, .routing = {"02"}, .playlist = {"/srv/b.mp3"}});
        addSlot({.program = "01", .name = "午间", .start = "12:00", .end = "12:30", .weekdays = {"星期一"}});
        logged("张三", kToday, QTime(9, 0, 0), "开关分区");
        alarmed("005", "5", kToday, QTime(9, 1, 0));
    }

    // The main window on screen and active, after its first showing.
    TfrmMain &startLoggedIn(const QString &power)
    {
        frm_ = std::make_unique<TfrmMain>();
        TfrmMain &frm = *frm_;
        frm.show();
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        EXPECT_TRUE(QTest::qWaitFor([] { return !ShownExeID.isEmpty(); }));
        line_.readAll();
        LogIn(power == "管理员" ? "管理员" : "操作员", power);
        QObject::connect(frm.pb, &QProgressBar::valueChanged, frm.pb, [this](int v) { positions.push_back(v); });
        return frm;
    }

    // Ctrl+F9 on the main window, as the operator presses it.
    static void pressCtrlF9(TfrmMain &frm) { QTest::keyClick(&frm, Qt::Key_F9, Qt::ControlModifier); }

    QString one(Sql sql) { return db_.scalar(sql); }

    // The database below says COM3.
    EnvGuard com3_{"VELMORA_COM3", line_.slavePath().toLocal8Bit()};

    std::vector<int> positions;
};

TEST_F(FactoryResetTest, CtrlF9AsAnOperatorIsRefusedAndChangesNothing)
{
    useTheDatabase();
    TfrmMain &frm = startLoggedIn("操作员");
    const Snapshot before = snapshot(db_);
    EXPECT_FALSE(frm.N28->isVisible());
    pressCtrlF9(frm);
    EXPECT_EQ(dialogs_.texts(), QStringList{"您的权限不足！"});
    EXPECT_EQ(snapshot(db_), before);
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(FactoryResetTest, WithoutALoginTheGateRefuses)
{
    useTheDatabase();
    TfrmMain &frm = start();
    const Snapshot before = snapshot(db_);
    frm.N28Click();
    EXPECT_EQ(dialogs_.texts(), QStringList{"未登录,请先登录！"});
    EXPECT_EQ(snapshot(db_), before);
}

TEST_F(FactoryResetTest, CancelAtTheQuestionChangesNothing)
{
    useTheDatabase();
    TfrmMain &frm = startLoggedIn("管理员");
    const Snapshot before = snapshot(db_);
    dialogs_.answer(Answer::Cancel);
    frm.N28Click();
    EXPECT_EQ(dialogs_.texts(), QStringList{"确实要恢复默认设置吗？"});
    EXPECT_EQ(snapshot(db_), before);
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(FactoryResetTest, CtrlF9AsAdministratorRestoresTheDeliveredState)
{
    useTheDatabase();
    TfrmMain &frm = startLoggedIn("管理员");
    ASSERT_EQ(RunningExeID, "03");
    ASSERT_EQ(AlarmMode, "5");
    ASSERT_EQ(frm.weekList(1)->rowCount(), 1);
    dialogs_.answer(Answer::Cancel);  // show 01 without running it
    frm.programEntries[0]->trigger();
    line_.readAll();
    positions.clear();
    ASSERT_EQ(dialogs_.texts(), QStringList{"要运行01程序吗？"});
    dialogs_.messages.clear();

    dialogs_.answer(Answer::Ok);
    pressCtrlF9(frm);

    ASSERT_EQ(dialogs_.messages.size(), 2u) << dialogs_.texts().join(' ').toStdString();
    const Message &question = dialogs_.messages[0];
    EXPECT_EQ(question.caption, "确认");
    EXPECT_EQ(question.text, "确实要恢复默认设置吗？");
    EXPECT_EQ(question.icon, Icon::Question);
    EXPECT_EQ(question.buttons, Buttons::OkCancel);
    EXPECT_EQ(question.defaultButton, Answer::Cancel);
    EXPECT_EQ(dialogs_.messages[1].caption, "提示");
    EXPECT_EQ(dialogs_.messages[1].text, "成功恢复到出厂状态！");

    // Defaults, a few rows of every table.
    EXPECT_EQ(one("SELECT 分区名称 || '/' || 状态 FROM 分区设置 WHERE ID = '007'"), "分区007/0");
    EXPECT_EQ(one("SELECT count(*) FROM 分区设置 WHERE 分区名称 = '分区' || ID AND 状态 = '0'"), "128");
    EXPECT_EQ(one("SELECT 电源名称 || '/' || 状态 FROM 电源设置 WHERE ID = '003'"), "电源003/0");
    EXPECT_EQ(one("SELECT count(*) FROM 电源设置 WHERE 电源名称 = '电源' || ID AND 状态 = '0'"), "128");
    EXPECT_EQ(one("SELECT 功放名称 || '/' || 状态 FROM 功放设置 WHERE ID = '07'"), "功放07/0");
    EXPECT_EQ(one("SELECT 音源名称 || '/' || 音源类型 || '/' || 地址码 || '/' || 状态 FROM 音源设置 WHERE ID = '02'"),
              "音源02///0");
    EXPECT_EQ(one("SELECT 监听名称 || '/' || 状态 FROM 监听设置 WHERE ID = '04'"), "监听04/0");
    EXPECT_EQ(one("SELECT 名称 || '/' || 音量 FROM 音量控制器 WHERE ID = '07'"), "音量07/50");
    EXPECT_EQ(one("SELECT count(*) FROM 音量控制器 WHERE 名称 = '音量' || ID AND 音量 = '50'"), "16");
    EXPECT_EQ(one("SELECT 报警名称 || '/' || 音乐 || '/' || 状态 FROM 报警设置 WHERE ID = '005'"), "报警路005//0");
    EXPECT_EQ(one("SELECT group_concat(ID || ':' || 程序名称 || ':' || 状态, ',') FROM 程序设置"),
              "01:程序01号:0,02:程序02号:0,03:程序03号:1,04:程序04号:0,05:程序05号:0,06:程序06号:0,07:程序07号:0,"
              "08:程序08号:0");
    EXPECT_EQ(one("SELECT group_concat(姓名 || '/' || 操作权限 || '/' || 密码 || '/' || 状态, ',') FROM 用户设置"),
              "管理员/管理员//1,操作员/操作员//0");
    EXPECT_EQ(one("SELECT 报警模式 FROM 运行设置报警模式"), "2");
    EXPECT_EQ(one("SELECT count(*) FROM 即时操作呼叫分区 WHERE 状态 = '0'"), "128");
    for (Sql empty : {Sql("SELECT count(*) FROM 报警记录"), Sql("SELECT count(*) FROM 用户操作记录"),
                      Sql("SELECT count(*) FROM 即时操作广播节目"), Sql("SELECT count(*) FROM 程序段设置"),
                      Sql("SELECT count(*) FROM 程序段星期"), Sql("SELECT count(*) FROM 程序段分区"),
                      Sql("SELECT count(*) FROM 程序段电源"), Sql("SELECT count(*) FROM 程序段音源"),
                      Sql("SELECT count(*) FROM 程序段通道"), Sql("SELECT count(*) FROM 程序段PC声卡节目"),
                      Sql("SELECT count(*) FROM 程序段功放")})
        EXPECT_EQ(one(empty), "0") << empty.text();
    // Kept: the port, the shutdown time, the running program.
    EXPECT_EQ(one("SELECT 串口 FROM 运行设置串口"), "3");
    EXPECT_EQ(one("SELECT group_concat(关机时间) FROM 运行设置定时关机"), "22:30:00");
    EXPECT_EQ(RunningExeID, "03");
    EXPECT_EQ(frm.statusText(), "03程序正在运行...");

    // The window shows it: empty week, default names, the shown program kept.
    EXPECT_EQ(ShownExeID, "01");
    for (int tab = 0; tab < 7; ++tab)
        EXPECT_EQ(frm.weekList(tab)->rowCount(), 0) << tab;
    EXPECT_EQ(frm.programEntries[0]->text(), "01:程序01号");
    EXPECT_EQ(frm.programEntries[2]->text(), "03:程序03号");
    // Console, database and host agree on the alarm mode.
    EXPECT_EQ(AlarmMode, "2");
    EXPECT_EQ(line_.readAll(), QByteArray("S2\r"));

    const std::vector<int> steps = {1, 5, 13, 20, 25, 30, 40, 50, 60, 85, 90, 95, 100, 0};
    ASSERT_GE(positions.size(), steps.size());
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + steps.size()), steps);
    EXPECT_EQ(frm.pb->value(), 0);
}

TEST_F(FactoryResetTest, AfterTheResetBothLogsAreEmpty)
{
    useTheDatabase();
    TfrmMain &frm = startLoggedIn("管理员");
    dialogs_.answer(Answer::Ok);
    frm.N28Click();
    ASSERT_EQ(dialogs_.texts().last(), "成功恢复到出厂状态！");
    frm.history->frmRecordOfOP.FormShow();
    frm.history->frmRecordOfAlarm.FormShow();
    EXPECT_EQ(frm.history->frmRecordOfOP.records->rowCount(), 0);
    EXPECT_EQ(frm.history->frmRecordOfAlarm.records->rowCount(), 0);
    // The log writer still works on the emptied table.
    OperationLogStore(*dm1).LogOperation("开关分区");
    frm.history->frmRecordOfOP.FormShow();
    EXPECT_EQ(frm.history->frmRecordOfOP.records->rowCount(), 1);
}

TEST_F(FactoryResetTest, AFailurePartWayLeavesEveryTableAsItWas)
{
    useTheDatabase();
    TfrmMain &frm = startLoggedIn("管理员");
    const Snapshot before = snapshot(db_);
    // Fails once the logs, the slots and half the aliases are done.
    db_.dm().connection().exec("CREATE TEMP TRIGGER 注入故障 BEFORE UPDATE ON 监听设置 "
                               "BEGIN SELECT RAISE(ABORT, '注入的故障'); END",
                               {});
    positions.clear();
    dialogs_.answer(Answer::Ok);
    frm.N28Click();

    ASSERT_EQ(dialogs_.messages.size(), 2u);
    EXPECT_EQ(dialogs_.messages[1].icon, Icon::Critical);
    EXPECT_TRUE(dialogs_.messages[1].text.startsWith("数据库操作失败")) << dialogs_.messages[1].text.toStdString();
    EXPECT_TRUE(dialogs_.messages[1].detail.contains("注入的故障")) << dialogs_.messages[1].detail.toStdString();
    EXPECT_EQ(snapshot(db_), before);
    EXPECT_EQ(AlarmMode, "5");
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_EQ(frm.programEntries[0]->text(), "01:冬季");
    EXPECT_EQ(frm.weekList(1)->rowCount(), 1);
    // The bar went as far as the failure and is back at rest.
    EXPECT_EQ(positions, (std::vector<int>{1, 5, 13, 20, 25, 30, 40, 50, 0}));

    // Nothing is left open: the reset runs through once the fault is gone.
    db_.dm().connection().exec("DROP TRIGGER 注入故障", {});
    dialogs_.answer(Answer::Ok);
    frm.N28Click();
    EXPECT_EQ(dialogs_.texts().last(), "成功恢复到出厂状态！");
    EXPECT_EQ(one("SELECT 分区名称 FROM 分区设置 WHERE ID = '007'"), "分区007");
}

} // namespace
