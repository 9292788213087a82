// The one rule for names an operator stores: a length fitting the widgets
// and no control characters.
#include "common/names.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(nameRefusal(c.name, c.rule), c.refusal);
    }
}

} // namespace
