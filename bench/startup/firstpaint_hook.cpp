// Preloaded (LD_PRELOAD) into a Qt program by bench-startup: when the
// program's first top-level window receives its first paint event, prints
// "firstpaint <CLOCK_MONOTONIC ns> <CPU ns used> <shared objects mapped>" on
// standard output and ends the process at once. The same hook goes into the console
// and into the bare window, so both are measured the same way.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <link.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

namespace {

int countObjects()
{
    int count = 0;
    dl_iterate_phdr(
        [](dl_phdr_info *, size_t, void *data) {
            ++*static_cast<int *>(data);
            return 0;
        },
        &count);
    return count;
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            timespec now{}, cpu{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            const auto ns = [](const timespec &t) { return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec; };
            std::printf("firstpaint %lld %lld %d\n", ns(now), ns(cpu), countObjects());
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }
};

void install() { QCoreApplication::instance()->installEventFilter(new FirstPaint); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
