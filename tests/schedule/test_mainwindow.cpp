#include "common/clock.h"
#include "common/pause.h"
#include "common/state.h"
#include "control/frmplaymusicnow.h"
#include "control/playlist.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/frmalarmshow.h"
#include "player/scriptedmedia.h"
#include "data/dm.h"
#include "data/ids.h"
#include "schedule/frmmain.h"
#include "schedule/mainwindowfixture.h"
#include "support/consoletest.h"
#include "support/ptyline.h"
#include "support/scripteddialogs.h"
#include "support/slots.h"
#include "support/testdb.h"
#include "users/session.h"
#include "users/usercommands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtCore/qtestsupport_core.h>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

using namespace velmora;
using namespace velmora::test;
using velmora::test::ScriptedMedia;

namespace {

const QString kDefaultModeNotice =
    QStringLiteral("读取报警模式失败,报警按默认模式 N±2 处理,请在基本设置中重新设置报警模式！");

class MainWindow : public MainWindowTest {
protected:
    void logIn() { LogIn("管理员", "管理员"); }

    QStringList rows(int tab)
    {
        QStringList out;
        QTableWidget *list = frm_->weekList(tab);
        for (int r = 0; r < list->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < list->columnCount(); ++c)
                cells << list->item(r, c)->text();
            out << cells.join('|');
        }
        return out;
    }
};

TEST_F(MainWindow, FirstStartShowsProgram01WithNothingRunning)
{
    TfrmMain &frm = start();
    EXPECT_EQ(ShownExeID, "01");
    EXPECT_EQ(RunningExeID, "");
    EXPECT_TRUE(frm.programEntries[0]->isChecked());
    for (int i = 1; i < 8; ++i)
        EXPECT_FALSE(frm.programEntries[i]->isChecked());
    EXPECT_EQ(frm.programEntries[0]->text(), "01:程序01号");
    EXPECT_EQ(frm.programEntries[7]->text(), "08:程序08号");
    EXPECT_EQ(frm.statusText(), "当前没有程序在运行...");
    EXPECT_TRUE(frm.sbRunExe->isEnabled());
    EXPECT_FALSE(frm.sbStopExe->isEnabled());
    EXPECT_EQ(AlarmMode, "2");
    // Only the time goes out: T, yymmddhhmmss, Monday is 1.
    EXPECT_EQ(line_.readAll(), QByteArray("T2403041000001\r"));
    EXPECT_TRUE(dialogs_.messages.empty());
}

// A database that fails its quick check: the console still starts (port,
// time, week view) and says once what still works and what to do.
TEST_F(MainWindow, ADamagedDatabaseIsSaidAtStartAndTheConsoleRunsOn)
{
    db_.dm().closeAsSingleFile();
    {
        QFile file(db_.path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 4096);
        ASSERT_TRUE(file.seek(file.size() - 1024 + 200));
        file.write(QByteArray(64, '\0'));
    }
    TfrmMain &frm = start();
    std::vector<Message> damaged;
    for (const Message &m : dialogs_.messages)
        if (m.caption == kDatabaseDamaged)
            damaged.push_back(m);
    ASSERT_EQ(damaged.size(), 1u) << dialogs_.texts().join('|').toStdString();
    EXPECT_EQ(damaged[0].text, kDatabaseDamagedText.arg(db_.path()));
    EXPECT_EQ(damaged[0].icon, Icon::Critical);
    EXPECT_FALSE(damaged[0].detail.isEmpty());
    EXPECT_EQ(ShownExeID, "01");
    EXPECT_EQ(frm.statusText(), "当前没有程序在运行...");
    EXPECT_TRUE(line_.readAll().startsWith("T2403041000001\r"));
}

TEST_F(MainWindow, StartResumesTheMarkedProgram)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '03'");
    const int today = addSlot({.program = "03", .name = "晨", .weekdays = {"星期一", "星期三"}});
    const int tuesday = addSlot({.program = "03", .name = "午", .start = "12:00", .end = "12:30", .weekdays = {"星期二"}});
    const int other = addSlot({.program = "01", .name = "晚", .weekdays = {"星期一"}});

    TfrmMain &frm = start();
    EXPECT_EQ(ShownExeID, "03");
    EXPECT_EQ(RunningExeID, "03");
    EXPECT_TRUE(frm.programEntries[2]->isChecked());
    EXPECT_EQ(line_.readAll(), QByteArray("T2403041000001\rD03\r"));
    EXPECT_EQ(frm.statusText(), "03程序正在运行...");
    EXPECT_TRUE(frm.sbStopExe->isEnabled());
    EXPECT_FALSE(frm.sbRunExe->isEnabled());
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {today}), "1");
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {tuesday}), "0");
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {other}), "0");
    EXPECT_EQ(SliceState, 2);
}

