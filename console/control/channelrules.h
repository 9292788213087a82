#pragma once

#include <QString>

namespace velmora {

// The inputs the host understands in a "J" command: two ASCII digits from
// "00" (output off) to "16". A half-typed "1" would reach the host as the
// first digit of a longer number, so it is not one.
bool isRoutableInput(const QString &text);

// The volume a slider position stands for, as the host takes it: the
// magnitude in two digits ("00" at 0, "07" at -7, "79" at -79).
QString volumeText(int position);

} // namespace velmora
