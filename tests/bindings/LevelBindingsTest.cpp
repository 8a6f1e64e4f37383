// The level, block and world functions over a small world: a table of calls with
// their results, the level a script works on, the creature groups, ground items,
// queued events and questions, and what a bad argument gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bindings/BindingSupport.h"
#include "bindings/BindingsTestSupport.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "script/ScriptEnvironment.h"
#include "world/LevelFileLimits.h"
#include "world/WorldEvent.h"

namespace {

using bindingstest::BindingWorld;
using bindingstest::Case;

// Fixture on BindingWorld that adds three level scripts to its files. The world it works on is an
// 8 by 6 level whose id is 7, as the cases below show.
class LevelBindingsTest : public BindingWorld {
protected:
    // Each pair is a script path and its source, made available to the world's script host.
    std::vector<std::pair<std::string, std::string>> files() const override {
        return {{"Scripts/Levels/Probe.lua",
                 "function width() return levGetWidth() end\n"
                 "function mark(v) levSetCustomData(1, v) end\n"},
                // Scripts asking for work in a loop, one kind per line.
                {"Scripts/Levels/Flood.lua",
                 "function teleports(n) for i = 1, n do levTeleportationToAnotherLevel(3, IntVector2.new(4, 5), 'Away') end end\n"
                 "function cleared(n) for i = 1, n do levAhSeowDied() end end\n"
                 "function questions(n) for i = 1, n do levConfirmationWithCallback('Again?', function() end) end end\n"
                 "function itemChoices(n) for i = 1, n do levScriptedItemAction(1, function() end) end end\n"
                 // A group's battle and a conversation wait once each: they meet the
                 // bound behind other work, which fills the queue to it first.
                 "function battles(n) local g = levAddCreatureGroup(IntVector2.new(2, 2), {40}, 1, false)\n"
                 "    for i = 1, n - 1000 do levAhSeowDied() end for i = 1, n do levForceBattle(g) end end\n"
                 "function talks(n) local g = levAddCreatureGroup(IntVector2.new(2, 3), {40}, 1, false)\n"
                 "    for i = 1, n - 1000 do levAhSeowDied() end for i = 1, n do levAddToConversationList(g) end end\n"},
                {"Scripts/Levels/Grower.lua",
                 "function grow(from, to)\n"
                 "    for key = from, to do\n"
                 "        levSetCustomData(key, 1)\n"
                 "    end\n"
                 "end\n"
                 "function drop(x)\n"
                 "    levAddItem(IntVector2.new(x, 1), 'Odd trinket', 'Odd trinket', 0)\n"
                 "end\n"}};
    }
};

TEST_F(LevelBindingsTest, CallsGiveTheirResults) {
    // Worked results: x = 8 lies one past the width of 8, so levGetBlock answers -1. Block 5
    // listed twice in levFindBlocks still gives each cell once. The unknown group 12345 gives
    // position (0,0), an empty name and hostility 0, joined as "(0,0)0". The current level and the
    // level id are both 7.
    const Case cases[] = {
        {"return levGetWidth() .. 'x' .. levGetHeight()", "8x6"},
        {"return levGetBlock(IntVector2.new(3, 2))", "7"},
        {"return levGetBlock(IntVector2.new(8, 0))", "-1"},
        {"levSetBlock(IntVector2.new(0, 5), 9) return levGetBlock(IntVector2.new(0, 5))", "9"},
        // Each matching cell once, row by row from the top.
        {"local t = levFindBlocks({5, 5, 7}) local s = '' for i, c in ipairs(t) do s = s .. tostring(c) end return s",
         "(1,1)(3,2)(4,4)"},
        {"local t = levFindBlocksWithTag('Door') return #t .. tostring(t[1]) .. tostring(t[2])", "4(6,0)(1,1)"},
        {"return tostring(blkBlockHasTag(9, 'Stone')) .. tostring(blkBlockHasTag(5, 'Stone'))"
         " .. tostring(blkBlockHasTag(400, 'Door'))",
         "truefalsefalse"},
        // The wall at (3, 2) hides (5, 2) from (1, 2); a door does not hide.
        {"return tostring(levCheckLineOfSight(IntVector2.new(1, 2), IntVector2.new(5, 2)))"
         " .. tostring(levCheckLineOfSight(IntVector2.new(1, 0), IntVector2.new(1, 3)))",
         "falsetrue"},
        {"local before = levGetCustomData(40) levSetCustomData(41, 2.5) return before .. ' ' .. levGetCustomData(41)",
         "0.0 2.5"},
        {"return tostring(levGetCreatureGroupPosition(12345)) .. levGetCreatureGroupName(12345)"
         " .. levGetCreatureGroupHostility(12345)",
         "(0,0)0"},
        {"levSetPartyPosition(IntVector2.new(2, 3)) return tostring(levGetPartyPosition())", "(2,3)"},
        {"return levGetCurrentLevelId() .. levGetLevelId() .. levGetCurrentLevelName()", "77Test Hollow"},
        {"return levGetGuardsAngryStatus()", "0"},
    };
    // eval runs the chunk and returns its result as text.
    for (const Case& c : cases) EXPECT_EQ(eval(c.body), c.expected) << c.body;
    // Contrast this with the read at the save limit further down, which enters nothing.
    EXPECT_EQ(level().data.customData.count(40), 1u) << "an absent key read is inserted with 0";
}

TEST_F(LevelBindingsTest, BadArgumentsAreScriptErrorsNamingTheFunction) {
    // errorOf gives the error text of a failing chunk; a wrong argument type names the argument,
    // the function and the expected type.
    EXPECT_NE(errorOf("levGetBlock(3)").find("bad argument #1 to 'levGetBlock' (IntVector2 expected"),
              std::string::npos)
        << errorOf("levGetBlock(3)");
    // (9, 9) lies outside the 8 by 6 level, and 9999 is no block number, so both calls are
    // rejected.
    EXPECT_NE(errorOf("levSetBlock(IntVector2.new(9, 9), 2)").find("lies outside the level"), std::string::npos);
    EXPECT_NE(errorOf("levSetBlock(IntVector2.new(1, 1), 9999)").find("not a block"), std::string::npos);
    // The rejected set leaves cell (1, 1) holding its block 5.
    EXPECT_EQ(level().blockAt({1, 1}), 5);
}

TEST_F(LevelBindingsTest, ALevelScriptWorksOnItsOwnLevelAndOthersOnTheParty) {
    // A separate 3 by 2 level that loads Probe.lua as its own script.
    drav::Level own(3, 2);
    own.loadScript("Probe.lua", drav::getWorld().scriptHost());
    // Its script's levGetWidth reads the 3 of its own level, not the 8 of the party's level.
    EXPECT_EQ(own.script->call<std::int32_t>("width"), 3);
    own.script->call("mark", 4.0);
    EXPECT_EQ(own.data.customData.at(1), 4.0);
    // mark wrote to the script's own level, so the party's level has no key 1.
    EXPECT_EQ(level().data.customData.count(1), 0u);

    // An environment that belongs to no level works on the party's level, whose width is 8.
    drav::lua::ScriptEnvironment other("Scripts/Levels/Probe.lua", drav::getWorld().scriptHost());
    EXPECT_EQ(other.call<std::int32_t>("width"), 8);
}

TEST_F(LevelBindingsTest, CreatureGroups) {
    // The group id is kept in the script global g so later chunks can use it.
    const std::string id = eval("g = levAddCreatureGroup(IntVector2.new(2, 2), {12, 40}, 1, true) return g");
    const drav::CreatureGroup* g = level().groupAt({2, 2});
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::to_string(static_cast<std::int32_t>(g->id)), id);
    EXPECT_EQ(g->representativeType, 40) << "the last creature of the table makes the group";
    EXPECT_EQ(g->memberCount, 1);
    EXPECT_TRUE(g->cannotEvade());

