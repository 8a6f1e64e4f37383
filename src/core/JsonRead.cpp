#include "core/JsonRead.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace drav {

nlohmann::json parseJson(std::string_view text) { return nlohmann::json::parse(text); }

nlohmann::json parseJsonOrDiscarded(std::string_view text) {
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

namespace {
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
}  // namespace

// A present value of the wrong type keeps the default: data files from outside must
// not be able to end the program with a type error.
bool readJsonBool(const nlohmann::json& object, const char* key, bool def) {
    const auto* v = member(object, key);
    return v && v->is_boolean() ? v->get<bool>() : def;
}

std::string readJsonString(const nlohmann::json& object, const char* key, const std::string& def) {
    const auto* v = member(object, key);
    return v && v->is_string() ? v->get<std::string>() : def;
}

float readJsonFloat(const nlohmann::json& object, const char* key, float def) {
    const auto* v = member(object, key);
    return v && v->is_number() ? v->get<float>() : def;
}

int readJsonInt(const nlohmann::json& object, const char* key, int def) {
    const auto* v = member(object, key);
    if (!v || !v->is_number()) return def;
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    // Whole numbers are taken exactly: going through a 32-bit float would change
    // every integer above 16777216 (ids, prices, seeds). Values beyond int's range
    // are clamped, since converting them would be undefined.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        return u > std::uint64_t(hi) ? hi : static_cast<int>(u);
    }
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        return i > hi ? hi : i < lo ? lo : static_cast<int>(i);
    }
    // Fractions are truncated toward zero: 2.9 reads as 2, -2.9 as -2.
    const double d = v->get<double>();
    if (!std::isfinite(d)) return def;
    if (d >= 2147483647.0) return hi;
    if (d <= -2147483648.0) return lo;
    return static_cast<int>(d);
}

}  // namespace drav
