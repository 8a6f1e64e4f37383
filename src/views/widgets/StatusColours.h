#pragma once
// The colours of a character's condition, shared by the party panels' status
// letters and the exploration screen's status lines so the two always agree.
#include "core/Geometry.h"

namespace drav {

inline constexpr Color32 kStatusDeadGrey = 0xFF656565u;
inline constexpr Color32 kStatusWarningRed = 0xFFFF0000u;  // starving, hungry, bleeding
inline constexpr Color32 kStatusSatedGrey = 0xFFCECECEu;
inline constexpr Color32 kStatusHallucinationTeal = 0xFF009191u;
inline constexpr Color32 kStatusEnfeebledGrey = 0xFF808080u;
inline constexpr Color32 kStatusBurdenGrey = 0xFF717171u;

}  // namespace drav
