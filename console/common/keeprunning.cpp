#include "keeprunning.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace velmora {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A console that ran this long had settled: its end starts the backoff anew.
constexpr auto kSettled = 60s;

int signalPipe[2] = {-1, -1};

void onSignal(int number)
{
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

std::string now(const char *format)
{
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// To our own error output as far as it takes it now: a reader that stalls
// (a full pipe) must never stall the watcher; the log keeps what matters.
void passThrough(const char *bytes, size_t size)
{
    while (size > 0) {
        pollfd out{STDERR_FILENO, POLLOUT, 0};
        if (::poll(&out, 1, 0) <= 0 || !(out.revents & POLLOUT))
            return;
        const ssize_t n = ::write(STDERR_FILENO, bytes, std::min<size_t>(size, 512));
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

void say(const std::string &text)
{
    const std::string line = "velmora --keep-running: " + text + "\n";
    passThrough(line.data(), line.size());
}

// Opens `path` in the data folder for the watcher: a regular file, never
// through a link, created with the group's rights (the folder belongs to the
// group of the operators).
int openDataFile(const std::string &path, int flags)
{
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0660);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    // The umask would keep the group out.
    if (st.st_uid == ::geteuid() && (st.st_mode & 0660) != 0660)
        ::fchmod(fd, (st.st_mode & 07777) | 0660);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The database file of the folder, matched without regard to letter case as
// the console matches it.
std::string databaseFile(const std::string &folder)
{
    std::string found = folder + "DB.MDB";
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, "DB.MDB") == 0) {
                found = folder + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// Whether another program (a console started by hand, the backup tool)
// holds the database's lock now. The probe's descriptor is closed at once,
// before any console starts, so it never stands in a console's way.
bool databaseHeld(const std::string &folder)
{
    const int fd = ::open(databaseFile(folder).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false; // the console says what is wrong with it
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// The local X display the console was started for ($DISPLAY ":N" or
// ":N.S") no longer answers: the desktop session is over, and a console
// started now could show nothing. False when there is no such display.
bool displayGone()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || display[0] != ':')
        return false;
    const std::string number(display + 1, std::strcspn(display + 1, "."));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + number;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool refused = ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
                         && (errno == ENOENT || errno == ECONNREFUSED);
    ::close(fd);
    return refused;
}

// The child's error output: passed through to our own, its last lines kept.
struct ErrorOutput {
    int fd = -1;
    std::string partial;
};

class Watcher {
public:
    Watcher(std::string program, std::string folder) : program_(std::move(program)), folder_(std::move(folder)) {}

    int run();

private:
    bool start(const std::string &cause);
    // Serves the signals and the error output: with a child running, until
    // it has ended (ended by SIGTERM when the watcher is told to stop);
    // without one, until `until` or until told to stop.
    void serve(Clock::time_point until);
    void readErrors(ErrorOutput &out, bool keep);
    void keepLine(std::string line);
    void log(const std::string &text);
    void stopChild();

    std::string program_, folder_;
    pid_t child_ = -1;
    int status_ = 0;
    bool stopping_ = false;
    ErrorOutput current_;
    // Outputs of ended consoles still held open by a program they started.
    std::vector<ErrorOutput> old_;
    std::deque<std::string> lastLines_;
};

void Watcher::keepLine(std::string line)
{
    if (line.size() > 1000)
        line.resize(1000);
    lastLines_.push_back(std::move(line));
    while (lastLines_.size() > static_cast<size_t>(kKeptErrorLines))
        lastLines_.pop_front();
}

void Watcher::readErrors(ErrorOutput &out, bool keep)
{
    char buffer[4096];
    const ssize_t n = ::read(out.fd, buffer, sizeof buffer);
    if (n <= 0) {
        if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            ::close(out.fd);
            out.fd = -1;
        }
        return;
    }
    passThrough(buffer, static_cast<size_t>(n));
    if (!keep)
        return;
    out.partial.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = out.partial.find('\n')) != std::string::npos;) {
        keepLine(out.partial.substr(0, end));
        out.partial.erase(0, end + 1);
    }
    if (out.partial.size() > 4096) {
        keepLine(out.partial);
        out.partial.clear();
    }
}

void Watcher::log(const std::string &text)
{
    const std::string path = folder_ + kWatcherLogName;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kWatcherLogLimit)
        ::rename(path.c_str(), (path + ".1").c_str());
    const int fd = openDataFile(path, O_WRONLY | O_APPEND);
    if (fd < 0) {
        say("无法写入 " + path + "：" + std::strerror(errno));
        return;
    }
    const std::string entry = now("%Y-%m-%d %H:%M:%S ") + text + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, entry.data(), entry.size());
    ::close(fd);
}

