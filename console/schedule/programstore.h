#pragma once

#include <QString>

namespace velmora {

class Tdm1;

// The eight programs (程序设置) and the run settings the main window reads at
// start.
class ProgramStore {
public:
    explicit ProgramStore(Tdm1 &dm);
    // On the console's data module, dm1.
    ProgramStore();

    struct Program {
        QString id, name;
    };
    // Program `id`; both empty when there is none.
    Program program(const QString &id);

    // The program marked running (the lowest if several), empty for none.
    QString running();
    // Marks program `id` as the running one; empty marks none.
    void setRunning(const QString &id);

    // The stored alarm mode (运行设置报警模式).
    QString alarmMode();

private:
    Tdm1 &dm_;
};

} // namespace velmora
