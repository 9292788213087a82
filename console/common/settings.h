#pragma once

#include <QString>

namespace velmora {

// The key of DB.MDB. Taken from VELMORA_DB_PASSWORD, with the delivered
// database's key as the default. Never log it or show it.
QString DatabasePassword();

} // namespace velmora