TEST_F(MainWindow, WeekViewListsASlotOnEachOfItsDays)
{
    addSlot({.name = "早操",
             .weekdays = {"星期三", "星期一"},
             .zones = {"001", "002"},
             .powers = {"005"},
             .sources = {{"03", "101"}, {"01", "007"}},
             .playlist = {"/music/a.mp3", "/music/b.wav"}});
    addSlot({.name = "空", .start = "07:00", .end = "07:10", .weekdays = {}});
    start();
    const QString expected = "早操|08:20|08:40|01,03,|/music/a.mp3,/music/b.wav,|否|001,002,|005,";
    EXPECT_EQ(rows(1), QStringList{expected});
    EXPECT_EQ(rows(3), QStringList{expected});
    for (int tab : {0, 2, 4, 5, 6})
        EXPECT_TRUE(rows(tab).isEmpty()) << tab;
}

TEST_F(MainWindow, SlotsThatDriveTheSameZoneAtOnceAreMarkedOnTheirSharedDaysOnly)
{
    addSlot({.name = "早操", .weekdays = {"星期一", "星期二"}, .zones = {"001"}});
    addSlot({.name = "广播", .start = "08:30", .end = "08:50", .weekdays = {"星期一"}, .zones = {"001", "002"}});
    // Same time, other outputs: no clash.
    addSlot({.name = "别处", .weekdays = {"星期一"}, .zones = {"003"}});
    TfrmMain &frm = start();
    const auto marked = [&](int tab, int row) {
        const QTableWidgetItem *name = frm.weekList(tab)->item(row, 0);
        return std::pair(name->text(), name->toolTip());
    };
    ASSERT_EQ(frm.weekList(1)->rowCount(), 3);
    EXPECT_EQ(marked(1, 0), std::pair(QString("早操"), QString("与\"广播\"时间重叠，并共用分区、电源或音源")));
    EXPECT_EQ(marked(1, 1), std::pair(QString("别处"), QString()));
    EXPECT_EQ(marked(1, 2), std::pair(QString("广播"), QString("与\"早操\"时间重叠，并共用分区、电源或音源")));
    EXPECT_EQ(frm.weekList(1)->item(0, 0)->foreground().color(), QColor(Qt::red));
    // On Tuesday 早操 plays alone.
    EXPECT_EQ(marked(2, 0), std::pair(QString("早操"), QString()));
}

TEST_F(MainWindow, ListsAreOrderedByStartTimeWithEmptyTextsLeftEmpty)
{
    addSlot({.name = "晚", .start = "18:00", .end = "18:30", .weekdays = {"星期五"}});
    addSlot({.name = "早", .start = "06:30", .end = "06:45", .weekdays = {"星期五"}});
    start();
    EXPECT_EQ(rows(5), QStringList({"早|06:30|06:45|||否||", "晚|18:00|18:30|||否||"}));
    EXPECT_EQ(frm_->pb->value(), 0);
}

TEST_F(MainWindow, EvenRowsArePaleYellowOddRowsWhite)
{
    for (int i = 0; i < 3; ++i)
        addSlot({.name = QStringLiteral("段%1").arg(i), .start = QStringLiteral("0%1:00").arg(i + 1)});
    TfrmMain &frm = start();
    frm.resize(900, 600);
    frm.pc1->setCurrentIndex(1);
    QTableWidget *list = frm.weekList(1);
    list->clearSelection();
    frm.show();
    const QImage image = list->viewport()->grab().toImage();
    auto colourOfRow = [&](int row) {
        const QRect r = list->visualRect(list->model()->index(row, 4));
        return image.pixelColor(r.center().x() + 100, r.center().y());
    };
    EXPECT_EQ(colourOfRow(0), QColor(255, 255, 221));
    EXPECT_EQ(colourOfRow(1), QColor(Qt::white));
    EXPECT_EQ(colourOfRow(2), QColor(255, 255, 221));
    // Below the last row the list is white.
    const QRect last = list->visualRect(list->model()->index(2, 4));
    EXPECT_EQ(image.pixelColor(last.center().x(), last.bottom() + 40), QColor(Qt::white));
}

