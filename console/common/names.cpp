#include "names.h"

#include <QList>

namespace velmora {

namespace {

bool isControl(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

int nameLength(const QString &name) { return static_cast<int>(name.toUcs4().size()); }

QString nameRefusal(const QString &name, const NameRule &rule)
{
    const QString what = QString::fromUtf8(rule.what);
    for (const uint c : name.toUcs4())
        if (isControl(char32_t(c)))
            return what + QStringLiteral("不能含有换行、制表符等控制字符，请重新输入！");
    if (nameLength(name) > rule.maxLength)
        return what + QStringLiteral("最多%1个字符，请缩短后再保存！").arg(rule.maxLength);
    return {};
}

} // namespace velmora