    // Worked counts: the group starts with the single member 40. Adding 40, 12 and 40 gives 40,
    // 40, 12, 40, with three of type 40. Removing one 40 leaves 40, 12, 40, with counts 2 and 1,
    // joined as "21". The teleport to (6, 4) within 4 succeeds; the one aimed at the wall with
    // reach 0 fails, and the group stays at (6, 4).
    const Case cases[] = {
        {"return #levGetCreatureGroups()", "1"},
        {"return levFindCreatureGroupIdByCreatureId(40) == g", "true"},
        {"levAddCreatureToCreatureGroup(g, 40) levAddCreatureToCreatureGroup(g, 12)"
         " levAddCreatureToCreatureGroup(g, 40) return levCountCreatures(40)",
         "3"},
        {"levRemoveCreatureFromCreatureGroup(g, 40) return levCountCreatures(40) .. levCountCreatures(12)",
         "21"},
        {"levSetCreatureGroupHostility(g, 3) return levGetCreatureGroupHostility(g)", "3"},
        {"levSetCreatureGroupName(g, 'Tam') return levGetCreatureGroupName(g)", "Tam"},
        {"return tostring(levIsCreatureGroupSleeping(g))", "false"},
        {"return tostring(levTryTeleportCreatureGroup(g, IntVector2.new(6, 4), 4))"
         " .. tostring(levGetCreatureGroupPosition(g))",
         "true(6,4)"},
        // No free cell within reach: the wall is the target and nothing is near enough.
        {"return tostring(levTryTeleportCreatureGroup(g, IntVector2.new(3, 2), 0))"
         " .. tostring(levGetCreatureGroupPosition(g))",
         "false(6,4)"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.body), c.expected) << c.body;
    // The removal took the first 40 and closed the gap, leaving 40, 12, 40 in order.
    EXPECT_EQ(g->members[0], 40);
    EXPECT_EQ(g->members[1], 12);
    EXPECT_EQ(g->members[2], 40);
    EXPECT_EQ(g->memberCount, 3) << "the removed creature leaves no empty place in the group";

