// The battle spell family as fighter scripts call it, in a running battle of a mage
// and a foe.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/TurnTestSupport.h"
#include "bindings/SpellBindings.h"
#include "core/Crc32.h"
#include "core/PackWriter.h"
#include "rpg/DerivedStats.h"
#include "script/LuaState.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "spells/BattleSpells.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "support/TempDir.h"

using namespace drav;

namespace {

// Path the caster script is written under in the extra pack; the mage's script environment loads
// it by that same path.
constexpr const char* kCasterScript = "Scripts/Tests/Caster.lua";

class SpellBindingsTest : public turntest::TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        // The registrar, casting services and effect services are saved before anything replaces
        // them, so TearDown can put all three back in reverse order. The tests below swap hooks
        // for lambdas that capture test locals, and those hooks must not outlive the test.
        savedRegistrar_ = lua::familyRegistrar(lua::Family::BattleSpell);
        lua::setFamilyRegistrar(lua::Family::BattleSpell, &lua::registerBattleSpellBindings);
        savedCasting_ = spellCastingServices();
        savedEffects_ = spellEffectServices();
        // The sample world with a caster script on top.
        PackWriter writer;
        // chooseSpell always answers 'Slow Monster', and getSpellTargetPoint aims it at (12, 10),
        // the foe's cell. Any other spell name raises an error, which the last test relies on.
        writer.add(kCasterScript,
                   "function chooseSpell(id) return 'Slow Monster' end\n"
                   "function getSpellTargetPoint(id, name)\n"
                   "  if name ~= 'Slow Monster' then error('asked for ' .. name) end\n"
                   "  return IntVector2.new(12, 10)\n"
                   "end\n");
        const std::string path = dir_.file("caster.dat");
        writer.writeTo(path);
        // The pack holding the caster script goes after the standard packs, so the game pack
        // serves the sample world and the script together.
        std::vector<std::string> paths = standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        paths.push_back(path);
        setGamePack(std::make_shared<Datapack>(paths));

        // The mage stands two cells left of the foe and is the active fighter. Its magic skill is
        // raised so it can cast at all.
        mage = &fighter("Mage", {10, 10});
        mage->script = std::make_unique<lua::ScriptEnvironment>(kCasterScript, host());
        mage->character->skills[kSkillMagic] = 300;
        foe = &fighter("Foe", {12, 10}, kSideParty);
        battle().activeFighter = mage;
    }
    void TearDown() override {
        spellCastingServices() = savedCasting_;
        spellEffectServices() = savedEffects_;
        lua::setFamilyRegistrar(lua::Family::BattleSpell, savedRegistrar_);
        TurnTest::TearDown();
    }

    // The value of a Lua expression as a number (a boolean reads 0 or 1).
    double eval(const std::string& expression) {
        // The expression is stored in the global __value, read off the stack and popped so the
        // stack stays balanced. A value that is neither a boolean nor a number reads 0 through
        // lua_tonumber.
        host()->run("__value = " + expression);
        lua_State* L = host()->get();
        lua_getglobal(L, "__value");
        const double v = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? 1.0 : 0.0) : lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    }
    std::string id(const Fighter* f) const { return std::to_string(f->id); }

    Fighter* mage = nullptr;
    Fighter* foe = nullptr;

private:
    lua::Registrar savedRegistrar_ = nullptr;
    SpellCastingServices savedCasting_;
    SpellEffectServices savedEffects_;
    // A member, so caster.dat stays on disk for the whole test while the pack reads from it.
    test::TempDir dir_;
};

