#pragma once

#include <QString>

#include <vector>

namespace velmora {

// A Windows initialisation file (config.ini), read the way Windows reads it:
// section and key names match without regard to letter case, the first
// matching section and the first matching key in it win, values lose their
// surrounding whitespace and one pair of surrounding quotes, and lines that
// start with ';' are comments. The file may be UTF-8 (with or without BOM),
// UTF-16 with BOM, or GBK/GB18030 as Chinese Windows editors write it. Lines
// have no length limit.
class IniFile {
public:
    // Reads the whole file now; a missing or unreadable file reads as empty.
    explicit IniFile(const QString &path);

    bool exists() const { return exists_; }
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;

    // The file's bytes as text, by the encoding rules above.
    static QString decode(const QByteArray &bytes);

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    void parse(const QString &text);

    bool exists_ = false;
    std::vector<Section> sections_;
};

} // namespace velmora
