// The console never shows what the host does not hold: random sequences of
// the operator's zone, power, calling, stop-all, routing, volume and monitor
// operations, mixed with fire alarms from the line, each followed by a
// comparison of the console's view with the host simulator's model of what
// the host got. Seeded and reproducible: VELMORA_SEED=<n> replays one
// sequence, VELMORA_STEPS=<n> sets its length.
#include "control/channelcommands.h"
#include "control/zonecommands.h"
#include "data/ids.h"
#include "hostlink/alarmreceiver.h"
#include "zonefixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <iterator>
#include <random>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// Sequences the suite runs when no seed is given, and their length.
constexpr unsigned kSeeds[] = {1, 2, 3, 4, 5, 6};
constexpr int kSteps = 40;

QString u8(const char *text) { return QString::fromUtf8(text); }

QString cancelled(Answer a) { return a == Answer::Ok ? QString() : QStringLiteral(" (cancelled)"); }

unsigned envNumber(const char *name, unsigned fallback)
{
    bool ok = false;
    const unsigned value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

class HostView : public ZoneTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override
    {
        ZoneTest::SetUp();
        QObject::connect(&port_, &TMSComm::OnComm, &receiver_, &AlarmReceiver::received);
        QObject::connect(&receiver_, &AlarmReceiver::alarmHandled, [this](const AlarmOutcome &) { ++alarms_; });
    }

    // The whole sequence of one seed; stops at the first disagreement.
    void runSequence(unsigned seed, int steps)
    {
        rng_.seed(seed);
        history_.clear();
        // The host holds what the console shows at start: nothing on, no
        // routing, and the volume windows' -20 (the console cannot know
        // better at start; from then on only what it sends counts).
        for (int c = 1; c <= 16; ++c)
            host_.apply("A" + Id2(c).toLatin1() + "20", 0);
        ASSERT_EQ(disagreement(), QString()) << "at start";
        for (int step = 1; step <= steps; ++step) {
            history_ << QStringLiteral("%1. %2").arg(step).arg(randomStep());
            const QString wrong = disagreement();
            if (!wrong.isEmpty()) {
                ADD_FAILURE() << "seed " << seed << " (replay with VELMORA_SEED=" << seed << " VELMORA_STEPS=" << step
                              << "): after\n"
                              << history_.join(u'\n').toStdString() << "\n" << wrong.toStdString();
                return;
            }
        }
    }

    int pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(rng_); }
    bool coin() { return pick(0, 1) == 1; }
    Answer okOrCancel() { return pick(0, 3) == 0 ? Answer::Cancel : Answer::Ok; }

    // Runs `act` inside `window` once `command` shows it modally; a refused
    // command runs nothing. Returns whether the window was shown.
    bool inWindow(QDialog &window, const std::function<void()> &command, const std::function<void()> &act)
    {
        bool shown = false;
        QTimer::singleShot(0, &window, [&] {
            if (!window.isVisible())
                return;
            shown = true;
            act();
            window.reject();
        });
        command();
        settle();
        return shown;
    }

    // One random operation; says what it did.
    QString randomStep()
    {
        const int zone = pick(1, 128);
        const int page = (zone - 1) / 32;
        const int button = (zone - 1) % 32 + 1;
        switch (pick(0, 13)) {
        case 0:
        case 1: {
            const bool shown = inWindow(zc_.frmOpenFqNow, [this] { zc_.N2Click(); }, [&] {
                for (int t = 0; t < page; ++t)
                    zc_.frmOpenFqNow.btnNextClick();
                zc_.frmOpenFqNow.P(button)->click();
            });
            return QStringLiteral("开关分区 %1%2").arg(Id3(zone), shown ? QString() : QStringLiteral(" (refused)"));
        }
        case 2: {
            const bool on = coin();
            const Answer a = okOrCancel();
            dialogs_.answer(a);
            const bool shown = inWindow(zc_.frmOpenFqNow, [this] { zc_.N2Click(); }, [&] {
                if (on)
                    zc_.frmOpenFqNow.btnAllOpenClick();
                else
                    zc_.frmOpenFqNow.btnAllCloseClick();
            });
            // A refused window's notice takes the answer instead.
            return u8(on ? "全开分区" : "全关分区") + cancelled(a) + (shown ? QString() : QStringLiteral(" (refused)"));
        }
        case 3: {
            const bool on = coin();
            const Answer a = okOrCancel();
            dialogs_.answer(a);
            inWindow(zc_.frmOpenPowerNow, [this] { zc_.N7Click(); }, [&] {
                if (on)
                    zc_.frmOpenPowerNow.btnAllOpenClick();
                else
                    zc_.frmOpenPowerNow.btnAllCloseClick();
            });
            return u8(on ? "全开电源" : "全关电源") + cancelled(a);
        }
        case 4:
        case 5:
            inWindow(zc_.frmCallFQNow, [this] { zc_.N3Click(); }, [&] {
                for (int t = 0; t < page; ++t)
                    zc_.frmCallFQNow.btnNextClick();
                zc_.frmCallFQNow.P(button)->click();
            });
            return QStringLiteral("呼叫分区 %1").arg(Id3(zone));
        case 6: {
            const Answer a = okOrCancel();
            dialogs_.answer(a);
            inWindow(zc_.frmCallFQNow, [this] { zc_.N3Click(); }, [this] { zc_.frmCallFQNow.bbAllCallClick(); });
            return QStringLiteral("全区呼叫") + cancelled(a);
        }
        case 7:
        case 8:
            inWindow(zc_.frmCallFQNow, [this] { zc_.N3Click(); }, [this] { zc_.frmCallFQNow.BitBtn1Click(); });
            return QStringLiteral("结束呼叫");
        case 9: {
            const Answer a = okOrCancel();
            dialogs_.answer(a);
            zc_.N15Click();
            settle();
            return QStringLiteral("全部停止") + cancelled(a);
        }
        case 10: {
            const int output = pick(1, 16);
            const int input = pick(0, 16);
            QComboBox *box = cc_.frmChangeChunnelNow.cmbinput[output - 1];
            switch (pick(0, 2)) {
            case 0:
                box->setCurrentIndex(input);
                emit box->activated(input);
                settle();
                return QStringLiteral("通道切换 %1 -> %2").arg(Id2(input), Id2(output));
            case 1: {
                // Typed, then the box is left.
                static const char *const typed[] = {"1", "05", "17", "a", "12", "0"};
                const char *text = typed[pick(0, 5)];
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), text);
                emit box->lineEdit()->editingFinished();
                settle();
                return QStringLiteral("通道切换 typed \"%1\" -> %2").arg(u8(text), Id2(output));
            }
            default:
                break;
            }
            cc_.frmChangeChunnelNow.rgItems->button(input)->click();
            settle();
            return QStringLiteral("快速选择同一音源 %1").arg(Id2(input));
        }
        case 11: {
            const int channel = pick(1, 16);
            const int position = -pick(0, 79);
            cc_.frmSetVol.tb[channel - 1]->setValue(position);
            settle();
            return QStringLiteral("音量 %1 = %2").arg(Id2(channel)).arg(position);
        }
        case 12: {
            const int monitor = pick(1, 16);
            cc_.frmHear.Hear[monitor - 1]->click();
            settle();
            return QStringLiteral("开关监听 %1").arg(Id2(monitor));
        }
        default: {
            AlarmMode = QString::number(pick(0, 6));
            const int before = alarms_;
            line_.write("X" + Id3(zone).toLatin1() + "\r");
            const bool handled = QTest::qWaitFor([&] { return alarms_ > before; }, 5000);
            EXPECT_TRUE(handled) << "alarm " << Id3(zone).toStdString();
            return QStringLiteral("火警 X%1 (mode %2)").arg(Id3(zone), AlarmMode);
        }
        }
    }

    // What the console shows and the host does not hold, empty when they
    // agree. The line is read again more slowly before a disagreement counts,
    // in case a command was still on its way.
    QString disagreement()
    {
        QString wrong = compare(50);
        if (!wrong.isEmpty())
            wrong = compare(300);
        return wrong;
    }

    QString compare(int readMs)
    {
        QStringList wrong;
        for (const auto &c : splitter_.feed(line_.read(readMs), 0)) {
            const hostsim::Verdict v = host_.apply(c.bytes, 0);
            if (!v.ok)
                wrong << QStringLiteral("host refused %1: %2").arg(QString::fromLatin1(c.bytes), v.error);
        }
        for (const auto &m : dialogs_.messages)
            if (m.icon == Icon::Critical)
                wrong << QStringLiteral("error box: ") + m.text;
        dialogs_.messages.clear();
        const hostsim::HostState &h = host_.state();
        const QStringList zones = zoneStates();
        const QStringList power = powerStates();
        for (int i = 0; i < hostsim::zoneCount; ++i) {
            const QString id = Id3(i + 1);
            if (h.zoneCalled[i] != (zones[i] == "2"))
                wrong << QStringLiteral("zone %1: console %2, host %3")
                             .arg(id, zones[i], u8(h.zoneCalled[i] ? "called" : "not called"));
            else if (zones[i] != "2" && h.zoneOn[i] != (zones[i] == "1"))
                wrong << QStringLiteral("zone %1: console %2, host %3").arg(id, zones[i], u8(h.zoneOn[i] ? "on" : "off"));
            if (h.powerOn[i] != (power[i] == "1"))
                wrong << QStringLiteral("power %1: console %2, host %3").arg(id, power[i], u8(h.powerOn[i] ? "on" : "off"));
        }
        const QStringList monitors = states("SELECT 状态 FROM 监听设置 ORDER BY ID");
        for (int c = 0; c < hostsim::channelCount; ++c) {
            const QString route = cc_.frmChangeChunnelNow.inputText(c + 1);
            if (route.toInt() != h.route[c])
                wrong << QStringLiteral("output %1: console %2, host %3").arg(Id2(c + 1), route, Id2(h.route[c]));
            const int volume = -cc_.frmSetVol.tb[c]->value();
            if (volume != h.volume[c])
                wrong << QStringLiteral("volume %1: console %2, host %3").arg(Id2(c + 1)).arg(volume).arg(h.volume[c]);
            if ((monitors.value(c) == "1") != h.monitor[c])
                wrong << QStringLiteral("monitor %1: console %2, host %3")
                             .arg(Id2(c + 1), monitors.value(c), u8(h.monitor[c] ? "on" : "off"));
        }
        return wrong.join(u'\n');
    }

    static void settle() { QCoreApplication::processEvents(); }

    std::mt19937 rng_;
    QStringList history_;
    int alarms_ = 0;
    AlarmReceiver receiver_{port_};
    ZoneCommands zc_{nullptr, StopAllSteps{{}, [] { RunHostProgram("00"); }}};
    ChannelCommands cc_{nullptr};
};

// The seeds to run: VELMORA_SEED's alone, or the suite's.
std::vector<unsigned> seeds()
{
    if (qEnvironmentVariableIsSet("VELMORA_SEED"))
        return {envNumber("VELMORA_SEED", 0)};
    return std::vector<unsigned>(std::begin(kSeeds), std::end(kSeeds));
}

// Each seed on a new console, database and host.
TEST_P(HostView, RandomOperationsAndAlarmsNeverShowWhatTheHostDoesNotHold)
{
    runSequence(GetParam(), static_cast<int>(envNumber("VELMORA_STEPS", kSteps)));
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostView, ::testing::ValuesIn(seeds()));

} // namespace
