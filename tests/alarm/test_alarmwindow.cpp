// The alarm window among the console's windows: it blocks nothing and no
// modal window blocks it; a box that opens while it shows can be answered;
// its caption always fits; the main window shows the active alarm until the
// music stops. Clicks go through the window system, as the mouse's do, so a
// window blocked by a modal one does not get them.
#include "common/qtdialogs.h"
#include "control/frmplaymusicnow.h"
#include "control/mediacontrol.h"
#include "control/playlist.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/alarmstatus.h"
#include "hostlink/frmalarmshow.h"
#include "player/scriptedmedia.h"
#include "schedule/frmmain.h"
#include "schedule/frmpctohost.h"
#include "schedule/schedulecommands.h"
#include "support/boxes.h"
#include "support/consoletest.h"
#include "users/session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Counts the mouse presses that reach a widget.
struct Presses : QObject {
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += e->type() == QEvent::MouseButtonPress;
        return false;
    }
};

class AlarmWindow : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        frm_ = std::make_unique<TfrmMain>();
        frm_->timerEXE->stop();
        frm_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frm_.get()));
        frm_->playlist->setMedia(media_);
        frm_->FormShow();
        line_.readAll();
        LogIn("管理员", "管理员");
    }
    void TearDown() override
    {
        setDialogs(&dialogs_);
        frm_.reset();
        ConsoleTest::TearDown();
    }
    Tfrmalarmshow &alarmWindow() { return frm_->alarms->window(); }
    TfrmPcToHost &download() { return frm_->schedule->download; }
    // The host reports a fire at `id`; true once the window shows it.
    bool alarm(const QString &id)
    {
        int handled = 0;
        const auto c = QObject::connect(frm_->alarms.get(), &AlarmReceiver::alarmHandled, [&] { ++handled; });
        line_.write("X" + id.toLatin1() + "\r");
        const bool shown = QTest::qWaitFor([&] { return handled > 0 && alarmWindow().isVisible(); }, 5000);
        QObject::disconnect(c);
        return shown && alarmWindow().SpeedButton1->text().startsWith(id + "区");
    }
    // The real boxes, answered with the mouse.
    void useRealBoxes() { setDialogs(&qtDialogs()); }

    std::unique_ptr<TfrmMain> frm_;
    ScriptedMedia media_;
    // A box nobody can answer fails the test instead of hanging it.
    BoxWatchdog watchdog_{20000};
};

// An alarm during 同步到主机: the download window stays modal to the main
// window, the band takes its click, and the boxes of the download ("同步完成！")
// open above the alarm window and are answered with the mouse while it shows.
TEST_F(AlarmWindow, BoxesOfADownloadDuringAnAlarmAreAnsweredWithTheMouse)
{
    useRealBoxes();
    Presses mainPresses;
    frm_->lblTime->installEventFilter(&mainPresses);
    bool alarmShown = false, mainBlocked = false, done = false;
    QStringList steps;

    QTimer::singleShot(0, [&] {
        alarmShown = alarm("005");
        // The main window still waits for the download window.
        click(frm_->lblTime);
        mainBlocked = mainPresses.count == 0;
        whenBox("同步程序", [&](QMessageBox &confirm) {
            steps << "confirm";
            click(okOf(confirm));
        });
        whenBox("同步完成！", [&](QMessageBox &box) {
            steps << "done box";
            Tfrmalarmshow &w = alarmWindow();
            EXPECT_TRUE(w.isVisible());
            // Modal to the window that opened it, above the windows that stay
            // on top, and the alarm window no child of it (a child would be
            // kept above it).
            EXPECT_EQ(box.parentWidget(), &download());
            EXPECT_EQ(box.windowModality(), Qt::WindowModal);
            EXPECT_TRUE(box.windowFlags() & Qt::WindowStaysOnTopHint);
            EXPECT_NE(w.windowHandle()->transientParent(), box.windowHandle());
            // The band takes its click while the box is open ...
            click(w.SpeedButton1);
            EXPECT_FALSE(w.isVisible());
            // ... and a new alarm shows again over the open box, which is
            // answered with the mouse while the alarm window shows.
            EXPECT_TRUE(alarm("007"));
            click(okOf(box));
            EXPECT_TRUE(w.isVisible());
            done = true;
        });
        click(download().SpeedButton1);
    });
    frm_->sbDownloadClick();

    EXPECT_TRUE(alarmShown);
    EXPECT_TRUE(mainBlocked);
    EXPECT_TRUE(done);
    EXPECT_EQ(steps, QStringList({"confirm", "done box"}));
    EXPECT_FALSE(download().isVisible());
    // The host got its program and its running program back.
    EXPECT_TRUE(line_.readAll().contains("F01\r"));
    // Nothing left blocking: the band and the main window take their clicks.
    click(alarmWindow().SpeedButton1);
    EXPECT_FALSE(alarmWindow().isVisible());
    click(frm_->lblTime);
    EXPECT_EQ(mainPresses.count, 1);
}

