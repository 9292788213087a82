#include "shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include <atomic>

namespace velmora {

namespace {

class DesktopShell : public Shell {
public:
    void startProgram(const QString &path) override { QProcess::startDetached(path, {}); }
    void openAddress(const QString &address) override
    {
        // A bare "www.…" is a web address, as the shell reads it.
        QUrl url(address);
        if (url.scheme().isEmpty())
            url = QUrl::fromUserInput(address);
        QDesktopServices::openUrl(url);
    }
};

DesktopShell desktop;
std::atomic<Shell *> current{&desktop};

} // namespace

Shell &shell() { return *current.load(); }

void setShell(Shell *s) { current.store(s ? s : &desktop); }

} // namespace velmora
