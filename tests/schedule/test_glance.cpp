// The main window's state at a glance, and commands that never reached the
// host: told to the operator without a box, and logged.
#include "common/state.h"
#include "hostlink/hostlink.h"
#include "schedule/frmmain.h"
#include "schedule/glancebar.h"
#include "schedule/mainwindowfixture.h"
#include "support/consoletest.h"
#include "support/slots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QtCore/qtestsupport_core.h>

#include <memory>
#include <thread>

using namespace velmora;
using namespace velmora::test;

namespace {

class Glance : public MainWindowTest {
protected:
    QLabel *label(const char *name) { return frm_->glance->findChild<QLabel *>(QString::fromLatin1(name)); }

    QString toastIn(QWidget &window)
    {
        auto *toast = window.findChild<QLabel *>(QStringLiteral("toast"), Qt::FindDirectChildrenOnly);
        return toast && !toast->isHidden() ? toast->text() : QString();
    }

    QStringList log() { return db_.scalar("SELECT group_concat(操作内容, '|') FROM 用户操作记录").split('|', Qt::SkipEmptyParts); }

    void closeLine()
    {
        line_.closeMaster();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frm_->MSComm1.PortOpen(); }, 5000));
    }
};

TEST_F(Glance, TheStatusBarShowsTheLinkTheUserTheShownProgramAndThePlayingSlot)
{
    dm1->ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '03'");
    addSlot({.program = "03", .name = "晨读", .start = "09:50", .end = "10:30", .weekdays = {"星期一"}});
    addSlot({.program = "03", .name = "午休", .start = "12:00", .end = "12:30", .weekdays = {"星期一"}});
    TfrmMain &frm = start();

    EXPECT_FALSE(label("lblLink")->isHidden());
    EXPECT_EQ(label("lblLink")->text(), "主机已连接（COM1）");
    EXPECT_EQ(label("lblUser")->text(), "未登录");
    EXPECT_TRUE(label("lblShownProgram")->isHidden());
    frm.timerEXETimer();
    EXPECT_EQ(label("lblSlotNow")->text(), "正在播放：晨读 09:50-10:30");
    // Every command reached the host: nothing to tell.
    EXPECT_TRUE(label("lblDropped")->isHidden());
    EXPECT_EQ(log(), QStringList());

    LogIn("张三", "操作员");
    EXPECT_EQ(label("lblUser")->text(), "当前用户：张三（操作员）");

    frm.ShowExe("02");
    EXPECT_FALSE(label("lblShownProgram")->isHidden());
    EXPECT_EQ(label("lblShownProgram")->text(), "正在查看 02:程序02号（未运行）");
    frm.ShowExe("03");
    EXPECT_TRUE(label("lblShownProgram")->isHidden());

    // Between slots, and once the program is stopped.
    clock_.set(QDateTime(kMonday.date(), QTime(10, 30, 0)));
    frm.timerEXETimer();
    EXPECT_EQ(label("lblSlotNow")->text(), "当前没有时间段在播放");
    clock_.set(QDateTime(kMonday.date(), QTime(12, 10, 0)));
    frm.timerEXETimer();
    EXPECT_EQ(label("lblSlotNow")->text(), "正在播放：午休 12:00-12:30");
    frm.sbStopExeClick();
    frm.timerEXETimer();
    EXPECT_EQ(label("lblSlotNow")->text(), "当前没有时间段在播放");
    EXPECT_EQ(label("lblShownProgram")->text(), "正在查看 03:程序03号（未运行）");

    LogOut();
    EXPECT_EQ(label("lblUser")->text(), "未登录");
    // The line goes: the red text of the main window takes over.
    closeLine();
    EXPECT_TRUE(label("lblLink")->isHidden());
    EXPECT_FALSE(frm.findChild<QLabel *>(QStringLiteral("lblPortClosed"))->isHidden());
}

TEST_F(Glance, ACommandOnAClosedPortIsLoggedAndToldWithoutABox)
{
    TfrmMain &frm = start();
    LogIn("管理员", "管理员");
    closeLine();

    // The time sync does not claim it was done.
    frm.N9Click();
    EXPECT_EQ(dialogs_.texts(), QStringList());
    EXPECT_EQ(log(), QStringList{"命令未送到主机（串口未打开）：时间同步 T2403041000001"});
    EXPECT_TRUE(toastIn(frm).startsWith("时间同步 T2403041000001 没有送到主机：串口未打开。")) << toastIn(frm).toStdString();
    QLabel *dropped = label("lblDropped");
    EXPECT_FALSE(dropped->isHidden());
    EXPECT_EQ(dropped->text(), "命令未送到主机 10:00:00");

    // In a window of its own, the operator is told in that window.
    QDialog box(&frm);
    QString toldInBox;
    QTimer::singleShot(0, &box, [&] {
        ZoneOn("007");
        toldInBox = toastIn(box);
        box.reject();
    });
    box.exec();
    EXPECT_TRUE(toldInBox.startsWith("开分区 H007 没有送到主机")) << toldInBox.toStdString();
    EXPECT_EQ(dropped->text(), "命令未送到主机 10:00:00（共2条）");

    // A slot frame is named, not spelled out.
    SendText("B01" + QString(40, u'0') + "\r");
    EXPECT_EQ(log().last(), "命令未送到主机（串口未打开）：下载时间段 B01" + QString(13, u'0') + "…");

    // The stop worker's time sync, from its own thread, is logged once the
    // main thread is free.
    std::thread worker([] { SyncTime(); });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return log().size() == 4; }, 3000));
    EXPECT_EQ(log().last(), "命令未送到主机（串口未打开）：时间同步 T2403041000001");
    EXPECT_EQ(dialogs_.texts(), QStringList());

    // A click puts the notice away; the next drop brings it back.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(dropped, &press);
    EXPECT_TRUE(dropped->isHidden());
    ZoneOff("007");
    EXPECT_FALSE(dropped->isHidden());
    EXPECT_EQ(dropped->text(), "命令未送到主机 10:00:00");
}

TEST_F(Glance, EveryCommandLetterHasAName)
{
    for (const char *letter : {"H001", "I001", "Q", "Z", "E", "N", "L001", "K", "M", "C01", "G01", "J0312", "A0507",
                               "P01043000", "S2", "D01", "D00", "F01", "B01", "X", "T2403041000001"})
        EXPECT_FALSE(commandName(QString::fromLatin1(letter)).isEmpty()) << letter;
    EXPECT_EQ(commandName("D00"), "停止程序");
    EXPECT_EQ(commandName("D03"), "运行程序");
    EXPECT_EQ(commandShown("W12"), "W12");
}

} // namespace
