#pragma once

#include <QString>

namespace velmora {

class Tdm1;

// The writer of the operation log (用户操作记录).
class OperationLogStore {
public:
    explicit OperationLogStore(Tdm1 &dm);

    // One row: who, the day ("yyyy-MM-dd"), what, and the time of day
    // ("HH:MM:SS").
    void add(const QString &user, const QString &date, const QString &text, const QString &time);

private:
    Tdm1 &dm_;
};

} // namespace velmora
