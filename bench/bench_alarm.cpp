// Fire alarm latency: from the last byte of "X005\r" written on the host's
// end of a pseudo-terminal to the alarm window shown and Play called, over
// 200 alarms, with the main thread idle and with it inside a download's
// waits. Run by hand (offscreen is fine); prints median and 99th percentile.
#include "alarmbench.h"
#include "common/pause.h"
#include "common/state.h"
#include "control/media.h"
#include "control/playlist.h"
#include "data/dm.h"
#include "data/schema.h"
#include "common/settings.h"
#include "hostlink/alarmreceiver.h"
#include "hostlink/frmalarmshow.h"
#include "hostlink/hostlink.h"
#include "hostlink/mscomm.h"
#include "schedule/download.h"
#include "support/ptyline.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <thread>
#include <vector>

using namespace velmora;
using namespace velmora::bench;

namespace {

constexpr int alarms = 200;

class Bench {
public:
    Bench()
    {
        createDatabase(dir.path() + "/DB.MDB", DatabasePassword(), 1);
        dm = std::make_unique<Tdm1>(dir.path());
        dm->DataModuleCreate();
        dm1 = dm.get();
        dm->connection().exec("UPDATE 报警设置 SET 音乐 = '/alarm/fire005.wav' WHERE ID = '005'", {});
        // A program of one slot for the download.
        dm->connection().exec("INSERT INTO 程序段设置 (段昵称, 程序ID, 开始时间, 结束时间, 是否循环, 状态) "
                              "VALUES ('早操', '01', '08:20', '08:40', '否', '0')", {});
        const QString slot = QString::number(dm->lastInsertId());
        dm->connection().exec("INSERT INTO 程序段星期 (程序段ID, 星期) VALUES (?, '星期一')", {slot});
        for (int out = 1; out <= 16; ++out)
            dm->connection().exec("INSERT INTO 程序段通道 (程序段ID, 功放ID, 音源ID) VALUES (?, ?, '00')",
                                  {slot, QStringLiteral("%1").arg(out, 2, 10, QLatin1Char('0'))});
        AlarmMode = QStringLiteral("2");
        qputenv("VELMORA_COM1", line.slavePath().toLocal8Bit());
        setCommPort(&port);
        OpenPort();
        QObject::connect(&port, &TMSComm::OnComm, &receiver, &AlarmReceiver::received);
        receiver.setPlayer(&player.alarmPlayer());
        QObject::connect(&receiver, &AlarmReceiver::alarmHandled, [this](const AlarmOutcome &o) {
            const auto now = Clock::now();
            if (o.showWindow && receiver.window().isVisible() && media.playedAt != Clock::time_point{}) {
                latencies.push_back(std::chrono::duration<double, std::milli>(now - writtenAt.load()).count());
            } else {
                std::fprintf(stderr, "alarm not shown or not played\n");
            }
            media.playedAt = {};
            receiver.window().hide();
            ++handled;
        });
    }
    ~Bench()
    {
        setCommPort(nullptr);
        dm1 = nullptr;
    }

    // The host: one alarm at a time, each after the last was handled, at
    // uneven moments; whatever the console sends is drained.
    void host()
    {
        for (int i = 0; i < alarms; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + (i * 7) % 23));
            line.read(0);
            const int before = handled.load();
            line.write("X005\r");
            writtenAt = Clock::now();
            while (handled.load() == before)
                line.read(2);
        }
    }

    QTemporaryDir dir;
    std::unique_ptr<Tdm1> dm;
    test::PtyLine line;
    TMSComm port;
    AlarmReceiver receiver{port};
    StampingMedia media;
    Playlist player{media};
    std::vector<double> latencies;
    std::atomic<int> handled{0};
    std::atomic<Clock::time_point> writtenAt{};
};

void print(const char *what, const std::vector<double> &ms)
{
    const Figures f = figures(ms);
    std::printf("%-40s %3zu alarms  median %6.2f ms  p99 %6.2f ms  max %6.2f ms\n", what, ms.size(), f.median, f.p99,
                f.max);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    {
        Bench idle;
        std::thread host([&] { idle.host(); });
        QEventLoop loop;
        while (idle.handled.load() < alarms)
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        host.join();
        print("main thread idle", idle.latencies);
    }
    {
        Bench busy;
        std::thread host([&] { busy.host(); });
        // The download of program 01 over and over: "F01", 2.5 s, the slot
        // frame, 3.5 s; every alarm arrives inside one of these waits.
        while (busy.handled.load() < alarms)
            DownLoadExe(QStringLiteral("01"));
        host.join();
        print("main thread in a download's waits", busy.latencies);
    }
    return 0;
}
