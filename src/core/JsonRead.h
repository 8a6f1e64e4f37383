#pragma once
// Readers of optional JSON keys with a caller's default, used by every JSON loader.
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace drav {

// Every JSON text the game and its tools read is parsed here, so the parser is
// compiled once rather than in each reader (it is the costliest template the
// sanitizer build instantiates). Throws nlohmann::json::parse_error as
// nlohmann::json::parse does.
nlohmann::json parseJson(std::string_view text);
// The same without exceptions: a value that is_discarded() when the text is not JSON.
nlohmann::json parseJsonOrDiscarded(std::string_view text);

bool readJsonBool(const nlohmann::json& object, const char* key, bool def);
std::string readJsonString(const nlohmann::json& object, const char* key, const std::string& def);
float readJsonFloat(const nlohmann::json& object, const char* key, float def);
// Any JSON number: whole numbers exactly (clamped to int), fractions truncated
// toward zero.
int readJsonInt(const nlohmann::json& object, const char* key, int def);

}  // namespace drav
