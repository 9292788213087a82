#include "zonestate.h"

#include "data/dm.h"

namespace velmora {

bool zonesBeingCalled(Tdm1 &dm)
{
    return !dm.connection().query("SELECT ID FROM 分区设置 WHERE 状态 = '2'", {}).rows.empty();
}

} // namespace velmora
