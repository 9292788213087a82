#pragma once

// The real console program in a folder of its own, as tests and benchmarks
// start it: its data folder is the folder it runs from.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <sys/types.h>
#include <vector>

namespace velmora::test {

// Puts the program file `program` into `folder` (a hard link, else a copy)
// and returns its path there.
QString placeProgram(const QString &program, const QString &folder);

// The processes whose parent is `parent`.
std::vector<pid_t> childrenOf(pid_t parent);

// Waits up to `ms` for a child of `parent` other than `other`; 0 without one.
pid_t waitForChild(pid_t parent, pid_t other, int ms);

// Waits up to `ms` for the error output of `process` to contain `text`.
bool waitForError(QProcess &process, QByteArray &seen, const QByteArray &text, int ms);

// An X server of its own (Xvfb) on a free display, for as long as it lives.
class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;

    // Empty when Xvfb is not installed or did not start.
    QByteArray display() const { return display_; }

private:
    QProcess server_;
    QByteArray display_;
};

} // namespace velmora::test
