// The port tab of the basic settings on a PC of our own (a device folder
// with pseudo-terminals standing in for an adapter), the main window's
// status text for a port that failed, and a console whose COM1 is mapped in
// config.ini hearing a fire alarm.
#include "support/consoletest.h"

#include "common/inifile.h"
#include "common/programfolder.h"
#include "common/settings.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "schedule/frmmain.h"
#include "settings/frmbasicset.h"
#include "settings/settingswidgets.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

const QString kFtdi = QStringLiteral("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

void link(const QString &target, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0);
}

// The console's port open on COM1 (the fixture's pseudo-terminal, named by
// VELMORA_COM1), a data folder and a device folder of our own with an FTDI
// adapter on ttyUSB0, somebody logged in.
class PortTab : public test::ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        ASSERT_TRUE(root_.isValid());
        QDir().mkpath(data_);
        setProgramFolder(data_);
        setDeviceFolder(dev_);
        setSysFolder(root_.filePath("sys"));
        link(usb_.slavePath(), dev_ + "ttyUSB0");
        link("../../ttyUSB0", byId_);
        setCommPort(&port_);
        port_.setCommPort(1);
        port_.setPortOpen(true);
        LogIn("管理员", "管理员");
    }
    void TearDown() override
    {
        setCommPort(nullptr);
        setProgramFolder({});
        setDeviceFolder({});
        setSysFolder({});
        ConsoleTest::TearDown();
    }
    int rowOf(const QString &text)
    {
        for (int r = 0; r < frm_.lvDevices->rowCount(); ++r)
            if (cellText(frm_.lvDevices, r, 0).startsWith(text))
                return r;
        return -1;
    }
    QString stored(int port)
    {
        return IniFile(data_ + "config.ini").readString("SerialPorts", QStringLiteral("COM%1").arg(port), {});
    }

    QTemporaryDir root_;
    QString data_ = root_.filePath("data") + "/";
    QString dev_ = root_.filePath("dev") + "/";
    QString byId_ = dev_ + "serial/by-id/" + kFtdi;
    PtyLine usb_;
    EnvGuard com2_{"VELMORA_COM2", ""};
    TMSComm port_;
    TfrmBasicSet frm_;
};

} // namespace

TEST_F(PortTab, ShowsWhereEachComLeadsAndListsTheDevicesPresent)
{
    frm_.FormShow();
    EXPECT_EQ(frm_.lblComDevice[0]->text(),
              "COM1：" + line_.slavePath() + "（伪终端，已连接） 由环境变量 VELMORA_COM1 指定");
    EXPECT_EQ(frm_.lblComDevice[1]->text(), "COM2：" + dev_ + "ttyS1（主板串口，未连接）");
    EXPECT_TRUE(frm_.lblConfigRights->isHidden());
    EXPECT_TRUE(frm_.sbUseDevice->isEnabled());

    frm_.sbFindDevicesClick();
    EXPECT_TRUE(dialogs_.messages.empty());
    const int usb = rowOf(dev_ + "ttyUSB0");
    ASSERT_GE(usb, 0);
    // Without sysfs, maker, model and serial number come from the stable name.
    EXPECT_EQ(cellText(frm_.lvDevices, usb, 1), "FTDI FT232R USB UART A50285BI");
    EXPECT_EQ(cellText(frm_.lvDevices, usb, 2), byId_);
    // The console's own line, a pseudo-terminal, is listed too.
    const int pty = rowOf(line_.slavePath());
    ASSERT_GE(pty, 0);
    EXPECT_EQ(cellText(frm_.lvDevices, pty, 1), "伪终端");
}

