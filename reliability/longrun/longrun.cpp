// The long run: the console's main window with its schedule runner, the fire
// alarm path on a real pseudo-terminal and the music player on the real
// media engine (null audio output), driven second by second through simulated
// days of a full program on a real database. Waits are skipped; the clock
// moves by hand.
//
// velmora-longrun [days]   (default 7)
//
// Every slot must start and stop at the second the runner's rules give for
// its times, with its music, zones and power circuits, and the host must get
// its time after each stop and at each new day; every alarm frame must be
// logged exactly once, and its music must own the player, with the slots
// that start and end meanwhile leaving it alone, until the operator stops it
// twenty minutes later. Prints per day what happened and the resident memory,
// and at the end its growth from the end of day 1. Exits 1 on any failed
// check or a growth of 5 MB or more.
#include "control/mpvmedia.h"
#include "control/playlist.h"
#include "common/clock.h"
#include "common/heap.h"
#include "common/pause.h"
#include "common/state.h"
#include "data/dm.h"
#include "data/ids.h"
#include "schedule/frmmain.h"
#include "schedule/runner.h"
#include "schedule/shutdown.h"
#include "support/ptyline.h"
#include "support/scripteddialogs.h"
#include "support/sinewav.h"
#include "support/slots.h"
#include "support/testdb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <map>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kSlotsPerDay = 80;
constexpr int kAlarmsPerDay = 8;
constexpr long kGrowthLimitKb = 5 * 1024;
// How long the alarm music plays before the operator stops it: at least one
// slot starts or ends meanwhile.
constexpr int kAlarmMusicSeconds = 20 * 60;

// Skips every wait; counts them without keeping them (a list of waits would
// itself grow through the run).
class CountingPauser : public Pauser {
public:
    void pause(int ms) override
    {
        count.fetch_add(1, std::memory_order_relaxed);
        total.fetch_add(ms, std::memory_order_relaxed);
    }
    std::atomic<long long> count{0};
    std::atomic<long long> total{0};
};

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

QString hhmm(int minuteOfDay)
{
    return QStringLiteral("%1:%2").arg(minuteOfDay / 60, 2, 10, QChar('0')).arg(minuteOfDay % 60, 2, 10, QChar('0'));
}

// One slot of the program as laid out here, with what it must do.
struct PlannedSlot {
    int id = 0;
    int startMinute = 0;
    int endMinute = 0;
    QStringList playlist;
    int zones = 0;
    int powers = 0;
};

// The "T" the host gets at `at`: year to second, then the weekday (Monday 1
// ... Sunday 7).
QByteArray timeFrame(const QDateTime &at)
{
    return "T" + at.toString(QStringLiteral("yyMMddHHmmss")).toLatin1() + QByteArray::number(at.date().dayOfWeek())
        + "\r";
}

class LongRun {
public:
    explicit LongRun(int days) : days_(days) {}