TEST_F(SpellBindingsTest, ManaKnowledgeAndSpellNumbers) {
    Character& c = *mage->character;
    ASSERT_GT(c.maxMana(), 0);
    EXPECT_EQ(eval("bhGetMP(" + id(mage) + ")"), c.maxMana());
    // With no mana left, bhGetMP reads 0 rather than the maximum it read just before.
    c.manaFraction = 0;
    EXPECT_EQ(eval("bhGetMP(" + id(mage) + ")"), 0);

    c.knownSpells.insert(crc32("Fire Dart"));
    EXPECT_EQ(eval("bhKnowsSpell(" + id(mage) + ", 'Fire Dart')"), 1);
    EXPECT_EQ(eval("bhKnowsSpell(" + id(mage) + ", 'Fire Dartt')"), 0);

    const Spell& dart = SpellDatabase::instance().find(crc32("Fire Dart"));
    // Spell 0 is what a misspelt name falls back to.
    const Spell& first = SpellDatabase::instance().find(0);
    EXPECT_EQ(eval("bhGetSpellHardness('Fire Dart')"), dart.hardness);
    EXPECT_EQ(eval("bhGetRequiredMana('Fire Dart')"), dart.manaPerLevel);
    // A misspelt name is reported and reads the first spell, not 0.
    testing::internal::CaptureStderr();
    EXPECT_EQ(eval("bhGetSpellHardness('Fire Dartt')"), first.hardness);
    EXPECT_EQ(eval("bhGetRequiredMana('Fire Dartt')"), first.manaPerLevel);
    const std::string reported = testing::internal::GetCapturedStderr();
    EXPECT_NE(reported.find("bhGetSpellHardness: no spell is named 'Fire Dartt'"), std::string::npos) << reported;
    EXPECT_NE(reported.find("bhGetRequiredMana: no spell is named 'Fire Dartt'"), std::string::npos) << reported;
    EXPECT_NEAR(eval("bhGetSpellCastSuccessProbability(" + id(mage) + ", 'Firebolt', 2)"),
                c.spellSuccessChance(crc32("Firebolt"), 2, false, false), 1e-6);

    // An unknown fighter id raises a Lua error, which reaches C++ as an exception from run.
    EXPECT_THROW(eval("bhGetMP(999)"), std::exception);
}

TEST_F(SpellBindingsTest, CastSpellCastsTheScriptsChoiceAtTheManaMultiplier) {
    std::vector<std::pair<std::uint32_t, int>> casts;
    // Records each spell and level instead of casting, so the test can see what bhCastSpell chose.
    spellCastingServices().perform = [&](Character*, std::uint32_t spell, int level, bool, bool, SpellDone) {
        casts.emplace_back(spell, level);
    };
    mage->character->manaFraction = 65535;
    eval("bhSetManaMultiplier(" + id(mage) + ", 3)");
    EXPECT_EQ(mage->manaMultiplier, 3);
    eval("bhCastSpell(" + id(mage) + ")");
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].first, crc32("Slow Monster"));
    // The level cast equals the multiplier set just before.
    EXPECT_EQ(casts[0].second, 3);
}

TEST_F(SpellBindingsTest, SpellAttackAndExplosion) {
    // No fighter under the first id: nothing.
    eval("bhSpellAttack(999, 'Slow Monster', 1, " + id(mage) + ")");
    battle().state.runEvents(0.05f);
    EXPECT_FALSE(foe->character->hasEffect(crc32("Slow Monster")));
    // After the no-op call, the foe is made an enemy with its resistance bonus lowered, so the
    // spell takes hold.
    foe->side = kSideEnemy;
    foe->character->resistBonus[2] = -1000;
    eval("bhSpellAttack(" + id(foe) + ", 'Slow Monster', 1, " + id(mage) + ")");
    EXPECT_TRUE(foe->character->hasEffect(crc32("Slow Monster")));

    vec2 at{0, 0};
    Fighter* by = nullptr;
    spellEffectServices().explosion = [&](Fighter* caster, std::uint32_t, vec2 point, std::int32_t) {
        by = caster;
        at = point;
    };
    // Caster id 0 leaves the caster null. The point is the centre of cell (3, 4) in pixels of 32:
    // 3*32+16 = 112 and 4*32+16 = 144.
    eval("bhExplosion(0, IntVector2.new(3, 4), CRC32('Fireball'), 1)");
    EXPECT_EQ(by, nullptr);
    EXPECT_EQ(at.x, 3 * 32 + 16);
    EXPECT_EQ(at.y, 4 * 32 + 16);
    eval("bhExplosion(" + id(mage) + ", IntVector2.new(0, 0), CRC32('Fireball'), 1)");
    EXPECT_EQ(by, mage);
}

}  // namespace

namespace {

TEST_F(SpellBindingsTest, AComputerCasterAimsWhereItsScriptSays) {
    foe->character->resistBonus[2] = -1000;
    mage->character->manaFraction = 65535;
    eval("bhSetManaMultiplier(" + id(mage) + ", 1)");
    eval("bhCastSpell(" + id(mage) + ")");
    // Steps the battle in 0.05 s slices until it is idle. The cap of 2000 steps keeps a battle
    // that never settles from looping forever.
    for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
    EXPECT_TRUE(foe->character->hasEffect(crc32("Slow Monster")));

    // A script that fails to aim is reported and the spell finds no target.
    foe->character->effects.clear();
    // Weakness makes the script's getSpellTargetPoint raise an error, so the cast has no point to
    // aim at.
    castBattleSpell(mage, crc32("Weakness"), nullptr, 1);
    for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
    EXPECT_FALSE(foe->character->hasEffect(crc32("Weakness")));
}

}  // namespace
