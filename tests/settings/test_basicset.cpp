// The basic settings: port, alarm mode, audio sources, shutdown time and
// alarm music, against a real database and real pseudo-terminals.
#include "support/consoletest.h"

#include "data/schema.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "schedule/frmmain.h"
#include "schedule/frmnewexe.h"
#include "settings/frmbasicset.h"
#include "settings/settingscommands.h"
#include "settings/settingsrules.h"
#include "settings/settingswidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <functional>

using namespace velmora;
using velmora::test::EnvGuard;
using velmora::test::PtyLine;

namespace {

const QString kChanged = QStringLiteral("修改成功！");
const QString kPortFailed = QStringLiteral("打开串口失败：COM%1 的设备 %2不存在。");

// The basic settings window on a new database, the console's port open on
// COM1 (the fixture's pseudo-terminal), somebody logged in.
class BasicSet : public test::ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        setCommPort(&port_);
        port_.setCommPort(1);
        port_.setPortOpen(true);
        LogIn("管理员", "管理员");
    }
    void TearDown() override
    {
        setCommPort(nullptr);
        ConsoleTest::TearDown();
    }

    int lineOf(QTableWidget *list, const QString &id)
    {
        for (int r = 0; r < list->rowCount(); ++r)
            if (cellText(list, r, 0) == id)
                return r;
        return -1;
    }
    void select(QTableWidget *list, const QString &id)
    {
        const int r = lineOf(list, id);
        ASSERT_GE(r, 0) << id.toStdString();
        list->selectRow(r);
    }
    QStringList lineCells(QTableWidget *list, const QString &id)
    {
        QStringList cells;
        const int r = lineOf(list, id);
        for (int c = 0; r >= 0 && c < list->columnCount(); ++c)
            cells << cellText(list, r, c);
        return cells;
    }
    QStringList storedSource(const QString &id)
    {
        return {db_.scalar("SELECT 音源类型 FROM 音源设置 WHERE ID = ?", {id}),
                db_.scalar("SELECT 地址码 FROM 音源设置 WHERE ID = ?", {id}),
                db_.scalar("SELECT 音源名称 FROM 音源设置 WHERE ID = ?", {id})};
    }
    QStringList storedShutdown()
    {
        QStringList rows;
        for (const QStringList &r : dm1->connection().query("SELECT 关机时间 FROM 运行设置定时关机", {}).rows)
            rows << r.value(0);
        return rows;
    }
    // A command sent now shows up on `line` (and so the port is open there).
    QByteArray sendsTo(PtyLine &line)
    {
        ZoneOn("007");
        return line.read(2000, 1);
    }

    TMSComm port_;
    TfrmBasicSet frm_;
};

TEST_F(BasicSet, ShowsTheStoredValuesAndAlwaysOpensOnTheShutdownTab)
{
    dm1->ExecADO1("UPDATE 运行设置串口 SET 串口 = '2'");
    dm1->ExecADO1("UPDATE 运行设置报警模式 SET 报警模式 = '4'");
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '03', 音源名称 = '一楼CD' WHERE ID = '05'");
    dm1->ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('07:30:15')");
    dm1->ExecADO1("UPDATE 报警设置 SET 音乐 = '/music/fire.mp3' WHERE ID = '005'");

    frm_.pc->setCurrentIndex(0);
    frm_.FormShow();

    EXPECT_EQ(frm_.pc->currentIndex(), 3);
    EXPECT_EQ(frm_.pc->tabText(3), "自动关机");
    EXPECT_EQ(frm_.rgCom->itemIndex(), 1);
    EXPECT_EQ(frm_.rgAlarmModal->itemIndex(), 4);
    EXPECT_EQ(frm_.lvVs->rowCount(), 16);
    EXPECT_EQ(lineCells(frm_.lvVs, "05"), QStringList({"05", "CD机", "03", "一楼CD"}));
    EXPECT_EQ(frm_.Label3->text(), "当前设置的定时关机时间为:07:30:15");
    EXPECT_EQ(frm_.dtp->time(), QTime(7, 30, 15));
    EXPECT_TRUE(frm_.rbYes->isChecked());
    EXPECT_TRUE(frm_.dtp->isEnabled());
    EXPECT_EQ(frm_.lvAlarmMusic->rowCount(), 128);
    EXPECT_EQ(lineCells(frm_.lvAlarmMusic, "005"), QStringList({"005", "报警路005", "/music/fire.mp3"}));

    // Without a shutdown time: manual shutdown, the picker at the current
    // time and disabled.
    dm1->ExecADO1("DELETE FROM 运行设置定时关机");
    frm_.pc->setCurrentIndex(1);
    frm_.FormShow();
    EXPECT_EQ(frm_.pc->currentIndex(), 3);
    EXPECT_EQ(frm_.Label3->text(), "当前没有设置定时关机");
    EXPECT_TRUE(frm_.rbNo->isChecked());
    EXPECT_FALSE(frm_.dtp->isEnabled());
    EXPECT_EQ(frm_.dtp->time(), test::kMonday.time());
}

