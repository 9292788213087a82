#pragma once

// The host simulator's understanding of the console's commands: a strict
// parser, a model of what the host would hold, and the line it prints for
// each command. No I/O here, so tests use it directly.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace velmora::hostsim {

// One output block of a slot frame: input, source type (CD机 1, MP3机 2,
// PC声卡 3, 收音机 4, 麦克风 5, 0 none), address and item number.
struct OutputBlock {
    QString input;
    QString type;
    QString address;
    QString item;
};

struct SlotFrame {
    QString program;   // "01" ... "08"
    QString weekdays;  // digits "1" (Monday) ... "7" (Sunday), maybe empty
    QString start;     // "HHMM"
    QString end;       // "HHMM"
    std::vector<OutputBlock> outputs;  // sixteen, for outputs 01 ... 16
    QStringList zones;
    QStringList power;
};

constexpr int zoneCount = 128;
constexpr int channelCount = 16;
constexpr int outputBlocks = 16;

// A "B" frame without its carriage return. On failure returns nothing and
// names what is malformed in `error`.
std::optional<SlotFrame> parseSlotFrame(const QByteArray &frame, QString *error);

struct Verdict {
    bool ok = true;
    QString error;  // what is malformed, when not ok
};

// What the host holds after the commands it accepted.
struct HostState {
    std::array<bool, zoneCount> zoneOn{};
    std::array<bool, zoneCount> zoneCalled{};
    std::array<bool, zoneCount> powerOn{};
    std::array<int, channelCount> route{};    // source feeding each output, 0 none
    std::array<int, channelCount> volume{};   // magnitude 0 ... 79, -1 never set
    std::array<bool, channelCount> monitor{};
    struct Playing {
        int source = 0;
        int type = 0;
        QString address;  // empty: none was sent
        int item = 0;
    };
    std::array<std::optional<Playing>, channelCount> playing{};
    int alarmMode = -1;   // -1 never set
    int running = 0;      // running program, 0 none
    std::map<int, std::vector<SlotFrame>> programs;  // stored slots per program
    std::optional<QDateTime> clockSetTo;
    qint64 clockSetAtMs = 0;
    int commands = 0;
    int rejected = 0;
};

class HostModel {
public:
    HostModel();

    // Checks one command (without its carriage return) and, when it is
    // well formed, applies it. `atMs` is the time of arrival on the
    // simulator's own clock, for the host's clock.
    Verdict apply(const QByteArray &command, qint64 atMs);

    const HostState &state() const { return state_; }
    // The host's clock at `nowMs`, when a "T" set it.
    std::optional<QDateTime> hostClock(qint64 nowMs) const;

    QString stateText(qint64 nowMs) const;
    QString programsText() const;

private:
    HostState state_;
};

// Cuts the byte stream from the console into commands at carriage returns,
// remembering when the first byte of each arrived.
class CommandSplitter {
public:
    struct Command {
        QByteArray bytes;  // without the carriage return
        qint64 startMs = 0;
    };
    QList<Command> feed(const QByteArray &bytes, qint64 atMs);
    const QByteArray &pending() const { return pending_; }

private:
    QByteArray pending_;
    qint64 pendingStart_ = 0;
};

// The host's pacing: the console waits this long after each command.
constexpr qint64 minimumGapMs = 500;
// How late the simulator may see a command. A pseudo-terminal hands the
// bytes on from a kernel worker, and the simulator reads them when it next
// runs: on a busy machine (two test programs beside it) that came 9 ms late
// on average and up to 35 ms. A command seen late makes the gap after it
// look short by as much, so only a gap shorter than the pacing by more than
// this is the console's fault.
constexpr qint64 readingErrorMs = 50;

// The simulator's bookkeeping of one session: the model and the printed
// line per command: "<ms> <command> OK" or "<ms> <command> ERROR <what>",
// with " TOO SOON (<n> ms after the previous command)" appended when paced
// too fast (less than minimumGapMs - readingErrorMs).
class Session {
public:
    QString handle(const CommandSplitter::Command &command);
    HostModel &model() { return model_; }
    const HostModel &model() const { return model_; }

private:
    HostModel model_;
    std::optional<qint64> previousStart_;
};

// Non-printable bytes as \xNN, the rest as they are.
QString printable(const QByteArray &bytes);
// "58 30 30 35 0d" or "583030350d"; nothing when it is not hex.
std::optional<QByteArray> parseHex(const QString &text);

} // namespace velmora::hostsim
