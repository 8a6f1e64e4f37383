#include "world/LevelInfos.h"

#include <nlohmann/json.hpp>

namespace drav {

LevelInfos::LevelInfos(const std::string& jsonText, const std::string& fileName) { load(jsonText, fileName); }

void LevelInfos::load(const std::string&, const std::string&) {}

LevelInfo& LevelInfos::get(std::uint32_t id) {
    auto it = levels_.find(id);
    if (it == levels_.end()) {
        it = levels_.emplace(id, LevelInfo{}).first;
        it->second.id = id;
    }
    return it->second;
}

const LevelInfo* LevelInfos::find(std::uint32_t id) const {
    auto it = levels_.find(id);
    return it == levels_.end() ? nullptr : &it->second;
}

LevelInfos& getLevelInfos() {
    static LevelInfos table;
    return table;
}

}  // namespace drav
