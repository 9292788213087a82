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

private:
    const SlotFrameRows &slot_;
};

} // namespace

QString buildSlotFrame(const SlotFrameRows &slot)
{
    const FieldCheck check(slot);
    QString frame = "B" + check.digits(slot.program, 2, "程序号");
    for (const QString &weekday : slot.weekdays)
        frame += hostWeekdayDigit(weekday);
    frame += "C" + check.hhmm(slot.start, "开始时间") + check.hhmm(slot.end, "结束时间") + "F";

    std::array<bool, 17> described{};
    for (const auto &[output, input] : slot.routing) {
        check.digits(input, 2, "输出" + output + "的音源号");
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
        check.digits(address, 2, "音源" + input + "的地址码");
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
        frame += check.digits(zone, 3, "分区号");
    frame += "H";
    for (const QString &power : slot.powers)
        frame += check.digits(power, 3, "电源号");
    return frame + u'\r';
}

} // namespace velmora
