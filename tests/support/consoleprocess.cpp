#include "consoleprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace velmora::test {

QString placeProgram(const QString &program, const QString &folder)
{
    const QString placed = QDir(folder).filePath(QFileInfo(program).fileName());
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(placed).constData()) != 0)
        QFile::copy(program, placed);
    return placed;
}

std::vector<pid_t> childrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == parent)
            children.push_back(pid);
    }
    return children;
}

pid_t waitForChild(pid_t parent, pid_t other, int ms)
{
    QDeadlineTimer deadline(ms);
    do {
        for (pid_t child : childrenOf(parent))
            if (child != other)
                return child;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return 0;
}

bool waitForError(QProcess &process, QByteArray &seen, const QByteArray &text, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        seen += process.readAllStandardError();
        if (seen.contains(text))
            return true;
        if (deadline.hasExpired())
            return false;
        process.waitForReadyRead(static_cast<int>(std::min<qint64>(deadline.remainingTime(), 100)));
    }
}

Xvfb::Xvfb()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty())
        return;
    for (int n = 70; n < 100; ++n) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
            || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(program, {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("800x600x24")});
        if (!server_.waitForStarted(5000))
            return;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && server_.state() == QProcess::Running
               && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            QThread::msleep(20);
        if (server_.state() == QProcess::Running && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
            display_ = ":" + QByteArray::number(n);
            return;
        }
        // Another server took it meanwhile: the next one.
        server_.kill();
        server_.waitForFinished(3000);
    }
}

Xvfb::~Xvfb()
{
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000))
            server_.kill();
        server_.waitForFinished(3000);
    }
}

} // namespace velmora::test