TEST_F(PortTab, AnAdapterIsStoredByItsStableNameAndTheConsolesPortMovesToIt)
{
    QFile config(data_ + "config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[About]\nProductName=某中学广播\n");
    config.close();
    frm_.FormShow();
    frm_.sbFindDevicesClick();
    frm_.lvDevices->selectRow(rowOf(dev_ + "ttyUSB0"));

    // Another COM number: stored, the console stays where it is.
    frm_.rgCom->setItemIndex(1);
    frm_.sbUseDeviceClick();
    EXPECT_EQ(stored(2), byId_);
    EXPECT_EQ(dialogs_.texts(), QStringList{"修改成功！\nCOM2 已设为 " + byId_ + "。"});
    EXPECT_EQ(frm_.lblComDevice[1]->text(), "COM2：" + byId_ + "（FTDI FT232R USB UART A50285BI，ttyUSB0，已连接）");
    EXPECT_EQ(IniFile(data_ + "config.ini").readString("About", "ProductName", {}), "某中学广播");
    ZoneOn("007");
    EXPECT_EQ(line_.read(2000, 1), QByteArray("H007\r"));

    // The console's own COM number, no variable in the way: it moves at once.
    EnvGuard noCom1("VELMORA_COM1", "");
    dialogs_.messages.clear();
    frm_.rgCom->setItemIndex(0);
    frm_.sbUseDeviceClick();
    EXPECT_EQ(stored(1), byId_);
    EXPECT_EQ(dialogs_.texts(), QStringList{"修改成功！\nCOM1 已设为 " + byId_ + "。"});
    ASSERT_TRUE(port_.PortOpen());
    ZoneOn("008");
    EXPECT_EQ(usb_.read(2000, 1), QByteArray("H008\r"));
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(PortTab, WhileTheVariableNamesTheDeviceTheTabSaysTheStoredOneWaits)
{
    frm_.FormShow();
    frm_.sbFindDevicesClick();
    frm_.lvDevices->selectRow(rowOf(dev_ + "ttyUSB0"));
    frm_.rgCom->setItemIndex(0);
    frm_.sbUseDeviceClick();
    EXPECT_EQ(stored(1), byId_);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("环境变量 VELMORA_COM1 仍然指定了 " + line_.slavePath()))
        << dialogs_.messages[0].text.toStdString();
}

TEST_F(PortTab, NothingChosenIsRefused)
{
    frm_.FormShow();
    frm_.rgCom->setItemIndex(0);
    frm_.sbUseDeviceClick();
    EXPECT_EQ(dialogs_.texts(), QStringList{"请先选择一个COM口和一个串口设备！"});
    EXPECT_FALSE(QFile::exists(data_ + "config.ini"));
}

TEST_F(PortTab, TheChangeNamesTheDeviceAndTheCauseAndKeepsTheOldPort)
{
    EnvGuard com3("VELMORA_COM3", "/nonexistent/ttyUSB5");
    frm_.FormShow();
    frm_.rgCom->setItemIndex(2);
    frm_.SpeedButton5Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "失败");
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith("打开串口失败：COM3 的设备 /nonexistent/ttyUSB5不存在。"))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_TRUE(port_.PortOpen());
    EXPECT_EQ(port_.CommPort(), 1);
}

