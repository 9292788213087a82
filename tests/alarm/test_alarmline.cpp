// The fire alarm end to end: bytes on a real pseudo-terminal, the console's
// port, the receive path, the real database, the music player and the alarm
// window; and the main thread's waits serving alarms.
#include "control/playlist.h"
#include "data/schema.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/alarmstore.h"
#include "hostlink/frmalarmshow.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "hostlink/noiseburst.h"
#include "hostlink/receivepath.h"
#include "player/scriptedmedia.h"
#include "schedule/download.h"
#include "support/consoletest.h"
#include "support/linenoise.h"
#include "support/slots.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDialog>
#include <QFontInfo>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace velmora;
using namespace velmora::test;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Collects what the console writes to its log (qWarning) while it lives.
class WarningLog {
public:
    WarningLog() : previous_(qInstallMessageHandler(&WarningLog::collect))
    {
        const std::lock_guard lock(mutex_);
        lines_.clear();
    }
    ~WarningLog() { qInstallMessageHandler(previous_); }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;
    bool contains(const QString &text) const { return this->text().contains(text); }
    QString text() const
    {
        const std::lock_guard lock(mutex_);
        return lines_.join(u'\n');
    }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type != QtWarningMsg)
            return;
        const std::lock_guard lock(mutex_);
        lines_ << message;
    }
    static inline std::mutex mutex_;
    static inline QStringList lines_;
    QtMessageHandler previous_;
};

long long msBetween(SteadyClock::time_point a, SteadyClock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

class AlarmLine : public ConsoleTest {
protected:
    void SetUp() override
    {
        ConsoleTest::SetUp();
        AlarmMode = QStringLiteral("2");
        setCommPort(&port);
        OpenPort();
        ASSERT_TRUE(port.PortOpen());
        QObject::connect(&port, &TMSComm::OnComm, &receiver, &AlarmReceiver::received);
        receiver.setPlayer(&player.alarmPlayer());
        QObject::connect(&receiver, &AlarmReceiver::alarmHandled, [this](const AlarmOutcome &o) {
            captions << o.caption;
            handledAt = SteadyClock::now();
        });
    }
    void TearDown() override
    {
        joinHost();
        setCommPort(nullptr);
        ConsoleTest::TearDown();
    }
    bool waitForAlarms(int n) { return QTest::qWaitFor([&] { return captions.size() >= n; }, 5000); }
    QStringList logRows()
    {
        QStringList rows;
        for (const QStringList &row : db_.dm().connection().query("SELECT 报警ID FROM 报警记录 ORDER BY ID", {}).rows)
            rows << row[0];
        return rows;
    }
    void setMusic(const QString &id, const QString &path)
    {
        db_.dm().connection().exec("UPDATE 报警设置 SET 音乐 = ? WHERE ID = ?", {path, id});
    }

    // The host writes `pieces` with `gap` between them, from its own thread.
    void writeInPieces(const QList<QByteArray> &pieces, std::chrono::milliseconds gap)
    {
        host_ = std::thread([this, pieces, gap] {
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    std::this_thread::sleep_for(gap);
                line_.write(pieces[i]);
            }
        });
    }
    void joinHost()
    {
        if (host_.joinable())
            host_.join();
    }
    // One alarm row: logged once, shown with its caption, its music (the
    // default alarm sound when it has none) playing in a loop.
    void expectOneAlarm(const QString &id, const QString &caption, const QString &music = {})
    {
        EXPECT_EQ(captions, QStringList{caption});
        EXPECT_EQ(logRows(), QStringList{id});
        EXPECT_TRUE(receiver.window().isVisible());
        EXPECT_EQ(receiver.window().SpeedButton1->text(), caption);
        if (music.isEmpty()) {
            EXPECT_EQ(player.songs(), QStringList{shippedAlarmSound()});
            EXPECT_EQ(player.owner(), Playlist::Owner::Alarm);
            return;
        }
        EXPECT_EQ(player.songs(), QStringList{music});
        EXPECT_TRUE(player.loop());
        EXPECT_EQ(player.owner(), Playlist::Owner::Alarm);
        EXPECT_EQ(media.url, music);
        EXPECT_TRUE(media.calls.contains(QStringLiteral("play"))) << media.calls.join(u' ').toStdString();
    }
    void forgetAlarms()
    {
        captions.clear();
        media.calls.clear();
        db_.dm().connection().exec("DELETE FROM 报警记录", {});
        receiver.window().hide();
    }

    TMSComm port;
    AlarmReceiver receiver{port};
    std::thread host_;
    ScriptedMedia media;
    Playlist player{media};
    QStringList captions;
    SteadyClock::time_point handledAt{};
};

} // namespace

