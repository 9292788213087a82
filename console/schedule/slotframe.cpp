#include "slotframe.h"

#include <QTime>

#include <algorithm>
#include <array>

namespace velmora {

QString hostWeekdayDigit(const QString &weekday)
{
    static const QStringList days = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    const qsizetype i = days.indexOf(weekday);
    return i < 0 ? QString() : QString::number(i + 1);
}

QString frameSourceType(const QString &type)
{
    static const QStringList types = {"CD机", "MP3机", "PC声卡", "收音机", "麦克风"};
    const qsizetype i = types.indexOf(type);
    return QString::number(i + 1); // -1 + 1: any other value is "0"
}

namespace {

// Says which field of which slot is wrong.
class FieldCheck {
public:
    explicit FieldCheck(const SlotFrameRows &slot) : slot_(slot) {}

    [[noreturn]] void malformed(const QString &what) const
    {
        throw SlotFrameError(
            QStringLiteral("程序%1的时间段“%2”的%3不正确，无法同步到主机！").arg(slot_.program, slot_.name, what).toStdString());
    }

    QString hhmm(const QString &stored, const QString &what) const
    {
        QTime t = QTime::fromString(stored, QStringLiteral("H:mm"));
        if (!t.isValid())
            t = QTime::fromString(stored, QStringLiteral("H:mm:ss"));
        if (!t.isValid())
            malformed(what + "(" + stored + ")");
        return t.toString(QStringLiteral("HHmm"));
    }

    // Every numeric field of a frame is `width` ASCII digits: a wider or
    // narrower value shifts every later field, and any other character is
    // not a byte the host can read.
    const QString &digits(const QString &value, int width, const QString &what) const
    {
        const bool ascii = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (value.size() != width || !ascii)
            malformed(what + "(" + value + ")");
        return value;
    }

    // A numeric field within its range: the host takes nothing else, and a
    // value of the right width out of range (zone "999") would be stored
    // there as if it were sound.
    const QString &number(const QString &value, int width, int low, int high, const QString &what) const
    {
        digits(value, width, what);
        const int n = value.toInt();
        if (n < low || n > high) {
            const auto padded = [width](int v) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); };
            malformed(QStringLiteral("%1(%2，应为%3至%4)").arg(what, value, padded(low), padded(high)));
        }
        return value;
    }

private:
    const SlotFrameRows &slot_;
};

// The ranges the host takes: programs "01" to "08", inputs and addresses
// "00" to "16", zones and power circuits "001" to "128"; sixteen output
// blocks, one per output "01" to "16"; each weekday once.
constexpr int hostPrograms = 8;
constexpr int hostOutputs = 16;
constexpr int hostInputs = 16;
constexpr int hostAddresses = 16;
constexpr int hostZones = 128;
constexpr int hostPowers = 128;
constexpr int weekdays = 7;

} // namespace

QString buildSlotFrame(const SlotFrameRows &slot)
{
    const FieldCheck check(slot);
    QString frame = "B" + check.number(slot.program, 2, 1, hostPrograms, "程序号");
    QString days;
    for (const QString &weekday : slot.weekdays) {
        const QString digit = hostWeekdayDigit(weekday);
        if (!digit.isEmpty() && days.contains(digit))
            check.malformed(QStringLiteral("星期(%1重复)").arg(weekday));
        days += digit;
    }
    Q_ASSERT(days.size() <= weekdays);
    frame += days + "C" + check.hhmm(slot.start, "开始时间") + check.hhmm(slot.end, "结束时间") + "F";

    // The host reads exactly sixteen blocks, in the order of the outputs.
    if (slot.routing.size() != hostOutputs)
        check.malformed(QStringLiteral("输出通道数(%1，应为%2)").arg(slot.routing.size()).arg(hostOutputs));
    std::array<bool, hostInputs + 1> described{};
    int expectedOutput = 0;
    for (const auto &[output, input] : slot.routing) {
        ++expectedOutput;
        if (check.number(output, 2, 1, hostOutputs, "输出号").toInt() != expectedOutput)
            check.malformed(QStringLiteral("输出号(%1，应为%2)").arg(output).arg(expectedOutput, 2, 10, QLatin1Char('0')));
        check.number(input, 2, 0, hostInputs, "输出" + output + "的音源号");
        // A source is described in the first block that uses it only; later
        // blocks look it up under "00", which no source has.
        QString lookup = input;
        bool ok = false;
        const int n = input.toInt(&ok);
        if (ok && n >= 1 && n <= 16) {
            if (described[n])
                lookup = QStringLiteral("00");
            described[n] = true;
        }
        const auto source = slot.sources.find(lookup);
        const bool known = source != slot.sources.end();
        const QString type = frameSourceType(known ? source->second.first : QString());
        QString address = known ? source->second.second : QString();
        if (address.isEmpty())
            address = QStringLiteral("00");
        check.number(address, 2, 0, hostAddresses, "音源" + input + "的地址码");
        // The item number goes with the real input, also in a later block.
        // clang 14 (the fuzz build) captures no structured binding.
        const auto item = std::find_if(slot.items.begin(), slot.items.end(),
                                       [&wanted = input](const auto &row) { return row.first == wanted; });
        const QString number = item == slot.items.end() ? QStringLiteral("000") : item->second;
        check.digits(number, 3, "音源" + input + "的节目编号");
        frame += input + type + address + number;
    }

    // Zones and power circuits: three-digit IDs in the order read.
    frame += "G";
    for (const QString &zone : slot.zones)
        frame += check.number(zone, 3, 1, hostZones, "分区号");
    frame += "H";
    for (const QString &power : slot.powers)
        frame += check.number(power, 3, 1, hostPowers, "电源号");
    return frame + u'\r';
}

} // namespace velmora
