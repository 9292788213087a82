#pragma once

#include <QString>

namespace velmora {

// The sixteen output boxes of the channel window, as other code reaches
// them: the schedule runner shows a slot's routing, instant broadcast routes
// its input. `output` is 1 … 16; other numbers are ignored.
class OutputBoxes {
public:
    virtual ~OutputBoxes() = default;
    // The box shows `input`; nothing is sent.
    virtual void showInput(int output, const QString &input) = 0;
    // The box shows `input`, then its change handler runs, which sends "J"
    // when the input is one the host understands. Errors reach the caller.
    virtual void routeInput(int output, const QString &input) = 0;
    virtual QString inputText(int output) const = 0;
};

} // namespace velmora
