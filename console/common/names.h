#pragma once

#include <QString>

namespace velmora {

// What an operator may store as a name: short enough for the widgets that
// show it, no control characters (a line break or tab in an alias breaks
// buttons, lists and the slot frame's neighbours alike) and no invisible
// format characters (a right-to-left override turns "005区东楼" in the alarm
// caption around). Every window that stores an alias, a slot name, a user
// name or a special day's note asks this one rule.
struct NameRule {
    const char *what;  // the kind of name, as the message calls it
    int maxLength;     // in characters
};

// Aliases of zones, power circuits, channels, sources, monitors, volume
// controllers, alarm inputs and programs.
inline constexpr NameRule kAliasRule{"别名", 16};
inline constexpr NameRule kSlotNameRule{"时间段名", 32};
inline constexpr NameRule kUserNameRule{"用户名", 16};
// The note of a special day (the window's edit and the command line).
inline constexpr NameRule kNoteRule{"备注", 50};

// Characters as the operator counts them (a character beyond the BMP is one).
int nameLength(const QString &name);

// Empty when `name` may be stored under `rule`, otherwise the sentence that
// tells the operator why not. An empty name passes: whether one is allowed
// is the caller's own rule.
QString nameRefusal(const QString &name, const NameRule &rule);

// `text` without the characters the rule refuses, line breaks and tabs made
// blanks: for text the operator did not type (a calendar's summaries).
QString withoutControls(const QString &text);

// `text` with every character the rule refuses written as an escape ("\x1b",
// "\u202e"), so a terminal shows it instead of obeying it; `keep` are let
// through (the tab and line feed a listing is made of).
QString escapedControls(const QString &text, const QString &keep = {});

} // namespace velmora