TEST_F(BasicSet, TheMenuEntryNeedsALoginAndOpensTheWindowOnTheShutdownTab)
{
    SettingsCommands commands(nullptr);
    LogOut();
    bool shown = false;
    QTimer::singleShot(0, [&] { shown = commands.frmBasicSet.isVisible(); });
    commands.N12Click();
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(dialogs_.texts(), QStringList({"未登录,请先登录！"}));

    LogIn("操作员", "操作员");
    commands.frmBasicSet.pc->setCurrentIndex(0);
    int tab = -1;
    QTimer::singleShot(0, [&] {
        shown = commands.frmBasicSet.isVisible();
        tab = commands.frmBasicSet.pc->currentIndex();
        commands.frmBasicSet.SpeedButton1Click();
    });
    commands.N12Click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(tab, 3);
    EXPECT_EQ(dialogs_.messages.size(), 1u);
}

TEST_F(BasicSet, AFreePortIsOpenedAndStored)
{
    PtyLine com3;
    EnvGuard env("VELMORA_COM3", com3.slavePath().toLocal8Bit());
    frm_.FormShow();
    frm_.rgCom->setItemIndex(2);
    frm_.SpeedButton5Click();

    EXPECT_EQ(dialogs_.texts(), QStringList({kChanged}));
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(db_.scalar("SELECT 串口 FROM 运行设置串口"), "3");
    EXPECT_EQ(db_.count("SELECT count(*) FROM 运行设置串口"), 1);
    EXPECT_EQ(port_.CommPort(), 3);
    EXPECT_EQ(sendsTo(com3), QByteArray("H007\r"));
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(BasicSet, APortThatCannotBeOpenedLeavesTheOldPortOpenAndStoresNothing)
{
    EnvGuard env("VELMORA_COM3", "/nonexistent/ttyS2");
    frm_.FormShow();
    frm_.rgCom->setItemIndex(2);
    frm_.SpeedButton5Click();

    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "失败");
    // The device and the cause, not only "choose again".
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(kPortFailed.arg(3).arg("/nonexistent/ttyS2")))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_EQ(dialogs_.messages[0].icon, Icon::Question);
    EXPECT_EQ(db_.scalar("SELECT 串口 FROM 运行设置串口"), "1");
    // The console still talks to the host and hears its alarms on COM1.
    ASSERT_TRUE(port_.PortOpen());
    EXPECT_EQ(port_.CommPort(), 1);
    EXPECT_EQ(sendsTo(line_), QByteArray("H007\r"));
    int events = 0;
    QObject::connect(&port_, &TMSComm::OnComm, [&] { ++events; });
    line_.write("X005\r");
    for (int i = 0; i < 100 && events == 0; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_EQ(port_.Input(), QByteArray("X005\r"));
}

TEST_F(BasicSet, AFailedChangeWithNoPortOpenBeforeLeavesItClosed)
{
    port_.setPortOpen(false);
    EnvGuard env("VELMORA_COM4", "/nonexistent/ttyS3");
    frm_.FormShow();
    frm_.rgCom->setItemIndex(3);
    frm_.SpeedButton5Click();
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_TRUE(dialogs_.messages[0].text.startsWith(kPortFailed.arg(4).arg("/nonexistent/ttyS3")))
        << dialogs_.messages[0].text.toStdString();
    EXPECT_FALSE(port_.PortOpen());
    EXPECT_FALSE(port_.PortWanted());
    EXPECT_EQ(db_.scalar("SELECT 串口 FROM 运行设置串口"), "1");
}

TEST_F(BasicSet, AlarmModeAllIsStoredSentAndUsedAtOnce)
{
    AlarmMode = QStringLiteral("2");
    frm_.FormShow();
    frm_.rgAlarmModal->setItemIndex(6);
    pauses_.clear();
    frm_.SpeedButton4Click();

    EXPECT_EQ(db_.scalar("SELECT 报警模式 FROM 运行设置报警模式"), "6");
    EXPECT_EQ(line_.read(2000, 1), QByteArray("S6\r"));
    EXPECT_EQ(AlarmMode, "6");
    EXPECT_EQ(pauses_.waits(), std::vector<int>({500}));
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_EQ(dialogs_.messages[0].text, kChanged);
}

