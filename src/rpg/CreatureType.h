#pragma once
// The creature types that levels, encounters, battles and conversations name by
// number: display names, the entity whose template gives the creature its numbers
// and pictures, its script and conversation, how it gets a personal name, and a few
// behaviour flags. Read once from "Configs/creatures.json" into a fixed table.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace drav {

inline constexpr int kCreatureTypeCount = 550;

struct CreatureType {
    // Room for the name fields, the terminating zero included.
    static constexpr std::size_t kNameSize = 40;
    static constexpr std::size_t kPluralSize = 42;

    std::string script;        // path of the creature's script in the data packs
    std::string conversation;  // conversation name
    std::uint32_t entityId = 0;  // CRC-32 of an entity's "Id"
    bool hasRandomName = false;
    bool scriptedTick = false;      // the script is called on world ticks
    bool neverGoesToSleep = false;  // stays awake at night
    std::uint32_t randomNameTextId = 0;  // display text whose "%s" takes a personal name
    std::int32_t randomNameType = 0;     // 0 male names, 1 female names
    std::uint16_t cannotEncounter = 0;   // 1: never drawn for a random encounter
    char name[kNameSize] = {};
    char definiteName[kNameSize] = {};    // "the ..."
    char indefiniteName[kNameSize] = {};  // "a ..."
    char pluralName[kPluralSize] = {};
};

using CreatureTypeTable = std::array<CreatureType, kCreatureTypeCount>;

// The process-wide table, indexed by creature-type number. Call
// CreatureDatabase::instance() before reading it.
extern CreatureTypeTable creatureTypes;

// True for a creature-type number that indexes the table (0 to 549). Numbers read
// from levels, scripts and saves must be checked with it before indexing.
constexpr bool isCreatureType(std::int64_t type) { return type >= 0 && type < kCreatureTypeCount; }

// The loader of the creature table; it has no data of its own.
class CreatureDatabase {
public:
    // Fills drav::creatureTypes from "Configs/creatures.json" of the game's packs on
    // the first call (from any thread); later calls return at once. A fault in the
    // file throws std::runtime_error naming the file and the creature, and leaves
    // the table as it was; the next call tries again.
    static CreatureDatabase& instance();

    static constexpr const char* kFileName = "Configs/creatures.json";

private:
    CreatureDatabase();
};

// Reads the text of a creatures file over `table` (the records it names are
// rewritten by the rules of the file format; the others keep their values).
// `fileExists` answers whether the data packs hold a script path. Throws
// std::runtime_error naming `fileName` and the creature for: a syntax error, a
// missing or mistyped key, an "Id" outside 0 to 549, a name longer than its
// field, and (with the message "<path> is not found.") a script the packs lack.
// On an error `table` is unchanged.
void readCreatureTypes(const std::string& jsonText, const std::string& fileName,
                       const std::function<bool(const std::string&)>& fileExists, CreatureTypeTable& table);

}  // namespace drav
