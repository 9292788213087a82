// Fire alarm latency on X11, end to end: from "X005\r" written on the host's
// end of a pseudo-terminal to the alarm window mapped (the X server's
// MapNotify, seen from an X connection of its own) and Play called. The
// console's main window is up, maximized; 200 alarms each with the main
// thread idle, inside a download's waits, and inside the start-up waits.
// Prints median, 99th percentile and maximum. Needs an X server:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/bench-alarm-x11
#include "alarmbench.h"
#include "common/settings.h"
#include "common/state.h"
#include "control/playlist.h"
#include "data/dm.h"
#include "data/schema.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/frmalarmshow.h"
#include "schedule/frmmain.h"
#include "schedule/download.h"
#include "schedule/shutdown.h"
#include "support/ptyline.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <poll.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::bench;
using namespace std::chrono_literals;

namespace {

constexpr int alarmsPerState = 200;
// An alarm not handled within this counts as lost.
constexpr auto lostAfter = 5s;

// Watches one window from a connection of its own and notes when the X
// server maps it.
class MapObserver {
public:
    explicit MapObserver(xcb_window_t window) : window_(window)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) {
            std::fprintf(stderr, "no X server\n");
            std::exit(2);
        }
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, window_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        thread_ = std::thread([this] { watch(); });
    }
    ~MapObserver()
    {
        running_ = false;
        thread_.join();
        xcb_disconnect(connection_);
    }
    int maps() const { return maps_.load(); }
    Clock::time_point lastMap() const { return lastMap_.load(); }

private:
    void watch()
    {
        pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (running_) {
            poll(&fd, 1, 50);
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const auto at = Clock::now();
                if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY
                    && reinterpret_cast<xcb_map_notify_event_t *>(event)->window == window_) {
                    lastMap_ = at;
                    ++maps_;
                }
                std::free(event);
            }
        }
    }

    xcb_window_t window_;
    xcb_connection_t *connection_ = nullptr;
    std::thread thread_;
    std::atomic<bool> running_{true};
    std::atomic<int> maps_{0};
    std::atomic<Clock::time_point> lastMap_{};
};

struct Run {
    std::vector<double> mapped, played, both;
    int lost = 0;
};

// The console as it runs on a site: the main window with its port on the
// pseudo-terminal, the receive path, the alarm window, the music player on
// an engine that notes Play; a database with alarm music for input 005,
// program 01 running and program 02 to download.
class Console {
public:
    Console()
    {
        qputenv("VELMORA_COM1", line.slavePath().toLocal8Bit());
        createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
        dm = std::make_unique<Tdm1>(dir.path());
        dm->DataModuleCreate();
        dm1 = dm.get();
        dm->connection().exec("UPDATE 报警设置 SET 音乐 = '/alarm/fire005.wav' WHERE ID = '005'", {});
        dm->connection().exec("UPDATE 程序设置 SET 状态 = '1' WHERE ID = '01'", {});
        dm->connection().exec("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) "
                              "VALUES ('早操', '02', '08:20', '08:40', '否', '0')", {});
        const QString slot = QString::number(dm->lastInsertId());
        dm->connection().exec("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, '星期一')", {slot});
        for (int out = 1; out <= 16; ++out)
            dm->connection().exec("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, ?, '00')",
                                  {slot, QStringLiteral("%1").arg(out, 2, 10, QLatin1Char('0'))});
        setShutdown(&noShutdown);

        main = std::make_unique<TfrmMain>();
        main->playlist->setMedia(media);
        observer = std::make_unique<MapObserver>(static_cast<xcb_window_t>(window().winId()));
        QObject::connect(main->alarms.get(), &AlarmReceiver::alarmHandled, [this](const AlarmOutcome &o) {
            handled(o);
        });
        // The first showing runs the start-up: port, "T", "D01".
        main->showMaximized();
        QElapsedTimer t;
        t.start();
        while (!(main->windowHandle()->isExposed() && RunningExeID == "01") && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        line.read(600);
    }
    ~Console()
    {
        observer.reset();
        main.reset();
        dm1 = nullptr;
        setShutdown(nullptr);
    }
    Tfrmalarmshow &window() { return main->alarms->window(); }

    // The host writes one alarm and waits until the console has handled it.
    void fire()
    {
        mapsBefore = observer->maps();
        const int before = handledCount.load();
        writtenAt = Clock::now();
        line.write("X005\r");
        const auto deadline = Clock::now() + lostAfter;
        while (handledCount.load() == before) {
            if (Clock::now() > deadline) {
                ++run.lost;
                return;
            }
            std::this_thread::sleep_for(100us);
        }
    }

    // On the main thread, right after the alarm was handled: the window's
    // mapping was asked for by then; the window is hidden again once the
    // X server has mapped it, so that the next alarm maps it anew.
    void handled(const AlarmOutcome &o)
    {
        const auto written = writtenAt.load();
        const auto deadline = Clock::now() + 1s;
        while (observer->maps() == mapsBefore.load() && Clock::now() < deadline)
            std::this_thread::sleep_for(50us);
        const bool mapped = observer->maps() != mapsBefore.load();
        const bool played = media.playedAt != Clock::time_point{};
        if (o.showWindow && mapped && played) {
            const double m = msBetween(written, observer->lastMap());
            const double p = msBetween(written, media.playedAt);
            run.mapped.push_back(m);
            run.played.push_back(p);
            run.both.push_back(std::max(m, p));
        } else {
            std::fprintf(stderr, "alarm %s%s\n", mapped ? "" : "not mapped ", played ? "" : "not played");
            ++run.lost;
        }
        media.playedAt = {};
        window().hide();
        ++handledCount;
    }

    QTemporaryDir dir;
    test::PtyLine line;
    std::unique_ptr<Tdm1> dm;
    RecordingShutdown noShutdown;
    StampingMedia media;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<MapObserver> observer;
    std::atomic<int> handledCount{0};
    std::atomic<int> mapsBefore{0};
    std::atomic<Clock::time_point> writtenAt{};
    Run run;
};

// Alarms at uneven moments, whatever the main thread does.
void alarmsAnyTime(Console &c)
{
    for (int i = 0; i < alarmsPerState; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + (i * 7) % 23));
        c.fire();
    }
}

