#pragma once
// The content check: loads the game's tables from the built packs and reports every
// problem with the file, the key and the entry it concerns. Each table adds one
// checker function to the list in main.cpp.
#include <string>
#include <vector>

namespace drav {
class Datapack;
}

namespace contentcheck {

struct Fault {
    std::string file;
    std::string key;
    std::string id;
    std::string message;
};

// What a checker reports besides faults (things it could not check yet).
struct Notes {
    std::vector<std::string> lines;
};

using Checker = void (*)(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);

// The item tables: Configs/Items.json and Configs/ItemGen.json.
void checkItemTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);
// The character tables: Configs/Races.json, Configs/CharacterClasses.json and
// Configs/creatures.json.
void checkCharacterTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);
// The entity table: Configs/EntityDefs/EntityDefs.json and the entity files it names.
void checkEntityTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);
// The shops: Configs/Shops.json against the item, race, creature and entity tables.
void checkShopTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);
// The string table: Configs/Strings.json gives each id once.
void checkStringTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);
// The world tables: Configs/blocks.json (with its sprites) and Configs/Levels.json
// (stairs and exits lead to defined levels, arena blocks are blocks of the table).
void checkWorldTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);

// The talk files of the creatures' conversations (Configs/Talk/).
void checkTalkTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes);

}  // namespace contentcheck
