#pragma once
// The generator of what is only drawn (particles, colour jitter, blood on the floor,
// which sample of a sound plays). The rules never draw from it and it never draws from
// theirs: how many frames the screen drew must not move a single roll, so that the same
// seed and the same input play the same game.
#include <cstdint>

namespace drav {

class Random;

// Its own generator, seeded from the random device, or from the fixed seed while seeds
// are fixed (fixRandomSeeds), without taking one of the seeds the rules replay.
Random& effectsRandom();
// A seed for another generator of drawn things (a particle system's own), taken from
// effectsRandom().
std::uint32_t effectsSeed();

}  // namespace drav
