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

// Bidi embeddings, overrides, isolates and marks, zero-width characters and
// the like: invisible, yet they reorder or hide what is shown beside them.
bool isFormat(char32_t c) { return QChar::category(c) == QChar::Other_Format; }

} // namespace

int nameLength(const QString &name) { return static_cast<int>(name.toUcs4().size()); }

QString nameRefusal(const QString &name, const NameRule &rule)
{
    const QString what = QString::fromUtf8(rule.what);
    for (const uint c : name.toUcs4()) {
        if (isControl(char32_t(c)))
            return what + QStringLiteral("不能含有换行、制表符等控制字符，请重新输入！");
        if (isFormat(char32_t(c)))
            return what + QStringLiteral("不能含有文字方向控制符等不可见的格式字符，请重新输入！");
    }
    if (nameLength(name) > rule.maxLength)
        return what + QStringLiteral("最多%1个字符，请缩短后再保存！").arg(rule.maxLength);
    return {};
}

QString withoutControls(const QString &text)
{
    QString kept;
    for (const uint u : text.toUcs4()) {
        const char32_t c = u;
        if (c == U'\t' || c == U'\n' || c == U'\r')
            kept += u' ';
        else if (!isControl(c) && !isFormat(c))
            kept += QString::fromUcs4(&c, 1);
    }
    return kept;
}

QString escapedControls(const QString &text, const QString &keep)
{
    QString shown;
    for (const uint u : text.toUcs4()) {
        const char32_t c = u;
        const QString one = QString::fromUcs4(&c, 1);
        if ((isControl(c) || isFormat(c)) && !keep.contains(one))
            shown += u < 0x100 ? QStringLiteral("\\x%1").arg(u, 2, 16, QChar(u'0'))
                               : QStringLiteral("\\u%1").arg(u, 4, 16, QChar(u'0'));
        else
            shown += one;
    }
    return shown;
}

} // namespace velmora