TEST_F(MainWindow, ResizeBringsTodaysTabBack)
{
    TfrmMain &frm = start();
    EXPECT_EQ(frm.pc1->currentIndex(), 1); // Monday
    frm.pc1->setCurrentIndex(4);           // Thursday
    frm.resize(frm.width() + 50, frm.height());
    frm.FormCreate(); // what the resize event runs, also when not shown
    EXPECT_EQ(frm.pc1->currentIndex(), 1);
    EXPECT_EQ(frm.lblTime->x(), frm.width() - 120);
}

TEST_F(MainWindow, ChoosingAnotherProgramAsksBeforeRunningIt)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
    TfrmMain &frm = start();
    line_.readAll();
    logIn();
    dialogs_.answer(Answer::Cancel);
    frm.N011Click(frm.programEntries[1]);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "要运行02程序吗？");
    EXPECT_EQ(dialogs_.messages[0].caption, "确认");
    EXPECT_EQ(dialogs_.messages[0].defaultButton, Answer::Cancel);
    EXPECT_EQ(ShownExeID, "02");
    EXPECT_EQ(RunningExeID, "01");
    EXPECT_TRUE(frm.programEntries[1]->isChecked());
    EXPECT_FALSE(frm.programEntries[0]->isChecked());
    EXPECT_TRUE(frm.sbRunExe->isEnabled());
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_EQ(db_.scalar("SELECT ID FROM 程序设置 WHERE 状态 = '1'"), "01");

    // OK runs it: the host is told and the mark moves.
    dialogs_.answer(Answer::Ok);
    frm.sbRunExeClick();
    EXPECT_EQ(RunningExeID, "02");
    EXPECT_EQ(line_.readAll(), QByteArray("D02\r"));
    EXPECT_EQ(db_.scalar("SELECT group_concat(ID) FROM 程序设置 WHERE 状态 = '1'"), "02");
    EXPECT_EQ(frm.statusText(), "02程序正在运行...");
    EXPECT_FALSE(frm.sbRunExe->isEnabled());
    EXPECT_TRUE(frm.sbStopExe->isEnabled());

    // Choosing the running program only shows it.
    dialogs_.messages.clear();
    frm.N011Click(frm.programEntries[1]);
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(MainWindow, RedStatusTextSaysSoWhileNoPortIsOpen)
{
    frm_ = std::make_unique<TfrmMain>();
    auto *portClosed = frm_->findChild<QLabel *>(QStringLiteral("lblPortClosed"));
    ASSERT_NE(portClosed, nullptr);
    EXPECT_EQ(portClosed->text(), "串口未打开,无法接收报警");
    EXPECT_TRUE(portClosed->styleSheet().contains("red"));
    // Not open yet.
    EXPECT_FALSE(portClosed->isHidden());
    frm_->FormShow();
    EXPECT_TRUE(portClosed->isHidden());

    // The host goes away: the port closes and the text comes back.
    line_.closeMaster();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !portClosed->isHidden(); }, 5000));
    EXPECT_FALSE(frm_->MSComm1.PortOpen());
    // A host on the line again: the port opens by itself and the text goes.
    PtyLine again;
    EnvGuard com1("VELMORA_COM1", again.slavePath().toLocal8Bit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return portClosed->isHidden(); }, 8000));
    EXPECT_TRUE(frm_->MSComm1.PortOpen());
    EXPECT_TRUE(dialogs_.messages.empty());
}

TEST_F(MainWindow, EveryToolButtonDrawsItsIconAndCaptionInTheSamePlace)
{
    TfrmMain &frm = start();
    frm.show();
    QApplication::processEvents();
    const QList<QToolButton *> big = {frm.sbEnter, frm.sbExit, frm.sbPower, frm.sbStopNow, frm.sbOpenFQ, frm.sbCallFq,
                                      frm.sbOpenJt, frm.sbPlayNow, frm.sbPlayMusic, frm.sbCngChunnel, frm.sbCheckTime};
    for (QToolButton *b : big) {
        SCOPED_TRACE(b->objectName().toStdString());
        // An icon drawn smaller than the others puts its caption higher.
        EXPECT_EQ(b->icon().actualSize(b->iconSize()), b->iconSize());
        EXPECT_EQ(b->size(), frm.sbEnter->size());
        EXPECT_EQ(b->iconSize(), frm.sbEnter->iconSize());
        EXPECT_EQ(b->y(), frm.sbEnter->y());
    }
}

