#pragma once
// Improved gradient noise over a seeded permutation, used for battle-field terrain.
#include <array>
#include <cstdint>

namespace drav {

class PerlinNoise {
public:
    // The table of seed 0.
    PerlinNoise() { initPermutation(0); }
    explicit PerlinNoise(std::uint32_t seed) { initPermutation(seed); }

    // 0..255 shuffled by a twister seeded with the seed, then repeated in 256..511.
    // The same seed always gives the same table.
    void initPermutation(std::uint32_t seed);
    // Gradient noise, roughly in [-1, 1]; 0 at integer coordinates and for
    // coordinates that are not finite.
    double noise(double x, double y, double z) const;
    // Eight octaves at z = 0: 0.5 + 0.5 x the sum. Not normalised, so a result may
    // leave [0, 1]; callers compare it with thresholds.
    double fractal(double x, double y) const;

    const std::array<std::int32_t, 512>& permutation() const { return p; }

private:
    std::array<std::int32_t, 512> p{};
};

}  // namespace drav