// A device that is there but could not be opened is not "已连接"; once 修改
// opens a port the host is told again, as after a re-plug.
TEST_F(PortTab, AFailedChangeIsShownAndASuccessfulOneResendsLikeAReplug)
{
    frm_.FormShow();
    frm_.sbFindDevicesClick();
    frm_.lvDevices->selectRow(rowOf(dev_ + "ttyUSB0"));
    frm_.rgCom->setItemIndex(1);
    frm_.sbUseDeviceClick();
    ASSERT_EQ(stored(2), byId_);
    QSignalSpy resent(&port_, &TMSComm::reopened);

    const int holder = ::open(QFile::encodeName(usb_.slavePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    dialogs_.messages.clear();
    frm_.rgCom->setItemIndex(1);
    frm_.SpeedButton5Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "失败");
    EXPECT_FALSE(frm_.lblComDevice[1]->text().contains("已连接")) << frm_.lblComDevice[1]->text().toStdString();
    EXPECT_TRUE(frm_.lblComDevice[1]->text().contains("打开失败")) << frm_.lblComDevice[1]->text().toStdString();
    EXPECT_EQ(resent.count(), 0);
    ::close(holder);

    dialogs_.messages.clear();
    frm_.SpeedButton5Click();
    EXPECT_EQ(dialogs_.texts(), QStringList{"修改成功！"});
    EXPECT_EQ(port_.CommPort(), 2);
    EXPECT_TRUE(frm_.lblComDevice[1]->text().contains("已连接")) << frm_.lblComDevice[1]->text().toStdString();
    EXPECT_EQ(resent.count(), 1);
}

TEST_F(PortTab, TheLineCheckSendsTheTimeAndSaysTheDeviceTookIt)
{
    frm_.FormShow();
    frm_.sbLineCheckClick();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_TRUE(dialogs_.messages[0].text.contains("COM1（" + line_.slavePath() + "），设备接受了写入"))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(line_.read(2000, 1), QByteArray("T2403041000001\r"));

    port_.setPortOpen(false);
    dialogs_.messages.clear();
    frm_.sbLineCheckClick();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "失败");
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith("线路检测失败")) << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(line_.readAll(), QByteArray());
}

namespace {

class ConsoleStart : public test::ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        setProgramFolder(data_.path());
    }
    void TearDown() override
    {
        frm_.reset();
        setProgramFolder({});
        ConsoleTest::TearDown();
    }
    TfrmMain &start()
    {
        frm_ = std::make_unique<TfrmMain>();
        frm_->FormShow();
        return *frm_;
    }

    QTemporaryDir data_;
    std::unique_ptr<TfrmMain> frm_;
};

} // namespace

// One text for one failure: the start-up box and the status bar say the
// same, naming the device and the cause.
TEST_F(ConsoleStart, TheStartUpBoxAndTheStatusBarNameTheDeviceAndTheCause)
{
    EnvGuard com1("VELMORA_COM1", "/nonexistent/ttyUSB0");
    TfrmMain &frm = start();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    const QString said = dialogs_.messages[0].text;
    EXPECT_TRUE(said.startsWith("打开串口失败：COM1 的设备 /nonexistent/ttyUSB0不存在。")) << said.toStdString();
    auto *status = frm.findChild<QLabel *>(QStringLiteral("lblPortClosed"));
    ASSERT_NE(status, nullptr);
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), "串口未打开,无法接收报警。" + said);

    // The adapter is plugged in: the retry opens it and the text goes.
    {
        EnvGuard found("VELMORA_COM1", line_.slavePath().toLocal8Bit());
        EXPECT_TRUE(QTest::qWaitFor([&] { return frm.MSComm1.PortOpen(); }, 8000));
    }
    EXPECT_TRUE(status->isHidden());
}

// Started from its folder with no variable: config.ini leads COM1 to the
// host's line through a link, and an alarm from the host is logged.
TEST_F(ConsoleStart, ACom1MappedInConfigIniHearsTheAlarm)
{
    const QString linkPath = data_.filePath("hostsim-com1");
    link(line_.slavePath(), linkPath);
    QFile config(data_.filePath("config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[SerialPorts]\nCOM1=" + linkPath.toUtf8() + "\n");
    config.close();
    EnvGuard noCom1("VELMORA_COM1", "");
    TfrmMain &frm = start();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join("\n").toStdString();
    ASSERT_TRUE(frm.MSComm1.PortOpen());
    EXPECT_TRUE(line_.read(2000, 1).startsWith("T"));

    QStringList captions;
    QObject::connect(frm.alarms.get(), &AlarmReceiver::alarmHandled,
                     [&](const AlarmOutcome &o) { captions << o.caption; });
    line_.write("X005\r");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !captions.isEmpty(); }, 5000));
    EXPECT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 报警记录 WHERE 报警ID = '005'"), 1);
}