TEST_F(BasicSet, AlarmModeWithThePortClosedIsStoredButTheOperatorIsToldTheHostWasNot)
{
    AlarmMode = QStringLiteral("2");
    port_.setPortOpen(false);
    frm_.FormShow();
    frm_.rgAlarmModal->setItemIndex(0);
    frm_.SpeedButton4Click();

    EXPECT_EQ(db_.scalar("SELECT 报警模式 FROM 运行设置报警模式"), "0");
    EXPECT_EQ(AlarmMode, "0");
    EXPECT_EQ(line_.readAll(), QByteArray());
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].caption, "提示");
    EXPECT_NE(dialogs_.messages[0].text, kChanged);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("串口")) << dialogs_.messages[0].text.toStdString();
}

// The port counts as open, but the line broke and nobody has heard of it
// yet: the "S" is not written, so the host was not told.
TEST_F(BasicSet, AlarmModeOnALineThatBreaksDuringTheSendIsNotReportedAsChanged)
{
    AlarmMode = QStringLiteral("2");
    frm_.FormShow();
    frm_.rgAlarmModal->setItemIndex(4);
    line_.closeMaster();
    ASSERT_TRUE(port_.PortOpen());
    frm_.SpeedButton4Click();

    EXPECT_EQ(db_.scalar("SELECT 报警模式 FROM 运行设置报警模式"), "4");
    EXPECT_EQ(AlarmMode, "4");
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_NE(dialogs_.messages[0].text, kChanged);
    EXPECT_TRUE(dialogs_.messages[0].text.contains("主机没有收到")) << dialogs_.messages[0].text.toStdString();
}

TEST_F(BasicSet, SelectingASourceShowsItsTypeAndAddressAndTheSoundCardHasNone)
{
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'MP3机', 地址码 = '07' WHERE ID = '02'");
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'PC声卡', 地址码 = '' WHERE ID = '04'");
    frm_.FormShow();

    select(frm_.lvVs, "02");
    EXPECT_EQ(frm_.cmbVS->currentText(), "MP3机");
    EXPECT_EQ(frm_.cmbAddr->currentText(), "07");
    EXPECT_TRUE(frm_.cmbAddr->isEnabled());

    select(frm_.lvVs, "04");
    EXPECT_EQ(frm_.cmbVS->currentText(), "PC声卡");
    EXPECT_EQ(frm_.cmbAddr->currentIndex(), -1);
    EXPECT_FALSE(frm_.cmbAddr->isEnabled());

    // An input with nothing installed selects no type and enables the address.
    select(frm_.lvVs, "09");
    EXPECT_EQ(frm_.cmbVS->currentIndex(), -1);
    EXPECT_EQ(frm_.cmbAddr->currentIndex(), -1);
    EXPECT_TRUE(frm_.cmbAddr->isEnabled());
}

TEST_F(BasicSet, ASourceIsStoredWithTheAddressItsTypeNeeds)
{
    struct Case {
        const char *type;
        const char *address;   // "" for no selection
        bool refused;
        const char *storedAddress;
    };
    const Case cases[] = {
        {"CD机", "", true, ""},
        {"CD机", "03", false, "03"},
        {"MP3机", "", true, ""},
        {"收音机", "16", false, "16"},
        {"麦克风", "", false, ""},
        {"麦克风", "07", false, "07"},
        // The sound card drops the address chosen before it was picked.
        {"PC声卡", "05", false, ""},
    };
    frm_.FormShow();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.address);
        dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = '', 地址码 = '' WHERE ID = '05'");
        frm_.FormShow();
        dialogs_.messages.clear();
        select(frm_.lvVs, "05");
        frm_.cmbAddr->setCurrentIndex(frm_.cmbAddr->findText(c.address));
        frm_.cmbVS->setCurrentIndex(frm_.cmbVS->findText(c.type));
        frm_.SpeedButton2Click();

        if (c.refused) {
            EXPECT_EQ(dialogs_.texts(), QStringList({"请输入地址码！"}));
            EXPECT_EQ(dialogs_.messages[0].caption, "提示");
            EXPECT_EQ(storedSource("05"), QStringList({"", "", "音源05"}));
            EXPECT_EQ(lineCells(frm_.lvVs, "05"), QStringList({"05", "", "", "音源05"}));
        } else {
            EXPECT_TRUE(dialogs_.messages.empty());
            EXPECT_EQ(storedSource("05"), QStringList({c.type, c.storedAddress, "音源05"}));
            EXPECT_EQ(lineCells(frm_.lvVs, "05"), QStringList({"05", c.type, c.storedAddress, "音源05"}));
        }
    }
}

