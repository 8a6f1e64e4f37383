// The entity table: templates from entity files (inheritance and its reset rules,
// sprites, inventories), files read on first need and only once, instances with
// loot of their own, inventory entries, the creature-type cache, the script
// interface, bad files, and the sample world's entities.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ItemTestSupport.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/PackWriter.h"
#include "core/Random.h"
#include "core/Vocabulary.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemGenerator.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Race.h"
#include "script/LuaState.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"
#include "support/FakeScriptParty.h"
#include "support/TempDir.h"

namespace {

using drav::Character;
using drav::crc32;
using drav::crc32OfString;
using drav::Item;
using drav::NpcDatabase;
using drav::SpriteDef;
using nlohmann::json;
namespace lua = drav::lua;

// Named sprites of the tests: a 32 x 64 figure frame and a 64 x 128 one; an object
// is read with the fields it gives over the default.
SpriteDef testSprite(const SpriteDef& def, const json& value) {
    // A name must be one of the two sheets these tests know, Walker at (64, 128) on texture 3 or
    // Giant at (0, 0) on texture 4. Any other name throws, and the bad-file test expects that
    // throw to surface as a "Graphics" error for "Figures/Nowhere".
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (name == "Figures/Walker") return SpriteDef{3, 64, 128, 32, 64};
        if (name == "Figures/Giant") return SpriteDef{4, 0, 0, 64, 128};
        throw std::runtime_error("no sprite \"" + name + "\"");
    }
    // A value that is neither a string nor an object throws here. So does an object that lacks
    // either "X" or "Y".
    if (!value.is_object() || !value.contains("X") || !value.contains("Y"))
        throw std::runtime_error("a sprite object needs \"X\" and \"Y\"");
    // The object form starts from the default the table passes in, so texture, W and H keep that
    // default's values unless the object gives them. The sprite cases expect 32 x 32 on texture 0
    // for a "Graphics" object and 0 x 0 for a "Sprites" object.
    SpriteDef s = def;
    // Any "SpriteAtlas" value selects texture 7. The value itself is never read.
    if (value.contains("SpriteAtlas")) s.textureIndex = 7;
    s.x = value["X"].get<int>();
    s.y = value["Y"].get<int>();
    if (value.contains("W")) s.w = value["W"].get<int>();
    if (value.contains("H")) s.h = value["H"].get<int>();
    return s;
}

// The files an entity table reads, counted.
struct FakeFiles {
    // Keys are full paths exactly as the table asks for them: the index file, and kEntityFolder +
    // base + ".json" for each entity file. reader() copies this map, so it must be complete before
    // reader() is called.
    std::map<std::string, std::string> files;
    // The counts are shared rather than copied, so readsOf sees every read made through a reader
    // that the table holds.
    std::shared_ptr<std::map<std::string, int>> reads = std::make_shared<std::map<std::string, int>>();
    // Called with the path as each read begins (from the reading thread); may be set
    // after the reader was handed out.
    std::shared_ptr<std::function<void(const std::string&)>> onRead =
        std::make_shared<std::function<void(const std::string&)>>();
    // Guards the counts, because in the thread test two threads can be inside the reader at the
    // same time.
    std::shared_ptr<std::mutex> readsLock = std::make_shared<std::mutex>();

    // Each call returns a reader over a snapshot of files. A path it does not hold reads as an
    // empty string, which the bad-file cases expect the table to report as "missing or empty".
    std::function<std::string(const std::string&)> reader() {
        return [files = files, reads = reads, onRead = onRead, lock = readsLock](const std::string& path) {
            // The hook runs before the count is taken, so a hook that blocks, as in the thread
            // test, holds back both the count and the returned text until it returns.
            if (*onRead) (*onRead)(path);
            {
                const std::lock_guard<std::mutex> guard(*lock);
                ++(*reads)[path];
            }
            auto it = files.find(path);
            return it == files.end() ? std::string() : it->second;
        };
    }
};

// Reads from the source tree's content folder, which also holds the files the sample-world test
// walks.
std::string sampleText(const std::string& path) { return itemtest::readSourceFile("content/" + path); }

