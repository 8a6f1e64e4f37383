#pragma once
// Readers of optional JSON keys with a caller's default, used by every JSON loader.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace drav {

bool readJsonBool(const nlohmann::json& object, const char* key, bool def);
std::string readJsonString(const nlohmann::json& object, const char* key, const std::string& def);
float readJsonFloat(const nlohmann::json& object, const char* key, float def);
// Any JSON number: whole numbers exactly (clamped to int), fractions truncated
// toward zero.
int readJsonInt(const nlohmann::json& object, const char* key, int def);

}  // namespace drav