TEST_F(MainWindow, AfterTheLineComesBackTheHostGetsTheTimeAndTheRunningProgramAgain)
{
    struct Case {
        QString running;
        QByteArray resent;
    };
    const Case cases[] = {
        {"", "T2403041000001\r"},
        {"03", "T2403041000001\rD03\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.running.toStdString());
        dm1->ExecADO1("UPDATE 程序设置 SET 状态 = CASE WHEN ID = ? THEN '1' ELSE '0' END", {c.running});
        auto host = std::make_unique<PtyLine>();
        EnvGuard com1("VELMORA_COM1", host->slavePath().toLocal8Bit());
        TfrmMain &frm = start();
        // At start: the same bytes.
        EXPECT_EQ(host->readAll(), c.resent);
        int changes = 0;
        QObject::connect(&frm.MSComm1, &TMSComm::portOpenChanged, [&] { ++changes; });

        // The host restarts: the old line hangs up, a new one appears.
        host.reset();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.MSComm1.PortOpen(); }, 5000));
        host = std::make_unique<PtyLine>();
        EnvGuard again("VELMORA_COM1", host->slavePath().toLocal8Bit());
        pauses_.clear();
        const auto sends = static_cast<size_t>(c.resent.count('\r'));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pauses_.waits().size() >= sends; }, 8000));
        EXPECT_TRUE(frm.MSComm1.PortOpen());
        EXPECT_EQ(host->read(3000, c.resent.count('\r')), c.resent);
        // Paced as every command is.
        EXPECT_EQ(pauses_.waits(), std::vector<int>(sends, 500));
        EXPECT_TRUE(dialogs_.messages.empty());
        // Once only.
        QTest::qWait(200);
        EXPECT_EQ(host->readAll(), QByteArray());
        // Closed once, opened once.
        EXPECT_EQ(changes, 2);
        frm_.reset();
    }
}

TEST_F(MainWindow, WhenTheLineComesBackDuringABoxTheHostGetsItsCommandsAfterTheBoxCloses)
{
    auto host = std::make_unique<PtyLine>();
    EnvGuard com1("VELMORA_COM1", host->slavePath().toLocal8Bit());
    TfrmMain &frm = start();
    host->readAll();
    host.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !frm.MSComm1.PortOpen(); }, 5000));
    host = std::make_unique<PtyLine>();
    EnvGuard again("VELMORA_COM1", host->slavePath().toLocal8Bit());
    pauses_.clear();

    // A box of some operation is open while the port opens again: what runs
    // may be about to change, so nothing goes out yet.
    QDialog box(&frm);
    bool reopened = false;
    QByteArray whileOpen;
    QTimer::singleShot(0, &box, [&] {
        reopened = QTest::qWaitFor([&] { return frm.MSComm1.PortOpen(); }, 8000);
        QTest::qWait(1500);
        whileOpen = host->readAll();
        box.reject();
    });
    box.exec();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(whileOpen, QByteArray());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pauses_.waits().empty(); }, 3000));
    EXPECT_EQ(host->read(2000, 1), QByteArray("T2403041000001\r"));
    QTest::qWait(700);
    EXPECT_EQ(host->readAll(), QByteArray());
}

TEST_F(MainWindow, RunningAProgramOnABrokenLineLeavesOneConsistentState)
{
    TfrmMain &frm = start();
    line_.readAll();
    logIn();
    // The line broke and nobody has noticed yet.
    line_.closeMaster();
    dialogs_.answer(Answer::Ok);
    frm.sbRunExeClick();
    // Only the question; the command is dropped as on a closed port.
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "要运行01程序吗？");
    EXPECT_EQ(RunningExeID, "01");
    EXPECT_EQ(db_.scalar("SELECT group_concat(ID) FROM 程序设置 WHERE 状态 = '1'"), "01");
    EXPECT_EQ(frm.statusText(), "01程序正在运行...");
    EXPECT_FALSE(frm.sbRunExe->isEnabled());
    EXPECT_TRUE(frm.sbStopExe->isEnabled());
    EXPECT_FALSE(frm.MSComm1.PortOpen());
}

