/*
 * Gradient noise: each coordinate is split into a lattice cell wrapped to 0..255 and a fractional
 * offset, the permutation table hashes the cell's eight corners, and each corner's hash picks a
 * gradient whose product with the offset is blended by a smoothed weight per axis. fractal sums
 * eight such samples at doubling frequency and halving amplitude.
 */
#include "core/PerlinNoise.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace drav {

namespace {

// The quintic 6t^5 - 15t^4 + 10t^3, whose first and second derivatives are zero at t = 0 and t =
// 1, so values meet smoothly across cell edges.
double fade(double t) { return t * t * t * (t * (t * 6.0 - 15.0) + 10.0); }
double lerp(double t, double a, double b) { return a + t * (b - a); }

double grad(std::int32_t hash, double x, double y, double z) {
    // The low four bits of the hash choose which two offset components are summed and with which
    // signs.
    const std::int32_t h = hash & 15;
    const double a = h < 8 ? x : y;
    const double b = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -a : a) + ((h & 2) ? -b : b);
}

// floor(v) modulo 256 as a table index, and v's fractional part. Done in double so
// that coordinates beyond the int range do not overflow a conversion.
std::int32_t cellIndex(double v, double& frac) {
    const double f = std::floor(v);
    frac = v - f;
    double m = std::fmod(f, 256.0);
    // fmod keeps the sign of its operand: for v = -0.25, floor gives -1 and frac 0.75, fmod gives
    // -1, and the shift makes index 255.
    if (m < 0.0) m += 256.0;
    return std::int32_t(m);
}

}  // namespace

void PerlinNoise::initPermutation(std::uint32_t seed) {
    for (std::int32_t i = 0; i < 256; ++i) p[std::size_t(i)] = i;
    std::mt19937 engine(seed);
    std::shuffle(p.begin(), p.begin() + 256, engine);
    // The repeated half lets an index of up to 511 be read without wrapping.
    std::copy(p.begin(), p.begin() + 256, p.begin() + 256);
}

double PerlinNoise::noise(double x, double y, double z) const {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0;
    const std::int32_t X = cellIndex(x, x);
    const std::int32_t Y = cellIndex(y, y);
    const std::int32_t Z = cellIndex(z, z);
    const double u = fade(x), v = fade(y), w = fade(z);
    // Table entries are 0..255, so every index below stays within 0..511.
    const std::int32_t A = p[std::size_t(X)] + Y;
    const std::int32_t AA = p[std::size_t(A)] + Z;
    const std::int32_t AB = p[std::size_t(A + 1)] + Z;
    const std::int32_t B = p[std::size_t(X + 1)] + Y;
    const std::int32_t BA = p[std::size_t(B)] + Z;
    const std::int32_t BB = p[std::size_t(B + 1)] + Z;
    const auto P = [this](std::int32_t i) { return p[std::size_t(i)]; };
    return lerp(w,
                lerp(v, lerp(u, grad(P(AA), x, y, z), grad(P(BA), x - 1, y, z)),
                     lerp(u, grad(P(AB), x, y - 1, z), grad(P(BB), x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(P(AA + 1), x, y, z - 1), grad(P(BA + 1), x - 1, y, z - 1)),
                     lerp(u, grad(P(AB + 1), x, y - 1, z - 1), grad(P(BB + 1), x - 1, y - 1, z - 1))));
}

double PerlinNoise::fractal(double x, double y) const {
    double sum = 0.0;
    double amplitude = 1.0;
    for (int octave = 0; octave < 8; ++octave) {
        sum += noise(x, y, 0.0) * amplitude;
        x *= 2.0;
        y *= 2.0;
        amplitude *= 0.5;
    }
    return 0.5 + 0.5 * sum;
}

}  // namespace drav
