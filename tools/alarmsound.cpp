// velmora-alarmsound FILE: writes the default alarm sound shipped beside the
// programs (run while building).
#include "siren.h"

#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: velmora-alarmsound FILE\n");
        return 2;
    }
    if (!velmora::writeSiren(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "velmora-alarmsound: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
