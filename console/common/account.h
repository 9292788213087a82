#pragma once

#include <QString>

#include <sys/types.h>

namespace velmora {

// The login name of `uid`, or its number when the user database has none.
QString userName(uid_t uid);

// What the administrator must do so that the current user may use the
// site's data: join the group velmora, then log in again.
QString joinVelmoraGroupAdvice();

} // namespace velmora