TEST_F(BasicSet, DeletingASourceKeepsItsAliasAndTakesItOutOfTheEditor)
{
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '03', 音源名称 = '一楼CD' WHERE ID = '05'");
    TfrmNewExe editor;
    editor.BasicSet();
    ASSERT_EQ(editor.lvVs->rowCount(), 1);

    frm_.FormShow();
    select(frm_.lvVs, "05");
    frm_.SpeedButton3Click();

    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(storedSource("05"), QStringList({"", "", "一楼CD"}));
    EXPECT_EQ(lineCells(frm_.lvVs, "05"), QStringList({"05", "", "", "一楼CD"}));
    EXPECT_EQ(db_.count("SELECT count(*) FROM 音源设置"), 16);
    editor.BasicSet();
    EXPECT_EQ(editor.lvVs->rowCount(), 0);
}

TEST_F(BasicSet, ChangeButtonsWithoutASelectedLineDoNothing)
{
    dm1->ExecADO1("UPDATE 音源设置 SET 音源类型 = 'CD机', 地址码 = '03' WHERE ID = '01'");
    dm1->ExecADO1("UPDATE 报警设置 SET 音乐 = '/music/a.mp3' WHERE ID = '001'");
    frm_.FormShow();
    frm_.cmbVS->setCurrentIndex(frm_.cmbVS->findText("MP3机"));
    frm_.cmbAddr->setCurrentIndex(0);
    frm_.SpeedButton2Click();
    frm_.SpeedButton3Click();
    frm_.edtMusic->clear();
    frm_.sbChangeClick();

    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(storedSource("01"), QStringList({"CD机", "03", "音源01"}));
    EXPECT_EQ(db_.scalar("SELECT 音乐 FROM 报警设置 WHERE ID = '001'"), "/music/a.mp3");
}

TEST_F(BasicSet, ShutdownTimeIsStoredAsEightCharactersReplacingWhatWasThere)
{
    dm1->ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('06:00:00')");
    dm1->ExecADO1("INSERT INTO 运行设置定时关机 (关机时间) VALUES ('07:00:00')");
    frm_.FormShow();
    frm_.rbYes->setChecked(true);
    frm_.dtp->setTime(QTime(20, 5, 0));
    frm_.SpeedButton6Click();

    EXPECT_EQ(storedShutdown(), QStringList({"20:05:00"}));
    EXPECT_EQ(frm_.Label3->text(), "当前设置的定时关机时间为:20:05:00");
    EXPECT_TRUE(dialogs_.messages.empty());

    frm_.rbNo->setChecked(true);
    EXPECT_FALSE(frm_.dtp->isEnabled());
    frm_.SpeedButton6Click();
    EXPECT_EQ(storedShutdown(), QStringList());
    EXPECT_EQ(frm_.Label3->text(), "当前没有设置定时关机");

    // Single digits keep their leading zero.
    frm_.rbYes->setChecked(true);
    EXPECT_TRUE(frm_.dtp->isEnabled());
    frm_.dtp->setTime(QTime(8, 5, 9));
    frm_.SpeedButton6Click();
    EXPECT_EQ(storedShutdown(), QStringList({"08:05:09"}));
}

TEST_F(BasicSet, AlarmMusicIsChosenStoredAndCleared)
{
    frm_.FormShow();
    dialogs_.chooseNext({"/music/Fire Alarm.MP3"});
    frm_.sbChooseClick();
    ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests[0].filter, "MP3|*.mp3|CD|*.CD|WAV|*.WAV");
    EXPECT_EQ(dialogs_.fileRequests[0].kind, FileRequest::Kind::Open);
    EXPECT_EQ(frm_.edtMusic->text(), "/music/Fire Alarm.MP3");
    // Choosing alone stores nothing.
    EXPECT_EQ(db_.scalar("SELECT 音乐 FROM 报警设置 WHERE ID = '005'"), "");

    select(frm_.lvAlarmMusic, "005");
    // Selecting a line leaves the edit alone.
    EXPECT_EQ(frm_.edtMusic->text(), "/music/Fire Alarm.MP3");
    frm_.sbChangeClick();
    EXPECT_EQ(db_.scalar("SELECT 音乐 FROM 报警设置 WHERE ID = '005'"), "/music/Fire Alarm.MP3");
    EXPECT_EQ(lineCells(frm_.lvAlarmMusic, "005")[2], "/music/Fire Alarm.MP3");

    // A cancelled dialog keeps the edit.
    frm_.sbChooseClick();
    EXPECT_EQ(frm_.edtMusic->text(), "/music/Fire Alarm.MP3");

    frm_.edtMusic->clear();
    frm_.sbChangeClick();
    EXPECT_EQ(db_.scalar("SELECT 音乐 FROM 报警设置 WHERE ID = '005'"), "");
    EXPECT_EQ(lineCells(frm_.lvAlarmMusic, "005")[2], "");
    EXPECT_EQ(db_.count("SELECT count(*) FROM 报警设置 WHERE 音乐 <> ''"), 0);
    EXPECT_TRUE(dialogs_.messages.empty());
}