TEST_F(AlarmLine, AFrameFromTheLineMarksLogsPlaysAndShows)
{
    setMusic("001", "/music/fire001.wav");
    line_.write("X001\r");
    ASSERT_TRUE(waitForAlarms(1));
    EXPECT_EQ(logRows(), QStringList{"001"});
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'"), 3);
    EXPECT_EQ(player.songs(), QStringList{"/music/fire001.wav"});
    EXPECT_TRUE(player.loop());
    EXPECT_EQ(player.owner(), Playlist::Owner::Alarm);
    EXPECT_EQ(media.url, QStringLiteral("/music/fire001.wav"));
    EXPECT_EQ(media.calls.last(), QStringLiteral("play"));
    EXPECT_TRUE(receiver.window().isVisible());
    EXPECT_EQ(receiver.window().SpeedButton1->text(), QStringLiteral("001区(分区001)发生火警"));
    // The receive path sends nothing.
    EXPECT_EQ(line_.readAll(), QByteArray());
}

TEST_F(AlarmLine, AFrameInPiecesIsHandledWhole)
{
    const auto t = SteadyClock::now();
    receiver.path().gather("X", t);
    receiver.path().gather("0", t + 1ms);
    receiver.path().gather("05\r", t + 3ms);
    EXPECT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    EXPECT_EQ(logRows(), QStringList{"005"});
}

TEST_F(AlarmLine, AFrameWithoutTerminatorIsHandledOnceTheLineIsQuiet)
{
    line_.write("X001");
    ASSERT_TRUE(waitForAlarms(1));
    EXPECT_EQ(logRows(), QStringList{"001"});
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'"), 0);
    EXPECT_TRUE(receiver.window().isVisible());
}

TEST_F(AlarmLine, TwoFramesInOneBlockAreBothHandledInTurn)
{
    line_.write("X005\rX040\r");
    ASSERT_TRUE(waitForAlarms(2));
    EXPECT_EQ(captions, (QStringList{"005区(分区005)发生火警", "040区(分区040)发生火警"}));
    EXPECT_EQ(logRows(), (QStringList{"005", "040"}));
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'"), 10);
    EXPECT_EQ(receiver.window().SpeedButton1->text(), QStringLiteral("040区(分区040)发生火警"));
}

TEST_F(AlarmLine, ANewAlarmReplacesTheMusicAndOneWithoutMusicLetsItPlayOn)
{
    setMusic("005", "/music/fire005.wav");
    setMusic("007", "/music/fire007.wav");
    line_.write("X005\r");
    ASSERT_TRUE(waitForAlarms(1));
    line_.write("X007\r");
    ASSERT_TRUE(waitForAlarms(2));
    EXPECT_EQ(media.url, QStringLiteral("/music/fire007.wav"));
    EXPECT_EQ(player.songs(), QStringList{"/music/fire007.wav"});
    media.calls.clear();
    line_.write("X009\r");
    ASSERT_TRUE(waitForAlarms(3));
    // The alarm music keeps its list: it is not cut short at the end of its
    // song either.
    EXPECT_EQ(player.songs(), QStringList{"/music/fire007.wav"});
    EXPECT_EQ(media.url, QStringLiteral("/music/fire007.wav"));
    EXPECT_TRUE(media.calls.isEmpty()) << media.calls.join(u' ').toStdString();
    EXPECT_EQ(receiver.window().SpeedButton1->text(), QStringLiteral("009区(分区009)发生火警"));
    media.state = Media::Playing;
    media.length = 12;
    media.position = 11.4;
    player.timersongTimer();
    EXPECT_EQ(media.calls, QStringList({"url:/music/fire007.wav", "play"}));
}

TEST_F(AlarmLine, TheButtonHidesTheWindowAndTheMusicGoesOn)
{
    setMusic("005", "/music/fire005.wav");
    line_.write("X005\r");
    ASSERT_TRUE(waitForAlarms(1));
    Tfrmalarmshow &w = receiver.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    media.calls.clear();
    QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(media.calls.isEmpty()) << media.calls.join(u' ').toStdString();
    EXPECT_EQ(media.url, QStringLiteral("/music/fire005.wav"));
    // A further alarm shows it again with the new caption.
    line_.write("X006\r");
    ASSERT_TRUE(waitForAlarms(2));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.SpeedButton1->text(), QStringLiteral("006区(分区006)发生火警"));
}

