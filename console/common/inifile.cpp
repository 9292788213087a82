#include "inifile.h"

#include <QFile>
#include <QStringDecoder>

namespace velmora {

namespace {

// Surrounding quotes go only when the same kind opens and closes the value.
QString stripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile::IniFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    exists_ = true;
    parse(decode(file.readAll()));
}

QString IniFile::decode(const QByteArray &bytes)
{
    // A byte order mark decides; the decoder drops it.
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: a file saved by a Chinese Windows editor (code page 936).
    // GB18030 is a superset of GBK and GB2312.
    QStringDecoder gb18030("GB18030");
    if (gb18030.isValid())
        return gb18030.decode(bytes);
    return text;
}

void IniFile::parse(const QString &text)
{
    Section *current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.lastIndexOf(u']');
            const QString name = (close > 0 ? line.mid(1, close - 1) : line.mid(1)).trimmed();
            sections_.push_back(Section{name, {}});
            current = &sections_.back();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before the first section and lines without '=' carry no value.
        if (current == nullptr || eq < 0)
            continue;
        current->entries.push_back(Entry{line.left(eq).trimmed(), stripQuotes(line.mid(eq + 1).trimmed())});
    }
}

QString IniFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    for (const Section &s : sections_) {
        if (s.name.compare(wantedSection, Qt::CaseInsensitive) != 0)
            continue;
        // Only the first section of that name counts, as on Windows.
        for (const Entry &e : s.entries) {
            if (e.key.compare(wantedKey, Qt::CaseInsensitive) == 0)
                return e.value;
        }
        return defaultValue;
    }
    return defaultValue;
}

} // namespace velmora