// Each test gets fresh item tables and a game pack holding the sample generator script. It also
// gets races from the sample config, with the process-wide script party, unique-item list and
// random source all pointing at this fixture's members.
class NpcDatabaseTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
        // The pack has to hold the generator script before any inventory entry is evaluated. Tests
        // that need a different script call usePack again.
        usePack(sampleText(drav::kItemGeneratorScript));
        // Races get a sprite reader that returns the default unchanged, so race sprites never fail
        // or vary in these tests.
        races = std::make_unique<drav::RaceDatabase>(sampleText("Configs/Races.json"), "Configs/Races.json",
                                                     [](const SpriteDef& def, const json&) { return def; });
        lua::installPartyBindings();
        lua::setScriptParty(&party);
        drav::setGeneratedUniqueItems(&uniques);
        // The fixed seed 4242 makes every draw repeatable. The differing-loot check and the
        // probability bounds depend on the same sequence each run.
        drav::setSharedRandom(&random);
    }
    void TearDown() override {
        // Every global hook is cleared before the fixture members it points to are destroyed. That
        // includes hooks the tests themselves install, such as the table handed over by
        // installNpcDatabase and the interface registrars.
        drav::setSharedRandom(nullptr);
        drav::setGeneratedUniqueItems(nullptr);
        lua::setScriptParty(nullptr);
        lua::setFamilyRegistrar(lua::Family::ItemTypes, nullptr);
        lua::setFamilyRegistrar(lua::Family::Party, nullptr);
        lua::setInterfaceRegistrar(lua::kItemNameColoringInterface, nullptr);
        lua::setInterfaceRegistrar(lua::kNpcAlignmentInterface, nullptr);
        drav::installNpcDatabase(nullptr);
        drav::setGamePack(nullptr);
        ItemTablesTest::TearDown();
    }

    // The game pack holds the item generator's script (item expressions load it).
    void usePack(const std::string& generatorScript) {
        drav::PackWriter writer;
        writer.add(drav::kItemGeneratorScript, generatorScript);
        // A new file name per call (pack1.dat, pack2.dat, …) keeps a later pack from writing over
        // an earlier one's file.
        const std::string path = (dir.path() / ("pack" + std::to_string(++packs) + ".dat")).string();
        writer.writeTo(path);
        // Replaces the game pack process-wide. Entries evaluated after this call run against the
        // new script.
        drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{path}));
    }

    // A table over an index and entity files given as JSON texts by base name.
    std::unique_ptr<NpcDatabase> makeDatabase(const std::map<std::string, std::string>& byBase,
                                              const std::map<std::string, std::string>& index) {
        // The index is a single object under "Index" that maps each entity id to the base name of
        // its file.
        json idx = json::object();
        for (const auto& [id, base] : index) idx[id] = base;
        files.files[drav::kEntityIndexFile] = json{{"Index", idx}}.dump();
        // Files go in before sources() is called, since the reader copies the map at that point
        // and would not see later additions.
        for (const auto& [base, text] : byBase) files.files[std::string(drav::kEntityFolder) + base + ".json"] = text;
        return std::make_unique<NpcDatabase>(sources());
    }
    // One file "Test" defining every listed entity.
    std::unique_ptr<NpcDatabase> oneFile(const json& entities) {
        std::map<std::string, std::string> index;
        // The index is a map keyed by id, so an id listed twice keeps a single entry, pointing at
        // "Test".
        for (const auto& e : entities) index[e["Id"].get<std::string>()] = "Test";
        return makeDatabase({{"Test", json{{"NPC", entities}}.dump()}}, index);
    }
    drav::NpcDatabaseSources sources() {
        drav::NpcDatabaseSources s;
        s.readFile = files.reader();
        s.races = races.get();
        s.readSprite = &testSprite;
        // A type missing from creatureEntities maps to entity 0. The creature test expects the
        // table to reject such a type.
        s.creatureEntity = [this](std::uint32_t type) {
            auto it = creatureEntities.find(type);
            return it == creatureEntities.end() ? 0u : it->second;
        };
        return s;
    }
    int readsOf(const std::string& base) const {
        // The count is kept under the same full path the table reads, and a file never asked for
        // gives 0.
        auto it = files.reads->find(std::string(drav::kEntityFolder) + base + ".json");
        return it == files.reads->end() ? 0 : it->second;
    }

    drav::test::TempDir dir;
    int packs = 0;
    FakeFiles files;
    std::unique_ptr<drav::RaceDatabase> races;
    // Maps creature type to entity id. The creature test fills it before building its table, and
    // the lambda reads it on each lookup.
    std::map<std::uint32_t, std::uint32_t> creatureEntities;
    drav::test::FakeScriptParty party{777};
    drav::GeneratedUniqueItems uniques;
    drav::Random random{4242};
};

// Empty items show as "-", so a gap in a list stays visible when a comparison fails.
std::vector<std::string> names(const std::vector<Item>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.empty() ? "-" : i.name());
    return out;
}

// ---------------------------------------------------------------------------------
// Templates

TEST_F(NpcDatabaseTest, AnEntityReadsEveryKeyOfItsDefinition) {
    // One entity using every key the table reads. The checks below cover how fractions, colour
    // channels, alignment and names are converted.
    auto db = oneFile(drav::parseJson(R"js([{
        "Id": "Marsh Witch", "Alignment": "Evil",
        "Attributes": {"Strength": 4, "Wisdom": 13, "Learning": 11.9},
        "Size": "Wide",
        "Inventory": {"Head": "Leather cap", "Arrows": 12, "Bolts": 3, "Darts": 7,
                      "Backpack": ["Bread", {"Name": "Apple", "Unidentified": "Apple"}]},
        "Spells": ["Light", "Poison Cloud"],
        "Skills": {"Prayer": 85, "Dodge": 22.7, "ExtraMP": 9},
        "BaseResistances": {"Poison": 30, "Fear": -10},
        "BloodColor": {"R": 300, "G": 20, "B": 40},
        "SpecialPowers": ["Swimming", "Scary"],
        "Properties": {"ShopId": 3, "Mood": 0.1},
        "Class": "Shaman", "Race": "Lizardman",
        "DeathVoiceAudioId": "HagDeath", "HurtVoiceAudioId": "HagHurt",
        "AI": "Scripts/Creatures/Hag.lua", "Level": 7, "Weight": 61,
        "Graphics": "Figures/Walker"
    }])js"));
    const Character& c = *db->definition("Marsh Witch");
    EXPECT_EQ(c.entityId, crc32("Marsh Witch"));
    // Evil reads as 0. The other tests expect Neutral as 1 and Lawful as 2.
    EXPECT_EQ(c.alignment, 0);
    EXPECT_EQ(c.attributes[0], 4);
    EXPECT_EQ(c.attributes[5], 13);
    EXPECT_EQ(c.attributes[7], 11);  // a fraction is cut
    EXPECT_EQ(c.attributes[1], 8);   // not given: the new character's value
    EXPECT_EQ(c.size, 3);
    EXPECT_EQ(std::string(c.inventory.equipment[drav::kSlotHead].name()), "Leather cap");
    EXPECT_EQ(c.inventory.arrows, 12);
    EXPECT_EQ(c.inventory.bolts, 3);
    EXPECT_EQ(c.inventory.darts, 7);
    // The object form of a backpack item contributes its "Name", just as a plain string does.
    EXPECT_EQ(names(c.inventory.backpack), (std::vector<std::string>{"Bread", "Apple"}));
    EXPECT_EQ(c.knownSpells, (std::set<std::uint32_t>{crc32("Light"), crc32("Poison Cloud")}));
    EXPECT_EQ(c.skills[30], 85.0);
    // Skills are whole numbers too: 22.7 is stored as 22.0.
    EXPECT_EQ(c.skills[8], 22.0);
    EXPECT_EQ(c.skills[4], 9.0);  // the entity files' own name for skill 4
    EXPECT_EQ(c.resistBonus[4], 30);
    EXPECT_EQ(c.resistBonus[5], -10);
    // R 300 keeps its low byte, 300 − 256 = 44 (0x2C). G 20 is 0x14, B 40 is 0x28, and the top
    // byte is 0xFF, which gives 0xFF2C1428.
    EXPECT_EQ(c.bloodColor, 0xFF2C1428u);  // each channel keeps its low 8 bits
    EXPECT_TRUE(drav::testBit64(c.specialPowers, drav::specialPowerByName("Swimming")));
    EXPECT_TRUE(drav::testBit64(c.specialPowers, drav::specialPowerByName("Scary")));
    EXPECT_EQ(c.properties.at(drav::kShopIdProperty), 3.0);
    EXPECT_EQ(c.properties.at(crc32("Mood")), static_cast<double>(0.1f));  // single precision
    EXPECT_EQ(c.characterClass, 9);
    EXPECT_EQ(c.race, 6);
    // Food starts full, at the maximum of the race the entity names.
    EXPECT_EQ(c.food, races->race(6).maxFood);
    EXPECT_EQ(c.maxFood, races->race(6).maxFood);
    EXPECT_EQ(c.deathVoice, crc32("HagDeath"));
    EXPECT_EQ(c.hurtVoice, crc32("HagHurt"));
    EXPECT_EQ(c.aiScript, "Scripts/Creatures/Hag.lua");
    EXPECT_EQ(c.level, 7);
    EXPECT_EQ(c.weight, 61);
}