bool Watcher::start(const std::string &cause)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    // Everything the child needs is made before the fork.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind(std::string(kRestartCauseVariable) + "=", 0) != 0)
            env.push_back(entry);
    }
    if (!cause.empty())
        env.push_back(std::string(kRestartCauseVariable) + "=" + cause);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = program_;
    char *argv[] = {program.data(), nullptr};

    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(program.c_str(), argv, envp.data());
        const char text[] = "velmora --keep-running: the console cannot be started\n";
        [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    if (current_.fd >= 0)
        old_.push_back(current_);
    current_ = {pipeFds[0], {}};
    lastLines_.clear();
    child_ = pid;
    return true;
}

void Watcher::stopChild()
{
    if (child_ > 0)
        ::kill(child_, SIGTERM);
}

void Watcher::serve(Clock::time_point until)
{
    const bool forChild = child_ > 0;
    Clock::time_point killAt = Clock::time_point::max();
    for (;;) {
        if (child_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(child_, &status, WNOHANG);
            if (r == child_) {
                child_ = -1;
                status_ = status;
                // What it wrote last is kept with its end.
                while (current_.fd >= 0) {
                    pollfd p{current_.fd, POLLIN, 0};
                    if (::poll(&p, 1, 0) <= 0)
                        break;
                    readErrors(current_, true);
                }
                if (!current_.partial.empty()) {
                    keepLine(current_.partial);
                    current_.partial.clear();
                }
            }
        }
        if (forChild ? child_ < 0 : (stopping_ || Clock::now() >= until))
            return;
        // A console that does not end on SIGTERM is ended.
        if (child_ > 0 && stopping_) {
            if (killAt == Clock::time_point::max())
                killAt = Clock::now() + 10s;
            else if (Clock::now() >= killAt)
                ::kill(child_, SIGKILL);
        }
        std::vector<pollfd> fds{{signalPipe[0], POLLIN, 0}};
        if (current_.fd >= 0)
            fds.push_back({current_.fd, POLLIN, 0});
        for (const ErrorOutput &o : old_)
            fds.push_back({o.fd, POLLIN, 0});
        int timeout = 1000;
        if (child_ < 0)
            timeout = static_cast<int>(std::clamp<long long>(
                std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count() + 1, 0, 1000));
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLIN) {
            char signals[64];
            const ssize_t n = ::read(signalPipe[0], signals, sizeof signals);
            for (ssize_t i = 0; i < n; ++i)
                if (signals[i] != SIGCHLD && !stopping_) {
                    stopping_ = true;
                    say(std::string("收到信号 ") + (sigabbrev_np(signals[i]) ? sigabbrev_np(signals[i]) : "?")
                        + "，结束控制台，不再重启。");
                    stopChild();
                }
        }
        if (current_.fd >= 0)
            readErrors(current_, true);
        for (ErrorOutput &o : old_) {
            pollfd p{o.fd, POLLIN, 0};
            if (::poll(&p, 1, 0) > 0)
                readErrors(o, false);
        }
        std::erase_if(old_, [](const ErrorOutput &o) { return o.fd < 0; });
    }
}

