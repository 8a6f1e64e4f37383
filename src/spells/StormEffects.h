#pragma once
// Layer: rules. Fire Storm and Ice Storm: a swirl of glowing motes over a square of
// 6 x 6 cells while every fighter in it is struck once, one after another, and the
// webs under the struck fighters burn or shatter.
#include <cstdint>
#include <vector>

#include "core/Geometry.h"
#include "fx/ParticleSystem.h"

namespace drav {

class Fighter;

namespace fx {

// Keeps a mote circling its spawn point: the integrated position is replaced by a
// point on the circle, so the particle's own velocity does nothing.
class StormParticleUpdater : public ParticleUpdater {
public:
    StormParticleUpdater(float radius, float centreX, float centreY, float angularSpeed)
        : radius(radius), centreX(centreX), centreY(centreY), angularSpeed(angularSpeed) {}
    void update(Particle& particle, float dt) override;

    float radius;        // pixels
    float centreX;       // the spawn point
    float centreY;
    float angularSpeed;  // radians per second
    float elapsed = 0.0f;
};

// The cells a storm at the target strikes, in order: of the 36 cells (x-3..x+2,
// y-3..y+2) row by row, each first cell of a fighter not met before, and each cell
// with a web.
std::vector<IntVector2> stormStruckCells(IntVector2 target);

// About 1440 motes over the storm's square (the pixel square 192 wide centred on
// (x * 32, y * 32)), flame or frost coloured by the spell.
void addStormMotes(ParticleSystem& system, std::uint32_t spellId, IntVector2 target);

// Fire Storm or Ice Storm at the target cell; the caster may be null (an item's
// storm): its damage then has no multiplier and no attacker.
void stormEffect(Fighter* caster, std::uint32_t spellId, IntVector2 target, std::int32_t level);

}  // namespace fx

// Fills the storm spell effect.
void installStormEffects();

}  // namespace drav