    int run()
    {
        setClock(&clock_);
        setPauser(&pauser_);
        setShutdown(&shutdown_);
        setDialogs(&dialogs_);
        makeProgram();

        TfrmMain main;
        // The run makes the ticks itself.
        main.timerEXE->stop();
        MpvMedia engine;
        if (!engine.isAvailable())
            fail("the media engine did not start");
        main.playlist->setMedia(engine);
        main_ = &main;
        player_ = main.playlist.get();

        clock_.set(QDateTime(firstDay_, QTime(0, 0, 0)));
        main.FormShow();
        line_.read(500);

        QElapsedTimer wall;
        wall.start();
        long firstDayKb = 0;
        long lastKb = 0;
        for (int d = 0; d < days_; ++d) {
            QElapsedTimer dayWall;
            dayWall.start();
            const DayFigures f = runDay(firstDay_.addDays(d));
            lastKb = residentKb();
            if (d == 0)
                firstDayKb = lastKb;
            std::printf("day %d (%s): %d/%d slots started, %d/%d stopped, %d/%d alarms logged, "
                        "VmRSS %ld kB, %.1f s\n",
                        d + 1, qPrintable(firstDay_.addDays(d).toString(QStringLiteral("ddd yyyy-MM-dd"))),
                        f.started, kSlotsPerDay, f.stopped, kSlotsPerDay, f.alarms, kAlarmsPerDay, lastKb,
                        static_cast<double>(dayWall.elapsed()) / 1000.0);
            std::fflush(stdout);
        }

        main.FormClose();
        main.runner->finishWorkers();
        player_ = nullptr;
        main_ = nullptr;

        const long growth = lastKb - firstDayKb;
        std::printf("resident memory: %ld kB at the end of day 1, %ld kB at the end of day %d: growth %ld kB "
                    "(limit %ld kB)\n",
                    firstDayKb, lastKb, days_, growth, kGrowthLimitKb);
        std::printf("%lld waits skipped (%lld s of simulated waiting)\n", pauser_.count.load(),
                    pauser_.total.load() / 1000);
        std::printf("wall time: %.1f s for %d simulated day(s)\n", static_cast<double>(wall.elapsed()) / 1000.0, days_);
        if (growth >= kGrowthLimitKb)
            fail("resident memory grew by 5 MB or more");
        std::printf("%s: %d failed check(s)\n", failures_ == 0 ? "PASSED" : "FAILED", failures_);

        setDialogs(nullptr);
        setPauser(nullptr);
        setClock(nullptr);
        return failures_ == 0 ? 0 : 1;
    }

private:
    struct DayFigures {
        int started = 0;
        int stopped = 0;
        int alarms = 0;
    };

    void fail(const QString &what)
    {
        ++failures_;
        // The first failures say enough; a fault repeats every slot.
        if (failures_ <= 50)
            std::fprintf(stderr, "FAIL %s: %s\n", qPrintable(clock_.now().toString(Qt::ISODate)), qPrintable(what));
    }

    // Program 01, running: for each weekday its own 80 slots of ten minutes,
    // one every 18 minutes, placed a minute later each weekday so a slot run
    // on the wrong day is seen. Each plays one or two generated sound files,
    // every other one in a loop, and opens zones and power circuits.
    void makeProgram()
    {
        QStringList songs;
        for (int i = 0; i < 4; ++i) {
            const QString path = db_.folder() + QStringLiteral("song%1.wav").arg(i);
            if (!writeSineWav(path, 1.0 + i, 22050, 330.0 + 110 * i))
                fail("cannot write " + path);
            songs << path;
        }
        alarmSong_ = db_.folder() + QStringLiteral("alarm.wav");
        if (!writeSineWav(alarmSong_, 2.0, 22050, 880.0))
            fail("cannot write " + alarmSong_);
        db_.dm().ExecADO1("UPDATE 报警设置 SET 音乐 = ?", {alarmSong_});
        db_.dm().ExecADO1("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'");

        for (int weekday = 1; weekday <= 7; ++weekday) {
            std::vector<PlannedSlot> &day = plan_[weekday];
            for (int k = 0; k < kSlotsPerDay; ++k) {
                PlannedSlot s;
                s.startMinute = 18 * k + weekday;
                s.endMinute = s.startMinute + 10;
                SlotPlan p;
                p.name = QStringLiteral("段%1-%2").arg(weekday).arg(k);
                p.start = hhmm(s.startMinute);
                p.end = hhmm(s.endMinute);
                p.loop = k % 2 ? QStringLiteral("是") : QStringLiteral("否");
                p.weekdays = {weekdayName(weekday % 7)};
                s.playlist = {songs[k % 4]};
                if (k % 3 == 0)
                    s.playlist << songs[(k + 1) % 4];
                p.playlist = s.playlist;
                s.zones = 1 + k % 5;
                for (int z = 0; z < s.zones; ++z)
                    p.zones << Id3((k * 7 + z * 31) % 128 + 1);
                s.powers = k % 4;
                for (int c = 0; c < s.powers; ++c)
                    p.powers << Id3((k * 3 + c * 40) % 128 + 1);
                p.routing = {Id2(1 + k % 16), QStringLiteral("00"), Id2(1 + (k + 5) % 16)};
                s.id = addSlot(p);
                day.push_back(s);
            }
        }
    }