TEST_F(MainWindow, StopWhileNothingRunsStillTellsTheHost)
{
    TfrmMain &frm = start();
    line_.readAll();
    logIn();
    frm.sbStopExeClick();
    EXPECT_EQ(line_.readAll(), QByteArray("D00\r"));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "已停止程序!");
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(frm.statusText(), "当前没有程序在运行...");
    EXPECT_TRUE(frm.sbRunExe->isEnabled());
    EXPECT_FALSE(frm.sbStopExe->isEnabled());
}

TEST_F(MainWindow, StoppingClearsTheMarks)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");
    const int slot = addSlot({.weekdays = {"星期一"}});
    TfrmMain &frm = start();
    ASSERT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {slot}), "1");
    logIn();
    frm.sbStopExeClick();
    EXPECT_EQ(dialogs_.messages.back().text, "已停止程序01!");
    EXPECT_EQ(RunningExeID, "");
    EXPECT_EQ(db_.scalar("SELECT 状态 FROM 程序段设置 WHERE ID = ?", {slot}), "0");
    EXPECT_EQ(db_.count("SELECT count(*) FROM 程序设置 WHERE 状态 = '1'"), 0);
}

TEST_F(MainWindow, ZoneWindowIsRefusedWhileAZoneIsCalled)
{
    TfrmMain &frm = start();
    logIn();
    dm1->ExecADO1("UPDATE 分区设置 SET 状态 = '2' WHERE ID = '042'");
    frm.N2Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text, "呼叫分区时无法开关分区，请先停止紧急呼叫!！");
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
}

TEST_F(MainWindow, EveryGatedCommandIsRefusedBeforeLogin)
{
    TfrmMain &frm = start();
    line_.readAll();
    const QString before = db_.scalar("SELECT group_concat(ID || 状态) FROM 程序设置");
    struct Command {
        const char *name;
        std::function<void()> run;
    };
    const std::vector<Command> commands = {
        {"N2", [&] { frm.N2Click(); }},           {"N3", [&] { frm.N3Click(); }},
        {"N7", [&] { frm.N7Click(); }},           {"N15", [&] { frm.N15Click(); }},
        {"N41", [&] { frm.N41Click(); }},         {"N8", [&] { frm.N8Click(); }},
        {"N5", [&] { frm.N5Click(); }},           {"N6", [&] { frm.N6Click(); }},
        {"N4", [&] { frm.N4Click(); }},           {"N9", [&] { frm.N9Click(); }},
        {"N11", [&] { frm.N11Click(); }},         {"N12", [&] { frm.N12Click(); }},
        {"N26", [&] { frm.N26Click(); }},         {"N37", [&] { frm.N37Click(); }},
        {"N28", [&] { frm.N28Click(); }},         {"N23", [&] { frm.N23Click(); }},
        {"N24", [&] { frm.N24Click(); }},         {"sbRunExe", [&] { frm.sbRunExeClick(); }},
        {"sbStopExe", [&] { frm.sbStopExeClick(); }}, {"MenuItem1", [&] { frm.MenuItem1Click(); }},
        {"MenuItem2", [&] { frm.MenuItem2Click(); }}, {"N21", [&] { frm.N21Click(); }},
        {"N36", [&] { frm.N36Click(); }},         {"sbDownload", [&] { frm.sbDownloadClick(); }},
        {"N031", [&] { frm.N011Click(frm.programEntries[2]); }},
    };
    for (const Command &c : commands) {
        dialogs_.messages.clear();
        c.run();
        ASSERT_EQ(dialogs_.messages.size(), 1u) << c.name;
        EXPECT_EQ(dialogs_.messages[0].text, "未登录,请先登录！") << c.name;
        EXPECT_EQ(dialogs_.messages[0].caption, "提示") << c.name;
        EXPECT_EQ(dialogs_.messages[0].icon, Icon::Information) << c.name;
    }
    // Chosen from the menu itself, the refused entry does not stay checked.
    frm.programEntries[2]->trigger();
    EXPECT_TRUE(frm.programEntries[0]->isChecked());
    EXPECT_FALSE(frm.programEntries[2]->isChecked());
    EXPECT_EQ(line_.readAll(), QByteArray());
    EXPECT_EQ(ShownExeID, "01");
    EXPECT_EQ(db_.scalar("SELECT group_concat(ID || 状态) FROM 程序设置"), before);
}

