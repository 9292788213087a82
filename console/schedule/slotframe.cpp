#include "slotframe.h"

#include "common/progress.h"
#include "data/dm.h"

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

[[noreturn]] void malformed(const QString &program, const QString &name, const QString &what)
{
    throw SlotFrameError(QStringLiteral("程序%1的时间段“%2”的%3不正确，无法同步到主机！").arg(program, name, what).toStdString());
}

QString hhmm(const QString &stored, const QString &program, const QString &name, const QString &what)
{
    QTime t = QTime::fromString(stored, QStringLiteral("H:mm"));
    if (!t.isValid())
        t = QTime::fromString(stored, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        malformed(program, name, what + "(" + stored + ")");
    return t.toString(QStringLiteral("HHmm"));
}

// Every numeric field of a frame is `width` ASCII digits: a wider or
// narrower value shifts every later field, and any other character is not a
// byte the host can read.
void requireDigits(const QString &value, int width, const QString &program, const QString &name, const QString &what)
{
    const bool digits = std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (value.size() != width || !digits)
        malformed(program, name, what + "(" + value + ")");
}

} // namespace

QString buildSlotFrame(const QString &slotId)
{
    Query &q2 = dm1->ADO2;
    Query &q3 = dm1->ADO3;
    dm1->OpenADO2("SELECT 段昵称, 程序ID, 开始时间, 结束时间 FROM 程序段设置 WHERE ID = ?", {slotId.toLongLong()});
    const QString program = q2.str("程序ID");
    const QString name = q2.str("段昵称");
    const QString start = q2.str("开始时间");
    const QString end = q2.str("结束时间");
    requireDigits(program, 2, program, name, "程序号");

    QString frame = "B" + program;
    dm1->OpenADO2("SELECT 星期 FROM 程序段星期 WHERE 程序段ID = ? ORDER BY rowid", {slotId});
    for (; !q2.eof(); q2.next())
        frame += hostWeekdayDigit(q2.str("星期"));
    setProgress(10);

    frame += "C" + hhmm(start, program, name, "开始时间") + hhmm(end, program, name, "结束时间") + "F";

    dm1->OpenADO2("SELECT 功放ID, 音源ID FROM 程序段通道 WHERE 程序段ID = ? ORDER BY 功放ID", {slotId});
    const int rows = q2.recordCount();
    std::array<bool, 17> described{};
    for (; !q2.eof(); q2.next()) {
        const QString input = q2.str("音源ID");
        requireDigits(input, 2, program, name, "输出" + q2.str("功放ID") + "的音源号");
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
        dm1->OpenADO3("SELECT 音源类型, 地址码 FROM 音源设置 WHERE ID = ?", {lookup});
        const QString type = frameSourceType(q3.str("音源类型"));
        QString address = q3.str("地址码");
        if (address.isEmpty())
            address = QStringLiteral("00");
        requireDigits(address, 2, program, name, "音源" + input + "的地址码");
        dm1->OpenADO3("SELECT 节目编号 FROM 程序段音源 WHERE 程序段ID = ? AND 音源ID = ?", {slotId, input});
        const QString item = q3.isEmpty() ? QStringLiteral("000") : q3.str("节目编号");
        requireDigits(item, 3, program, name, "音源" + input + "的节目编号");
        frame += input + type + address + item;
        advanceProgress(60 / rows);
    }

    // Zones and power circuits: three-digit IDs in the order read.
    auto appendIds = [&](Sql sql, const QString &column, const QString &what) {
        dm1->OpenADO2(sql, {slotId});
        for (; !q2.eof(); q2.next()) {
            requireDigits(q2.str(column), 3, program, name, what);
            frame += q2.str(column);
        }
    };
    frame += "G";
    appendIds("SELECT 分区ID FROM 程序段分区 WHERE 程序段ID = ? ORDER BY rowid", "分区ID", "分区号");
    setProgress(80);
    frame += "H";
    appendIds("SELECT 电源ID FROM 程序段电源 WHERE 程序段ID = ? ORDER BY rowid", "电源ID", "电源号");
    setProgress(90);
    return frame + u'\r';
}

} // namespace velmora