    // The chunk returns 0 only so that eval has a result; the removal is what matters.
    eval("levRemoveCreatureGroupByGroupId(g) return 0");
    EXPECT_EQ(eval("return #levGetCreatureGroups()"), "0");
    EXPECT_EQ(eval("return levCountCreatures(40)"), "0") << "a removed group's creatures are gone";
    // An empty creature table names no creature type, so the call is an error.
    EXPECT_NE(errorOf("levAddCreatureGroup(IntVector2.new(1, 1), {}, 1, false)").find("not a creature type"),
              std::string::npos);
}

// A group's own members, in their order, read from the first group with the id, as the
// other group queries read it: a group sent off keeps its list in its free slot. A
// second group with the same id, in a later slot, is never the one read.
TEST_F(LevelBindingsTest, AGroupsMembersAreReadInTheirOrder) {
    // Builds a group with members 40, 12 and 40 and returns its id.
    const std::string id = eval("g = levAddCreatureGroup(IntVector2.new(2, 2), {40}, 1, false)"
                                " levAddCreatureToCreatureGroup(g, 12) levAddCreatureToCreatureGroup(g, 40) return g");
    // A second group; the loop below gives it the first group's id, so two slots share one id.
    const std::string twinId = eval("return levAddCreatureGroup(IntVector2.new(5, 1), {12}, 1, false)");
    drav::CreatureGroup* g = nullptr;
    // Finds the first slot with the group's id, then renames the twin's slot to that id.
    for (drav::CreatureGroup& slot : level().data.groups) {
        const std::string slotId = std::to_string(static_cast<std::int32_t>(slot.id));
        if (slotId == id && !g) g = &slot;
        if (slotId == twinId) slot.id = static_cast<std::uint32_t>(std::stol(id));
    }
    ASSERT_NE(g, nullptr);
    // Lists index:type pairs and then the member count, showing both order and length.
    const char* list = "local s = '' for i, t in ipairs(levGetCreatureGroupMembers(g)) do s = s .. i .. ':' .. t .. ' ' end"
                       " return s .. #levGetCreatureGroupMembers(g)";
    // Worked: the members read from the first slot are 40, 12, 40. The unknown id 12345 gives an
    // empty table, not nil. Removing 12 leaves 40, 40, and adding it back appends it at the end.
    // After the group is removed one group is left, yet the freed slot still yields 40, 40, 12.
    const Case cases[] = {
        {list, "1:40 2:12 3:40 3"},
        {"return #levGetCreatureGroups() .. ' ' .. table.concat(levGetCreatureGroupMembers(g), ',')", "2 40,12,40"},
        {"return #levGetCreatureGroupMembers(12345) .. type(levGetCreatureGroupMembers(12345))", "0table"},
        {"levRemoveCreatureFromCreatureGroup(g, 12) return table.concat(levGetCreatureGroupMembers(g), ',')", "40,40"},
        {"levAddCreatureToCreatureGroup(g, 12) return table.concat(levGetCreatureGroupMembers(g), ',')", "40,40,12"},
        {"levRemoveCreatureGroupByGroupId(g) return #levGetCreatureGroups() .. ' ' .. "
         "table.concat(levGetCreatureGroupMembers(g), ',')",
         "1 40,40,12"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.body), c.expected) << c.body;

    // A count outside the list is read as far as the list goes, never past it.
    g->memberCount = 70;
    // A count of 70 is cut to the 50 entries the list can give.
    EXPECT_EQ(eval("return #levGetCreatureGroupMembers(g)"), "50");
    g->memberCount = -3;
    // A negative count reads as an empty list.
    EXPECT_EQ(eval("return #levGetCreatureGroupMembers(g)"), "0");
}