TEST_F(NpcDatabaseTest, AnInheritingEntityStartsAsACopyAndResetsWhatTheRulesReset) {
    // Warden carries fixed items and ":" entries. Its children show what inheritance copies, what
    // it adds to, and what it resets.
    auto db = oneFile(drav::parseJson(R"js([
      {"Id": "Warden", "Alignment": "Lawful", "Race": "Orc", "Level": 6, "Weight": 90,
       "Attributes": {"Strength": 12}, "BaseResistances": {"Fire": 10},
       "DeathVoiceAudioId": "WardenDeath", "HurtVoiceAudioId": "WardenHurt",
       "Properties": {"Rank": 2}, "SpecialPowers": ["Scary"],
       "Inventory": {"Body": "Chain mail", "RightHand": ":ITEM_WITH_PROB(1,'Spear','Spear')",
                     "Backpack": [":ITEM_WITH_PROB(1,'Bread','Bread')"]},
       "Graphics": "Figures/Walker"},
      {"Inherit": "Warden", "Id": "Young Warden", "BaseResistances": {"Fire": 5}, "Race": "Human",
       "Graphics": {"X": 0, "Y": 0}},
      {"Inherit": "Warden", "Id": "Odd Warden", "Alignment": "Chaotic", "Graphics": "Figures/Walker"},
      {"Id": "Nobody", "Alignment": "Chaotic", "Graphics": "Figures/Walker"}
    ])js"));
    const Character& base = *db->definition("Warden");
    const Character& young = *db->definition("Young Warden");
    EXPECT_EQ(young.entityId, crc32("Young Warden"));
    EXPECT_EQ(young.level, 6);
    EXPECT_EQ(young.weight, 90);
    EXPECT_EQ(young.attributes[0], 12);
    EXPECT_EQ(young.properties.at(crc32("Rank")), 2.0);
    EXPECT_TRUE(drav::testBit64(young.specialPowers, drav::specialPowerByName("Scary")));
    EXPECT_EQ(std::string(young.inventory.equipment[drav::kSlotBody].name()), "Chain mail");
    // Warden's Fire bonus of 10 plus the child's own 5 gives 15.
    EXPECT_EQ(young.resistBonus[0], 15);  // added to the inherited bonus
    EXPECT_EQ(young.alignment, 1);        // absent: Neutral, whatever the base had
    EXPECT_EQ(young.hurtVoice, 0u);       // no voice of its own: its race's
    EXPECT_EQ(young.deathVoice, races->race(0).deathVoiceId);
    // Changing the race to Human makes food follow race 0 rather than Warden's race.
    EXPECT_EQ(young.food, races->race(0).maxFood);
    // A "Graphics" object of its own replaces the inherited sprites.
    EXPECT_NE(young.defaultSprite, base.defaultSprite);

    const Character& odd = *db->definition("Odd Warden");
    EXPECT_EQ(odd.alignment, 2);  // a text that is none of the three keeps the inherited one
    // No race given, so Warden's race 7 is kept, and the food maximum with it.
    EXPECT_EQ(odd.race, 7);
    EXPECT_EQ(odd.food, races->race(7).maxFood);
    EXPECT_EQ(odd.defaultSprite, base.defaultSprite);
    EXPECT_EQ(db->definition("Nobody")->alignment, 1);  // ... or the new character's

    // The base's inventory entries stay with the base.
    const Character warden = db->createNpc(crc32("Warden"));
    EXPECT_EQ(std::string(warden.inventory.equipment[drav::kSlotRightHand].name()), "Spear");
    EXPECT_EQ(names(warden.inventory.backpack), (std::vector<std::string>{"Bread"}));
    const Character copy = db->createNpc(crc32("Odd Warden"));
    EXPECT_TRUE(copy.inventory.equipment[drav::kSlotRightHand].empty());
    EXPECT_TRUE(copy.inventory.backpack.empty());
}