TEST_F(AlarmLine, TheButtonTakesItsClickWhileAnotherWindowIsModal)
{
    Tfrmalarmshow &w = receiver.window();
    QDialog modal;
    modal.setModal(true);
    bool hidden = false;
    bool alarmModal = true;
    QTimer::singleShot(0, &modal, [&] {
        line_.write("X005\r");
        if (waitForAlarms(1) && QTest::qWaitForWindowExposed(&w)) {
            // It blocks nothing: the other window stays the modal one.
            alarmModal = QApplication::activeModalWidget() == &w;
            // Through the window system, which holds back clicks on a
            // window that a modal one blocks.
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {},
                              w.SpeedButton1->mapTo(&w, w.SpeedButton1->rect().center()));
            hidden = !w.isVisible();
        }
        modal.reject();
    });
    modal.exec();
    EXPECT_EQ(captions.size(), 1);
    EXPECT_FALSE(alarmModal);
    EXPECT_TRUE(hidden);
}

TEST_F(AlarmLine, TheWindowIsBorderlessOnTopAndSized)
{
    const Tfrmalarmshow &w = receiver.window();
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.size(), QSize(671, 488));
    EXPECT_EQ(w.Image1->geometry(), QRect(0, 0, 671, 393));
    EXPECT_EQ(w.Shape1->geometry(), QRect(0, 392, 671, 96));
    EXPECT_EQ(w.SpeedButton1->size(), QSize(649, 81));
    EXPECT_EQ(w.SpeedButton1->font().pixelSize(), 48);
    EXPECT_TRUE(w.SpeedButton1->font().bold());
    EXPECT_TRUE(QFontInfo(w.SpeedButton1->font()).family().contains(QStringLiteral("Serif CJK")))
        << QFontInfo(w.SpeedButton1->font()).family().toStdString();
    EXPECT_TRUE(w.SpeedButton1->autoRaise());
    EXPECT_FALSE(w.Image1->pixmap().isNull());
}

TEST_F(AlarmLine, AWaitInsideATransactionIsRefused)
{
    EXPECT_THROW(dm1->transaction([] { Pause(500); }), std::logic_error);
    EXPECT_FALSE(dm1->inTransaction());
    EXPECT_TRUE(pauses_.waits().empty());
}

TEST_F(AlarmLine, AWaitRepaintsWhatAskedToBePainted)
{
    struct Counter : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent *) override { ++paints; }
    } widget;
    widget.resize(60, 20);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    setPauser(nullptr);
    const int before = widget.paints;
    widget.update();
    Pause(50);
    EXPECT_GT(widget.paints, before);
}

// The all-zone call's 5 s wait: an alarm arriving in it is handled at once,
// the wait still lasts its 5 s, and nothing else runs meanwhile.
TEST_F(AlarmLine, AnAlarmDuringAFiveSecondWaitIsHandledAtOnce)
{
    setPauser(nullptr);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    bool queuedRan = false;
    QMetaObject::invokeMethod(&timer, [&] { queuedRan = true; }, Qt::QueuedConnection);

    std::atomic<SteadyClock::time_point> writtenAt{};
    std::thread host([&] {
        std::this_thread::sleep_for(300ms);
        writtenAt = SteadyClock::now();
        line_.write("X005\r");
    });
    const auto start = SteadyClock::now();
    Pause(5000);
    const auto end = SteadyClock::now();
    const int ticksDuringWait = ticks;
    const bool queuedDuringWait = queuedRan;
    host.join();

    EXPECT_GE(msBetween(start, end), 5000);
    ASSERT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    EXPECT_LT(msBetween(writtenAt.load(), handledAt), 1000);
    EXPECT_GT(msBetween(handledAt, end), 3000);
    EXPECT_TRUE(receiver.window().isVisible());
    EXPECT_EQ(ticksDuringWait, 0);
    EXPECT_FALSE(queuedDuringWait);
    EXPECT_TRUE(QTest::qWaitFor([&] { return queuedRan && ticks > 0; }, 2000));
}

