#pragma once

namespace velmora {

class Tdm1;

// Whether a zone is being called (分区设置 状态 "2").
bool zonesBeingCalled(Tdm1 &dm);

} // namespace velmora
