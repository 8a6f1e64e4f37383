// The battle functions that the sample world's fighter scripts do not call, through
// the battle's own script state: a hero of the party beside its ally, a goblin next
// to the hero and a rat further off. Each call is checked by what it changes in the
// battle, the fighters and their belongings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>

#include "battle/BattleVision.h"
#include "battle/FighterAITestSupport.h"
#include "bindings/BindingSupport.h"
#include "core/Crc32.h"
#include "core/Vocabulary.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/SaveRecords.h"
#include "script/LuaValue.h"
#include "script/ScriptHost.h"

namespace {

class BattleScriptFunctions : public aitest::AiBattle {
protected:
    std::map<std::string, std::string> scripts() const override {
        return {{"Scripts/Tests/Speller.lua",
                 "function tick(id)\n"
                 "  local p = bhGetSpellCastSuccessProbability(id, 'Fire Dartt', 1)\n"
                 "  local s = bhGetSkill(id, 'Magik')\n"
                 "  wentOn = p\n"
                 "end\n"
                 "function chooseSpell(id) return 'Slow Monstr' end\n"},
                {"Scripts/Tests/Matcher.lua",
                 "subject = string.rep('a', 3000)\n"
                 "function tick(id) return subject:find('.-.-.-b') end\n"},
                {"Scripts/Tests/Hoarder.lua", "function tick(id) local s = string.rep('x', 1536 * 1024 * 1024) end\n"}};
    }
    void SetUp() override {
        AiBattle::SetUp();
        hero = &member(0, "Hero", {10, 10});
        ally = &fighter("Squire", {10, 12}, drav::kSideAlly);
        goblin = &fighter("Goblin", {11, 10});
        rat = &fighter("Rat", {16, 10});
        for (drav::Fighter* f : {hero, ally, goblin, rat}) f->turn.movesLeft = 5;
        setGlobalInt("hero", hero->id);
        setGlobalInt("ally", ally->id);
        setGlobalInt("goblin", goblin->id);
        setGlobalInt("rat", rat->id);
        for (const auto& [id, f] : battle().fighters) f->vision->update(battle());
    }
    void playEvents() {
        for (int frame = 0; frame < 2000 && !battle().state.events.empty(); ++frame) battle().state.runEvents(0.05f);
    }
    // Runs Lua code as the script file `script`; the error, or "" when it ran.
    std::string runAs(const char* script, const std::string& code) {
        lua_State* s = L();
        const int top = lua_gettop(s);
        std::string error;
        if (luaL_loadbuffer(s, code.data(), code.size(), ("@" + std::string(script)).c_str()) != LUA_OK ||
            lua_pcall(s, 0, 0, 0) != LUA_OK) {
            const char* m = lua_tostring(s, -1);
            error = m ? m : "?";
        }
        lua_settop(s, top);
        return error;
    }
    static constexpr const char* kGrower = "Scripts/Tests/Grower.lua";
    drav::Inventory& kit() { return hero->character->inventory; }
    static int countInBackpack(const drav::Inventory& inv, const char* name) {
        int n = 0;
        for (const drav::Item& i : inv.backpack) n += !i.empty() && i.descriptor.baseId == drav::crc32(name);
        return n;
    }