TEST_F(MainWindow, LoginAndLogoutSwitchTheirEntriesAndTheGate)
{
    TfrmMain &frm = start();
    EXPECT_TRUE(frm.N25->isEnabled());
    EXPECT_TRUE(frm.sbEnter->isEnabled());
    EXPECT_FALSE(frm.N27->isEnabled());
    EXPECT_FALSE(frm.sbExit->isEnabled());

    logIn();
    EXPECT_FALSE(frm.N25->isEnabled());
    EXPECT_FALSE(frm.sbEnter->isEnabled());
    EXPECT_TRUE(frm.N27->isEnabled());
    EXPECT_TRUE(frm.sbExit->isEnabled());
    frm.N9Click();
    EXPECT_EQ(dialogs_.texts(), QStringList{"对时完成！"});

    dialogs_.messages.clear();
    frm.N27Click();
    EXPECT_EQ(CurrentUser, "");
    EXPECT_TRUE(frm.N25->isEnabled());
    EXPECT_FALSE(frm.sbExit->isEnabled());
    dialogs_.messages.clear();
    frm.N9Click();
    EXPECT_EQ(dialogs_.texts(), QStringList{"未登录,请先登录！"});
}

TEST_F(MainWindow, WhileTheAdministratorHasNoPasswordTheStatusBarSaysHowToSetOne)
{
    TfrmMain &frm = start();
    const auto reminder = [&]() -> QString {
        const QLabel *label = frm.findChild<QLabel *>("lblPasswordReminder");
        return label && !label->isHidden() ? label->text() : QString();
    };
    const QString text = "管理员尚未设置密码，请在“系统设置 → 修改密码”中设置。";
    EXPECT_EQ(reminder(), "");
    LogIn("操作员", "操作员");
    EXPECT_EQ(reminder(), "");
    LogOut();
    logIn();
    EXPECT_EQ(reminder(), text);

    // Setting the password through 修改密码 ends the reminder at once.
    dialogs_.answer(Answer::Ok);
    QTimer::singleShot(0, [&] {
        TfrmChangePassword &change = frm.users->frmChangePassword;
        change.Edit2->setText("Secret1");
        change.Edit3->setText("Secret1");
        change.SpeedButton1Click();
        if (change.isVisible())
            change.reject();
    });
    frm.N37Click();
    EXPECT_EQ(dialogs_.texts(), QStringList({"确实要修改密码吗？", "密码修改成功！"}));
    EXPECT_EQ(reminder(), "");
    LogOut();
    logIn();
    EXPECT_EQ(reminder(), "");
}

TEST_F(MainWindow, MusicPlayerOpensWithoutBlockingAfterTheGate)
{
    TfrmMain &frm = start();
    TfrmPlayMusicNow &player = *frm.musicPlayer;
    EXPECT_EQ(&player.playlist(), frm.playlist.get());
    frm.N5Click();
    EXPECT_FALSE(player.isVisible());
    EXPECT_EQ(dialogs_.texts(), QStringList{"未登录,请先登录！"});
    logIn();
    frm.N5Click(); // returns at once: the window is not modal
    EXPECT_TRUE(player.isVisible());
    EXPECT_FALSE(player.isModal());
}

TEST_F(MainWindow, TimeSyncSendsTheTimeAndSaysSo)
{
    TfrmMain &frm = start();
    line_.readAll();
    logIn();
    clock_.set(QDateTime(QDate(2024, 3, 10), QTime(23, 5, 9))); // a Sunday
    frm.N9Click();
    EXPECT_EQ(line_.readAll(), QByteArray("T2403102305097\r"));
    EXPECT_EQ(dialogs_.texts(), QStringList{"对时完成！"});
    frm.timerEXETimer();
    EXPECT_EQ(frm.lblTime->text(), "23:05:09");
}

TEST_F(MainWindow, AnUnreachableDatabaseStopsStartUpAtTheFirstRead)
{
    QFile::remove(db_.path());
    dm1->connection().close();
    TfrmMain &frm = start();
    // The port message first (its number could not be read), then the
    // database error of the first read; nothing else ran. Last, the alarm
    // path says it works in the default mode.
    ASSERT_EQ(dialogs_.messages.size(), 3u);
    EXPECT_EQ(dialogs_.messages[0].text, "打开串口失败，请在基本设置中重新选择！");
    EXPECT_EQ(dialogs_.messages[1].icon, Icon::Critical);
    EXPECT_TRUE(dialogs_.messages[1].text.contains("找不到这个文件")) << dialogs_.messages[1].text.toStdString();
    EXPECT_TRUE(dialogs_.messages[1].detail.contains("Could not find file"));
    EXPECT_EQ(dialogs_.messages[2].text, kDefaultModeNotice);
    EXPECT_EQ(ShownExeID, "");
    EXPECT_EQ(AlarmMode, "2");
    EXPECT_EQ(frm.weekList(1)->rowCount(), 0);
    EXPECT_EQ(frm.statusText(), "当前没有程序在运行...");
}