    DayFigures runDay(const QDate &date)
    {
        DayFigures f;
        // What must happen at which second of the day.
        std::map<int, const PlannedSlot *> starts;
        std::map<int, const PlannedSlot *> stops;
        for (const PlannedSlot &s : plan_[date.dayOfWeek()]) {
            // Started in the first tick of 45 < T - start < 50, stopped in
            // the first of 0 < T - end < 5.
            starts[s.startMinute * 60 + 46] = &s;
            stops[s.endMinute * 60 + 1] = &s;
        }
        // Alarms every three hours, at a different minute each time, so
        // some come during slots and some between them.
        std::map<int, int> alarms;
        for (int j = 0; j < kAlarmsPerDay; ++j) {
            const int minute = (date.dayOfYear() * 11 + j * 17) % 180;
            alarms[j * 10800 + minute * 60 + 30] = (date.dayOfYear() * 37 + j * 19) % 128 + 1;
        }

        for (int T = 0; T < 86400; ++T) {
            const QDateTime now(date, QTime(0, 0, 0).addSecs(T).addMSecs(250));
            clock_.set(now);
            if (alarmHeld() && now >= alarmStopAt_) {
                // The operator stops the alarm music at last.
                player_->Stop(Playlist::Owner::Operator);
                alarmStopAt_ = QDateTime();
                if (player_->owner() != Playlist::Owner::Operator)
                    fail("the operator's stop did not end the alarm's hold");
            }
            const auto alarm = alarms.find(T);
            int loggedBefore = 0;
            if (alarm != alarms.end()) {
                loggedBefore = logged(alarm->second);
                line_.write(QStringLiteral("X%1\r").arg(alarm->second, 3, 10, QChar('0')).toLatin1());
            }
            const int stateBefore = SliceState;
            const QString idBefore = RunSliceID;
            main_->timerEXETimer();
            settle();

            const auto start = starts.find(T);
            const auto stop = stops.find(T);
            const bool started = SliceState == SliceStarted && (stateBefore != SliceStarted || RunSliceID != idBefore);
            const bool stopped = SliceState == SliceStopped && stateBefore == SliceStarted;
            if (start != starts.end()) {
                if (started && RunSliceID == QString::number(start->second->id)) {
                    ++f.started;
                    checkStarted(*start->second);
                } else {
                    fail(QStringLiteral("slot %1 did not start").arg(start->second->id));
                }
            } else if (started) {
                fail("slot " + RunSliceID + " started out of time");
            }
            if (stop != stops.end()) {
                if (stopped && RunSliceID == QString::number(stop->second->id)) {
                    ++f.stopped;
                    checkStopped(now);
                } else {
                    fail(QStringLiteral("slot %1 did not stop").arg(stop->second->id));
                }
            } else if (stopped) {
                fail("slot " + RunSliceID + " stopped out of time");
            }
            if (T == 1 && date != firstDay_) {
                const QByteArray got = line_.read(2000, 1);
                if (got != timeFrame(now))
                    fail("the new day's time sync was " + QString::fromLatin1(got.toPercentEncoding()));
            }
            if (alarm != alarms.end()) {
                if (waitForLog(alarm->second, loggedBefore + 1))
                    ++f.alarms;
                else
                    fail(QStringLiteral("alarm %1 was not logged").arg(alarm->second));
                alarmStopAt_ = now.addSecs(kAlarmMusicSeconds);
                checkAlarmMusic("alarm " + QString::number(alarm->second));
            }
            // The player's own one-second poll and the engine's events.
            QCoreApplication::processEvents();
            if (!dialogs_.messages.empty()) {
                for (const Message &m : dialogs_.messages)
                    fail("box: " + m.caption + " / " + m.text);
                dialogs_.messages.clear();
            }
        }
        const QByteArray rest = line_.read(50);
        if (!rest.isEmpty())
            fail("the host got more than expected: " + QString::fromLatin1(rest.toPercentEncoding()));
        const int total = db_.count("SELECT count(*) FROM 报警记录");
        alarmsSent_ += kAlarmsPerDay;
        if (total != alarmsSent_)
            fail(QStringLiteral("%1 alarm log rows for %2 alarms").arg(total).arg(alarmsSent_));
        return f;
    }

