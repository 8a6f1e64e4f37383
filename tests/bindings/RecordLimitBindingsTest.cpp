// Script functions that grow a record the game saves (the party, a member, a level)
// refuse to grow it past what the record's reader takes back: otherwise every later
// save is refused and the game can never be saved again. Where the game itself adds
// entries to the record later, a script's growth stops that much sooner. For each
// function the record is filled to the script's bound and a level script calls once
// more: the error's first line begins with the script's file and line, the record is
// as it was, an entry already there may still be set, a place freed below the bound
// may be taken again, the game's own entries still go in, and the game saves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bindings/ArenaBindings.h"
#include "bindings/BindingSupport.h"
#include "bindings/BindingsTestSupport.h"
#include "bindings/LevelBindings.h"
#include "bindings/PartyBindings.h"
#include "rpg/Character.h"
#include "rpg/GroundItem.h"
#include "rpg/Item.h"
#include "rpg/ItemUse.h"
#include "rpg/SaveRecords.h"
#include "script/ScriptEnvironment.h"
#include "support/TempDir.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/PartyBump.h"
#include "world/PartyStep.h"
#include "world/SaveGame.h"

namespace {

using bindingstest::BindingWorld;

constexpr const char* kScript = "Scripts/Levels/Limits.lua";
constexpr drav::IntVector2 kLevelSize{20, 15};
constexpr std::int32_t kNewKey = -1;  // the filled maps hold the keys 0 and up
constexpr std::int32_t kLeftFor = 31;  // a level of the sample world without a script of its own

drav::PartyData& party() { return drav::getParty(); }
drav::Character& first() { return party().member(0); }
drav::Level& level() { return *drav::getWorld().level; }

template <class Map>
void fillMap(Map& map, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) map.emplace_hint(map.end(), static_cast<typename Map::key_type>(i), 0);
}
// The most entries a script may put in each record: what a save keeps, less the room
// kept for the game's own.
constexpr std::size_t kQuestDataBound = drav::kMaxSavedEntries - drav::lua::kQuestDataKeptForTheGame;
constexpr std::size_t kPropertyBound = drav::kMaxSavedEntries - drav::lua::kPropertiesKeptForTheGame;
constexpr std::size_t kEffectBound = drav::kMaxSavedEntries - drav::lua::kEffectsKeptForTheGame;
constexpr std::size_t kBackpackBound = drav::kMaxSavedBackpackItems - drav::lua::kBackpackItemsKeptForTheGame;

void fillQuestData() { fillMap(party().questData, kQuestDataBound); }
void fillProperties() { fillMap(first().properties, kPropertyBound); }
void fillBackpack(int slot = 0) {
    party().member(slot).inventory.backpack.assign(kBackpackBound, drav::Item("Odd trinket"));
}
std::string propertyRecord() { return std::to_string(first().properties.size()); }
std::string questDataRecord() {
    return std::to_string(party().questData.size()) + " " + std::to_string(party().questData.count(kNewKey));
}
std::string backpackRecord(int slot = 0) {
    const auto& pack = party().member(slot).inventory.backpack;
    return std::to_string(std::count_if(pack.begin(), pack.end(), [](const drav::Item& i) { return !i.empty(); }));
}
void partyAtLastCell() { drav::partyCell = {kLevelSize.x - 1, kLevelSize.y - 1}; }
std::string partyRecord() { return std::to_string(drav::partyCell.x) + "," + std::to_string(drav::partyCell.y); }
// The level at the most distinct blocks a script may give it: blocks 10, 11, ... one
// cell each from the first cell on, block 10 on the rest.
void blocksAtScriptLimit() {
    for (std::size_t i = 0; i < level().cells.size(); ++i)
        level().cells[i].block = 10 + static_cast<std::int32_t>(i < drav::lua::kMaxScriptLevelBlocks ? i : 0);
    level().recountBlocks();
}
std::string blocksRecord() {
    return std::to_string(level().blockAt({19, 14})) + " " + std::to_string(level().blockAt({1, 0})) + " " +
           std::to_string(level().blockCounts().size());
}
std::string groupsRecord() {
    const auto& groups = level().data.groups;
    return std::to_string(
        std::count_if(groups.begin(), groups.end(), [](const drav::CreatureGroup& g) { return g.used(); }));
}
// Groups of creature 40 with `members` members each, in every slot or in the first
// alone; the first is group 77.
void fillGroups(bool everySlot, std::int32_t members) {
    auto& groups = level().data.groups;
    for (std::size_t slot = 0; slot < (everySlot ? groups.size() : 1); ++slot) {
        drav::CreatureGroup& g = groups[slot];
        g.representativeType = 40;
        g.x = static_cast<std::int32_t>(slot) % kLevelSize.x;
        g.y = 5 + static_cast<std::int32_t>(slot) / kLevelSize.x;
        for (std::int32_t m = 0; m < members; ++m) g.addMember(40);
    }
    groups[0].id = 77;
}

