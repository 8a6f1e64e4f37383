#pragma once
// The generator drawn effects (particles) take their shared draws from.
namespace drav {

class Random;

// The shared generator (sharedRandom()), except while seeds are fixed
// (fixRandomSeeds), when it is one of its own, so that what the screen draws from
// frame to frame never changes a replayed game.
Random& effectsRandom();

}  // namespace drav