TEST_F(NpcDatabaseTest, SpritesOfAFigureFrameAreHalvedUnlessTheEntityHasNoAnimation) {
    struct Case {
        const char* keys;
        SpriteDef defaultSprite, mapSprite, activeSprite;
    };
    // Walker is 32 x 64 at (64, 128). Halved it becomes 32 x 32, and the active frame starts one
    // half lower, at y = 128 + 32 = 160. In every case the active sprite sits one frame height
    // below the default, e.g. 2 + 40 = 42 for the 48 x 40 object.
    const Case cases[] = {
        // A named 32 x 64 frame: the upper half at rest (also on the map), the lower half acting.
        {R"js("Graphics": "Figures/Walker")js", {3, 64, 128, 32, 32}, {3, 64, 128, 32, 32}, {3, 64, 160, 32, 32}},
        {R"js("SpecialPowers": ["Has No Animation"], "Graphics": "Figures/Walker")js",
         {3, 64, 128, 32, 64}, {3, 64, 128, 32, 64}, {3, 64, 128, 32, 64}},
        // A big frame is halved the same way.
        {R"js("Graphics": "Figures/Giant")js", {4, 0, 0, 64, 64}, {4, 0, 0, 64, 64}, {4, 0, 64, 64, 64}},
        // The object form is taken whole: texture 0 and 32 x 32 unless given.
        {R"js("Graphics": {"X": 10, "Y": 20})js", {0, 10, 20, 32, 32}, {0, 10, 20, 32, 32}, {0, 10, 52, 32, 32}},
        {R"js("Graphics": {"SpriteAtlas": "Big", "X": 1, "Y": 2, "W": 48, "H": 40})js",
         {7, 1, 2, 48, 40}, {7, 1, 2, 48, 40}, {7, 1, 42, 48, 40}},
        // The map picture takes what it lacks from the halved picture.
        {R"js("Graphics": "Figures/Walker", "MapGraphics": {"X": 5, "Y": 6})js",
         {3, 64, 128, 32, 32}, {3, 5, 6, 32, 32}, {3, 64, 160, 32, 32}},
        // Three pictures named one by one: no halving, object forms default to 0 x 0.
        {R"js("Sprites": {"Default": "Figures/Walker", "Map": {"X": 1, "Y": 1}, "Active": "Figures/Giant"})js",
         {3, 64, 128, 32, 64}, {0, 1, 1, 0, 0}, {4, 0, 0, 64, 128}},
    };
    for (const auto& c : cases) {
        // Each case builds its own table, holding one entity "Figure" with the case's keys spliced
        // into its object.
        auto db = oneFile(drav::parseJson(std::string(R"js([{"Id": "Figure", )js") + c.keys + "}]"));
        const Character& f = *db->definition("Figure");
        EXPECT_EQ(f.defaultSprite, c.defaultSprite) << c.keys;
        EXPECT_EQ(f.mapSprite, c.mapSprite) << c.keys;
        EXPECT_EQ(f.activeSprite, c.activeSprite) << c.keys;
    }
    // A race with the power ("Has No Animation" given to Generic here) keeps the frame whole.
    races->races[9].specialPowers |= drav::BitSet64(1) << drav::specialPowerByName("Has No Animation");
    auto db = oneFile(drav::parseJson(R"js([{"Id": "Statue", "Graphics": "Figures/Walker"}])js"));
    EXPECT_EQ(db->definition("Statue")->activeSprite, (SpriteDef{3, 64, 128, 32, 64}));
}

// ---------------------------------------------------------------------------------
// Files on demand

TEST_F(NpcDatabaseTest, AFileIsReadWhenOneOfItsEntitiesIsFirstNeededAndDefinesAllOfThem) {
    // Town gives "NPC" as an array, Moor as an object keyed "b" then "a".
    auto db = makeDatabase(
        {{"Town", R"js({"NPC": [{"Id": "Baker", "Graphics": "Figures/Walker"},
                              {"Id": "Cooper", "Graphics": "Figures/Walker"}]})js"},
         {"Moor", R"js({"NPC": {"b": {"Id": "Bogle", "Graphics": "Figures/Walker"},
                              "a": {"Id": "Boggart", "Graphics": "Figures/Walker"}}})js"}},
        {{"Baker", "Town"}, {"Cooper", "Town"}, {"Bogle", "Moor"}, {"Boggart", "Moor"}});
    EXPECT_EQ(db->fileReads(), 0);  // creating the table reads the index only
    // indexedFile answers from the index alone, without reading Town.
    EXPECT_EQ(db->indexedFile(crc32("Cooper")), "Town");

    const Character* baker = db->definition("Baker");
    EXPECT_EQ(readsOf("Town"), 1);
    EXPECT_EQ(readsOf("Moor"), 0);
    // Asking for Baker defines Cooper as well, since a file is read and defined whole.
    ASSERT_NE(db->loadedEntry(crc32("Cooper")), nullptr);  // the whole file is defined
    EXPECT_EQ(db->loadedEntry(crc32("Bogle")), nullptr);

    EXPECT_EQ(db->definition("Cooper")->entityId, crc32("Cooper"));
    EXPECT_EQ(db->definition("Baker"), baker);  // the same template every time
    EXPECT_EQ(readsOf("Town"), 1);

    // "NPC" as an object: its values, in key order.
    EXPECT_EQ(db->definition("Bogle")->entityId, crc32("Bogle"));
    // The loaded entry keeps the id text as written in the file.
    EXPECT_EQ(db->loadedEntry(crc32("Boggart"))->idText, "Boggart");
    // One read each for Town and Moor. The repeated requests for their entities added none.
    EXPECT_EQ(db->fileReads(), 2);
}

TEST_F(NpcDatabaseTest, TwoThreadsAskingAtOnceReadTheFileOnce) {
    // The first read holds on until the second thread has made its call, and then
    // until a second read begins (or half a second has passed): a table that let both
    // threads read would read the file twice here, however the machine schedules them.
    std::mutex m;
    std::condition_variable changed;
    int readsBegun = 0;
    bool secondAsking = false;
    auto db = makeDatabase({{"Town", R"js({"NPC": [{"Id": "Baker", "Graphics": "Figures/Walker"},
                                                  {"Id": "Cooper", "Graphics": "Figures/Walker"}]})js"}},
                           {{"Baker", "Town"}, {"Cooper", "Town"}});
    *files.onRead = [&](const std::string& path) {
        // Only reads of Town take part. The index was already read when the table was made.
        if (path.find("Town") == std::string::npos) return;
        std::unique_lock<std::mutex> lock(m);
        ++readsBegun;
        changed.notify_all();
        // Only the first read waits. Later reads just report themselves and go on.
        if (readsBegun != 1) return;
        // The first wait is for thread b to be about to call definition. The second gives b up to
        // 500 ms to begin a read of its own. A table that makes b wait for the loading never
        // starts that read, so the timeout ends this wait.
        changed.wait(lock, [&] { return secondAsking; });
        changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return readsBegun > 1; });
    };
    const Character* seen[2] = {nullptr, nullptr};
    // Thread a asks for Baker and thread b for Cooper. Both are in Town, so at most one of them
    // should read it.
    std::thread a([&] { seen[0] = db->definition("Baker"); });
    std::thread b([&] {
        {
            std::unique_lock<std::mutex> lock(m);
            changed.wait(lock, [&] { return readsBegun >= 1; });  // the first thread is inside its read
            secondAsking = true;
            changed.notify_all();
        }
        seen[1] = db->definition("Cooper");
    });
    a.join();
    b.join();
    *files.onRead = nullptr;  // it refers to this test's locals
    // Town was read once though both threads asked, and each thread still got its own template.
    EXPECT_EQ(readsOf("Town"), 1);
    ASSERT_NE(seen[0], nullptr);
    ASSERT_NE(seen[1], nullptr);
    EXPECT_EQ(seen[0]->entityId, crc32("Baker"));
    EXPECT_EQ(seen[1]->entityId, crc32("Cooper"));
}

