#pragma once
// The game's randomness: a Mersenne-twister generator with the few distributions the
// game draws from. Draw sequences follow the standard library in use; the game only
// relies on the same seed giving the same sequence within one build.
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Random {
public:
    // Seeded by makeRandomSeed() (one read per construction, so hot loops reuse an
    // instance).
    Random();
    explicit Random(std::uint32_t seedValue);

    // Re-seeds the engine the standard way. The distributions keep their state: the
    // normal distribution may still hold the second value of its last pair.
    void seed(std::uint32_t v);

    // a + (b - a) x u with u in [0, 1), computed in double (the float version rounds
    // the result, so it may reach b).
    float uniformReal(float a, float b);
    double uniformRealDouble(double a, double b);
    // a + (k mod (b - a + 1)), k a draw in [0, 16777215]. a == b returns a without
    // drawing; b < a also returns a (an empty range never divides by zero).
    std::int32_t uniformInt(std::int32_t a, std::int32_t b);
    // An index i drawn with probability weight[i] / sum. Negative and non-finite
    // weights count as 0; when no weight is positive every index is equally likely.
    // An empty list throws std::invalid_argument.
    std::int32_t weightedIndex(const std::vector<double>& weights);
    // One Poisson draw; 0 without drawing for a mean of 0 (or a negative or
    // non-finite one).
    std::int32_t poisson(double mean);
    // The open-ended percentile roll: 0..100, where a roll of 96 or more is followed,
    // when rerolls are allowed, by further rolls added on until one is below 96.
    std::int32_t rollOpenEndedPercent(bool allowRerolls);
    // A point at a uniform angle and a uniform distance in [0, radius) from the
    // centre, so points gather towards the centre.
    vec2 pointInCircle(float radius, float centreX, float centreY);

    // Standard normal draw (mean 0, deviation 1), and one with a mean and deviation.
    double normal();
    double normal(double mean, double deviation);
    // A raw draw of the integer distribution, in [0, 16777215].
    std::int32_t drawInt24();
    // A draw of the [0, 1) distribution.
    double drawUnit();

    std::mt19937& engine() { return engine_; }

private:
    std::mt19937 engine_;
    std::normal_distribution<double> normal_{0.0, 1.0};
    std::uniform_real_distribution<double> unit_{0.0, 1.0};
    std::uniform_int_distribution<std::int32_t> int24_{0, 16777215};
};

// The open-ended percentile roll over any source of draws in [0, 16777215];
// Random::rollOpenEndedPercent feeds it from its integer distribution.
template <class Draw>
std::int32_t rollOpenEndedPercentWith(bool allowRerolls, Draw&& draw) {
    std::int32_t r = std::int32_t(draw() % 101);
    if (r < 96 || !allowRerolls) return r;
    for (;;) {
        const std::int32_t b = std::int32_t(draw() % 101);
        r += b;
        if (b < 96) return r;
    }
}

// The game's shared generator. The game object installs its own at start-up; until
// then (and in tests) a process-wide instance made on first use answers.
Random& sharedRandom();
// Makes the given generator the shared one (null returns to the built-in instance).
// The caller keeps ownership and must uninstall it before destroying it.
void setSharedRandom(Random* random);

// The generator the fighter renderer re-seeds before each use so that its choices
// repeat for the same fighter and game hour.
Random& fighterRendererRandom();

// One full 32-bit output of a fresh twister seeded from the random device; while a
// fixed seed is set, the next output of one twister seeded with it instead.
std::uint32_t makeRandomSeed();
// Makes every seed the game would take from the system repeat a given run (the
// end-to-end tests replay a game this way); nullopt returns to the random device.
void fixRandomSeeds(std::optional<std::uint32_t> seed);
// The value of the environment variable DRAV_SEED when it holds a whole number
// (0 to 4294967295), else nullopt.
std::optional<std::uint32_t> fixedSeedFromEnvironment();

// The C library's rand() modulo n; 0 when n is 0.
std::int32_t randomBelow(std::int32_t n);

}  // namespace drav