TEST_F(LevelBindingsTest, BattlesConversationsAndLevelChangesAreQueued) {
    const std::string id = eval("return levAddCreatureGroup(IntVector2.new(2, 2), {40}, 1, false)");
    // Asks for two battles with one group, a conversation, a level change and the game's end. That
    // makes four world events, because the second battle request for the same group adds none.
    eval("levForceBattle(" + id + ") levForceBattle(" + id + ") levAddToConversationList(" + id +
         ") levTeleportationToAnotherLevel(3, IntVector2.new(4, 5), 'You fall.') levAhSeowDied() return 0");
    auto& queue = drav::WorldEventQueue::instance();
    ASSERT_EQ(queue.size(), 4u) << "one battle per group";
    // Events come out in the order they were asked for: battle, conversation, level change, game
    // cleared.
    const drav::WorldEvent battle = queue.pop();
    EXPECT_EQ(battle.kind, drav::kWorldEventBattle);
    EXPECT_EQ(std::to_string(battle.groupId), id);
    // A battle forced from a level is not an arena battle.
    EXPECT_FALSE(battle.battle.arena);
    const drav::WorldEvent talk = queue.pop();
    EXPECT_EQ(talk.kind, drav::kWorldEventConversation);
    EXPECT_EQ(talk.conversationFlag, 1);
    const drav::WorldEvent move = queue.pop();
    EXPECT_EQ(move.kind, drav::kWorldEventLevelChange);
    EXPECT_EQ(move.levelId, 3);
    EXPECT_EQ(move.x, 4);
    EXPECT_EQ(queue.pop().kind, drav::kWorldEventGameCleared);
    // The level change's text goes to the message log and waits for a key.
    const auto& messages = drav::MessageLog::instance().messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You fall.");
    EXPECT_TRUE(messages[0].waitForKey);
}

TEST_F(LevelBindingsTest, MessagesGoToTheLogWithTheirFlags) {
    // levShowMessage's flag sets waitForKey. levPushNotification with true then false gives a hint
    // trigger that does not wait.
    eval("levShowMessage('A', true) levShowMessage('B', false) levPushNotification('C', true, false) return 0");
    const auto& m = drav::MessageLog::instance().messages();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_TRUE(m[0].waitForKey);
    EXPECT_FALSE(m[1].waitForKey);
    EXPECT_TRUE(m[2].hintTrigger);
    EXPECT_FALSE(m[2].waitForKey);
}

TEST_F(LevelBindingsTest, GroundItems) {
    // No ground item with that base exists yet, so the lookup returns nil.
    EXPECT_EQ(eval("return tostring(levFindItemByBaseItemId(CRC32('Odd trinket')))"), "nil");
    eval("levAddItem(IntVector2.new(1, 2), 'Odd trinket', 'Odd trinket', 0)"
         " levAddItem(IntVector2.new(5, 3), 'Odd trinket', 'Odd trinket', 0) return 0");
    EXPECT_EQ(eval("local i = levFindItemByBaseItemId(CRC32('Odd trinket'))"
                   " return i.fullName .. tostring(i.position)"),
              "Odd trinket(5,3)")
        << "the last of the ground items with that base";
}