// An alarm at an uneven moment after each command the console sends ("T",
// "D"), so that it arrives inside the command's 500 ms wait.
void alarmsAfterCommands(Console &c)
{
    int fired = 0;
    while (fired < alarmsPerState) {
        const QByteArray got = c.line.read(100, 1);
        for (const QByteArray &command : got.split('\r')) {
            if (command.isEmpty() || fired >= alarmsPerState)
                continue;
            std::this_thread::sleep_for(std::chrono::milliseconds(20 + (fired * 53) % 330));
            c.fire();
            ++fired;
        }
    }
}

void print(const char *state, const Run &r)
{
    const Figures m = figures(r.mapped), p = figures(r.played), b = figures(r.both);
    std::printf("%-34s %3zu alarms, %d lost\n", state, r.both.size(), r.lost);
    std::printf("  %-32s median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", "window mapped (MapNotify)", m.median, m.p99,
                m.max);
    std::printf("  %-32s median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", "Play called", p.median, p.p99, p.max);
    std::printf("  %-32s median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", "both", b.median, b.p99, b.max);
    std::fflush(stdout);
}

// Runs the host in a thread while the main thread does `work` until the
// host is done.
void measure(Console &c, const char *state, const std::function<void(Console &)> &host,
             const std::function<void()> &work)
{
    c.run = {};
    c.line.read(0);
    std::atomic<bool> done{false};
    std::thread hostThread([&] {
        host(c);
        done = true;
    });
    while (!done)
        work();
    hostThread.join();
    print(state, c.run);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X server, e.g.: xvfb-run -a -s \"-screen 0 1280x1024x24\" %s\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("velmora"));

    Console c;
    measure(c, "main thread idle", alarmsAnyTime,
            [] { QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50); });
    // The download of program 02 over and over: "F02", 2.5 s, the slot
    // frame, 3.5 s; every alarm arrives inside one of these waits.
    measure(c, "main thread in a download's waits", alarmsAnyTime,
            [] { DownLoadExe(QStringLiteral("02")); });
    // The start-up over and over: the port opened, "T" and its 500 ms, the
    // week view, "D01" and its 500 ms; each alarm comes after a command.
    measure(c, "main thread in the start-up waits", alarmsAfterCommands, [&] { c.main->FormShow(); });
    return 0;
}