TEST_F(NpcDatabaseTest, InheritingFromAnotherFileReadsThatFileFirst) {
    auto db = makeDatabase(
        {{"Bases", R"js({"NPC": [{"Id": "Soldier", "Level": 4, "Alignment": "Lawful", "Graphics": "Figures/Walker"}]})js"},
         {"Town", R"js({"NPC": [{"Inherit": "Soldier", "Id": "Sentry", "Alignment": "Lawful", "Graphics": "Figures/Walker"}]})js"},
         {"Loop1", R"js({"NPC": [{"Inherit": "Knot", "Id": "Tangle", "Graphics": "Figures/Walker"}]})js"},
         {"Loop2", R"js({"NPC": [{"Inherit": "Tangle", "Id": "Knot", "Graphics": "Figures/Walker"}]})js"}},
        {{"Soldier", "Bases"}, {"Sentry", "Town"}, {"Tangle", "Loop1"}, {"Knot", "Loop2"}});
    // Sentry lives in Town but inherits from Soldier in Bases. Its level 4 comes from Soldier, and
    // reading Town pulls in Bases first.
    const Character& sentry = *db->definition("Sentry");
    EXPECT_EQ(sentry.level, 4);
    EXPECT_EQ(sentry.alignment, 2);
    EXPECT_EQ(readsOf("Bases"), 1);
    // Soldier is already defined by then, so asking for it directly reads Bases no second time.
    EXPECT_EQ(db->definition("Soldier")->level, 4);
    EXPECT_EQ(readsOf("Bases"), 1);
    // Two files that inherit from each other cannot be read; the error names the file.
    try {
        // Tangle needs Knot from Loop2, and Knot needs Tangle from Loop1 while Loop1 is still
        // being read. The expected error names Loop1.
        db->definition("Tangle");
        FAIL() << "a circle of inheritance was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Configs/EntityDefs/Loop1.json"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------
// Instances and inventory entries

TEST_F(NpcDatabaseTest, TwoInstancesShareTheDefinitionAndCarryLootOfTheirOwn) {
    // The weapon is drawn from the Short sword base, then come one magic item, two random items
    // and the fixed Bread.
    auto db = oneFile(drav::parseJson(R"js([{
        "Id": "Tomb Robber", "Alignment": "Evil",
        "Inventory": {"Body": "Leather armour",
                      "RightHand": ":RANDOM_FROM_BASETYPE('Short sword',0,6)",
                      "Backpack": [":MAGICITEM(0,5)", ":RANDOMITEM(0,6)", ":RANDOMITEM(0,6)", "Bread"]},
        "Graphics": "Figures/Walker"}])js"));
    const Character* definition = db->definition("Tomb Robber");
    // createNpc returns a copy with its entries drawn. The template itself is untouched, so
    // definition still returns the same pointer afterwards.
    const Character first = db->createNpc(crc32("Tomb Robber"));
    const Character second = db->createNpc(crc32("Tomb Robber"));
    EXPECT_EQ(db->definition("Tomb Robber"), definition);

    for (const Character* c : {&first, &second}) {
        EXPECT_EQ(c->entityId, definition->entityId);
        EXPECT_EQ(c->alignment, 0);
        EXPECT_EQ(std::string(c->inventory.equipment[drav::kSlotBody].name()), "Leather armour");
        const Item& weapon = c->inventory.equipment[drav::kSlotRightHand];
        ASSERT_FALSE(weapon.empty());
        EXPECT_EQ(weapon.type(), drav::kItemTypeWeapon);
        ASSERT_EQ(c->inventory.backpack.size(), 4u);  // the fixed bread, then the three entries
        EXPECT_EQ(std::string(c->inventory.backpack[0].name()), "Bread");
        const std::int32_t magic = c->inventory.backpack[1].type();
        EXPECT_TRUE(magic == drav::kItemTypeWand || magic == drav::kItemTypeScroll || magic == drav::kItemTypePotion ||
                    magic == drav::kItemTypeBook)
            << c->inventory.backpack[1].name();
    }
    // Under the fixed seed, at least one of the four drawn items differs between the two
    // instances. The fixed Bread is the same in both.
    std::vector<std::string> a = names(first.inventory.backpack), b = names(second.inventory.backpack);
    a.push_back(first.inventory.equipment[drav::kSlotRightHand].name());
    b.push_back(second.inventory.equipment[drav::kSlotRightHand].name());
    EXPECT_NE(a, b);
    // The template keeps only its fixed items.
    EXPECT_EQ(names(definition->inventory.backpack), (std::vector<std::string>{"Bread"}));
    EXPECT_TRUE(definition->inventory.equipment[drav::kSlotRightHand].empty());
}

TEST_F(NpcDatabaseTest, EntriesFillTheFirstEmptyBackpackElementAndLeaveSlotsAloneWhenTheyYieldNothing) {
    // Each of these entries yields nothing when drawn. Probability -1 never draws, an unknown
    // function gives no item, and an empty backpack string gives no item.
    auto db = oneFile(drav::parseJson(R"js([{
        "Id": "Pedlar",
        "Inventory": {"Head": "Leather cap",
                      "Head": ":ITEM_WITH_PROB(-1,'Helm','Helm')",
                      "Body": ":ITEM_WITH_PROB(-1,'Chain mail','Chain mail')",
                      "Cloak": ":NO_SUCH_FUNCTION(1,2)",
                      "Boots": ":ITEM_WITH_PROB(1,'Boots','Boots')",
                      "Backpack": ["", ":ITEM_WITH_PROB(1,'Apple','Apple')", ":ITEM_WITH_PROB(1,'Bread','Bread')"]},
        "Graphics": "Figures/Walker"}])js"));
    const Character p = db->createNpc(crc32("Pedlar"));
    // The later "Head" wins in the file; its draw fails, so the slot stays empty as in the template.
    EXPECT_TRUE(p.inventory.equipment[drav::kSlotHead].empty());
    EXPECT_TRUE(p.inventory.equipment[drav::kSlotBody].empty());
    EXPECT_TRUE(p.inventory.equipment[drav::kSlotCloak].empty());
    EXPECT_EQ(std::string(p.inventory.equipment[drav::kSlotBoots].name()), "Boots");
    // The empty first backpack entry leaves no gap. Apple takes the first element and Bread the
    // next.
    EXPECT_EQ(names(p.inventory.backpack), (std::vector<std::string>{"Apple", "Bread"}));
}

