#pragma once
// The eleven character classes: the attribute bonuses a class gives in party
// creation, hit points per level, its description and picture, how much each skill
// rises per upgrade at a level-up, and the skill bonuses, starting equipment and
// backpack of a new character. Read once from "Configs/CharacterClasses.json".
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "render/Sprite.h"
#include "rpg/Item.h"
#include "rpg/Race.h"

namespace drav {

inline constexpr std::int32_t kGenericClass = 10;

// The candidates for one equipment slot of a new character, with weights: the only
// candidate is always given, otherwise one is drawn with probability proportional
// to its weight.
struct InitialItemChoices {
    std::vector<Item> items;
    std::vector<double> weights;  // parallel to items
};

struct CharacterClassDef {
    std::array<std::int32_t, kAttributeCount> attributeBonuses{};
    std::int32_t hitPointsPerLevel = 0;
    std::uint32_t descriptionTextId = 0;  // CRC-32 of a display-text id
    SpriteDef partyGenGfx;
    std::array<std::int32_t, kSkillSlotCount> levelUpSkillIncrements;
    std::map<std::int32_t, double> skillBonuses;             // skill value -> bonus (a whole number)
    std::map<std::int32_t, InitialItemChoices> initialItems;  // equipment slot 0 (Head) .. 9 (Boots)
    std::vector<std::string> initialBackpack;                // item expressions

    CharacterClassDef() { levelUpSkillIncrements.fill(1); }
};

// Makes the identified item a full-name text names. Loaders take one so that tests
// and tools can run without the item database.
using ItemMaker = std::function<Item(const std::string& fullName)>;
// The game's maker: drav::Item's constructor from a full name.
Item makeGameItem(const std::string& fullName);

class CharacterClasses {
public:
    static constexpr const char* kFileName = "Configs/CharacterClasses.json";

    // The process-wide table, read from the game's packs on the first call (from any
    // thread). A fault throws std::runtime_error naming the file and the class; the
    // next call tries again.
    static CharacterClasses& instance();

    // A table read from the text of a classes file; errors name `fileName`. Names
    // that a vocabulary lacks take the table's answer for a missing name (a class
    // name is entered with value 0, so its record merges into the Fighter's; a skill
    // counts as Axe); each such case is described in `notices` when given.
    CharacterClasses(const std::string& jsonText, const std::string& fileName, const SpriteReader& readSprite,
                     const ItemMaker& makeItem, std::vector<std::string>* notices = nullptr);
    CharacterClasses() = default;

    // The record of a class value; one the table lacks throws std::out_of_range
    // "invalid map<K, T> key".
    const CharacterClassDef& at(std::int32_t classValue) const;
    bool contains(std::int32_t classValue) const { return classes.count(classValue) != 0; }

    std::map<std::int32_t, CharacterClassDef> classes;
};

}  // namespace drav
