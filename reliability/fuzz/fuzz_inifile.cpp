// libFuzzer target: the INI reader on any bytes. It must never crash, and
// what it reads back must not depend on how often it is asked.
#include "common/inifile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// One file per process, rewritten for every input: the reader takes a path.
// It lives in memory (/dev/shm) where there is one: on a disk file system
// each rewrite truncates and flushes blocks, and that took most of the time.
const std::string &scratchFile()
{
    static const std::string path = [] {
        std::string name = access("/dev/shm", W_OK) == 0 ? "/dev/shm/velmora-fuzz-ini-XXXXXX"
                                                          : "/tmp/velmora-fuzz-ini-XXXXXX";
        const int fd = mkstemp(name.data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(scratchFile().c_str()); });
        return name;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    FILE *f = std::fopen(scratchFile().c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);

    const velmora::IniFile ini(QString::fromStdString(scratchFile()));
    if (!ini.exists())
        std::abort();
    const QString text = velmora::IniFile::decode(bytes);

    // Ask for names taken from the input itself, so the fuzzer can steer
    // into matching sections and keys, and for the console's own ones.
    const QStringList lines = text.split(u'\n');
    const QString section = lines.value(0).section(u'[', 1).section(u']', 0, 0);
    const QString key = lines.value(1).section(u'=', 0, 0);
    const QString sentinel = QStringLiteral("\u0001default");
    for (const auto &[s, k] : {std::pair{section, key}, std::pair{QStringLiteral("web"), QStringLiteral("FeedBack")},
                               std::pair{QStringLiteral("About"), QStringLiteral("Caption")}}) {
        const QString first = ini.readString(s, k, sentinel);
        if (ini.readString(s, k, sentinel) != first)
            std::abort();
        // Letter case of ASCII names never matters.
        auto ascii = [](const QString &t) {
            return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x80; });
        };
        if (ascii(s) && ascii(k) && ini.readString(s.toUpper(), k.toLower(), sentinel) != first)
            std::abort();
    }
    return 0;
}
