#pragma once
// The entity table: the templates of every non-player character and creature of the
// game (townsfolk, shopkeepers, guards, monsters). Each template is a complete
// character built from a JSON definition under "Configs/EntityDefs/", together with
// inventory entries that are evaluated afresh for every living copy, so that two
// copies of one monster carry different loot.
//
// An index file names the file that defines each entity; a file is read the first
// time one of its entities is asked for, and then defines all of its entities at once.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/Race.h"
#include "rpg/RpgIds.h"
#include "script/Lua.h"
#include "script/ScriptIds.h"

namespace drav {

class ItemGenerator;

// The index of entity files and the folder they live in.
inline constexpr const char* kEntityIndexFile = "Configs/EntityDefs/EntityDefs.json";
inline constexpr const char* kEntityFolder = "Configs/EntityDefs/";

// The property of a template that marks a citizen of a town: its group is never
// hostile. Entity files set it with "Properties": {"<this name>": 1}.
inline constexpr const char* kCitizenPropertyName = "Citizen_JNmKkhjf";
inline constexpr std::uint32_t kCitizenProperty = 0x8EDF56B5u;

// Where the entity table gets what it reads. Every member may be left empty for the
// game's own source.
struct NpcDatabaseSources {
    // The text of a pack file; the empty text for a file the packs lack.
    std::function<std::string(const std::string& path)> readFile;
    // The race table (food and voices of a race, innate special powers).
    const RaceDatabase* races = nullptr;
    // The entity id the creature table gives a creature type (0 for a type without
    // one); types outside 0..549 are refused before it is asked.
    std::function<std::uint32_t(std::uint32_t creatureType)> creatureEntity;
    // Reads a sprite value ("Graphics", "MapGraphics", "Sprites").
    SpriteReader readSprite;
};

class NpcDatabase {
public:
    // One defined entity.
    struct Entry {
        std::unique_ptr<Character> characterTemplate;
        std::vector<std::string> backpackEntries;                  // in file order
        std::array<std::string, kEquipmentSlotCount> slotEntries;  // "" = no entry
        std::string file;                                          // the file that defined it
        std::string idText;                                        // its "Id"
    };

    // Creates the table and reads the index. Throws std::runtime_error naming the
    // index file when it is missing, is not JSON or has no "Index" object of texts.
    explicit NpcDatabase(NpcDatabaseSources sources = {});
    NpcDatabase(const NpcDatabase&) = delete;
    NpcDatabase& operator=(const NpcDatabase&) = delete;
    ~NpcDatabase();

    // The template of an entity, loading the entity's file on the first request. The
    // pointer stays valid as long as the table. Throws std::runtime_error naming the
    // file and the entity when the file is missing or malformed, and when no loaded
    // file defines the id (the index lacks it, or its file does not define it).
    // Safe to call from several threads: each file is read once.
    const Character* definition(std::uint32_t entityId);
    const Character* definition(const std::string& idText) { return definition(crc32OfString(idText)); }
    // The same, or null where definition() would throw (drawing and portraits show
    // nothing for an entity that cannot be read rather than failing).
    const Character* findDefinition(std::uint32_t entityId) noexcept;

    // A new living copy of an entity with its inventory entries evaluated: backpack
    // entries go into the first empty backpack element (else appended), slot entries
    // replace the template's item of their slot; entries that yield no item change
    // nothing. Errors as definition(); an entry whose item cannot be generated throws
    // std::runtime_error naming the file, the entity and the entry.
    Character createNpc(std::uint32_t entityId);

    // The template of the entity the creature table names for a creature type,
    // through a cache that grows by a factor of 1.69. Throws std::runtime_error for a
    // type outside 0..549 and for one without an entity.
    const Character* creatureTemplate(std::uint32_t creatureType);
    std::size_t creatureCacheSize() const;

    // The item of one inventory entry (":FUNCTION(arguments)"); the empty item when
    // the entry yields none: a function name that is not one of the four, too few
    // arguments, a text without the leading colon, ITEM_WITH_PROB losing its draw,
    // RANDOM_FROM_BASETYPE with a base item the item table lacks. Throws what the
    // item generator throws when it cannot make an item the entry asks for. The
    // generator is used for RANDOMITEM's script expression (one of its own when null).
    Item evaluateEntry(const std::string& entry, ItemGenerator* generator = nullptr) const;

