// The string table of the sample world: the game lets a later entry of an id win,
// which is right for a translation laid over another but in one file only hides a
// text someone wrote (two merges adding the same id), so each id must come once.
#include <map>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"

namespace contentcheck {

void checkStringTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes&) {
    const std::string file = "Configs/Strings.json";
    if (!pack.contains(file)) {
        faults.push_back({file, "", "", "the string table is missing"});
        return;
    }
    const nlohmann::json doc = drav::parseJsonOrDiscarded(pack.readText(file));
    if (!doc.is_array()) {
        faults.push_back({file, "", "", "the file is not a JSON array of texts"});
        return;
    }
    std::map<std::string, int> seen;
    for (const auto& entry : doc) {
        if (!entry.is_object() || !entry.contains("Id") || !entry["Id"].is_string()) continue;
        const std::string id = entry["Id"].get<std::string>();
        if (++seen[id] == 2) faults.push_back({file, "Id", id, "the id is given more than once"});
    }
}

}  // namespace contentcheck