    drav::Fighter* hero = nullptr;
    drav::Fighter* ally = nullptr;
    drav::Fighter* goblin = nullptr;
    drav::Fighter* rat = nullptr;
};

struct Case {
    std::string expr;
    const char* expected;
};

TEST_F(BattleScriptFunctions, QueriesAnswerFromTheFightersAndTheirThings) {
    hero->character->resistBonus[0] += 12;
    const std::string fireBefore = std::to_string(hero->character->resistance(0) - 12);
    kit().backpack.push_back(drav::Item("Lute"));
    const Case cases[] = {
        {"bhGetRandomNeighbouringEnemy(hero) == goblin", "true"},
        {"bhGetRandomNeighbouringEnemy(rat)", "0"},
        {"bhHasNeighbouringConsciousEnemies(hero)", "true"},
        {"bhHasNeighbouringConsciousEnemies(rat)", "false"},
        {"bhIsAffectedBy(hero, 'Haste')", "false"},
        {"bhGetResistance(hero, 0) - 12 == " + fireBefore, "true"},
        // Damage of the sample world's weapons: a spear 7, a dagger 4, a lute none.
        {"bhGetWeaponDamage('Spear')", "7"},
        {"bhGetWeaponDamage('Dagger')", "4"},
        {"bhGetWeaponDamage('Lute')", "0"},
        {"bhHasItemInBackpack(hero, 'Lute')", "true"},
        {"bhHasItemInBackpack(hero, 'Spear')", "false"},
        {"bhHasItemInBackpack(goblin, 'Lute')", "false"},
        {"itmHasTag(ptyAddToInventory('Bread', 'Bread', 0), 'Nutrition')", "true"},
        {"itmHasTag(ptyAddToInventory('Bread', 'Bread', 0), 'Alcohol')", "false"},
        {"itmHasTag(ptyAddToInventory('Ale', 'Ale', 0), 'Alcohol')", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.expr), c.expected) << c.expr;

    // A confused neighbour is no conscious enemy; the effect shows in bhIsAffectedBy.
    ASSERT_EQ(run("bhSetEffect(goblin, 'Confusion', 1, 10)"), "");
    EXPECT_EQ(eval("bhIsAffectedBy(goblin, 'Confusion')"), "true");
    EXPECT_EQ(eval("bhHasNeighbouringConsciousEnemies(hero)"), "false");
    EXPECT_EQ(eval("bhHasNeighbouringEnemies(hero)"), "true");

    // The weapon's skill and damage follow what the fighter holds and knows.
    const std::string polearm = "bhGetWeaponSkill(hero, bhGetWeaponType('Spear'))";
    const int before = std::stoi(eval(polearm));
    hero->character->skills[std::size_t(drav::skillByName("Polearm"))] += 40;
    EXPECT_GT(std::stoi(eval(polearm)), before);
    const int fists = std::stoi(eval("bhGetAttackDamage(hero, 0)"));
    kit().equipment[drav::kSlotRightHand] = drav::Item("Spear");
    EXPECT_GT(std::stoi(eval("bhGetAttackDamage(hero, 0)")), fists);
    kit().equipment[drav::kSlotRightHand] = drav::Item("Round shield");
    EXPECT_EQ(eval("bhGetAttackDamage(hero, 0)"), "0");  // a shield strikes no blow
}

TEST_F(BattleScriptFunctions, WeaponsAreWieldedAndPutAway) {
    // A shield in the right hand and a sword in the left: the sword goes, for one move.
    kit().equipment[drav::kSlotRightHand] = drav::Item("Round shield");
    kit().equipment[drav::kSlotLeftHand] = drav::Item("Short sword");
    ASSERT_EQ(run("bhUnwieldActiveWeapon(hero)"), "");
    EXPECT_TRUE(kit().equipment[drav::kSlotLeftHand].empty());
    EXPECT_EQ(kit().equipment[drav::kSlotRightHand].descriptor.baseId, drav::crc32("Round shield"));
    EXPECT_EQ(countInBackpack(kit(), "Short sword"), 1);
    EXPECT_EQ(hero->turn.movesLeft, 4);
    // Nothing to put away costs nothing.
    ASSERT_EQ(run("bhUnwieldActiveWeapon(hero)"), "");
    EXPECT_EQ(hero->turn.movesLeft, 4);

    kit().equipment[drav::kSlotRightHand].clear();
    const std::size_t messages = battle().state.events.size();
    ASSERT_EQ(run("bhWieldWeapon(hero, 'Short sword')"), "");
    EXPECT_EQ(kit().equipment[drav::kSlotRightHand].descriptor.baseId, drav::crc32("Short sword"));
    EXPECT_EQ(countInBackpack(kit(), "Short sword"), 0);
    EXPECT_GT(battle().state.events.size(), messages);  // the wielding is told
    // A weapon the fighter does not carry: nothing happens.
    ASSERT_EQ(run("bhWieldWeapon(hero, 'Spear')"), "");
    EXPECT_EQ(kit().equipment[drav::kSlotRightHand].descriptor.baseId, drav::crc32("Short sword"));
}

// A fighter of the party is a member the game saves after the battle: a fighter's
// script may not grow the member's properties, effects or backpack past what a save
// keeps, less the room kept for the game's own entries. The call is refused with an
// error whose first line begins with the script's file and line of the call, the
// member and its move are as they were, and it can still be saved. A call that
// does not grow the record past its bound goes on.
TEST_F(BattleScriptFunctions, AFighterScriptCannotGrowItsMemberPastWhatASaveKeeps) {
    drav::Character& c = *hero->character;
    const std::size_t propertyBound = drav::kMaxSavedEntries - drav::lua::kPropertiesKeptForTheGame;
    const std::size_t effectBound = drav::kMaxSavedEntries - drav::lua::kEffectsKeptForTheGame;
    const std::size_t backpackBound = drav::kMaxSavedBackpackItems - drav::lua::kBackpackItemsKeptForTheGame;
    // A backpack of short swords as full as a script may fill it, a short bow among them.
    const auto fillBackpack = [&] {
        kit().backpack.assign(backpackBound, drav::Item("Short sword"));
        kit().backpack[7] = drav::Item("Short bow");
    };
    const auto hold = [&](const char* right, const char* left) {
        if (right) kit().equipment[drav::kSlotRightHand] = drav::Item(right);
        if (left) kit().equipment[drav::kSlotLeftHand] = drav::Item(left);
    };
    const auto held = [&](int slot) {
        const drav::Item& item = kit().equipment[std::size_t(slot)];
        return item.empty() ? std::string("-") : item.identifiedName;
    };
    const auto backpackAndHands = [&] {
        return std::to_string(drav::lua::savedBackpackItems(kit())) + " " + held(drav::kSlotRightHand) + " " +
               held(drav::kSlotLeftHand);
    };
    const std::string full = std::to_string(backpackBound);
    struct GrowthCase {
        const char* refused;  // the function that refuses, or null for a call that goes on
        const char* call;
        std::function<void()> fill;  // to the bound
        std::function<std::string()> record;
        std::string allowedRecord = {};  // the record after a call that goes on
    };
    const GrowthCase cases[] = {
        {"bhSetEntityProperty", "bhSetEntityProperty(hero, -5, 1)",
         [&] {
             for (std::uint32_t id = 0; id < propertyBound; ++id) c.properties.emplace_hint(c.properties.end(), id, 0.0);
         },
         [&] { return std::to_string(c.properties.size()); }},
        {"bhSetEffect", "bhSetEffect(hero, 'Fresh', 1, 5)",
         [&] {
             for (std::uint32_t id = 0; id < effectBound; ++id)
                 c.effects.emplace_hint(c.effects.end(), id, drav::EffectState{});
         },
         [&] { return std::to_string(c.effects.size()); }},
        {"bhUnwieldActiveWeapon", "bhUnwieldActiveWeapon(hero)",
         [&] {
             fillBackpack();
             hold("Short sword", nullptr);
         },
         backpackAndHands},
        // Both hands full and a two-handed weapon: what they held goes into the backpack.
        {"bhWieldWeapon", "bhWieldWeapon(hero, 'Short bow')",
         [&] {
             fillBackpack();
             hold("Spear", "Round shield");
         },
         backpackAndHands},
        // One hand full, or two one-handed things held: the weapon leaves the backpack
        // and one item comes back, so the backpack keeps its count.
        {nullptr, "bhWieldWeapon(hero, 'Short sword')",
         [&] {
             fillBackpack();
             hold("Spear", nullptr);
         },
         backpackAndHands, full + " Short sword -"},
        {nullptr, "bhWieldWeapon(hero, 'Short sword')",
         [&] {
             fillBackpack();
             hold("Spear", "Round shield");
         },
         backpackAndHands, full + " Short sword Round shield"},
    };
    for (const GrowthCase& g : cases) {
        SCOPED_TRACE(g.call);
        c.properties.clear();
        c.effects.clear();
        kit().backpack.clear();
        for (drav::Item& item : kit().equipment) item.clear();
        hero->turn.movesLeft = 5;
        g.fill();
        const std::string before = g.record();
        const std::string error = runAs(kGrower, g.call);
        if (g.refused) {
            const std::string where = std::string(kGrower) + ":1: " + g.refused + ": ";
            EXPECT_EQ(error.substr(0, where.size()), where) << error;
            EXPECT_EQ(g.record(), before) << "the refused call changed the member";
            EXPECT_EQ(hero->turn.movesLeft, 5) << "the refused call took the fighter's move";
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(g.record(), g.allowedRecord);
        }
        std::ostringstream saved;
        EXPECT_NO_THROW(c.write(saved));
    }
}

TEST_F(BattleScriptFunctions, ReadingAndMusicUseTheBackpack) {
    ASSERT_EQ(run("bhReadItem(hero, 'Scroll')"), "");
    EXPECT_TRUE(hero->turn.actions.empty()) << "no scroll to read";
    kit().backpack.push_back(drav::Item("Scroll"));
    ASSERT_EQ(run("bhReadItem(hero, 'Scroll')"), "");
    EXPECT_EQ(hero->turn.actions.size(), 1u);

    EXPECT_NE(run("bhPlayMusic(hero)").find("carries no instrument"), std::string::npos);
    EXPECT_EQ(hero->turn.movesLeft, 5);
    kit().backpack.push_back(drav::Item("Lute"));
    ASSERT_EQ(run("bhPlayMusic(hero)"), "");
    EXPECT_EQ(hero->turn.movesLeft, 0);  // playing takes the turn
    EXPECT_EQ(countInBackpack(kit(), "Lute"), 1);
}

TEST_F(BattleScriptFunctions, FightersActAndLeave) {
    // Guarding takes the rest of the turn; a confused guard only loses it.
    ASSERT_EQ(run("bhGuard(hero)"), "");
    EXPECT_EQ(hero->guarding, 1);
    ASSERT_EQ(run("bhSetEffect(ally, 'Confusion', 1, 10); bhGuard(ally)"), "");
    EXPECT_EQ(ally->guarding, 0);
    EXPECT_EQ(ally->turn.movesLeft, 0);

    ASSERT_EQ(run("bhAnimateFighter(hero); bhAnimateFighter(hero); bhUnanimateFighter(hero)"), "");
    EXPECT_EQ(hero->animationCounter, 1);

    goblin->character->resistBonus[drav::resistKindByName("Poison")] = -1000;
    ASSERT_EQ(run("bhPoisonAttack(goblin, 77)"), "");
    playEvents();
    EXPECT_EQ(goblin->character->effectStrength(drav::crc32("Poison")), 5);

    ASSERT_EQ(run("bhSuicide(goblin)"), "");
    EXPECT_EQ(goblin->character->hitPoints(), 0);
    EXPECT_EQ(eval("bhIsDead(goblin)"), "true");

    // Fleeing from the hero takes the rat further from it.
    const auto distance = [&] { return std::abs(rat->x - hero->x) + std::abs(rat->y - hero->y); };
    const int far = distance();
    ASSERT_EQ(run("bhFleeFrom(rat, hero)"), "");
    while (auto action = rat->popAction()) action->execute();
    playEvents();
    EXPECT_GT(distance(), far);

    // Leaving the field happens when the queue plays, not at the call.
    ASSERT_EQ(run("bhRemoveFromBattleField(rat)"), "");
    EXPECT_EQ(eval("bhIsDead(rat)"), "false");
    playEvents();
    EXPECT_EQ(rat->turn.movesLeft, 0);
    EXPECT_EQ(eval("bhIsDead(rat)"), "true");
}

TEST_F(BattleScriptFunctions, ImagesChangeAndGetPainted) {
    ASSERT_EQ(run("local s = SpriteDef.new(); s.x = 64; s.y = 32; s.w = 32; s.h = 32; bhChangeImage(hero, s)"), "");
    EXPECT_EQ(hero->character->defaultSprite.x, 64);
    EXPECT_EQ(hero->character->defaultSprite.y, 32);

    // Only pixels that show are painted: one opaque pixel of a 4 x 4 image.
    hero->image = std::make_unique<drav::Texture>(4, 4);
    hero->image->setPixel(2, 1, 0xFF000000u);
    ASSERT_EQ(run("bhDrawRandomPixelsToFighterImage(hero, 255, 0, 0, 0, 3)"), "");
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(hero->image->pixel(x, y), x == 2 && y == 1 ? 0xFFFF0000u : 0u) << x << "," << y;
    // A wholly transparent image gives up after its probes and stays as it was.
    hero->image = std::make_unique<drav::Texture>(2, 2);
    ASSERT_EQ(run("bhDrawRandomPixelsToFighterImage(hero, 0, 255, 0, 0, 1)"), "");
    EXPECT_EQ(hero->image->pixel(0, 0), 0u);
}

TEST_F(BattleScriptFunctions, TheSpriteAnimationIsBoundOnTheBattlesStateOnly) {
    EXPECT_EQ(eval("type(fxSpriteAnimationFX)"), "function");
    EXPECT_EQ(run("fxSpriteAnimationFX(IntVector2.new(3, 3), 'NoSuchAnimation', 0.5)"), "");
    drav::lua::StatePtr other = drav::lua::newHost();
    other->run("kind = type(fxSpriteAnimationFX)");
    EXPECT_EQ(drav::lua::globals(other->get()).get<std::string>("kind"), "nil");
}

TEST_F(BattleScriptFunctions, AMisspeltSpellOrSkillIsReportedAndTheHookGoesOn) {
    hero->initScript("Scripts/Tests/Speller.lua");
    ASSERT_TRUE(hero->script);
    hero->character->manaFraction = 65535;
    testing::internal::CaptureStderr();
    hero->script->call("tick", hero->id);
    ASSERT_EQ(run("bhCastSpell(hero)"), "");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hero->script->get("wentOn").as<double>(), 0.0);  // no chance for a spell that is not
    EXPECT_NE(err.find("function 'tick' of script 'Scripts/Tests/Speller.lua', line 2: "
                       "bhGetSpellCastSuccessProbability: no spell is named 'Fire Dartt'"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("line 3: bhGetSkill: no skill is named 'Magik'"), std::string::npos) << err;
    EXPECT_NE(err.find("bhCastSpell: no spell is named 'Slow Monstr'; nothing is cast"), std::string::npos) << err;
    EXPECT_TRUE(hero->turn.actions.empty());
    EXPECT_EQ(hero->character->manaFraction, 65535);  // nothing paid
}

// A battle hook stuck in one long string match, or asking for more memory than its
// host may have, is stopped and reported by its script's name, and the battle goes on.
TEST_F(BattleScriptFunctions, AHookStuckInAMatchOrOverTheMemoryCapIsStoppedAndTheBattleGoesOn) {
    const std::int64_t savedLimit = drav::lua::instructionLimit();
    drav::lua::setInstructionLimit(2'000'000);
    drav::battleScriptHost(battle())->setMemoryLimit(std::size_t{48} << 20);
    drav::Fighter& matcher = fighter("Matcher", {20, 20});
    drav::Fighter& hoarder = fighter("Hoarder", {20, 24});
    matcher.initScript("Scripts/Tests/Matcher.lua");
    hoarder.initScript("Scripts/Tests/Hoarder.lua");
    battle().quickCombat = true;
    decideWith([](drav::Fighter& f) { f.turn.movesLeft = 0; });
    startTurnOrder();

    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 3000 && battle().round < 3; ++frame) battle().update(0.05f);
    const std::string err = testing::internal::GetCapturedStderr();
    drav::lua::setInstructionLimit(savedLimit);

    EXPECT_GE(battle().round, 3);
    EXPECT_NE(err.find("Script Scripts/Tests/Matcher.lua failed in tick"), std::string::npos) << err;
    EXPECT_NE(err.find(drav::lua::kRunawayMessage), std::string::npos) << err;
    EXPECT_NE(err.find("Script Scripts/Tests/Hoarder.lua failed in tick"), std::string::npos) << err;
    EXPECT_NE(err.find("not enough memory"), std::string::npos) << err;
    EXPECT_TRUE(matcher.inBattle());
    EXPECT_TRUE(hoarder.inBattle());
}

}  // namespace
