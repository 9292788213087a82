#pragma once

#include "data/ids.h"

#include <QString>

#include <algorithm>

namespace velmora {

// The zone windows show the 128 zones as 4 pages of 32 buttons, P001 to
// P032; button b on page t stands for zone b + 32 × t.
inline constexpr int kZoneButtons = 32;
inline constexpr int kZonePages = 4;
inline constexpr int kZoneButtonColumns = 4;

inline int zoneNumber(int button, int page) { return button + kZoneButtons * page; }
inline QString zoneId(int button, int page) { return Id3(zoneNumber(button, page)); }

// The page after moving by `delta`; it never leaves 0 to 3.
inline int movedPage(int page, int delta) { return std::clamp(page + delta, 0, kZonePages - 1); }
// "上一页" is enabled from page 1 on, "下一页" up to page 2.
inline bool canGoUp(int page) { return page >= 1; }
inline bool canGoNext(int page) { return page <= kZonePages - 2; }

// What a zone button shows for its zone's 状态.
enum class ZonePicture { Off, On, Called, Unchanged };

inline ZonePicture pictureForState(const QString &state)
{
    if (state == QLatin1String("0"))
        return ZonePicture::Off;
    if (state == QLatin1String("1"))
        return ZonePicture::On;
    if (state == QLatin1String("2"))
        return ZonePicture::Called;
    return ZonePicture::Unchanged;
}

} // namespace velmora
