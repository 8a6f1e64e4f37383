/*
 * Out-of-line helpers for the geometry header: reading a cell pair from JSON, thin float wrappers,
 * an angle kept non-negative, and colour jitter drawn only from the effects generator so that a
 * drawn colour never moves a rule's roll.
 */
#include "core/Geometry.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "core/JsonRead.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"

namespace drav {

IntVector2 readJsonIntVector2(const nlohmann::json& object) {
    return {readJsonInt(object, "X", 0), readJsonInt(object, "Y", 0)};
}

float ceilFloat(float v) { return std::ceil(v); }

float absFloat(float v) { return std::fabs(v); }

float angleOf(float y, float x) {
    float a = std::atan2(y, x);
    if (a < 0.0f) a += 6.28318f;
    return a;
}

Color32 jitterColor(std::int32_t rgb) {
    Random& random = effectsRandom();
    const auto jitter = [&](int shift) -> Color32 {
        const double moved = double((std::uint32_t(rgb) >> shift) & 0xFFu) + 14.0 * random.normal();
        // Truncated toward zero, then clamped (a NaN cannot come from a normal draw).
        const double truncated = std::trunc(moved);
        // Zero and negative values both land here, so a channel pushed below zero reads as 0.
        if (!(truncated > 0.0)) return 0;
        if (truncated > 255.0) return 255;
        return Color32(truncated);
    };
    // Three separate statements fix the draw order red, green, blue; inside a single expression
    // the order of the calls would be unspecified.
    const Color32 r = jitter(16);
    const Color32 g = jitter(8);
    const Color32 b = jitter(0);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

}  // namespace drav
