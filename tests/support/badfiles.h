#pragma once

// Files no reader may take, made under the name a reader looks for: a named
// pipe nobody writes to (opening it for reading would wait for ever), a link
// to /dev/zero (never ends), a folder, and a file one byte larger than its
// kind allows (sparse, so it costs no disk).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora::test {

enum class BadFile { Pipe, DevZero, Folder, Oversized };

inline const char *badFileName(BadFile bad)
{
    switch (bad) {
    case BadFile::Pipe:
        return "named pipe";
    case BadFile::DevZero:
        return "link to /dev/zero";
    case BadFile::Folder:
        return "folder";
    case BadFile::Oversized:
        return "oversized file";
    }
    return "";
}

inline const std::vector<BadFile> &allBadFiles()
{
    static const std::vector<BadFile> all{BadFile::Pipe, BadFile::DevZero, BadFile::Folder, BadFile::Oversized};
    return all;
}

// Replaces whatever is at `path` with `bad`; `limit` is the size its kind
// may have at most (an oversized file gets one byte more).
inline void makeBadFile(const QString &path, BadFile bad, qint64 limit = 0)
{
    const QByteArray name = QFile::encodeName(path);
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        ::unlink(name.constData());
    switch (bad) {
    case BadFile::Pipe:
        ASSERT_EQ(::mkfifo(name.constData(), 0660), 0) << path.toStdString();
        break;
    case BadFile::DevZero:
        ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0) << path.toStdString();
        break;
    case BadFile::Folder:
        ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
        break;
    case BadFile::Oversized: {
        ASSERT_GT(limit, 0);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0660);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::ftruncate(fd, limit + 1), 0);
        ::close(fd);
        break;
    }
    }
}

// Lets a reader stuck on a named pipe go after a few seconds (by opening
// the pipe's other end and closing it: the reader then sees its end), and
// says so, so a test fails instead of hanging. A reader that refuses the
// pipe returns long before.
class PipeWatch {
public:
    explicit PipeWatch(const QString &pipe, std::chrono::seconds patience = std::chrono::seconds(5))
        : pipe_(QFile::encodeName(pipe)), thread_([this, patience] {
              std::unique_lock lock(mutex_);
              if (cv_.wait_for(lock, patience, [this] { return done_; }))
                  return;
              stuck_ = true;
              while (!done_) {
                  const int fd = ::open(pipe_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                  if (fd >= 0)
                      ::close(fd);
                  cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return done_; });
              }
          })
    {
    }
    ~PipeWatch() { stop(); }
    // Whether the reader had to be let go.
    bool stuck()
    {
        stop();
        return stuck_;
    }

private:
    void stop()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    QByteArray pipe_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
    std::atomic<bool> stuck_{false};
    std::thread thread_;
};

} // namespace velmora::test
