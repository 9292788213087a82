#pragma once

#include <QString>

namespace velmora {

class Tdm1;

// The writer of the operation log (用户操作记录).
class OperationLogStore {
public:
    explicit OperationLogStore(Tdm1 &dm);

    // One row: who, the day ("yyyy-MM-dd") and what.
    void add(const QString &user, const QString &date, const QString &text);

private:
    Tdm1 &dm_;
};

} // namespace velmora