// Whatever modal window is open, the band takes its click, and the alarm
// window blocks nothing.
TEST_F(AlarmWindow, NoModalWindowBlocksTheBand)
{
    useRealBoxes();
    struct Case {
        const char *what;
        std::function<void(const std::function<void()> &)> openModal;
    };
    const auto inDialog = [](QDialog &d) {
        return [&d](const std::function<void()> &whileOpen) {
            QTimer::singleShot(0, &d, [&d, whileOpen] {
                whileOpen();
                d.reject();
            });
            d.exec();
        };
    };
    QDialog lone;
    QDialog owned(frm_.get());
    const Case cases[] = {
        {"a dialog of no window", inDialog(lone)},
        {"a dialog of the main window", inDialog(owned)},
    };
    const QStringList ids = {"011", "012"};
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString id = ids[i++];
        bool shown = false, modalStays = false, hidden = false;
        c.openModal([&] {
            QWidget *modal = QApplication::activeModalWidget();
            shown = alarm(id);
            // It takes no part in the modal chain.
            modalStays = QApplication::activeModalWidget() == modal && modal != &alarmWindow();
            click(alarmWindow().SpeedButton1);
            hidden = !alarmWindow().isVisible();
        });
        EXPECT_TRUE(shown);
        EXPECT_TRUE(modalStays);
        EXPECT_TRUE(hidden);
        // Once the modal window is gone the alarm window is nobody's child.
        EXPECT_EQ(alarmWindow().windowHandle()->transientParent(), nullptr);
    }
    // And it blocks nothing while it shows.
    ASSERT_TRUE(alarm("013"));
    Presses presses;
    frm_->lblTime->installEventFilter(&presses);
    click(frm_->lblTime);
    EXPECT_EQ(presses.count, 1);
}

// "对时完成！" while the alarm window is the active window: the box belongs to
// the main window, which it blocks, and not to the alarm window, whose band
// still takes the click.
TEST_F(AlarmWindow, ABoxOpenedWhileTheAlarmWindowIsActiveBelongsToTheMainWindow)
{
    useRealBoxes();
    ASSERT_TRUE(alarm("005"));
    alarmWindow().activateWindow();
    QTest::qWait(20);
    bool answered = false;
    whenBox("对时完成！", [&](QMessageBox &box) {
        EXPECT_EQ(box.parentWidget(), frm_.get());
        Presses presses;
        frm_->lblTime->installEventFilter(&presses);
        click(frm_->lblTime);
        EXPECT_EQ(presses.count, 0);
        click(alarmWindow().SpeedButton1);
        EXPECT_FALSE(alarmWindow().isVisible());
        click(okOf(box));
        answered = true;
    });
    frm_->N9Click();
    EXPECT_TRUE(answered);
}