// A level holds no more custom data entries and ground items than its saved file
// can: a script that would pass the limit gets an error naming its file and line, as
// a runaway does, instead of making a level that no save can hold. Keys already there
// are set again, a free place takes a new item, and reading an absent key still
// gives 0.
TEST_F(LevelBindingsTest, ALevelScriptCannotGrowItsListsPastWhatASaveHolds) {
    // Custom data and ground items share this limit, which the error texts below show as 1048576.
    const std::size_t most = static_cast<std::size_t>(drav::kMaxLevelRecordCount);
    drav::Level& lvl = level();
    // Loads Grower.lua as the party level's own script, so its calls land in this level's data.
    lvl.loadScript("Grower.lua", drav::getWorld().scriptHost());
    auto& data = lvl.data.customData;
    // Keys 0 to most - 2 are entered in rising order, each hinted at the end, which leaves room
    // for exactly one more key.
    for (std::size_t i = 0; i + 1 < most; ++i) data.emplace_hint(data.end(), static_cast<std::int32_t>(i), 0.0);
    // Calls a script function and returns the exception text, or an empty string when the call
    // succeeds.
    const auto errorOfCall = [&](const char* function, std::int32_t a, std::int32_t b) -> std::string {
        try {
            lvl.script->call(function, a, b);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };

    // The error's first line: the script's file and line, then the function and why.
    const auto firstLine = [](const std::string& error) { return error.substr(0, error.find('\n')); };

    const std::int32_t last = static_cast<std::int32_t>(most) - 1;
    const std::string error = errorOfCall("grow", last, last + 1);  // the first fits, the second does not
    EXPECT_NE(firstLine(error).find(
                  "Scripts/Levels/Grower.lua:3: levSetCustomData: the level already holds 1048576 custom data entries"),
              std::string::npos)
        << error;
    // Key most - 1 went in, so the size now equals the limit.
    EXPECT_EQ(data.size(), most);
    EXPECT_EQ(data.count(last + 1), 0u);
    // Keys 0 to 5 already exist, so setting them again needs no room.
    EXPECT_EQ(errorOfCall("grow", 0, 5), "") << "keys already there are set again";
    EXPECT_EQ(data.at(5), 1.0);
    // Key -7 is absent; the read answers 0.0 but, with the data full, does not enter it.
    EXPECT_EQ(eval("return levGetCustomData(-7)"), "0.0");
    EXPECT_EQ(data.size(), most) << "a read past the limit enters nothing";

    auto& places = lvl.data.groundItems;
    // Fills every place with a trinket at (1, 1), so the level holds the limit of ground items.
    places.assign(most, drav::GroundItem(drav::Item("Odd trinket"), {1, 1}));
    const std::string full = errorOfCall("drop", 2, 0);
    EXPECT_NE(
        firstLine(full).find("Scripts/Levels/Grower.lua:7: levAddItem: the level already holds 1048576 items on the ground"),
        std::string::npos)
        << full;
    EXPECT_EQ(places.size(), most);
    // Clearing the item in place 10 leaves an empty place that a new item can take.
    places[10].item.clear();
    EXPECT_EQ(errorOfCall("drop", 3, 0), "") << "a free place takes the item";
    // drop(3) put its trinket in place 10, at (3, 1).
    EXPECT_EQ(places[10].cell, drav::IntVector2(3, 1));
}

TEST_F(LevelBindingsTest, QuestionsAnswerTheScriptThatAsked) {
    // Holds the answer callback the screen received, so the test can answer later as the player
    // would.
    std::function<void(bool)> pending;
    // The askYesNo hook checks the question and keeps the answer callback instead of answering at
    // once.
    drav::lua::scriptScreenServices().askYesNo = [&](const std::string& question, std::function<void(bool)> answer) {
        EXPECT_EQ(question, "Pull the lever?");
        pending = std::move(answer);
    };
    drav::Level own(3, 2);
    own.loadScript("Probe.lua", drav::getWorld().scriptHost());
    // Adds an ask function to the own level's environment, looked up by its number in the host's
    // environments table, so the question comes from that level's script.
    drav::getWorld().scriptHost()->run(
        "environments[" + std::to_string(own.script->number()) +
        "].ask = function() levConfirmationWithCallback('Pull the lever?', function(yes) levSetCustomData(2, yes and 1 or 0)"
        " if not yes then error('refused') end end) end");
    own.script->call("ask");
    ASSERT_TRUE(pending);
    // Answering yes sets key 2 of the asking level's data to 1.
    pending(true);
    EXPECT_EQ(own.data.customData.at(2), 1.0) << "the answer runs as the script that asked";
    // A failing answer is reported and the game goes on.
    pending(false);
    EXPECT_EQ(own.data.customData.at(2), 0.0);
    const auto& m = drav::MessageLog::instance().messages();
    ASSERT_FALSE(m.empty());
    // The error reaches the message log, with the asking script's path, instead of escaping to the
    // caller.
    EXPECT_NE(m.back().text.find("Scripts/Levels/Probe.lua"), std::string::npos) << m.back().text;

    // With no askYesNo hook the question cannot be shown, so the call is a script error.
    drav::lua::scriptScreenServices().askYesNo = nullptr;
    EXPECT_NE(errorOf("levConfirmationWithCallback('?', function() end)").find("no screen"), std::string::npos);
}

// A script that asks for work in a loop is stopped as a runaway once the bound of
// waiting requests is reached, with its name and line; what waits stays at the bound.
TEST_F(LevelBindingsTest, AScriptQueueingPastTheBoundIsStoppedNamingItsLine) {
    // Screens that keep every question and item choice until the player answers.
    std::vector<std::function<void(bool)>> questions;
    // Item choices are kept the same way as the questions.
    std::vector<std::function<bool(const drav::lua::LuaItemWrapper&)>> choices;
    auto& screens = drav::lua::scriptScreenServices();
    screens.askYesNo = [&](const std::string&, std::function<void(bool)> answer) {
        questions.push_back(std::move(answer));
    };
    screens.chooseItem = [&](std::uint32_t, std::function<bool(const drav::lua::LuaItemWrapper&)> chosen) {
        choices.push_back(std::move(chosen));
    };
    // One flood to run: its function in Flood.lua, the line the error must name, and how to count
    // what is waiting.
    struct Flood {
        const char* function;
        int line;
        std::function<std::size_t()> waiting;
    };
    // The most requests the bindings let wait at once.
    const std::size_t bound = drav::lua::kMaxWaitingRequests;
    const Flood floods[] = {
        {"teleports", 1, [] { return drav::WorldEventQueue::instance().size(); }},
        {"cleared", 2, [] { return drav::WorldEventQueue::instance().size(); }},
        {"questions", 3, [&] { return questions.size(); }},
        {"itemChoices", 4, [&] { return choices.size(); }},
        {"battles", 6, [] { return drav::WorldEventQueue::instance().size(); }},
        {"talks", 8, [] { return drav::WorldEventQueue::instance().size(); }},
    };
    drav::lua::ScriptEnvironment script("Scripts/Levels/Flood.lua", drav::getWorld().scriptHost());
    for (const Flood& f : floods) {
        std::string error;
        try {
            script.call(f.function, static_cast<int>(bound + 1000));
        } catch (const drav::lua::Error& e) {
            error = e.what();
        }
        EXPECT_NE(error.find("Flood.lua"), std::string::npos) << f.function << ": " << error;
        EXPECT_NE(error.find("line " + std::to_string(f.line)), std::string::npos) << f.function << ": " << error;
        EXPECT_NE(error.find("runaway"), std::string::npos) << f.function << ": " << error;
        // The refused request adds nothing, so exactly bound requests wait.
        EXPECT_EQ(f.waiting(), bound) << f.function;
        // The queue and the log are emptied so that each flood starts from nothing.
        drav::WorldEventQueue::instance().clear();
        drav::MessageLog::instance().clear();
        // Closed screens hold no request any more: the script may ask again.
        EXPECT_EQ(drav::lua::WaitingRequest::count(), questions.size() + choices.size());
        questions.clear();
        choices.clear();
        // Dropping the held callbacks releases their requests.
        EXPECT_EQ(drav::lua::WaitingRequest::count(), 0u);
    }
}

TEST_F(LevelBindingsTest, GuardsCalmOnlyWhenAlarmedEnough) {
    // The visit record of level 7, the test level.
    auto& visit = drav::getParty().levelVisits[7];
    visit.alarm = 1;
    // At alarm 1, only a call with true calms the guards; false leaves the alarm as it is.
    eval("levMakeGuardsOK(false) return 0");
    EXPECT_EQ(visit.alarm, 1);
    eval("levMakeGuardsOK(true) return 0");
    EXPECT_EQ(visit.alarm, 0);
    visit.alarm = 2;
    // At alarm 2, even a call with false calms the guards to 0.
    eval("levMakeGuardsOK(false) return 0");
    EXPECT_EQ(visit.alarm, 0);
}

}  // namespace