    // The four functions of inventory entries.
    // A magic item (wand 2, scroll 3, potion 3, book 2) of the goodness range; never
    // cursed or unique.
    static Item makeMagicItem(std::int32_t minGoodness, std::int32_t maxGoodness);
    // What the generator script's randomItem gives for the goodness range with the
    // default type distribution; may be cursed or unique.
    static Item makeRandomItem(std::int32_t minGoodness, std::int32_t maxGoodness, ItemGenerator* generator = nullptr);
    // The item of the two names when the probability is at least a uniform draw in
    // [0, 1) of the shared generator; else none.
    static Item makeItemWithProbability(double probability, const std::string& name, const std::string& visibleName);
    // A generated item of the named base item's type and the goodness range; may be
    // cursed, never unique. None when the item table has no such base item.
    static Item makeRandomFromBaseType(const std::string& baseName, std::int32_t minGoodness, std::int32_t maxGoodness);
    // The script expression RANDOMITEM evaluates.
    static std::string randomItemExpression(std::int32_t minGoodness, std::int32_t maxGoodness);

    // The entry of a loaded entity; null when none is loaded under the id (no file
    // is read).
    const Entry* loadedEntry(std::uint32_t entityId) const;
    // The base name of the file the index gives for an id; empty when it has none.
    std::string indexedFile(std::uint32_t entityId) const;
    const std::map<std::uint32_t, std::string>& index() const { return index_; }
    // Reads one entity file now (tools use it to check every file).
    void loadFile(const std::string& baseName);
    // How many times an entity file has been read.
    int fileReads() const;

private:
    using IntIntFunction = std::function<Item(std::int32_t, std::int32_t, ItemGenerator*)>;
    using ProbabilityFunction = std::function<Item(double, const std::string&, const std::string&)>;
    using BaseTypeFunction = std::function<Item(const std::string&, std::int32_t, std::int32_t)>;

    const RaceDatabase& races() const;
    std::string read(const std::string& path) const;
    std::string describeId(std::uint32_t entityId) const;
    Entry& entryLocked(std::uint32_t entityId);
    void loadFileLocked(const std::string& baseName);

    NpcDatabaseSources sources_;
    mutable std::mutex lock_;
    std::map<std::uint32_t, std::string> index_;       // entity id -> file base name
    std::map<std::uint32_t, std::string> indexNames_;  // entity id -> its "Id", for messages
    std::map<std::uint32_t, Entry> definitions_;
    // Templates replaced by a later definition of the same id stay alive here, so that
    // pointers handed out before keep pointing at a whole character.
    std::vector<std::unique_ptr<Character>> retired_;
    std::set<std::string> loadedFiles_;
    std::set<std::string> loading_;  // files being read (a file may read the file it inherits from)
    std::vector<const Character*> creatureCache_;
    int fileReads_ = 0;

    std::map<std::string, IntIntFunction> intIntFunctions_;
    std::map<std::string, ProbabilityFunction> probabilityFunctions_;
    std::map<std::string, BaseTypeFunction> baseTypeFunctions_;
};

// The process-wide entity table, created (and its index read) on the first call from
// any thread. A failed creation throws and is tried again by the next call.
NpcDatabase& getNpcDatabase();
// Makes the given table the process-wide one (null: the next call creates one).
void installNpcDatabase(std::unique_ptr<NpcDatabase> database);

namespace lua {

// The name scripts load the entity interface by: loadInterface("<this>").
inline constexpr const char* kNpcDatabaseInterfaceName = "NpcDatabase_IOknNHoK";

// npcdbGetNPCAlignment(entity id): the template's alignment (0 Evil, 1 Neutral,
// 2 Lawful), loading the entity's file when needed.
void registerNpcDatabaseInterface(lua_State* L);
// Puts the registrar into the script host's on-demand interface slot; call once at
// start-up before the first script host is made.
void installNpcDatabaseInterface();

}  // namespace lua

}  // namespace drav