// The caption always shows the zone number and "发生火警", however long the
// alias: shrunk down to a readable size, else on two lines, else with the
// middle of the alias left out.
TEST_F(AlarmWindow, TheCaptionAlwaysFits)
{
    struct Case {
        QString alias;
        int lines;
        bool whole;
    };
    const Case cases[] = {
        {"分区001", 1, true},
        {"教学楼一层东侧走廊", 1, true},
        {"教学楼一层东侧走廊靠近二号楼梯间的消防栓旁边", 2, true},
        {QString("实验楼").repeated(40), 2, false},
    };
    AlarmButton &band = *alarmWindow().SpeedButton1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.alias.toStdString());
        db_.dm().ExecADO1("UPDATE 分区设置 SET 分区名称 = ? WHERE ID = '001'", {c.alias});
        ASSERT_TRUE(alarm("001"));
        const QString caption = "001区(" + c.alias + ")发生火警";
        EXPECT_EQ(band.text(), caption);
        const CaptionFit fit = band.fit();
        ASSERT_EQ(fit.lines.size(), c.lines);
        const QFontMetrics fm(fit.font);
        EXPECT_GE(fit.font.pixelSize(), 24);
        EXPECT_TRUE(fit.font.bold());
        EXPECT_LE(fm.height() * fit.lines.size(), band.height());
        for (const QString &line : fit.lines)
            EXPECT_LE(fm.horizontalAdvance(line), band.width() - 8) << line.toStdString();
        const QString shown = fit.lines.join(QString());
        EXPECT_TRUE(shown.startsWith("001区")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("发生火警")) << shown.toStdString();
        if (c.whole)
            EXPECT_EQ(shown, caption);
        else
            EXPECT_TRUE(shown.contains(QChar(0x2026)));
    }
    // The alias of the issue: whole on one line, smaller than the design.
    db_.dm().ExecADO1("UPDATE 分区设置 SET 分区名称 = '分区001' WHERE ID = '001'");
    ASSERT_TRUE(alarm("001"));
    EXPECT_EQ(band.fit().font.pixelSize(), 48);
}

// While the alarm music plays the main window says so, also with the alarm
// window hidden, until the operator stops the music: 全部停止, or the stop of
// the music player.
TEST_F(AlarmWindow, TheStatusBarShowsTheAlarmUntilTheMusicIsStopped)
{
    db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = '/music/fire.wav' WHERE ID IN ('005', '007')");
    AlarmStatus &status = *frm_->alarmStatus;
    EXPECT_FALSE(status.isVisible());

    ASSERT_TRUE(alarm("005"));
    EXPECT_TRUE(status.isVisible());
    EXPECT_EQ(status.text(), "火警：005区(分区005) 10:00:00");
    click(alarmWindow().SpeedButton1);
    EXPECT_FALSE(alarmWindow().isVisible());
    EXPECT_TRUE(status.isVisible());
    clock_.set(kMonday.addSecs(65));
    ASSERT_TRUE(alarm("007"));
    EXPECT_EQ(status.text(), "火警：007区(分区007) 10:01:05 (共2个区)");

    dialogs_.answer(Answer::Ok);
    frm_->N15Click();
    EXPECT_EQ(media_.calls.filter("stop").size(), 1);
    EXPECT_FALSE(status.isVisible());
    EXPECT_FALSE(status.active());

    ASSERT_TRUE(alarm("005"));
    EXPECT_EQ(status.text(), "火警：005区(分区005) 10:01:05");
    TfrmPlayMusicNow &player = *frm_->musicPlayer;
    player.showPlayer();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    click(player.mp1->btnStop);
    EXPECT_FALSE(status.isVisible());
    // Hiding the alarm window alone never ends it.
    ASSERT_TRUE(alarm("007"));
    click(alarmWindow().SpeedButton1);
    EXPECT_TRUE(status.isVisible());
}

} // namespace
