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
    // A file that is no regular one or far too large for a config.ini is
    // not read at all (see safefile.h).
    explicit IniFile(const QString &path);

    bool exists() const { return exists_; }
    // Empty, or the sentence that says why an existing file was not read.
    const QString &refusal() const { return refusal_; }
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;

    // The file's bytes as text, by the encoding rules above.
    static QString decode(const QByteArray &bytes);

    // Sets `key` of `section` in the file at `path` to `value`, keeping
    // everything else as it was: other lines, comments, the encoding and the
    // line ends. The first matching key of the first matching section is
    // replaced; a missing key goes at the end of its section, a missing
    // section (or file) at the end. The file is replaced in one step where
    // its folder allows. Throws std::runtime_error naming the file and the
    // system's reason when it cannot be written.
    static void writeString(const QString &path, const QString &section, const QString &key, const QString &value);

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
    QString refusal_;
    std::vector<Section> sections_;
};

} // namespace velmora