// The alarm path is armed before the port opens: an alarm that comes while
// start-up waits after its "T" is logged in the stored mode, played and shown.
TEST_F(MainWindow, AnAlarmDuringTheStartUpWaitsIsLoggedPlayedAndShown)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '03'");
    dm1->ExecADO1("UPDATE 运行设置报警模式 SET 报警模式 = '1'");
    dm1->ExecADO1("UPDATE 报警设置 SET 音乐 = '/music/fire005.wav' WHERE ID = '005'");
    setPauser(nullptr);
    frm_ = std::make_unique<TfrmMain>();
    ScriptedMedia media;
    frm_->playlist->setMedia(media);

    QByteArray sent;
    std::thread host([&] {
        sent = line_.read(3000, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        line_.write("X005\r");
        sent += line_.read(3000, 1);
    });
    frm_->FormShow();
    host.join();

    // Start-up went on as always.
    EXPECT_EQ(sent, QByteArray("T2403041000001\rD03\r"));
    EXPECT_EQ(db_.scalar("SELECT 报警ID || '|' || 报警模式 FROM 报警记录"), "005|1");
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 报警记录"), 1);
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'"), 3);
    EXPECT_EQ(media.url, "/music/fire005.wav");
    ASSERT_FALSE(media.calls.isEmpty());
    EXPECT_EQ(media.calls.last(), "play");
    EXPECT_TRUE(frm_->alarms->window().isVisible());
    EXPECT_EQ(frm_->alarms->window().SpeedButton1->text(), "005区(分区005)发生火警");
    QApplication::processEvents();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(u' ').toStdString();
    frm_->alarms->window().hide();
}

// A mode that cannot be read leaves the alarm path in the database's default
// mode, and the operator is told; alarms are handled in it.
TEST_F(MainWindow, AnAlarmModeThatCannotBeReadFallsBackToTheDefaultWithANotice)
{
    TestDb &db = db_;
    const struct {
        const char *what;
        std::function<void()> breakIt;
    } breakages[] = {
        {"no mode", [&] { db.dm().connection().exec("UPDATE 运行设置报警模式 SET 报警模式 = 'x'", {}); }},
        {"empty", [&] { db.dm().connection().exec("UPDATE 运行设置报警模式 SET 报警模式 = ''", {}); }},
        {"no row", [&] { db.dm().connection().exec("DELETE FROM 运行设置报警模式", {}); }},
        {"no table", [&] { db.dm().connection().exec("DROP TABLE 运行设置报警模式", {}); }},
    };
    for (const auto &b : breakages) {
        SCOPED_TRACE(b.what);
        b.breakIt();
        dialogs_.messages.clear();
        dm1->ExecADO1("DELETE FROM 报警记录");
        AlarmMode = QStringLiteral("5");
        TfrmMain &frm = start();
        EXPECT_EQ(AlarmMode, "2");
        EXPECT_EQ(dialogs_.texts(), QStringList{kDefaultModeNotice});
        EXPECT_EQ(dialogs_.messages[0].caption, "提示");
        line_.write("X040\r");
        ASSERT_TRUE(QTest::qWaitFor([&] { return db_.count("SELECT COUNT(*) FROM 报警记录") == 1; }, 5000));
        EXPECT_EQ(db_.scalar("SELECT 报警ID || '|' || 报警模式 FROM 报警记录"), "040|2");
        EXPECT_TRUE(frm.alarms->window().isVisible());
        frm.alarms->window().hide();
        frm_.reset();
        line_.readAll();
    }
}

TEST_F(MainWindow, ClosingStopsTheClockTimerBeforeTheRunnerGoes)
{
    TfrmMain &frm = start();
    ASSERT_TRUE(frm.timerEXE->isActive());
    frm.FormClose();
    EXPECT_FALSE(frm.timerEXE->isActive());
}

} // namespace
