#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace velmora::test {

// What `attempt` returns when run as the user nobody (uid and gid 65534): as
// root, in a child process that gives up root first; as anyone else, here.
// Rights checks cannot be seen as root, who may read and write anything.
inline QString asNobody(const std::function<QString()> &attempt)
{
    if (::getuid() != 0)
        return attempt();
    int fds[2];
    if (::pipe(fds) != 0)
        return QStringLiteral("<no pipe>");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        int rc = 1;
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            const QByteArray text = attempt().toUtf8();
            rc = ::write(fds[1], text.constData(), text.size()) == text.size() ? 0 : 1;
        }
        ::_exit(rc);
    }
    ::close(fds[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return QString::fromUtf8(text);
}

} // namespace velmora::test
