#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
#include "fx/ParticleSystem.h"

namespace drav::fx {

// Makes a falling chip bounce on a floor row and die after a bounce or two. Runs
// after the system has moved the particle: each frame the particle is at or below
// the floor its vertical speed is halved and reversed; on the frame that finds more
// than `limit` earlier such frames the particle's age is set to its lifetime, so it
// is removed at the end of that frame (a limit of 1 removes it on its third frame on
// the floor).
class Bouncer : public ParticleUpdater {
public:
    Bouncer(float floor_, unsigned limit_) : floor(floor_), limit(limit_) {}
    void update(Particle& particle, float dt) override;

    float floor;           // map pixel row of the ground
    unsigned bounces = 0;  // frames seen at or below the floor
    unsigned limit;        // 1 or 2
};

}  // namespace drav::fx