    // Lets the main thread carry out the workers' steps until none runs.
    void settle()
    {
        if (!main_->runner->busy())
            return;
        QElapsedTimer t;
        t.start();
        while (main_->runner->busy() && t.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (main_->runner->busy())
            fail("a worker of the runner did not finish");
    }

    int logged(int input) { return db_.count("SELECT count(*) FROM 报警记录 WHERE 报警ID = ?", {Id3(input)}); }

    // Waits until the alarm's rows reach `rows` and then a little more, so a
    // second row would be seen too.
    bool waitForLog(int input, int rows)
    {
        QElapsedTimer t;
        t.start();
        while (logged(input) < rows && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        const int n = logged(input);
        if (n > rows)
            fail(QStringLiteral("alarm %1 was logged %2 times").arg(input).arg(n - rows + 1));
        return n == rows;
    }

    bool alarmHeld() const { return alarmStopAt_.isValid(); }

    // The alarm's music owns the player and plays.
    void checkAlarmMusic(const QString &when)
    {
        if (player_->owner() != Playlist::Owner::Alarm || player_->songs() != QStringList{alarmSong_}
            || !player_->loop() || player_->loadedMedia()->URL() != alarmSong_)
            fail(when + ": the alarm music does not play (" + player_->songs().join(u',') + ")");
    }

    void checkStarted(const PlannedSlot &s)
    {
        if (alarmHeld()) {
            checkAlarmMusic(QStringLiteral("start of slot %1").arg(s.id));
        } else {
            if (player_->songs() != s.playlist)
                fail(QStringLiteral("slot %1 plays %2").arg(s.id).arg(player_->songs().join(u',')));
            if (player_->loadedMedia()->URL() != s.playlist.first())
                fail(QStringLiteral("slot %1 loaded %2").arg(s.id).arg(player_->loadedMedia()->URL()));
        }
        const int zones = db_.count("SELECT count(*) FROM 分区设置 WHERE 状态 = '1'");
        const int powers = db_.count("SELECT count(*) FROM 电源设置 WHERE 状态 = '1'");
        if (zones != s.zones || powers != s.powers)
            fail(QStringLiteral("slot %1 opened %2 zones and %3 power circuits").arg(s.id).arg(zones).arg(powers));
    }

    void checkStopped(const QDateTime &now)
    {
        if (alarmHeld())
            checkAlarmMusic(QStringLiteral("end of slot %1").arg(RunSliceID));
        else if (!player_->songs().isEmpty() || !player_->loadedMedia()->URL().isEmpty())
            fail("the music went on after the stop");
        if (db_.count("SELECT count(*) FROM 分区设置 WHERE 状态 <> '0'") != 0
            || db_.count("SELECT count(*) FROM 电源设置 WHERE 状态 <> '0'") != 0)
            fail("zones or power circuits stayed open after the stop");
        const QByteArray got = line_.read(2000, 1);
        if (got != timeFrame(now))
            fail("the time sync after the stop was " + QString::fromLatin1(got.toPercentEncoding()));
    }

    const int days_;
    // Monday 4 March 2024.
    const QDate firstDay_{2024, 3, 4};
    FixedClock clock_{QDateTime(firstDay_, QTime(0, 0, 0))};
    CountingPauser pauser_;
    RecordingShutdown shutdown_;
    ScriptedDialogs dialogs_;
    PtyLine line_;
    EnvGuard com1_{"VELMORA_COM1", line_.slavePath().toLocal8Bit()};
    TestDb db_;
    std::map<int, std::vector<PlannedSlot>> plan_;
    TfrmMain *main_ = nullptr;
    Playlist *player_ = nullptr;
    QString alarmSong_;
    // While valid, the alarm's music owns the player until then.
    QDateTime alarmStopAt_;
    int alarmsSent_ = 0;
    int failures_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // As the console does.
    returnLargeBlocksToSystem();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELMORA_AUDIO_OUTPUT"))
        qputenv("VELMORA_AUDIO_OUTPUT", "null");
    // A private runtime folder, as a desktop session has; without one Qt
    // warns about it again and again through the run.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid()) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QApplication app(argc, argv);
    // The media engine reads numbers in the C locale.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora"));
    const int days = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 7;
    if (days < 1) {
        std::fprintf(stderr, "usage: velmora-longrun [days]\n");
        return 2;
    }
    return LongRun(days).run();
}
