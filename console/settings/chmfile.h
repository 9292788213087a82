#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chm_lib.h>

#include <vector>

namespace velmora {

// The CHM reader library, loaded on the first help request and kept for the
// whole run, so a console that never opens its help pays nothing for it.
class ChmLibrary {
public:
    // Loads it on the first call; later calls return the same one. Throws
    // with the "not installed" text when it cannot be loaded.
    static ChmLibrary &instance();
    // How many times the library was actually loaded (once per run).
    static int loads();
    // Tests point the loader at a library that does not exist; a loaded
    // library is let go, so the next request loads the named one.
    static void setLibraryName(const QString &name);

    // The library's entry points; only their types come from its header.
    decltype(&::chm_open) open = nullptr;
    decltype(&::chm_close) close = nullptr;
    decltype(&::chm_resolve_object) resolve = nullptr;
    decltype(&::chm_retrieve_object) retrieve = nullptr;
    decltype(&::chm_enumerate) enumerate = nullptr;

private:
    ChmLibrary() = default;
    static ChmLibrary *instancePointer();
    void *handle_ = nullptr;
};

// The texts of the help loader's two failures: no reader on this machine,
// and a help file at `path` that cannot be read.
QString helpNotInstalledText();
QString helpDamagedText(const QString &path);

// One entry of the help file's table of contents.
struct ChmTopic {
    QString name;
    QString local; // path inside the file, e.g. "/zones.html"
    std::vector<ChmTopic> children;
};

// A compiled HTML help file opened for reading.
class ChmFile {
public:
    // Throws with helpDamagedText() when the file is no help file, or one
    // whose first topic cannot be read (cut off, say).
    explicit ChmFile(const QString &path);
    ~ChmFile();
    ChmFile(const ChmFile &) = delete;
    ChmFile &operator=(const ChmFile &) = delete;

    // The object at `path` ("/a.html" or "a.html"); empty when missing.
    QByteArray read(const QString &path) const;
    bool contains(const QString &path) const;
    // Every object path in the file.
    QStringList paths() const;
    // The topic shown first, as a path inside the file: the file's default
    // topic, else the first entry of its contents.
    QString defaultTopic() const;
    const std::vector<ChmTopic> &contents() const { return contents_; }

    // The sitemap ("*.hhc") text parsed into topics.
    static std::vector<ChmTopic> parseSitemap(const QString &html);

private:
    void readSystem();

    struct chmFile *file_ = nullptr;
    QString contentsFile_;
    QString defaultTopic_;
    std::vector<ChmTopic> contents_;
};

} // namespace velmora