// A download's waits serve an alarm at once; the host gets the same bytes
// with the same gaps as without it.
TEST_F(AlarmLine, AnAlarmDuringADownloadsWaitLeavesTheBytesAndGapsAlone)
{
    SlotPlan slot;
    slot.zones = {"001", "002"};
    slot.sources = {{"01", "003"}};
    slot.routing = {"01"};
    const QString slotId = QString::number(addSlot(slot));
    const QByteArray frame = slotFrame(slotId).toLatin1();
    setPauser(nullptr);

    std::vector<PtyLine::Chunk> chunks;
    std::atomic<SteadyClock::time_point> writtenAt{};
    std::thread host([&] {
        const auto start = SteadyClock::now();
        std::vector<PtyLine::Chunk> first = line_.readChunks(3000, 1);
        std::this_thread::sleep_until(start + 800ms);
        writtenAt = SteadyClock::now();
        line_.write("X005\r");
        chunks = line_.readChunks(6000, 1);
        chunks.insert(chunks.begin(), first.begin(), first.end());
    });
    const auto start = SteadyClock::now();
    DownLoadExe(QStringLiteral("01"));
    const auto end = SteadyClock::now();
    host.join();

    QByteArray bytes;
    for (const auto &c : chunks)
        bytes += c.bytes;
    EXPECT_EQ(bytes, "F01\r" + frame);
    ASSERT_GE(chunks.size(), 2u);
    // "F01" is followed by 500 + 2000 ms, the slot frame by 500 + 3000 ms.
    const auto frameAt = std::find_if(chunks.begin(), chunks.end(), [](const auto &c) { return c.bytes.startsWith('B'); });
    ASSERT_NE(frameAt, chunks.end());
    const long long gap = msBetween(chunks.front().at, frameAt->at);
    EXPECT_GE(gap, 2500 - 5);
    EXPECT_LE(gap, 2500 + 300);
    EXPECT_GE(msBetween(start, end), 6000);

    ASSERT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    EXPECT_LT(msBetween(writtenAt.load(), handledAt), 1000);
    EXPECT_GT(msBetween(handledAt, end), 3000);
    EXPECT_EQ(logRows(), QStringList{"005"});
}

// The main thread queued for the line behind another thread's command and
// pause still serves an alarm at once; its own command goes out after that
// pause as before.
TEST_F(AlarmLine, AnAlarmWhileTheMainThreadQueuesForTheLineIsHandledAtOnce)
{
    setPauser(nullptr);
    std::thread worker([] { AllPowerOn(); });
    ASSERT_EQ(line_.read(3000, 1), QByteArray("E\r"));
    const auto workerSent = SteadyClock::now();

    std::vector<PtyLine::Chunk> chunks;
    std::atomic<SteadyClock::time_point> writtenAt{};
    std::thread host([&] {
        std::this_thread::sleep_for(100ms);
        writtenAt = SteadyClock::now();
        line_.write("X005\r");
        chunks = line_.readChunks(3000, 1);
    });
    AllZonesOn();
    host.join();
    worker.join();

    ASSERT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    EXPECT_LT(msBetween(writtenAt.load(), handledAt), 250);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.front().bytes, QByteArray("Q\r"));
    EXPECT_LT(handledAt, chunks.front().at);
    EXPECT_GE(msBetween(workerSent, chunks.front().at), 500 - 20);
    EXPECT_EQ(logRows(), QStringList{"005"});
}

// The window system's expose events wait for the event loop, which a wait
// does not run: a window shown during a wait is painted all the same, and
// every window is drawn again within a second (what a closed window
// uncovered does not keep its old picture).
TEST_F(AlarmLine, AWaitPaintsTheAlarmWindowItShowsAndRedrawsTheOthers)
{
    struct PaintLog : QObject {
        std::vector<SteadyClock::time_point> at;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                at.push_back(SteadyClock::now());
            return false;
        }
    } alarmPaints, otherPaints;
    // A list: its viewport is left out of its window's own repaint.
    QTableWidget other(3, 3);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    other.viewport()->installEventFilter(&otherPaints);
    receiver.window().installEventFilter(&alarmPaints);

    setPauser(nullptr);
    std::thread host([&] {
        std::this_thread::sleep_for(200ms);
        line_.write("X005\r");
    });
    Pause(1500);
    host.join();

    ASSERT_EQ(captions, QStringList{"005区(分区005)发生火警"});
    ASSERT_FALSE(alarmPaints.at.empty());
    EXPECT_LT(msBetween(handledAt, alarmPaints.at.front()), 200);
    EXPECT_FALSE(otherPaints.at.empty());
}

