#pragma once

#include "control/media.h"

#include <QTest>

namespace velmora::test {

// `path` plays on `media`, and still plays a moment later (the engine may
// take a while to start, the machine may be slow).
inline bool keepsPlaying(Media &media, const QString &path)
{
    const auto now = [&] { return media.URL() == path && media.playState() == Media::Playing; };
    if (!QTest::qWaitFor(now, 10000))
        return false;
    QTest::qWait(300);
    return QTest::qWaitFor(now, 3000);
}

} // namespace velmora::test
