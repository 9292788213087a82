// velmora-hostsim [--link PATH]: a broadcast host on a pseudo-terminal, for
// tests, demos and training. It prints the console side of the line (and
// links PATH to it), then one line per command it receives:
//   <ms since start> <command> OK | ERROR <what is malformed> [TOO SOON (...)]
// Lines typed on stdin control it: alarm NNN, raw HEX, state, programs, quit.
// It ends when its standard input closes (the terminal went away).
#include "hostsimmodel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

using namespace velmora::hostsim;

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

void print(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
    if (!text.endsWith(u'\n'))
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

void usage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: velmora-hostsim [--link PATH]\n"
                 "\n"
                 "Plays the broadcast host of the Velmora console on a pseudo-terminal. Prints\n"
                 "the console's side of the line, then one line per command received:\n"
                 "  <ms since start> <command> OK | ERROR <what is malformed> [TOO SOON (...)]\n"
                 "Point the console at the line with VELMORA_COM1=PATH, or with COM1=PATH in\n"
                 "section [SerialPorts] of its config.ini.\n"
                 "\n"
                 "  --link PATH  also make PATH a symbolic link to the console's side\n"
                 "  --help       show this text\n"
                 "\n"
                 "Lines typed on standard input:\n"
                 "  alarm NNN    send the fire alarm frame XNNN and a carriage return\n"
                 "  raw HEX ...  send any bytes (raw 58 30 30 35 0d)\n"
                 "  state        print what the host holds\n"
                 "  programs     print the stored programs\n"
                 "  quit         end the simulator\n"
                 "\n"
                 "It also ends when its standard input closes.\n");
}

void help()
{
    print(QStringLiteral("# commands: alarm NNN (sends XNNN and a carriage return) | raw HEX (sends any bytes) |\n"
                         "#           state | programs | quit"));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) == 0)
                return false;
        } else {
            return false;
        }
    }
    return true;
}

class Simulator {
public:
    int run(const QString &linkPath);

private:
    bool openLine();
    void readLine();
    void readStdin();
    void handleInput(const QString &line);
    void send(const QByteArray &bytes);
    qint64 nowMs() const { return since_.elapsed(); }

    int master_ = -1;
    // Our own descriptor on the console side keeps the line alive while the
    // console closes and reopens it (otherwise the master reads EIO).
    int keepSlave_ = -1;
    QString slavePath_;
    QElapsedTimer since_;
    CommandSplitter splitter_;
    Session session_;
    QByteArray stdinBuffer_;
    bool quit_ = false;
};

bool Simulator::openLine()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        return false;
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        return false;
    slavePath_ = QString::fromLocal8Bit(name);
    keepSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keepSlave_ < 0)
        return false;
    // Raw until the console sets the line up itself: no echo, no CR to LF.
    termios tio{};
    if (tcgetattr(keepSlave_, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(keepSlave_, TCSANOW, &tio);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return true;
}

void Simulator::readLine()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0) {
            for (const CommandSplitter::Command &c : splitter_.feed(QByteArray(chunk, n), nowMs()))
                print(session_.handle(c));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;  // EAGAIN, or EIO in the moment no side is open
    }
}

void Simulator::send(const QByteArray &bytes)
{
    if (writeAll(master_, bytes))
        print(QStringLiteral("# sent \"%1\" (%2 bytes)").arg(printable(bytes)).arg(bytes.size()));
    else
        print(QStringLiteral("# could not send \"%1\"").arg(printable(bytes)));
}

void Simulator::handleInput(const QString &line)
{
    const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    const QString verb = words[0].toLower();
    const QString rest = line.simplified().section(u' ', 1);
    if (verb == QLatin1String("alarm")) {
        if (rest.isEmpty() || rest.contains(u' '))
            print(QStringLiteral("# usage: alarm NNN (e.g. alarm 005)"));
        else
            send("X" + rest.toLatin1() + "\r");
    } else if (verb == QLatin1String("raw")) {
        if (const auto bytes = parseHex(rest))
            send(*bytes);
        else
            print(QStringLiteral("# usage: raw HEX (e.g. raw 58 30 30 35 0d)"));
    } else if (verb == QLatin1String("state")) {
        print(session_.model().stateText(nowMs()) + session_.model().programsText());
    } else if (verb == QLatin1String("programs")) {
        print(session_.model().programsText());
    } else if (verb == QLatin1String("quit") || verb == QLatin1String("exit")) {
        quit_ = true;
    } else {
        help();
    }
}

void Simulator::readStdin()
{
    char chunk[1024];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR)
        return;
    if (n < 0 && errno == EAGAIN)
        return;
    if (n <= 0) {
        // The terminal went away (or the input was a file): nobody can
        // control the simulator any more, so it ends after a last line.
        if (!stdinBuffer_.isEmpty())
            handleInput(QString::fromLocal8Bit(stdinBuffer_));
        stdinBuffer_.clear();
        if (!quit_)
            print(QStringLiteral("# standard input closed: ending"));
        quit_ = true;
        return;
    }
    stdinBuffer_.append(chunk, n);
    qsizetype newline;
    while ((newline = stdinBuffer_.indexOf('\n')) >= 0) {
        const QByteArray line = stdinBuffer_.left(newline);
        stdinBuffer_.remove(0, newline + 1);
        handleInput(QString::fromLocal8Bit(line));
        if (quit_)
            return;
    }
}

int Simulator::run(const QString &linkPath)
{
    if (!openLine()) {
        std::fprintf(stderr, "velmora-hostsim: cannot make a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const QByteArray link = linkPath.toLocal8Bit();
    const QByteArray target = slavePath_.toLocal8Bit();
    if (!linkPath.isEmpty()) {
        struct stat st {};
        if (::lstat(link.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                std::fprintf(stderr, "velmora-hostsim: %s exists and is not a link; not replacing it\n",
                             link.constData());
                return 2;
            }
            ::unlink(link.constData());
        }
        if (::symlink(target.constData(), link.constData()) != 0) {
            std::fprintf(stderr, "velmora-hostsim: cannot link %s: %s\n", link.constData(), std::strerror(errno));
            return 1;
        }
    }
    since_.start();
    print(QStringLiteral("# velmora-hostsim: serial line at %1").arg(slavePath_));
    if (!linkPath.isEmpty())
        print(QStringLiteral("# linked %1 -> %2").arg(linkPath, slavePath_));
    help();

    while (!quit_ && !stopRequested) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        const int ready = ::poll(fds, 2, 1000);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN)
            readLine();
        else if (fds[0].revents & (POLLHUP | POLLERR))
            ::usleep(100 * 1000);  // nobody on the line just now; don't spin
        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
            readStdin();
    }
    if (!splitter_.pending().isEmpty())
        print(QStringLiteral("# unterminated at the end: \"%1\"").arg(printable(splitter_.pending())));
    if (!linkPath.isEmpty()) {
        char points[256] = {};
        const ssize_t n = ::readlink(link.constData(), points, sizeof points - 1);
        if (n > 0 && QByteArray(points, n) == target)
            ::unlink(link.constData());
    }
    ::close(keepSlave_);
    ::close(master_);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    QString linkPath;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--link") && i + 1 < args.size()) {
            linkPath = args[++i];
        } else {
            const bool asked = args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h");
            usage(asked ? stdout : stderr);
            return asked ? 0 : 2;
        }
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    return Simulator().run(linkPath);
}