TEST_F(NpcDatabaseTest, EntriesThatCannotBeReadYieldNoItem) {
    auto db = oneFile(drav::parseJson(R"js([{"Id": "X", "Graphics": "Figures/Walker"}])js"));
    // Each of these yields an empty item rather than an error. The list covers a missing colon,
    // missing or short argument lists, an unknown base type, an unknown or wrongly cased function
    // name, probabilities below zero or NaN, and an empty item name.
    const char* nothing[] = {
        "",
        "MAGICITEM(0,3)",  // no colon
        ":",
        ":MAGICITEM",
        ":MAGICITEM(",
        ":MAGICITEM()",
        ":MAGICITEM(1)",
        ":RANDOMITEM(4)",
        ":ITEM_WITH_PROB(1,'Bread')",
        ":ITEM_WITH_PROB(1)",
        ":RANDOM_FROM_BASETYPE('Short sword',1)",
        ":RANDOM_FROM_BASETYPE('No such thing',0,3)",
        ":ITEM_WITH_PROB(-0.5,'Bread','Bread')",
        ":ITEM_WITH_PROB(nan,'Bread','Bread')",
        ":SUMMON_GOLD(1,2)",
        ":magicitem(0,3)",
        ":ITEM_WITH_PROB(1,'','')",
    };
    // evaluateEntry is called on the table directly, outside any entity, so each result is just
    // the outcome of the expression.
    for (const char* entry : nothing) EXPECT_TRUE(db->evaluateEntry(entry).empty()) << entry;

    EXPECT_EQ(std::string(db->evaluateEntry(":ITEM_WITH_PROB(1,'Bread','Bread')").name()), "Bread");
    // Double quotes work as well as single ones, and a probability above 1, here 7, still yields
    // the item.
    EXPECT_EQ(std::string(db->evaluateEntry(":ITEM_WITH_PROB(7,\"Apple\",\"Apple\")").name()), "Apple");
    // Arguments are read as C reads numbers: "2x" is 2, a text is 0.
    const Item sword = db->evaluateEntry(":RANDOM_FROM_BASETYPE('Short sword',0x,2junk)");
    ASSERT_FALSE(sword.empty());
    EXPECT_EQ(sword.type(), drav::kItemTypeWeapon);
}

TEST_F(NpcDatabaseTest, RandomItemEntriesAskTheGeneratorScriptForTheirGoodness) {
    // The expression the generator script receives. Both goodness bounds are inserted as given,
    // and unique and cursed items are always allowed.
    EXPECT_EQ(NpcDatabase::randomItemExpression(2, 5),
              "randomItem({['desiredItemTypes'] = defaultItemTypeDistribution, minGoodness=2,maxGoodness=5,"
              "canBeUnique=true,canBeCursed=true})");
    // This script answers Apple only when every option arrives exactly as the expression builds
    // it, and Bread otherwise.
    usePack(R"js(
        defaultItemTypeDistribution = { Food = 1 }
        function randomItem(o)
          local i = Item.new()
          local fits = o.minGoodness == 2 and o.maxGoodness == 5 and o.canBeUnique and o.canBeCursed
                       and o.desiredItemTypes == defaultItemTypeDistribution
          i.fullName = fits and 'Apple' or 'Bread'
          i.visibleName = i.fullName
          return i
        end)js");
    // The table is made after usePack, and its entries run against this script.
    auto db = oneFile(drav::parseJson(R"js([{"Id": "X", "Graphics": "Figures/Walker"}])js"));
    EXPECT_EQ(std::string(db->evaluateEntry(":RANDOMITEM(2,5)").name()), "Apple");
    // Only maxGoodness differs, 6 instead of 5, and that alone turns the answer to Bread.
    EXPECT_EQ(std::string(db->evaluateEntry(":RANDOMITEM(2,6)").name()), "Bread");
}

TEST_F(NpcDatabaseTest, ProbabilityEntriesDrawOncePerEvaluation) {
    auto db = oneFile(drav::parseJson(R"js([{"Id": "X", "Graphics": "Figures/Walker"}])js"));
    int found = 0;
    // Each call draws once. With probability 0.25, about 100 of 400 calls yield Apple. The
    // standard deviation is √(400 × 0.25 × 0.75) ≈ 8.7, so 60 and 140 each lie more than four
    // deviations away.
    for (int i = 0; i < 400; ++i) found += db->evaluateEntry(":ITEM_WITH_PROB(0.25,'Apple','Apple')").empty() ? 0 : 1;
    EXPECT_GT(found, 60);
    EXPECT_LT(found, 140);
}

// ---------------------------------------------------------------------------------
// Creature types

TEST_F(NpcDatabaseTest, TheCreatureTemplateCacheGrowsByAFactorOfOnePointSixNine) {
    auto db = oneFile(drav::parseJson(R"js([{"Id": "Rat", "Graphics": "Figures/Walker"},
                                       {"Id": "Crow", "Graphics": "Figures/Walker"}])js"));
    // Types 0, 10, 19 and 20 name Rat, and 33 names Crow. Every other type, 5 included, maps to
    // entity 0.
    for (std::uint32_t t : {0u, 10u, 19u, 20u}) creatureEntities[t] = crc32("Rat");
    creatureEntities[33] = crc32("Crow");

    EXPECT_EQ(db->creatureCacheSize(), 0u);
    // A creature template is the entity's own definition, the very same pointer.
    EXPECT_EQ(db->creatureTemplate(0), db->definition("Rat"));
    EXPECT_EQ(db->creatureCacheSize(), 1u);
    // Reaching type 19 from a size of 1 needs 20 elements, more than 1 × 1.69. The cache takes
    // exactly 20.
    db->creatureTemplate(19);
    EXPECT_EQ(db->creatureCacheSize(), 20u);
    db->creatureTemplate(10);
    EXPECT_EQ(db->creatureCacheSize(), 20u);
    // Type 20 needs 21 elements, but 20 × 1.69 = 33.8, so the cache grows to 34.
    db->creatureTemplate(20);
    EXPECT_EQ(db->creatureCacheSize(), 34u);
    // Type 33 fits within 34 elements, so no growth.
    EXPECT_EQ(db->creatureTemplate(33)->entityId, crc32("Crow"));
    EXPECT_EQ(db->creatureCacheSize(), 34u);

    // A type with no entity and a type past the creature table both throw, and neither changes the
    // size.
    EXPECT_THROW(db->creatureTemplate(5), std::runtime_error);    // a type without an entity
    EXPECT_THROW(db->creatureTemplate(550), std::runtime_error);  // beyond the creature table
    EXPECT_EQ(db->creatureCacheSize(), 34u);
}

