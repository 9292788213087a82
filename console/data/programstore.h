#pragma once

#include "common/resourcelist.h"

#include <QString>

#include <vector>

namespace velmora {

class Tdm1;

// The eight broadcast programs (程序设置): their names and which one runs.
// The main window, the slot editor's program list and the alias window come
// here; the slots of a program are SlotStore's.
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

    // ID and name of every program, ordered by ID.
    std::vector<AliasRow> aliases();
    // Stores the name of program `id` as given, empty or not.
    void setAlias(const QString &id, const QString &alias);

private:
    Tdm1 &dm_;
};

} // namespace velmora