// A USB adapter hands a frame on in pieces with gaps of several ms: the
// pieces of one frame are one alarm, once.
TEST_F(AlarmLine, AFrameInPiecesWithGapsOfAnAdapterIsOneAlarm)
{
    setMusic("005", "/music/fire005.wav");
    setMusic("010", "/music/fire010.wav");
    const struct {
        QList<QByteArray> pieces;
        std::chrono::milliseconds gap;
        QString id;
    } cases[] = {
        {{"X0", "10\r"}, 20ms, "010"},
        {{"X", "0", "0", "5", "\r"}, 1ms, "005"},
        {{"X", "0", "0", "5", "\r"}, 8ms, "005"},
        {{"X", "0", "0", "5", "\r"}, 16ms, "005"},
        {{"X", "00", "5\r"}, 40ms, "005"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pieces.join('|').toStdString() + " " + std::to_string(c.gap.count()) + " ms");
        forgetAlarms();
        writeInPieces(c.pieces, c.gap);
        ASSERT_TRUE(waitForAlarms(1));
        joinHost();
        // Nothing of the frame comes as a second alarm later.
        QTest::qWait(250);
        expectOneAlarm(c.id, c.id + "区(分区" + c.id + ")发生火警", "/music/fire" + c.id + ".wav");
        // N±2 around the input: the range was marked.
        EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 即时操作呼叫分区 WHERE 状态 = '2' AND ID = ?", {c.id}), 1);
    }
}

// The same inside a wait of the main thread, which gathers the line itself.
TEST_F(AlarmLine, AFrameInPiecesDuringAWaitIsOneAlarm)
{
    setMusic("010", "/music/fire010.wav");
    setPauser(nullptr);
    host_ = std::thread([this] {
        std::this_thread::sleep_for(100ms);
        line_.write("X0");
        std::this_thread::sleep_for(20ms);
        line_.write("10\r");
    });
    Pause(600);
    joinHost();
    // Handled inside the wait.
    expectOneAlarm("010", "010区(分区010)发生火警", "/music/fire010.wav");
    QTest::qWait(200);
    EXPECT_EQ(captions.size(), 1);
}

// Line noise after an "X" is a frame in doubt: it names no input, so it is
// no alarm of its own but joins the burst's one row, shown once, never a box;
// the bytes go to the console's log.
TEST_F(AlarmLine, LineNoiseAfterAnXIsShownOnceAndLoggedInOneRowWithoutABox)
{
    const WarningLog warnings;
    const QStringList mediaBefore = media.calls;
    const QList<QByteArray> frames = {QByteArray("X\x00" "05\r", 5), "X0a5\r", "X\x80\x01" "7\r", "X\r", "X200\r"};
    for (qsizetype i = 0; i < frames.size(); ++i) {
        line_.write(frames[i]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.noiseBurst().count() == i + 1; }, 5000));
        // Shown when the burst began, not again.
        EXPECT_EQ(receiver.window().isVisible(), i == 0);
        if (i == 0) {
            EXPECT_EQ(receiver.window().SpeedButton1->text(), kAlarmSignalInDoubt);
        }
        receiver.window().hide();
    }
    // A box would come from the event loop after the frames.
    QTest::qWait(100);
    EXPECT_FALSE(receiver.window().isVisible());
    EXPECT_TRUE(captions.isEmpty());
    EXPECT_EQ(logRows(), QStringList{kAlarmSignalInDoubt
                                     + "：5帧：58 00 30 35 0d | 58 30 61 35 0d | 58 80 01 37 0d | 58 0d | 58 32 30 30 0d"});
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(u' ').toStdString();
    EXPECT_TRUE(warnings.contains("58 00 30 35 0d")) << warnings.text().toStdString();
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM 即时操作呼叫分区 WHERE 状态 = '2'"), 0);
    // Noise plays nothing.
    EXPECT_EQ(media.calls, mediaBefore);
}

