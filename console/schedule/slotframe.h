#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace velmora {

// A slot whose stored data cannot make a well-formed frame; what() names the
// program, the slot and the field.
class SlotFrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The host's weekday digit of a stored weekday name ("1" Monday … "7"
// Sunday), empty for any other text.
QString hostWeekdayDigit(const QString &weekday);
// The source type digit of a slot frame ("1" CD机 … "5" 麦克风, else "0").
QString frameSourceType(const QString &type);

// What one slot frame is made of, as stored (SlotStore::frameRows reads it).
struct SlotFrameRows {
    QString program, name, start, end;
    // 星期 of the slot's weekday rows, in the order read.
    QStringList weekdays;
    // 功放ID and 音源ID of the slot's routing rows, by 功放ID.
    std::vector<std::pair<QString, QString>> routing;
    // 音源ID and 节目编号 of the slot's source rows, in the order read; the
    // first row of a source counts.
    std::vector<std::pair<QString, QString>> items;
    // 音源类型 and 地址码 of every audio source, by ID.
    std::map<QString, std::pair<QString, QString>> sources;
    // 分区ID and 电源ID of its zone and power rows, in the order read.
    QStringList zones, powers;
};

// The "B" frame of one slot, carriage return included. Throws
// SlotFrameError when a stored field does not have its width.
QString buildSlotFrame(const SlotFrameRows &slot);

} // namespace velmora
