// The main window's state at a glance, and commands that never reached the
// host: told to the operator without a box, and logged.
#include "common/state.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostlink/noiseburst.h"
#include "hostlink/receivepath.h"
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
#include <QtWidgets/qtestsupport_widgets.h>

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

    // Open, but the host not heard yet: it sends nothing but alarms.
    EXPECT_FALSE(label("lblLink")->isHidden());
    EXPECT_EQ(label("lblLink")->text(), "串口已打开（COM1，" + line_.slavePath() + "）");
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

// The link is "connected" only once the host has been heard: a frame that
// names an input, not noise; and not again after the line was gone.
TEST_F(Glance, TheHostIsConnectedOnlyOnceHeard)
{
    TfrmMain &frm = start();
    const QString opened = "串口已打开（COM1，" + line_.slavePath() + "）";
    EXPECT_EQ(label("lblLink")->text(), opened);
    EXPECT_TRUE(label("lblLink")->toolTip().contains("无法确认主机已连接")) << label("lblLink")->toolTip().toStdString();
    line_.write("X}?\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm.alarms->noiseBurst().open(); }, 3000));
    EXPECT_EQ(label("lblLink")->text(), opened);
    line_.write("X005\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("lblLink")->text() == "主机已连接（COM1）"; }, 3000));

    // The line goes and comes back: not heard on it yet.
    closeLine();
    PtyLine again;
    EnvGuard com1("VELMORA_COM1", again.slavePath().toLocal8Bit());
    ASSERT_TRUE(QTest::qWaitFor([&] { return frm.MSComm1.PortOpen(); }, 8000));
    EXPECT_EQ(label("lblLink")->text(), "串口已打开（COM1，" + again.slavePath() + "）");
}

// At 1024 px with every note up (the user, the password reminder, the fire,
// a program shown but not running, a dropped command), the red port text
// keeps its whole width, then the fire's sign; the other notes give way.
TEST_F(Glance, ThePortTextStaysWholeAt1024PxWithEveryNoteUp)
{
    const struct {
        const char *what;
        const char *stored;  // 运行设置串口
        QString whole;       // what must show whole of lblPortClosed
    } cases[] = {
        {"no port chosen", "", "串口未打开,无法接收报警"},
        {"a port number that is no port", "7", "串口未打开,无法接收报警…"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dm1->ExecADO1("UPDATE 运行设置串口 SET 串口 = ?", {QString::fromLatin1(c.stored)});
        TfrmMain &frm = start();
        LogIn("管理员", "管理员");
        frm.ShowExe("02");
        frm.alarms->path().gather("X005\r", std::chrono::steady_clock::now());
        ZoneOn("001");
        frm.resize(1024, 700);
        frm.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frm));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();

        auto *port = frm.findChild<QLabel *>(QStringLiteral("lblPortClosed"));
        auto *fire = frm.findChild<QLabel *>(QStringLiteral("lblAlarmActive"));
        auto *reminder = frm.findChild<QLabel *>(QStringLiteral("lblPasswordReminder"));
        ASSERT_TRUE(port && fire && reminder);
        for (QLabel *note : {port, fire, reminder, label("lblUser"), label("lblShownProgram"), label("lblDropped")})
            EXPECT_TRUE(note->isVisible()) << note->objectName().toStdString();
        EXPECT_TRUE(port->text().startsWith("串口未打开,无法接收报警")) << port->text().toStdString();
        EXPECT_GE(port->contentsRect().width(), port->fontMetrics().horizontalAdvance(c.whole)) << port->text().toStdString();
        EXPECT_GE(fire->contentsRect().width(), fire->fontMetrics().horizontalAdvance(fire->text()));
        // It is tight: something gave way.
        EXPECT_LT(reminder->contentsRect().width(), reminder->fontMetrics().horizontalAdvance(reminder->text()));
        frm_.reset();
        LogOut();
    }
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