// ---------------------------------------------------------------------------------
// Bad files

TEST_F(NpcDatabaseTest, AMalformedFileGivesAnErrorNamingTheFileAndTheEntity) {
    struct Case {
        const char* file;
        const char* expected;  // besides the file's name
    };
    const Case cases[] = {
        {"{ not json", "parse error"},
        {"", "missing or empty"},
        {R"js([1, 2])js", "\"NPC\""},
        {R"js({"NPC": 5})js", "\"NPC\""},
        {R"js({"NPC": [7]})js", "element 0 of \"NPC\""},
        {R"js({"NPC": [{"Graphics": "Figures/Walker"}]})js", "\"Id\""},
        {R"js({"NPC": [{"Id": "Bad", "Level": "high", "Graphics": "Figures/Walker"}]})js", "entity \"Bad\": \"Level\""},
        {R"js({"NPC": [{"Id": "Bad"}]})js", "entity \"Bad\": one of \"Graphics\" and \"Sprites\""},
        {R"js({"NPC": [{"Id": "Bad", "Graphics": "Figures/Nowhere"}]})js", "entity \"Bad\": \"Graphics\""},
        {R"js({"NPC": [{"Id": "Bad", "Sprites": {"Default": "Figures/Walker"}}]})js", "entity \"Bad\": \"Sprites\""},
        {R"js({"NPC": [{"Id": "Bad", "Spells": "Light", "Graphics": "Figures/Walker"}]})js", "entity \"Bad\": \"Spells\""},
        {R"js({"NPC": [{"Id": "Bad", "BloodColor": {"R": 1, "G": 2}, "Graphics": "Figures/Walker"}]})js",
         "entity \"Bad\": \"BloodColor\""},
        {R"js({"NPC": [{"Id": "Bad", "Inventory": {"Body": {"Name": "Robe"}}, "Graphics": "Figures/Walker"}]})js",
         "entity \"Bad\": \"Inventory.Body\""},
        {R"js({"NPC": [{"Id": "Bad", "Inventory": {"Backpack": "Bread"}, "Graphics": "Figures/Walker"}]})js",
         "entity \"Bad\": \"Inventory.Backpack\""},
        {R"js({"NPC": [{"Id": "Bad", "Inventory": {"Arrows": "many"}, "Graphics": "Figures/Walker"}]})js",
         "entity \"Bad\": \"Inventory.Arrows\""},
        {R"js({"NPC": [{"Id": "Bad", "Properties": {"ShopId": "three"}, "Graphics": "Figures/Walker"}]})js",
         "entity \"Bad\": \"Properties.ShopId\""},
        {R"js({"NPC": [{"Inherit": "Ghost of nobody", "Id": "Bad", "Graphics": "Figures/Walker"}]})js",
         "element 0 of \"NPC\": \"Inherit\" names \"Ghost of nobody\""},
        {R"js({"NPC": [{"Inherit": "Later", "Id": "Bad", "Graphics": "Figures/Walker"},
                     {"Id": "Later", "Graphics": "Figures/Walker"}]})js",
         "\"Inherit\" names \"Later\", which is not defined before it"},
    };
    for (const auto& c : cases) {
        // Later is also indexed into Broken, so in the forward "Inherit" case it is found in the
        // same file and fails only because of its order.
        auto db = makeDatabase({{"Broken", c.file}, {"Fine", R"js({"NPC": [{"Id": "Good", "Graphics": "Figures/Walker"}]})js"}},
                               {{"Bad", "Broken"}, {"Later", "Broken"}, {"Good", "Fine"}});
        for (int attempt = 0; attempt < 2; ++attempt) {  // a second request fails the same way
            try {
                db->definition("Bad");
                ADD_FAILURE() << c.file << ": no error";
            } catch (const std::runtime_error& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("Configs/EntityDefs/Broken.json"), std::string::npos) << message;
                EXPECT_NE(message.find(c.expected), std::string::npos) << message;
            }
        }
        // Bad stays undefined after the error, and each new table starts from the same files.
        EXPECT_EQ(db->loadedEntry(crc32("Bad")), nullptr);
        EXPECT_EQ(db->definition("Good")->entityId, crc32("Good"));  // other files are not harmed
    }
}

