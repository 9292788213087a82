// The one rule for names an operator stores: a length fitting the widgets
// and no control characters.
#include "common/names.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

const QString kFormat = QStringLiteral("%1不能含有文字方向控制符等不可见的格式字符，请重新输入！");

TEST(NameRule, LengthAndControlCharacters)
{
    const QString sixteen = QString(16, QChar(u'区'));
    struct Case {
        const char *what;
        QString name;
        NameRule rule;
        QString refusal;
    };
    const Case cases[] = {
        {"empty passes", "", kAliasRule, ""},
        {"16 characters fit an alias", sixteen, kAliasRule, ""},
        {"17 do not", sixteen + "x", kAliasRule, "别名最多16个字符，请缩短后再保存！"},
        {"20 do not", QString(20, QChar(u'a')), kAliasRule, "别名最多16个字符，请缩短后再保存！"},
        {"32 fit a slot name", sixteen + sixteen, kSlotNameRule, ""},
        {"33 do not", sixteen + sixteen + "1", kSlotNameRule, "时间段名最多32个字符，请缩短后再保存！"},
        {"17 do not fit a user name", sixteen + "x", kUserNameRule, "用户名最多16个字符，请缩短后再保存！"},
        // A character outside the BMP is one character, not two.
        {"16 emoji fit", QString::fromUcs4(std::u32string(16, U'\U0001F525').c_str()), kAliasRule, ""},
        {"blanks and punctuation pass", " 一楼 (东) #1 ", kAliasRule, ""},
        {"line feed", "一楼\n东", kAliasRule, "别名不能含有换行、制表符等控制字符，请重新输入！"},
        {"tab", "一楼\t", kUserNameRule, "用户名不能含有换行、制表符等控制字符，请重新输入！"},
        {"carriage return", "\r", kSlotNameRule, "时间段名不能含有换行、制表符等控制字符，请重新输入！"},
        {"NUL", QString(QChar(0)) + "a", kAliasRule, "别名不能含有换行、制表符等控制字符，请重新输入！"},
        {"DEL", "a\x7f", kAliasRule, "别名不能含有换行、制表符等控制字符，请重新输入！"},
        {"C1 control", QString(QChar(0x85)), kAliasRule, "别名不能含有换行、制表符等控制字符，请重新输入！"},
        {"line separator", QString(QChar(0x2028)), kAliasRule, "别名不能含有换行、制表符等控制字符，请重新输入！"},
        // Both faults: the control character is named first.
        {"too long with a tab", QString(20, QChar(u'a')) + "\t", kAliasRule,
         "别名不能含有换行、制表符等控制字符，请重新输入！"},
        // Invisible characters that reorder or hide their neighbours.
        {"right-to-left override", QStringLiteral("东楼三\u202E火警"), kAliasRule, kFormat.arg("别名")},
        {"left-to-right embedding", QStringLiteral("\u202A一楼"), kAliasRule, kFormat.arg("别名")},
        {"pop directional formatting", QStringLiteral("一楼\u202C"), kSlotNameRule, kFormat.arg("时间段名")},
        {"right-to-left isolate", QStringLiteral("\u2067值班"), kUserNameRule, kFormat.arg("用户名")},
        {"pop directional isolate", QStringLiteral("值班\u2069"), kUserNameRule, kFormat.arg("用户名")},
        {"left-to-right mark", QStringLiteral("a\u200Eb"), kAliasRule, kFormat.arg("别名")},
        {"right-to-left mark", QStringLiteral("a\u200Fb"), kAliasRule, kFormat.arg("别名")},
        {"Arabic letter mark", QStringLiteral("a\u061Cb"), kNoteRule, kFormat.arg("备注")},
        {"zero-width space", QStringLiteral("a\u200Bb"), kNoteRule, kFormat.arg("备注")},
        {"byte order mark", QStringLiteral("\uFEFFa"), kAliasRule, kFormat.arg("别名")},
        {"escape in a note", QStringLiteral("国庆\x1b[2J"), kNoteRule, "备注不能含有换行、制表符等控制字符，请重新输入！"},
        {"bell in a note", QStringLiteral("国庆\a"), kNoteRule, "备注不能含有换行、制表符等控制字符，请重新输入！"},
        {"50 characters fit a note", QString(50, QChar(u'节')), kNoteRule, ""},
        {"51 do not", QString(51, QChar(u'节')), kNoteRule, "备注最多50个字符，请缩短后再保存！"},
        {"Arabic and Hebrew letters pass", QStringLiteral("\u0645\u05D0 一楼"), kAliasRule, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameRefusal(c.name, c.rule), c.refusal);
    }
}

// Text nobody typed (a calendar's summary) loses what the rule refuses; a
// terminal is shown it escaped.
TEST(NameRule, ControlsDroppedOrEscaped)
{
    struct Case {
        const char *what;
        QString text;
        QString dropped;
        QString escaped;
    };
    const Case cases[] = {
        {"plain", "国庆节 1", "国庆节 1", "国庆节 1"},
        {"escape sequence", "国庆\x1b[31m节", "国庆[31m节", "国庆\\x1b[31m节"},
        {"bell and delete", "a\a\x7f", "a", "a\\x07\\x7f"},
        {"line end and tab become blanks", "a\r\nb\tc", "a  b c", "a\\x0d\\x0ab\\x09c"},
        {"right-to-left override", "005区\u202E东楼", "005区东楼", "005区\\u202e东楼"},
        {"isolates and marks", "\u2066a\u2069\u200F\u061C", "a", "\\u2066a\\u2069\\u200f\\u061c"},
        {"beyond the BMP", QString::fromUcs4(U"\U0001F525\U000E0001"), QString::fromUcs4(U"\U0001F525"),
         QString::fromUcs4(U"\U0001F525") + "\\ue0001"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(withoutControls(c.text), c.dropped);
        EXPECT_EQ(escapedControls(c.text), c.escaped);
    }
    // A listing keeps its own tabs and line ends.
    EXPECT_EQ(escapedControls("a\tb\x1b\n", "\t\n"), "a\tb\\x1b\n");
}

} // namespace
