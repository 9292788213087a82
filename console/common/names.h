#pragma once

#include <QString>

namespace velmora {

// What an operator may store as a name: short enough for the widgets that
// show it, and no control characters (a line break or tab in an alias breaks
// buttons, lists and the slot frame's neighbours alike). Every window that
// stores an alias, a slot name or a user name asks this one rule.
struct NameRule {
    const char *what;  // the kind of name, as the message calls it
    int maxLength;     // in characters
};

// Aliases of zones, power circuits, channels, sources, monitors, volume
// controllers, alarm inputs and programs.
inline constexpr NameRule kAliasRule{"别名", 16};
inline constexpr NameRule kSlotNameRule{"时间段名", 32};
inline constexpr NameRule kUserNameRule{"用户名", 16};

// Characters as the operator counts them (a character beyond the BMP is one).
int nameLength(const QString &name);

// Empty when `name` may be stored under `rule`, otherwise the sentence that
// tells the operator why not. An empty name passes: whether one is allowed
// is the caller's own rule.
QString nameRefusal(const QString &name, const NameRule &rule);

} // namespace velmora
