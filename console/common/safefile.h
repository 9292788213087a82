#pragma once

#include "dialogs.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace velmora {

// Every file a program of ours reads is looked at before a byte is read: it
// is opened without waiting (a named pipe opened for reading would wait for
// a writer for ever) and what was opened is checked, not the name, so a file
// swapped after the look cannot slip through. Only a regular file of a sane
// size goes on: a pipe, a device (/dev/zero never ends), a folder or a file
// far larger than its kind ever is would freeze the reader or eat its memory.
struct FileKind {
    const char *what;   // the kind of file, as the message calls it
    qint64 mostBytes;   // 0: any size (the reader streams it)
};

inline constexpr FileKind kConfigFile{"配置文件", 1 << 20};
inline constexpr FileKind kCalendarFile{"日历文件", 16 << 20};
inline constexpr FileKind kImageFile{"图片文件", 8 << 20};
inline constexpr FileKind kHelpFile{"帮助文件", 64 << 20};
inline constexpr FileKind kPageFile{"网页文件", 4 << 20};
// Played or opened by a library that reads as it goes: only the type counts.
inline constexpr FileKind kMusicFile{"音乐文件", 0};
inline constexpr FileKind kDatabaseFile{"数据库文件", 0};

// Why a file may not be read.
enum class FileProblem { None, Missing, NoRights, Folder, NotRegular, TooLarge, Unreadable };

// A file refused: explanation() is one Chinese sentence naming the file and
// what to do, what() the system's words.
class FileRefused : public ExplainedError {
public:
    FileRefused(FileProblem problem, const QString &path, const FileKind &kind, const QString &systemText);
    FileProblem problem() const { return problem_; }
    QString explanation() const override { return explanation_; }

private:
    FileProblem problem_;
    QString explanation_;
};

// A file opened for reading and found usable; closed when it goes.
class CheckedFile {
public:
    // Throws FileRefused.
    CheckedFile(const QString &path, const FileKind &kind);
    ~CheckedFile();
    CheckedFile(const CheckedFile &) = delete;
    CheckedFile &operator=(const CheckedFile &) = delete;

    int fd() const { return fd_; }
    qint64 size() const { return size_; }
    // The whole file; refuses one that grew past its kind's limit meanwhile.
    QByteArray readAll();

private:
    QString path_;
    FileKind kind_;
    int fd_ = -1;
    qint64 size_ = 0;
};

// The whole file at `path`. Throws FileRefused.
QByteArray readCheckedFile(const QString &path, const FileKind &kind);

// What is wrong with the file at `path` for a reader that opens it itself
// (libmpv, chmlib, SQLite): FileProblem::None when it is a regular file
// within its kind's size. `refusal`, when given, gets the sentence.
FileProblem fileProblem(const QString &path, const FileKind &kind, QString *refusal = nullptr);

// Runs `work` on a thread of its own and returns once it is done, throwing
// what it threw. The calling thread waits meanwhile; on the main thread the
// wait serves the line and repaints like every wait, so a slow disk or a
// large file never keeps an alarm waiting.
void runAside(const std::function<void()> &work);

} // namespace velmora
