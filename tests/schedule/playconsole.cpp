// velmora-playconsole: plays the console under the watcher in tests. Each
// start appends "<run> <monotonic ms> <cause>" to the file $PLAY_RECORD (the
// cause the watcher handed over, "-" for none), writes a line to its error
// output, and then does what line <run> of the file $PLAY_SCRIPT says:
// kill, segv, abort, exit1, exit0, or stay (until a signal ends it).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

int main()
{
    const char *script = std::getenv("PLAY_SCRIPT");
    const char *record = std::getenv("PLAY_RECORD");
    if (!script || !record)
        return 2;
    int run = 1;
    {
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            ++run;
    }
    std::vector<std::string> steps;
    {
        std::ifstream in(script);
        for (std::string line; std::getline(in, line);)
            steps.push_back(line);
    }
    const std::string step = run <= static_cast<int>(steps.size()) ? steps[run - 1] : "stay";
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *cause = std::getenv("VELMORA_RESTART_CAUSE");
    {
        std::ofstream out(record, std::ios::app);
        out << run << ' ' << (now.tv_sec * 1000LL + now.tv_nsec / 1000000) << ' ' << (cause ? cause : "-") << '\n';
    }
    std::fprintf(stderr, "play console run %d: %s\n", run, step.c_str());
    std::fflush(stderr);
    if (step == "kill")
        raise(SIGKILL);
    if (step == "segv") {
        // As the kernel ends a program that faults, whatever handler a
        // sanitizer installed.
        std::signal(SIGSEGV, SIG_DFL);
        raise(SIGSEGV);
    }
    if (step == "abort") {
        std::signal(SIGABRT, SIG_DFL);
        std::abort();
    }
    if (step == "exit1")
        return 1;
    if (step == "exit0")
        return 0;
    for (;;)
        pause();
}
