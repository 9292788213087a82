#pragma once

// The host's end of a real pseudo-terminal for the port tests: the console
// opens the slave side as COM1, the test reads and writes the master.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace velmora::test {

// Sets an environment variable for a scope and puts the old value back.
class EnvGuard {
public:
    EnvGuard(const char *name, const QByteArray &value);
    ~EnvGuard();
    EnvGuard(const EnvGuard &) = delete;
    EnvGuard &operator=(const EnvGuard &) = delete;

private:
    QByteArray name_;
    std::optional<QByteArray> old_;
};

class PtyLine {
public:
    PtyLine();
    ~PtyLine();
    PtyLine(const PtyLine &) = delete;
    PtyLine &operator=(const PtyLine &) = delete;

    QString slavePath() const { return slave_; }
    int masterFd() const { return master_; }

    // Everything that arrives within `ms` (reading stops early at `until`
    // carriage returns when that is not 0).
    QByteArray read(int ms, int untilCarriageReturns = 0);
    // Each chunk with the moment it arrived.
    struct Chunk {
        QByteArray bytes;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<Chunk> readChunks(int ms, int untilCarriageReturns);
    void write(const QByteArray &bytes);
    // The host goes away.
    void closeMaster();

private:
    int master_ = -1;
    QString slave_;
};

} // namespace velmora::test
