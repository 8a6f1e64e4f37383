#pragma once
// What a caller of the item generator asks for: a goodness range, weighted item types
// or one fixed base item, whether curses and uniques may come, a race every item gets,
// tags the base item must carry and materials that are refused.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace drav {

class Random;

struct ItemGenerationDef {
    // Generator to draw from; null means the game's shared generator (sharedRandom()).
    Random* rng = nullptr;
    // Where the second sequence of draws comes from (item races, appearance words,
    // ammunition counts, the chance of an empty potion or scroll, wand charges): null
    // means the C library's rand(). ItemGenerator::generate sets it to `rng` when the
    // caller brings a generator of its own, so that a seeded definition repeats exactly.
    Random* auxRng = nullptr;
    std::int32_t minGoodness = 0;
    std::int32_t maxGoodness = 0;
    bool canBeCursed = false;
    bool canBeUnique = false;
    bool forceUnique = false;
    std::uint32_t forceRace = 0;  // CRC-32 of an item race every item gets; 0 = none
    std::uint32_t baseItem = 0;   // CRC-32 of a fixed base item; 0 = chosen by type
    std::vector<std::int32_t> itemTypes;
    std::vector<double> itemTypeWeights;  // one per entry of itemTypes
    std::set<std::uint32_t> requiredTags;
    std::set<std::uint32_t> discardMaterials;

    // The JSON form shops use: "CanBeCursed", "MinGoodness" and "MaxGoodness" are
    // required; "ItemTypes" ([{"ItemType": name, "Rarity": number}]), "RequiredTags",
    // "DiscardMaterials" (names), "CanBeUnique" (default true) and "ForceRace" (a
    // name) are optional. Throws std::runtime_error naming the key (and `source`,
    // when given, e.g. the file and entry) for a missing key or a value of the wrong
    // kind. An item type name that is not one of the thirty gives type 0.
    static ItemGenerationDef fromJson(const nlohmann::json& value, const std::string& source = {});

    // A short description for messages: the types, goodness range and constraints.
    std::string describe() const;
};

}  // namespace drav
