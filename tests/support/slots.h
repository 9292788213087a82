#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace velmora::test {

// A time slot as the editor stores it, for fixtures.
struct SlotPlan {
    QString program = "01";
    QString name = "早操";
    QString start = "08:20";
    QString end = "08:40";
    QString loop = "否";
    QStringList weekdays = {"星期一"};
    QStringList zones = {};
    QStringList powers = {};
    // Source ID and item number.
    std::vector<std::pair<QString, QString>> sources = {};
    // Source routed to each output "01" … "16"; missing ones are "00".
    QStringList routing = {};
    QStringList playlist = {};
};

// Writes the slot through the slot store on dm1 and returns its ID.
int addSlot(const SlotPlan &slot);

} // namespace velmora::test
