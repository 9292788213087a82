#pragma once

#include <QString>

#include <stdexcept>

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

// Builds the "B" frame of one slot, carriage return included, reading the
// slot through dm1's ADO2 and ADO3 (so a walk on ADO1 survives) and moving
// the progress bar. Throws SlotFrameError, before anything is sent, when a
// stored field does not have its width.
QString buildSlotFrame(const QString &slotId);

} // namespace velmora
