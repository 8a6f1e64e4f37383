// The talk files of the creatures that have a conversation: each one that exists must
// read without a fault, hold the conversation's section, name a script that is in
// the packs, send its answers to nodes that have answers, and open only shops that
// Configs/Shops.json defines.
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "world/Shops.h"
#include "world/TalkFile.h"

namespace contentcheck {

namespace {

// Answered when any of the kChoiceLetters keys holds text. Letter k is paired with the number node
// + k, so node 10 is answered by AChoice10, BChoice11, and so on; it returns false only when every
// one of those keys is empty.
bool nodeHasAnswer(const drav::TalkFile& file, const std::string& section, std::int32_t node) {
    for (std::int32_t k = 0; k < drav::TalkFile::kChoiceLetters; ++k) {
        const std::string key = std::string(1, static_cast<char>('A' + k)) + "Choice" + std::to_string(node + k);
        if (!file.get(section, key).empty()) return true;
    }
    return false;
}

}  // namespace

// Collects the distinct conversation names, then checks each one's talk file in turn. A fault that
// leaves nothing more to read ends that name's checks with continue; the other faults are added
// and the checks go on.
void checkTalkTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    const std::string creaturesFile = "Configs/creatures.json";
    if (!pack.contains(creaturesFile)) return;  // the character tables report that
    const nlohmann::json creatures = drav::parseJsonOrDiscarded(pack.readText(creaturesFile));
    // A creature table that is not an object holding Creatures ends the check without a fault.
    if (!creatures.is_object() || !creatures.contains("Creatures")) return;
    // A set, so a conversation shared by several creatures is checked once, in sorted order.
    std::set<std::string> names;
    for (const auto& c : creatures["Creatures"])
        if (c.is_object() && c.contains("Conversation") && c["Conversation"].is_string())
            names.insert(c["Conversation"].get<std::string>());

    // If the shops file throws, shopIds stays empty and every SHOP goto below is then reported as
    // naming no shop.
    std::set<std::int32_t> shopIds;
    try {
        for (const auto& [id, shop] : drav::parseShopDefinitions(pack.readText(drav::kShopsFile))) shopIds.insert(id);
    } catch (const std::exception&) {
        // The shop check reports a bad shops file.
    }

    for (const std::string& name : names) {
        std::string path;
        try {
            // pathFor may throw for a name it cannot make a path of; that is reported against the
            // creature table's Conversation key.
            path = drav::TalkFile::pathFor(name);
        } catch (const std::exception& e) {
            faults.push_back({creaturesFile, "Conversation", name, e.what()});
            continue;
        }
        // An absent talk file is only a note: main fails the run on faults alone, so content still
        // in progress does not stop the build.
        if (!pack.contains(path)) {
            notes.lines.push_back("the conversation " + name + " has no talk file " + path +
                                  " yet (talking shows an empty conversation)");
            continue;
        }
        drav::TalkFile file;
        try {
            file = drav::TalkFile::fromPack(pack, name);
        } catch (const std::exception& e) {
            faults.push_back({path, "", name, e.what()});
            continue;
        }
        // Every lookup below reads the section named after the conversation; without it, the
        // remaining checks have nothing to test.
        if (!file.hasSection(name)) {
            faults.push_back({path, "", name, "the file has no section [" + name + "]"});
            continue;
        }
        // An empty Script means no script, so only a given name must exist under Configs/Talk/.
        const std::string& script = file.get(name, "Script");
        if (!script.empty() && !pack.contains("Configs/Talk/" + script))
            faults.push_back({path, "Script", name, "the script Configs/Talk/" + script + " is not in the packs"});
        // Every Goto key from 0 through kMaxNode inclusive is tried; keys that are absent or empty
        // are skipped.
        for (std::int32_t key = 0; key <= drav::TalkFile::kMaxNode; ++key) {
            const std::string& value = file.get(name, "Goto" + std::to_string(key));
            if (value.empty()) continue;
            drav::TalkGoto g;
            // Values that parseTalkGoto rejects are left to the file reader, which refuses them.
            if (!drav::parseTalkGoto(value, g)) continue;  // the reader refuses those
            if (g.kind == drav::TalkGoto::Shop && shopIds.count(g.value) == 0)
                faults.push_back({path, "Goto" + std::to_string(key), name,
                                  "SHOP" + std::to_string(g.value) + " names no shop of " + drav::kShopsFile});
            // A node goto must land on a node that has at least one answer. The random node is
            // exempt here and is instead tested on the next line, which requires at least one
            // random line.
            if (g.kind == drav::TalkGoto::Node && g.value != drav::TalkFile::kRandomNode &&
                !nodeHasAnswer(file, name, g.value))
                faults.push_back({path, "Goto" + std::to_string(key), name,
                                  "node " + std::to_string(g.value) + " has no answer: the party could only walk away"});
            if (g.kind == drav::TalkGoto::Node && g.value == drav::TalkFile::kRandomNode && file.randomCount(name) == 0)
                faults.push_back({path, "Goto" + std::to_string(key), name, "node 6000 needs Random0Line1"});
        }
    }
}

}  // namespace contentcheck
