#pragma once
// Helpers for the item tests: the sample world's item tables, a spell list with the
// names of the game's spells, and a fixture that installs tables and services for one
// test and removes them afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemNames.h"

namespace itemtest {

inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string sampleItemsJson() { return readSourceFile("content/Configs/Items.json"); }
inline std::string sampleItemGenJson() { return readSourceFile("content/Configs/ItemGen.json"); }

// The spells the game knows, by name, in the order the spell table is filled.
inline std::vector<drav::ItemSpell> gameSpells() {
    static const char* const kNames[] = {
        "Fire Dart", "Fire Shield", "Create Fire", "Firebolt", "Fire Wall", "Fireball", "Inferno", "Cold Dart",
        "Cold Shield", "Create Ice", "Cold Bolt", "Cold Ball", "Shock Dart", "Shock Shield", "Shock Bolt",
        "Shock Ball", "Lightning", "Confuse Monster", "Stun Monster", "Blink", "Fear", "Poison Cloud", "Create Web",
        "Summon Minor Animal", "Create Wall", "Fire Storm", "Ice Storm", "Create Food", "Summon Undead",
        "Summon Demon", "Summon Elemental", "Heal Minor Wounds", "Cure Bleeding", "Awaken", "Weaken Poison",
        "Regeneration", "Heal Serious Wounds", "Neutralise Poison", "Heal Critical Wounds", "Resurrect",
        "Cause Minor Wound", "Turn Undead", "Haemophilia", "Cause Serious Wound", "Paralysis", "Blood Boil",
        "Apocalypse", "Holy Shield", "Giant Strength", "Anesthesia", "Great Anesthesia", "Invisibility", "Identify",
        "Magic Armour", "Bless", "Cause Critical Wound", "Burning Hands", "Weakness", "Slow Monster", "Haste",
        "Dispel", "Icy Hands", "Shocky Hands", "Fire Weapon", "Ice Weapon", "Shock Weapon", "Mana Shield",
        "Precision", "Transfer", "Roots", "Chain Lightning", "Create Great Wall", "Drain Life", "Create Water",
        "Land To Mud", "Uncurse", "Anti-magic", "Levitation", "Blindness", "Lightning Bolt", "Flame Wave",
        "Frozen Legs", "Heatburst", "Heroism", "Self-Teleportation", "Recharge Wand", "Detect Invisible",
        "Injurious Touch", "Mass Heal", "Clear Mind", "Cure Disease", "Charm", "Teleportation", "Mass Cure",
        "Mass Dispel", "Sleep", "Necromancy", "Blind Rage", "Mass Confusion", "Summon Major Animal", "Gate Travel",
        "Enchant Weapon", "Blizzard", "Diabolic Afterlife", "Mass Wound", "Hallucination", "Death",
        "Mass Haemophilia", "Ball Lightning", "Mass Blink", "Create Great Fire", "Create Great Web",
        "Reality Ripple", "Duplicate Item", "Enchant Item", "Imprison", "Bloodbath", "Finger Of Death",
        "Repel Undead", "Boulder", "Angled Cold Ball", "Slime Breath", "Summon Nocym", "Light", "Flare",
        "Greater Flare", "Summon Golem", "Blur Vision", "Summon Behemoth", "Prismatic Spray", "Aural Perception",
        "Divine Light", "Sea Of Flames", "Rage", "Tiredness", "Rejuvenation", "Petrify", "Spore Bolt",
        "Dimension Travel",
    };
    std::vector<drav::ItemSpell> spells;
    for (const char* name : kNames) {
        drav::ItemSpell s;
        s.id = drav::crc32(name);
        s.name = name;
        s.ofName = drav::lowerText(std::string("of ") + name);
        s.level = 2;
        spells.push_back(s);
    }
    return spells;
}

// Installs item tables and services for one test; everything is removed at the end.
class ItemTablesTest : public ::testing::Test {
protected:
    void SetUp() override { drav::itemServices() = drav::ItemServices{}; }
    void TearDown() override {
        drav::ItemDatabase::discard();
        drav::itemServices() = drav::ItemServices{};
    }

    // Installs the tables made from two texts, with the game's spells.
    drav::ItemDatabase& install(const std::string& items, const std::string& itemGen) {
        drav::itemServices().spellTable = [] { return gameSpells(); };
        drav::ItemDatabase::install(std::make_unique<drav::ItemDatabase>(items, itemGen));
        return drav::ItemDatabase::instance();
    }
    drav::ItemDatabase& installSample() { return install(sampleItemsJson(), sampleItemGenJson()); }
};

}  // namespace itemtest
