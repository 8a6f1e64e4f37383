#include "core/JsonRead.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace drav {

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
    const float f = v->get<float>();
    if (!std::isfinite(f)) return def;
    // Clamp before converting: a float outside int's range is undefined to convert.
    if (f >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}

}  // namespace drav
