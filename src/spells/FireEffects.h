#pragma once
// Layer: rules. The two fire spells that act around the caster: Heatburst burns the
// eight cells around it, Flame Wave sweeps a three-cell front seven cells forward.
#include <array>
#include <cstdint>
#include <optional>

#include "core/Geometry.h"

namespace drav {
class Fighter;
}

namespace drav::fx {

class ParticleSystem;

// The step of a keypad direction (y grows downward); none for 5 or anything not 1-9.
std::optional<IntVector2> keypadStep(std::int32_t direction);
// The three offsets of Flame Wave's front for a keypad direction; none for a
// direction without a front (5, or anything not 1-9).
std::optional<std::array<IntVector2, 3>> flameWaveFront(std::int32_t direction);

// Flames fill the caster's surroundings; every fighter on the eight cells around it
// takes fire damage, one after another in random order.
void heatburstEffect(Fighter& caster, std::int32_t level);
// Three flames run seven cells from the caster in the keypad direction; each step
// of the front burns whoever stood there when the spell was cast. A direction
// without a front (5) casts nothing.
void flameWaveEffect(Fighter& caster, IntVector2 casterCell, std::int32_t direction, std::int32_t level);

}  // namespace drav::fx