// The game's own additions to a record a script filled to its bound.
void stepSideways() {  // the step rule marks the way the party faces
    drav::partyCell = {1, 0};
    drav::onPartyStep(0, 0);
}
void applyDamageByScript() {  // a blow marks the member
    try {
        level().script->call("applyDamage");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}
void pickUpFromTheGround() {
    drav::GroundItem ground(drav::Item("Odd trinket"), drav::partyCell);
    drav::pickUpItem(first(), ground);
}
void drinkAle() { drav::drinkPotion(first(), drav::Item("Ale")); }  // leaves the member drunk

struct GrowthCase {
    const char* refused;                  // the function that refuses
    const char* call;                     // Lua that grows the record once more
    const char* allowed;                  // Lua that sets what is there already, or changes within the limit
    std::function<void()> fill;           // fills the record to its limit
    std::function<std::string()> record;  // what must stay as it was
    std::function<void()> room = {};      // frees one place below the bound...
    const char* grows = nullptr;          // ... which this Lua takes: the record is as full as before
    std::function<void()> gameAdds = {};  // the game's own next entries, past the script's bound
};

const std::vector<GrowthCase>& growthCases() {
    static const std::vector<GrowthCase> cases = {
        {"quSetQuestData", "quSetQuestData(-1, 1)", "quSetQuestData(5, 9)", fillQuestData, questDataRecord,
         [] { party().questData.erase(9); }, "quSetQuestData(-2, 1)", stepSideways},
        {"itmCreateRandomItem", "itmCreateRandomItem({})", "quSetQuestData(7, 9)", fillQuestData, questDataRecord},
        {"arnAttemptToFight", "arnAttemptToFight(354, 120, -1, 250, 31)", "quSetQuestData(8, 9)", fillQuestData,
         [] { return questDataRecord() + " " + std::to_string(drav::WorldEventQueue::instance().size()); }},
        {"ptyAddQuest", "ptyAddQuest(string.rep('q', 65537))", "ptyAddQuest(string.rep('q', 65536))", [] {},
         [] { return std::to_string(party().members->questNames.size()); }},
        {"ptyAddQuest", "ptyAddQuest('One more')", "ptyAddQuest('5')",
         [] {
             auto& names = party().members->questNames;
             for (std::int32_t i = 0; i < drav::kMaxSavedEntries; ++i) names.insert(names.end(), std::to_string(i));
         },
         [] { return std::to_string(party().members->questNames.size()); },
         [] { party().members->questNames.erase("9"); }, "ptyAddQuest('Nine')"},
        // The party stays on its level: each edge is refused, the last cell taken.
        {"levSetPartyPosition", "levSetPartyPosition(IntVector2.new(20, 14))", "levSetPartyPosition(IntVector2.new(0, 0))",
         partyAtLastCell, partyRecord},
        {"levSetPartyPosition", "levSetPartyPosition(IntVector2.new(0, 15))", "levSetPartyPosition(IntVector2.new(19, 14))",
         partyAtLastCell, partyRecord},
        {"levSetPartyPosition", "levSetPartyPosition(IntVector2.new(-1, 0))", "levSetPartyPosition(IntVector2.new(19, 0))",
         partyAtLastCell, partyRecord},
        {"levSetPartyPosition", "levSetPartyPosition(IntVector2.new(0, -1))", "levSetPartyPosition(IntVector2.new(0, 14))",
         partyAtLastCell, partyRecord},
        {"ptySetCharacterProperty", "ptySetCharacterProperty(0, 4000000000, 1)", "ptySetCharacterProperty(0, 5, 2)",
         fillProperties, propertyRecord, [] { first().properties.erase(9); }, "ptySetCharacterProperty(0, 4000000001, 1)",
         applyDamageByScript},
        // The arena marks every member that fights.
        {"arnAttemptToFight", "arnAttemptToFight(354, 120, 5, 250, 31)", nullptr, fillProperties,
         [] { return propertyRecord() + " " + std::to_string(drav::WorldEventQueue::instance().size()); }},
        {"ptySetCharacterEffect", "ptySetCharacterEffect(0, 4000000000, 1, 10)", "ptySetCharacterEffect(0, 5, 2, 10)",
         [] {
             auto& effects = first().effects;
             for (std::uint32_t id = 0; id < kEffectBound; ++id) effects.emplace_hint(effects.end(), id, drav::EffectState{});
         },
         [] { return std::to_string(first().effects.size()); }, [] { first().effects.erase(9); },
         "ptySetCharacterEffect(0, 4000000001, 1, 10)", drinkAle},
        // An empty entry of the backpack is no item of its record: a new item takes it.
        {"ptyAddToInventory", "ptyAddToInventory('Odd trinket', 'Odd trinket', 0)", nullptr, [] { fillBackpack(); },
         [] { return backpackRecord(); }, [] { first().inventory.backpack[9].clear(); },
         "ptyAddToInventory('Odd trinket', 'Odd trinket', 0)", pickUpFromTheGround},
        // With the active member dead the item goes to the next living one, whose
        // backpack is the one checked.
        {"ptyAddToInventory", "ptyAddToInventory('Odd trinket', 'Odd trinket', 0)", nullptr,
         [] {
             fillBackpack(1);
             first().deadOrAbsent = 1;
         },
         [] { return backpackRecord(0) + " " + backpackRecord(1); }},
        {"ptyAddItemToInventory",
         "local i = Item.new() i.fullName = 'Odd trinket' i.visibleName = 'Odd trinket' ptyAddItemToInventory(i)",
         nullptr, [] { fillBackpack(); }, [] { return backpackRecord(); }},
        // At the most distinct blocks a script may give the level, a block new to it is
        // refused, unless the cell it replaces holds the only one of its own block; a
        // block the level has already is always taken.
        {"levSetBlock", "levSetBlock(IntVector2.new(19, 14), 300)", "levSetBlock(IntVector2.new(1, 0), 300)",
         blocksAtScriptLimit, blocksRecord},
        {"levSetBlock", "levSetBlock(IntVector2.new(19, 14), 300)", "levSetBlock(IntVector2.new(19, 14), 12)",
         blocksAtScriptLimit, blocksRecord},
        {"levAddCreatureGroup", "levAddCreatureGroup(IntVector2.new(2, 12), {40}, 1, false)",
         "levRemoveCreatureGroupByGroupId(77) levAddCreatureGroup(IntVector2.new(2, 12), {40}, 1, false)",
         [] { fillGroups(true, 1); }, groupsRecord},
        {"levAddCreatureToCreatureGroup", "levAddCreatureToCreatureGroup(77, 40)",
         "levRemoveCreatureFromCreatureGroup(77, 40) levAddCreatureToCreatureGroup(77, 12)",
         [] { fillGroups(false, drav::CreatureGroup::kMaxMembers); },
         [] { return std::to_string(level().data.groups[0].memberCount); }},
    };
    return cases;
}

// The script: for case i, refused<i>() on one line and allowed<i>() on the next, and
// grows<i>() after all of them.
std::string limitsScript() {
    std::string text = "loadInterface('" + std::string(drav::lua::kPartyCharacterInterfaceName) + "')\n";
    for (std::size_t i = 0; i < growthCases().size(); ++i) {
        const GrowthCase& c = growthCases()[i];
        text += "function refused" + std::to_string(i) + "() " + c.call + " end\n";
        text += "function allowed" + std::to_string(i) + "() " + (c.allowed ? c.allowed : "") + " end\n";
    }
    for (std::size_t i = 0; i < growthCases().size(); ++i) {
        const GrowthCase& c = growthCases()[i];
        text += "function grows" + std::to_string(i) + "() " + (c.grows ? c.grows : "") + " end\n";
    }
    text += "function applyDamage() local d = Damage.new() d.burning = 5 ptyApplyDamage(0, d) end\n";
    // Puts new blocks on the cells from row 1 on until it is refused; gives the refusal.
    text += "function fillBlocks() local block = 300\n"
            "    for y = 1, 14 do for x = 0, 19 do\n"
            "        local ok, refusal = pcall(levSetBlock, IntVector2.new(x, y), block)\n"
            "        if not ok then return refusal end\n"
            "        block = block + 1\n"
            "    end end\n"
            "end\n";
    return text;
}
// The line of refused<i>().
int refusedLine(std::size_t i) { return static_cast<int>(2 + 2 * i); }

class RecordLimitBindingsTest : public BindingWorld {
protected:
    void SetUp() override {
        BindingWorld::SetUp();
        drav::lua::registerArenaBindings(host().get());
    }
    std::vector<std::pair<std::string, std::string>> files() const override { return {{kScript, limitsScript()}}; }

    // A new party and a new 20 x 15 level of floor with the script, the party on (0, 0).
    static void freshGame() {
        drav::setParty(std::make_unique<drav::PartyData>());
        party().setupNewParty(1, "Hoarders", false);
        auto fresh = std::make_unique<drav::Level>(kLevelSize.x, kLevelSize.y);
        for (auto& c : fresh->cells) c.block = 2;
        fresh->recountBlocks();
        drav::getWorld().level = std::move(fresh);
        level().loadScript("Limits.lua", drav::getWorld().scriptHost());
        drav::partyCell = {0, 0};
        drav::WorldEventQueue::install(std::make_unique<drav::WorldEventQueue>());
    }
    // The error of a function of the script as the script's pcall would see it, or ""
    // when it runs.
    static std::string errorOfCall(const std::string& function) {
        try {
            level().script->call(function);
        } catch (const drav::lua::Error& e) {
            return e.luaMessage();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(RecordLimitBindingsTest, AScriptCannotGrowASavedRecordPastWhatTheSaveKeeps) {
    for (std::size_t i = 0; i < growthCases().size(); ++i) {
        const GrowthCase& c = growthCases()[i];
        SCOPED_TRACE(c.call);
        freshGame();
        c.fill();
        const std::string before = c.record();

        const std::string error = errorOfCall("refused" + std::to_string(i));
        const std::string where = std::string(kScript) + ":" + std::to_string(refusedLine(i)) + ": " + c.refused + ": ";
        EXPECT_EQ(error.substr(0, where.size()), where) << error;
        EXPECT_EQ(c.record(), before) << "the refused call changed the record";
        if (c.allowed) {
            EXPECT_EQ(errorOfCall("allowed" + std::to_string(i)), "") << c.allowed;
        }
        if (c.room) {
            c.room();
            EXPECT_EQ(errorOfCall("grows" + std::to_string(i)), "") << c.grows;
            EXPECT_EQ(c.record(), before) << c.grows << " did not take the freed place";
        }
        if (c.gameAdds) c.gameAdds();

        drav::test::TempDir folder;
        std::string saveError;
        EXPECT_TRUE(drav::saveGameTo(folder.path().string() + "/", &saveError)) << saveError;
    }
}

// A script fills the level with blocks until it is refused; then the party opens a
// door, a chest and a coffin and finds a secret door, each of a kind the level holds
// twice, so that each brings a block the level did not hold. The game's own changes
// fit in what the script left, and the level is saved and left.
TEST_F(RecordLimitBindingsTest, AScriptLeavesRoomForTheGamesOwnDoorsAndChests) {
    // 40 a closed door, 44 a closed chest, 46 a closed coffin, 48 a secret door, each
    // followed by its open (or found) forms.
    drav::getBlockDefinitions() = drav::BlockDefinitions(R"({"SortingLayers": {}, "Blocks": [
        {"Id": 40, "Tag": 1}, {"Id": 41, "Tag": 2}, {"Id": 44, "Tag": 8}, {"Id": 45, "Tag": 9},
        {"Id": 46, "Tag": 11}, {"Id": 47, "Tag": 12}, {"Id": 48, "Tag": 4}, {"Id": 50, "Tag": 1}]})",
                                                         "blocks.json", nullptr, nullptr);
    freshGame();
    const std::int32_t kinds[] = {40, 44, 46, 48};
    for (std::int32_t i = 0; i < 4; ++i) {
        level().setBlock({1 + 2 * i, 0}, kinds[i]);
        level().setBlock({2 + 2 * i, 0}, kinds[i]);
    }
    const std::string refusal = level().script->call<std::string>("fillBlocks");
    EXPECT_NE(refusal.find("levSetBlock: the level has 240 distinct blocks"), std::string::npos) << refusal;
    EXPECT_EQ(level().blockCounts().size(), drav::lua::kMaxScriptLevelBlocks);

    for (const drav::IntVector2 cell : {drav::IntVector2{1, 0}, drav::IntVector2{3, 0}, drav::IntVector2{5, 0}})
        EXPECT_TRUE(drav::openAt(first(), cell));
    drav::searchAt(7, 0);
    EXPECT_EQ(level().blockAt({1, 0}), 41);
    EXPECT_EQ(level().blockAt({3, 0}), 45);
    EXPECT_EQ(level().blockAt({5, 0}), 47);
    EXPECT_EQ(level().blockAt({7, 0}), 50);
    EXPECT_EQ(level().blockCounts().size(), drav::lua::kMaxScriptLevelBlocks + 4);

    drav::test::TempDir folder;
    std::string saveError;
    EXPECT_TRUE(drav::saveGameTo(folder.path().string() + "/", &saveError)) << saveError;
    drav::setLevelStateFolder(folder.path().string() + "/");
    const std::string leftState = drav::leftLevelStatePath(drav::currentLevelId, party().saveSlot);
    std::string leaveError;
    try {
        drav::changeLevel(kLeftFor, true);
    } catch (const std::exception& e) {
        leaveError = e.what();
    }
    drav::setLevelStateFolder("");
    drav::levelStateFileWritten.clear();
    EXPECT_EQ(leaveError, "");
    EXPECT_EQ(drav::currentLevelId, kLeftFor);
    EXPECT_TRUE(std::filesystem::exists(leftState)) << leftState;
}

}  // namespace
