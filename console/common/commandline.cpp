#include "commandline.h"

#include <cstdio>
#include <cstring>

namespace velmora {

bool printedHelp(int argc, char *argv[], const std::string &text)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(text.c_str(), stdout);
            return true;
        }
    }
    return false;
}

const char *installedDataFolder() { return VELMORA_DATA_FOLDER; }

const char *installedProgramFolder() { return VELMORA_INSTALL_FOLDER; }

} // namespace velmora