int Watcher::run()
{
    const std::string lockPath = folder_ + kWatcherLockName;
    const int lock = openDataFile(lockPath, O_RDWR);
    if (lock < 0) {
        say("无法打开锁文件 " + lockPath + "：" + std::strerror(errno));
        return 1;
    }
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
        say("已有一个 velmora --keep-running 在守护数据文件夹 " + folder_
            + " 的控制台，同一个数据库只能运行一个控制台，本次不再启动。");
        ::close(lock);
        return 1;
    }
    if (databaseHeld(folder_)) {
        say("数据库 " + databaseFile(folder_) + " 正被另一个控制台（或备份程序）使用，同一个数据库只能运行一个控制台，本次不再启动。");
        ::close(lock);
        return 1;
    }

    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGCHLD, SIGTERM, SIGHUP, SIGINT})
        ::sigaction(s, &action, nullptr);
    // A closed error output must not end the watcher (the console gets the
    // default back).
    ::signal(SIGPIPE, SIG_IGN);

    std::string cause;
    int crashesInARow = 0;
    for (;;) {
        // One console per database: while another program holds it (the
        // backup tool restoring), no console is started beside it.
        bool toldHeld = false;
        while (databaseHeld(folder_) && !stopping_) {
            if (!toldHeld)
                say("数据库正被另一个程序使用，等它结束后再启动控制台。");
            toldHeld = true;
            serve(Clock::now() + 1s);
        }
        if (stopping_)
            return 0;
        const auto startedAt = Clock::now();
        if (!start(cause)) {
            say(std::string("无法启动控制台：") + std::strerror(errno));
            status_ = W_EXITCODE(127, 0);
        } else {
            serve(Clock::time_point::max());
        }
        if (stopping_) {
            log("守护进程收到结束信号，控制台已结束，不再重启");
            return 0;
        }
        if (endedDeliberately(status_)) {
            log("控制台已正常退出，守护进程结束");
            return 0;
        }
        if (displayGone()) {
            log("控制台结束（" + describeEnd(status_) + "）时桌面会话已结束（显示 " + std::getenv("DISPLAY")
                + " 已不存在），不再重启");
            return 0;
        }
        if (Clock::now() - startedAt >= kSettled)
            crashesInARow = 0;
        ++crashesInARow;
        const auto delay = restartDelay(crashesInARow);
        cause = describeEnd(status_) + "，" + now("%Y-%m-%d %H:%M:%S");
        std::string entry = "控制台异常退出（" + cause + "），"
                            + (delay.count() == 0 ? std::string("立即") : std::to_string(delay.count() / 1000) + " 秒后")
                            + "自动重启（连续第 " + std::to_string(crashesInARow) + " 次）";
        say(entry);
        if (!lastLines_.empty()) {
            entry += "；控制台最后的错误输出：";
            for (const std::string &line : lastLines_)
                entry += "\n    " + line;
        }
        log(entry);
        serve(Clock::now() + delay);
        if (stopping_)
            return 0;
    }
}

} // namespace

std::string describeEnd(int waitStatus)
{
    if (WIFSIGNALED(waitStatus)) {
        const int s = WTERMSIG(waitStatus);
        const char *name = sigabbrev_np(s);
        return "被信号 " + std::to_string(s) + (name ? std::string(" (SIG") + name + ")" : std::string()) + " 终止";
    }
    if (WIFEXITED(waitStatus))
        return "退出码 " + std::to_string(WEXITSTATUS(waitStatus));
    return "状态 " + std::to_string(waitStatus);
}

bool endedDeliberately(int waitStatus) { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

std::chrono::milliseconds restartDelay(int crashesInARow)
{
    if (crashesInARow <= 1)
        return 0ms;
    if (crashesInARow == 2)
        return 2s;
    if (crashesInARow == 3)
        return 5s;
    return 30s;
}

int keepConsoleRunning(const std::string &program, const std::string &dataFolder)
{
    return Watcher(program, dataFolder).run();
}

} // namespace velmora