TEST_F(NpcDatabaseTest, AnIdThatNoFileDefinesIsAClearError) {
    // The index claims Cooper is in Town, but Town only defines Baker.
    auto db = makeDatabase({{"Town", R"js({"NPC": [{"Id": "Baker", "Graphics": "Figures/Walker"}]})js"}},
                           {{"Baker", "Town"}, {"Cooper", "Town"}});
    try {
        db->definition("Cooper");
        FAIL();
    } catch (const std::runtime_error& e) {
        // The message joins the file path and the entity id.
        EXPECT_NE(std::string(e.what()).find("Configs/EntityDefs/Town.json: entity \"Cooper\""), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(readsOf("Town"), 1);
    // The second request fails again without reading Town again.
    EXPECT_THROW(db->definition("Cooper"), std::runtime_error);
    EXPECT_EQ(readsOf("Town"), 1);  // the file is not read again for it
    // Tinker is in no index at all, and createNpc throws for it too.
    EXPECT_THROW(db->createNpc(crc32("Tinker")), std::runtime_error);
    EXPECT_EQ(db->definition("Baker")->entityId, crc32("Baker"));
}

TEST_F(NpcDatabaseTest, ABadIndexIsAnErrorNamingTheIndex) {
    // Empty text, a top-level array, "Index" as an array, an id mapped to a number, and no "Index"
    // key. Each must fail already in the constructor.
    for (const char* index : {"", "[]", R"js({"Index": []})js", R"js({"Index": {"Baker": 3}})js", R"js({"Other": {}})js"}) {
        // Set before sources() is called, because the reader copies the files when it is made.
        files.files[drav::kEntityIndexFile] = index;
        try {
            NpcDatabase db(sources());
            ADD_FAILURE() << index << ": no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(drav::kEntityIndexFile), std::string::npos) << e.what();
        }
    }
}

TEST_F(NpcDatabaseTest, AnEntryWhoseItemCannotBeMadeNamesTheFileTheEntityAndTheEntry) {
    // RANDOMITEM runs the generator script, which needs a script party.
    auto db = oneFile(drav::parseJson(R"js([{"Id": "Looter", "Inventory": {"Backpack": [":RANDOMITEM(0,2)"]},
                                        "Graphics": "Figures/Walker"}])js"));
    lua::setScriptParty(nullptr);  // script items need a party
    try {
        db->createNpc(crc32("Looter"));
        FAIL();
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // The message chains the file, then the entity, then the entry text.
        EXPECT_NE(message.find("Configs/EntityDefs/Test.json: entity \"Looter\": inventory entry \":RANDOMITEM(0,2)\""),
                  std::string::npos)
            << message;
    }
}

// ---------------------------------------------------------------------------------
// Scripts

TEST_F(NpcDatabaseTest, ScriptsReadAlignmentsThroughTheLoadedInterface) {
    // The table is handed to the global slot that the script interface reads. TearDown clears that
    // slot.
    drav::installNpcDatabase(oneFile(drav::parseJson(R"js([
        {"Id": "Guard", "Alignment": "Lawful", "Graphics": "Figures/Walker"},
        {"Id": "Thug", "Alignment": "Evil", "Graphics": "Figures/Walker"}])js")));
    lua::installNpcDatabaseInterface();
    auto host = lua::newHost();
    // Before loadInterface, npcdbGetNPCAlignment is not a global.
    host->run("before = npcdbGetNPCAlignment");
    EXPECT_TRUE(lua::globals(host->get()).get("before").isNil());
    host->run(std::string("loadInterface('") + lua::kNpcDatabaseInterfaceName +
              "')\n"
              "guard = npcdbGetNPCAlignment(CRC32('Guard'))\n"
              "thug = npcdbGetNPCAlignment(" + std::to_string(crc32("Thug")) + ")\n");
    // Lawful reads as 2 and Evil as 0, the same numbers the templates hold.
    EXPECT_EQ(lua::globals(host->get()).get<int>("guard"), 2);
    EXPECT_EQ(lua::globals(host->get()).get<int>("thug"), 0);
    try {
        // An id that no file defines raises a Lua error rather than returning a value.
        host->run("npcdbGetNPCAlignment(CRC32('Nobody'))");
        FAIL();
    } catch (const lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no entity has the id"), std::string::npos) << e.what();
    }
}

// ---------------------------------------------------------------------------------
// The sample world

TEST_F(NpcDatabaseTest, EveryEntityOfTheSampleWorldLoadsAndMakesInstances) {
    const std::filesystem::path folder = std::filesystem::path(DRAV_SOURCE_DIR) / "content/Configs/EntityDefs";
    // Every file of the sample entity folder is copied in under the path the table asks for.
    for (const auto& file : std::filesystem::directory_iterator(folder))
        files.files["Configs/EntityDefs/" + file.path().filename().string()] =
            itemtest::readSourceFile("content/Configs/EntityDefs/" + file.path().filename().string());
    // Every sprite name is a frame of a sheet; here each is a 32 x 64 figure.
    auto sources = this->sources();
    // Any named sprite is accepted as a 32 x 64 frame on texture 1. This way the test checks
    // entities, not sheet names, and objects still go through testSprite.
    sources.readSprite = [](const SpriteDef& def, const json& value) {
        if (value.is_string()) return SpriteDef{1, 0, 0, 32, 64};
        return testSprite(def, value);
    };
    NpcDatabase db(sources);
    // Over 100 index entries, so a folder that failed to load largely shows up here.
    ASSERT_GT(db.index().size(), 100u);
    for (const auto& [id, base] : db.index()) {
        // Each indexed id must yield a template with that id, a nonzero sprite height and a
        // positive food maximum.
        const Character* t = db.definition(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->entityId, id);
        EXPECT_GT(t->defaultSprite.h, 0) << db.loadedEntry(id)->idText;
        EXPECT_GT(t->maxFood, 0) << db.loadedEntry(id)->idText;
        // Three instances per entity draw its random entries several times. No drawn or fixed item
        // may come out with the kFallbackItemBase base.
        for (int i = 0; i < 3; ++i) {
            const Character c = db.createNpc(id);
            for (const Item& item : c.inventory.backpack)
                EXPECT_NE(item.descriptor.baseId, drav::kFallbackItemBase) << db.loadedEntry(id)->idText;
            for (const Item& item : c.inventory.equipment)
                EXPECT_NE(item.descriptor.baseId, drav::kFallbackItemBase) << db.loadedEntry(id)->idText;
        }
    }
    // Every creature type names an entity of the table, and hired help exists.
    const json creatures = drav::parseJson(sampleText("Configs/creatures.json"));
    // Each creature type's "NPC" name must resolve to a template.
    for (const auto& c : creatures["Creatures"])
        EXPECT_NO_THROW(db.definition(c["NPC"].get<std::string>())) << c["NPC"];
    // Townsfolk are citizens; shopkeepers have their shop.
    EXPECT_EQ(db.definition("Townsman")->propertyValue(drav::kCitizenProperty), 1.0);
    EXPECT_EQ(db.definition("Town Guard")->propertyValue(drav::kCitizenProperty), 1.0);
    EXPECT_EQ(db.definition("Bandit")->propertyValue(drav::kCitizenProperty), 0.0);
    for (const char* shop : {"Blacksmith", "General Trader", "Alchemist", "Innkeeper", "Mercenary Dealer"}) {
        // Each shop entity needs a positive shop id and the Shopkeeper power. hasSpecialPower is
        // given the races to check against.
        EXPECT_GT(db.definition(shop)->getProperty(drav::kShopIdProperty), 0) << shop;
        EXPECT_TRUE(db.definition(shop)->hasSpecialPower(drav::specialPowerByName("Shopkeeper"), *races)) << shop;
    }
}

}  // namespace
