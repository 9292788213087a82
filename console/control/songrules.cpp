#include "songrules.h"

#include <cmath>

namespace velmora {

bool songFinished(double duration, double position)
{
    return std::trunc(position) == std::trunc(duration - 1.0);
}

int nextSong(int selected, int count, bool loop)
{
    const int n = selected + 1;
    if (n < count)
        return n;
    // The last line has finished.
    return loop && count > 0 ? 0 : -1;
}

} // namespace velmora
