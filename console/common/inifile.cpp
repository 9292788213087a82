#include "inifile.h"

#include "safefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>
#include <stdexcept>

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

bool isSection(const QString &line) { return line.trimmed().startsWith(u'['); }

QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    const qsizetype close = t.lastIndexOf(u']');
    return (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
}

// The key of a "key=value" line; nothing for comments and other lines.
std::optional<QString> lineKey(const QString &line)
{
    const QString t = line.trimmed();
    const qsizetype eq = t.indexOf(u'=');
    if (t.isEmpty() || t.startsWith(u';') || eq < 0)
        return std::nullopt;
    return t.left(eq).trimmed();
}

[[noreturn]] void cannotWrite(const QString &path, const QString &why)
{
    throw std::runtime_error(QStringLiteral("无法写入 %1：%2").arg(path, why).toStdString());
}

// The bytes of `text` in the encoding the file came in.
QByteArray encodeLike(const QByteArray &original, const QString &text)
{
    if (const auto bom = QStringConverter::encodingForData(original)) {
        QStringEncoder encoder(*bom, QStringConverter::Flag::WriteBom);
        return encoder.encode(text);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    // The decoder works (and finds errors) only when its result is taken.
    [[maybe_unused]] const QString asUtf8 = utf8.decode(original);
    if (!utf8.hasError())
        return text.toUtf8();
    QStringEncoder gb18030("GB18030");
    if (gb18030.isValid())
        return gb18030.encode(text);
    return text.toUtf8();
}

} // namespace

IniFile::IniFile(const QString &path)
{
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = readCheckedFile(path, kConfigFile);
    } catch (const FileRefused &e) {
        if (e.problem() != FileProblem::Missing)
            refusal_ = e.explanation();
        return;
    }
    exists_ = true;
    parse(decode(bytes));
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

namespace velmora {

void IniFile::writeString(const QString &path, const QString &section, const QString &key, const QString &value)
{
    if (value.contains(u'\n') || value.contains(u'\r'))
        cannotWrite(path, QStringLiteral("值不能包含换行"));
    QByteArray original;
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
    {
        QFile file(path);
        if (file.exists()) {
            try {
                original = readCheckedFile(path, kConfigFile);
            } catch (const FileRefused &e) {
                cannotWrite(path, e.explanation());
            }
            permissions = file.permissions();
        }
    }
    const QString text = decode(original);
    const QString eol = text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    // Each line keeps its own "\r"; the text's final line end is kept apart.
    QStringList lines = text.split(u'\n');
    if (text.isEmpty() || text.endsWith(u'\n'))
        lines.removeLast();
    const QString cr = eol.size() == 2 ? QStringLiteral("\r") : QString();
    const QString entry = key + u'=' + value;

    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (isSection(lines[i]) && sectionName(lines[i]).compare(section.trimmed(), Qt::CaseInsensitive) == 0) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.back().trimmed().isEmpty())
            lines << cr;
        lines << u'[' + section + u']' + cr << entry + cr;
    } else {
        qsizetype end = start + 1;
        while (end < lines.size() && !isSection(lines[end]))
            ++end;
        bool replaced = false;
        for (qsizetype i = start + 1; i < end && !replaced; ++i) {
            const std::optional<QString> k = lineKey(lines[i]);
            if (k && k->compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
                lines[i] = entry + (lines[i].endsWith(u'\r') ? QStringLiteral("\r") : QString());
                replaced = true;
            }
        }
        if (!replaced) {
            qsizetype last = end - 1;
            while (last > start && lines[last].trimmed().isEmpty())
                --last;
            lines.insert(last + 1, entry + cr);
        }
    }
    QString out = lines.join(u'\n');
    out += lines.back().endsWith(u'\r') ? QStringLiteral("\n") : eol;

    QSaveFile file(path);
    // A folder the user may not write still lets a writable file be
    // rewritten in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        cannotWrite(path, file.errorString());
    const QByteArray bytes = encodeLike(original, out);
    if (file.write(bytes) != bytes.size() || !file.commit())
        cannotWrite(path, file.errorString());
    // A new file stays in the folder's group and out of others' reach; an
    // old one keeps its mode (not possible when rewritten in place by a
    // user who does not own it, who then needs no change).
    QFile::setPermissions(path, permissions);
}

} // namespace velmora