// Noise at the line's 9600 baud with alarm frames inside: each alarm is
// logged once and shown at once, the noise is one row per burst, and noise
// after an alarm never takes the alarm's caption away.
TEST_F(AlarmLine, NoiseBurstsWithAlarmsInsideAreOneRowEachAndEveryAlarmStandsAlone)
{
    // Shown once before: its first showing (the picture made) may hold the
    // main thread longer than a quiet time on a busy machine.
    receiver.window().showAlarm({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&receiver.window()));
    receiver.window().hide();
    receiver.setNoiseQuietTime(3000ms);
    const WarningLog warnings;
    // About 1 s of noise around 005 and 040, a quiet 7 s, then 0.5 s
    // around 007 (a burst ends after 3 s without a frame in doubt).
    const QList<QByteArray> alarmFrames = {"X005\r", "X040\r", "X007\r"};
    const QList<QList<QByteArray>> bursts = {
        {lineNoise(400, 1), alarmFrames[0], lineNoise(300, 2), alarmFrames[1], lineNoise(300, 3)},
        {lineNoise(250, 4), alarmFrames[2], lineNoise(250, 5)},
    };
    // Every "X" of the noise begins a frame in doubt.
    int noiseX = 0;
    for (const QList<QByteArray> &burst : bursts)
        for (const QByteArray &piece : burst)
            noiseX += alarmFrames.contains(piece) ? 0 : static_cast<int>(piece.count('X'));
    // The host's last pause is waited for in the event loop: a join would
    // hold the main thread, and bytes would wait unread for it.
    const auto hostDone = std::make_shared<std::atomic<bool>>(false);
    host_ = std::thread([this, bursts, hostDone] {
        for (const QList<QByteArray> &burst : bursts) {
            for (const QByteArray &piece : burst) {
                // 16 bytes every 16 ms: the line's pace.
                for (qsizetype at = 0; at < piece.size(); at += 16) {
                    line_.write(piece.mid(at, 16));
                    std::this_thread::sleep_for(16ms);
                }
            }
            std::this_thread::sleep_for(7000ms);
        }
        *hostDone = true;
    });
    ASSERT_GT(noiseX, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hostDone->load(); }, 30000));
    joinHost();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !receiver.noiseBurst().open(); }, 8000));

    EXPECT_EQ(captions, (QStringList{"005区(分区005)发生火警", "040区(分区040)发生火警", "007区(分区007)发生火警"}));
    QStringList alarms, noiseRows;
    int counted = 0;
    for (const QString &row : logRows()) {
        if (!row.startsWith(kAlarmSignalInDoubt)) {
            alarms << row;
            continue;
        }
        noiseRows << row;
        counted += row.section(u'：', 1, 1).chopped(1).toInt();
    }
    EXPECT_EQ(alarms, (QStringList{"005", "040", "007"}));
    EXPECT_EQ(noiseRows.size(), 2) << noiseRows.join(u'\n').toStdString();
    EXPECT_EQ(counted, noiseX);
    // The last alarm holds the window.
    EXPECT_EQ(receiver.window().SpeedButton1->text(), QStringLiteral("007区(分区007)发生火警"));
    EXPECT_TRUE(warnings.contains("ended: ")) << warnings.text().toStdString();
    EXPECT_TRUE(dialogs_.messages.empty()) << dialogs_.texts().join(u' ').toStdString();
}

// Rows left in the pending file (the database was full) come into the log
// when the console starts, or by the retry once the database takes them.
TEST_F(AlarmLine, PendingRowsComeInAtStartOrByTheRetry)
{
    db_.fillUp();
    AlarmStore store(db_.dm());
    ASSERT_EQ(store.logAlarm("005", "2", kMonday).logged, AlarmStore::Logged::Pending);
    const auto loggedToday = [&] { return db_.count("SELECT COUNT(*) FROM 报警记录 WHERE 报警时间 = '2024-03-04'"); };
    {
        // Still full at start: tried again later.
        TMSComm other;
        AlarmReceiver atStart(other);
        EXPECT_EQ(loggedToday(), 0);
        EXPECT_TRUE(atStart.pendingRetry->isActive());
        db_.makeRoom();
        EXPECT_EQ(atStart.movePendingAlarms(), 1);
        EXPECT_FALSE(atStart.pendingRetry->isActive());
        EXPECT_EQ(loggedToday(), 1);
    }
    db_.fillUp();
    ASSERT_EQ(store.logAlarm("007", "2", kMonday).logged, AlarmStore::Logged::Pending);
    db_.makeRoom();
    TMSComm other;
    AlarmReceiver atStart(other);
    EXPECT_EQ(loggedToday(), 2);
    EXPECT_FALSE(store.hasPendingAlarms());
    EXPECT_FALSE(atStart.pendingRetry->isActive());
}