// The default alarm sound: shown, chosen and stored; an empty edit brings
// back the siren shipped with the programs.
TEST_F(BasicSet, TheDefaultAlarmSoundIsShownChosenAndStored)
{
    frm_.FormShow();
    EXPECT_EQ(frm_.edtDefaultMusic->text(), shippedAlarmSound());
    dialogs_.chooseNext({"/music/Siren.WAV"});
    frm_.sbChooseDefaultClick();
    ASSERT_EQ(dialogs_.fileRequests.size(), 1u);
    EXPECT_EQ(dialogs_.fileRequests[0].filter, "MP3|*.mp3|CD|*.CD|WAV|*.WAV");
    EXPECT_EQ(frm_.edtDefaultMusic->text(), "/music/Siren.WAV");
    // Choosing alone stores nothing.
    EXPECT_EQ(db_.scalar("SELECT 音乐 FROM 运行设置默认报警音乐"), shippedAlarmSound());
    frm_.sbChangeDefaultClick();
    EXPECT_EQ(db_.scalar("SELECT group_concat(音乐) FROM 运行设置默认报警音乐"), "/music/Siren.WAV");
    frm_.FormShow();
    EXPECT_EQ(frm_.edtDefaultMusic->text(), "/music/Siren.WAV");

    frm_.edtDefaultMusic->clear();
    frm_.sbChangeDefaultClick();
    EXPECT_EQ(db_.scalar("SELECT group_concat(音乐) FROM 运行设置默认报警音乐"), shippedAlarmSound());
    EXPECT_EQ(frm_.edtDefaultMusic->text(), shippedAlarmSound());
    EXPECT_TRUE(dialogs_.messages.empty());
}

// The real file dialog offers music files whatever the case of their
// extension, as the installer's files come from Windows machines.
TEST_F(BasicSet, TheMusicDialogMatchesExtensionsWithoutRegardToCase)
{
    QTemporaryDir dir;
    for (const char *name : {"a.MP3", "b.mp3", "c.Mp3", "d.txt", "e.wav"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    FileRequest request = frm_.op1;
    request.directory = dir.path();

    QStringList offered;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
        const int rows = view ? view->model()->rowCount(view->rootIndex()) : 0;
        if (rows >= 3 || ++tries > 200) {
            for (int r = 0; r < rows; ++r)
                offered << view->model()->index(r, 0, view->rootIndex()).data().toString();
            dialog->reject();
        }
    });
    poll.start(20);
    setDialogs(nullptr);
    const QStringList chosen = dialogs().chooseFiles(request);
    setDialogs(&dialogs_);
    poll.stop();

    EXPECT_TRUE(chosen.isEmpty());
    offered.sort();
    EXPECT_EQ(offered, QStringList({"a.MP3", "b.mp3", "c.Mp3"}));
}

TEST(SettingsRules, AddressesAndTimeText)
{
    EXPECT_EQ(sourceTypes(), QStringList({"CD机", "MP3机", "PC声卡", "收音机", "麦克风"}));
    EXPECT_EQ(alarmModeItems().indexOf("全部"), 6);
    EXPECT_EQ(sourceAddresses().first(), "01");
    EXPECT_EQ(sourceAddresses().last(), "16");
    for (const QString &type : sourceTypes()) {
        SCOPED_TRACE(type.toStdString());
        EXPECT_EQ(typeTakesAddress(type), type != "PC声卡");
        EXPECT_EQ(typeNeedsAddress(type), type != "PC声卡" && type != "麦克风");
    }
    EXPECT_EQ(shutdownText(QTime(20, 5, 0)), "20:05:00");
    EXPECT_EQ(shutdownText(QTime(0, 0, 7)), "00:00:07");
}

} // namespace
