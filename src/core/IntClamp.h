#pragma once
// Conversions to int32 that never overflow: data files and formulas can produce any
// double, and an out-of-range cast is undefined behaviour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace drav {

// A whole double limited to the int32 range; NaN gives 0.
inline std::int32_t clampToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
// Rounds to the nearest integer, halves away from zero, limited to the int32 range
// (NaN gives 0).
inline std::int32_t roundToInt32(double value) { return clampToInt32(std::round(value)); }
// Truncates toward zero, limited to the int32 range (NaN gives 0).
inline std::int32_t truncToInt32(double value) { return clampToInt32(std::trunc(value)); }
// A 64-bit sum limited to the int32 range.
inline std::int32_t saturateToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
inline std::int32_t clampToInt32(std::int64_t v) { return saturateToInt32(v); }

}  // namespace drav
