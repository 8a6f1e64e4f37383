// Marks that spells and blows leave on the battle screen, drawn into a real window
// with the game's renderer and pictures (from the packs the build wrote): the
// particle file of a landed Haste, Holy Shield or Hallucination around its target,
// the shimmer of a Teleportation where the teleported fighter stood, and the blood a
// fighter leaves on the wall it was knocked into. Each compares the map before and
// after, at the place of the mark and well away from it. The frames go to the build
// folder as haste.png, holy_shield.png, hallucination.png, teleport.png and
// wall_blood.png.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleScreenServices.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "spells/BattleSpells.h"
#include "spells/HitEffects.h"
#include "views/BattleScreenGlFixture.h"
#include "views/BattleView.h"

namespace drav {
namespace {

class SpellVisualsGlTest : public BattleScreenGlTest {
protected:
    void SetUp() override {
        BattleScreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        savedEffects_ = spellEffectServices();
        savedScreen_ = battleScreenServices();
        installBattleDrawing(*sprites);
        installBattleSpellServices();
        fx::installHitEffects();
        sharedRandom().seed(3);
    }
    void TearDown() override {
        fx::uninstallHitEffects();
        spellEffectServices() = savedEffects_;
        battleScreenServices() = savedScreen_;
        BattleScreenGlTest::TearDown();
    }

    // The mage at (25, 27) with a friend two cells west and a goblin five cells east,
    // on grass, the battle map's particles on, the mage's turn.
    BattleUIView& openBattle() {
        BattleUIView& view = showMageAndGoblin(mage, goblin);
        friendly = &addFighter(*currentBattle, "Friend", {23, 27}, kSideAlly, 0xFFC08020u);
        currentBattle->activeFighter = mage;
        currentBattle->mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites));
        mage->vision->update(*currentBattle);
        return view;
    }
    fx::ParticleSystem& particles() { return *currentBattle->mapView->camera.particles; }

    // Runs the battle's events (at most a few seconds of them) until the particles
    // have started, then lets them play for the given time.
    void playUntilParticles(float seconds) {
        for (int i = 0; i < 200 && particles().emitters.empty() && !currentBattle->state.idle(); ++i)
            currentBattle->state.runEvents(0.05f);
        ASSERT_FALSE(particles().emitters.empty()) << "no particles started";
        for (float t = 0.0f; t < seconds; t += 0.02f) particles().update(0.02f);
    }

    IntVector2 screen(IntVector2 cell) const {
        const IntVector2 tl = currentBattle->mapView->camera.topLeft;
        return {(cell.x - tl.x) * 32, (cell.y - tl.y) * 32};
    }
    // Pixels of the cells from..to (inclusive) that changed between two frames and
    // pass the test.
    int changed(const std::vector<Color32>& before, const std::vector<Color32>& after, IntVector2 from, IntVector2 to,
                const std::function<bool(int r, int g, int b)>& test) const {
        const IntVector2 a = screen(from), b = screen(to + IntVector2{1, 1});
        int n = 0;
        for (int y = std::max(a.y, 0); y < std::min(b.y, 544); ++y)
            for (int x = std::max(a.x, 0); x < std::min(b.x, 960); ++x) {
                const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
                const Color32 c = after[i];
                n += c != before[i] && test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
            }
        return n;
    }
    static bool anything(int, int, int) { return true; }

    Fighter* mage = nullptr;
    Fighter* goblin = nullptr;
    Fighter* friendly = nullptr;

private:
    SpellEffectServices savedEffects_;
    BattleScreenServices savedScreen_;
};

TEST_F(SpellVisualsGlTest, ALandedSpellShowsItsParticleFileAroundItsTarget) {
    struct Case {
        const char* spell;
        bool onGoblin;
        const char* shot;
        std::function<bool(int, int, int)> look;
    };
    const Case cases[] = {
        // Haste: warm yellow light rising off the target.
        {"Haste", false, "haste.png", [](int r, int g, int b) { return r > 150 && g > 110 && b < r - 40; }},
        // Holy Shield: pale gold motes on a ring and a white puff.
        {"Holy Shield", false, "holy_shield.png", [](int r, int g, int b) { return r > 150 && g > 140 && b > 60; }},
        // Hallucination: sparkles turning from pink to cyan to lime.
        {"Hallucination", true, "hallucination.png", [](int r, int g, int b) { return std::max({r, g, b}) > 120; }},
    };
    BattleUIView& view = openBattle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        Fighter& target = c.onGoblin ? *goblin : *friendly;
        const std::vector<Color32> calm = frame(view);
        castBattleSpell(mage, crc32(c.spell), &target, 3);
        playUntilParticles(0.3f);
        const std::vector<Color32> shown = frame(view, c.shot);
        const IntVector2 t = target.cell();
        EXPECT_GE(changed(calm, shown, t - IntVector2{1, 1}, t + IntVector2{1, 1}, c.look), 30) << "around the target";
        // Nothing of it beside the mage, three cells from either target.
        EXPECT_EQ(changed(calm, shown, {26, 24}, {27, 30}, anything), 0) << "far from the target";
        // The rest of the spell plays out and its particles fade before the next one.
        for (int i = 0; i < 200 && !currentBattle->state.idle(); ++i) currentBattle->state.runEvents(0.05f);
        for (int i = 0; i < 200 && !(particles().emitters.empty() && particles().particles.empty()); ++i)
            particles().update(0.05f);
        ASSERT_TRUE(particles().particles.empty());
    }
}

TEST_F(SpellVisualsGlTest, TeleportationShimmersWhereTheFighterStoodThenMovesIt) {
    BattleUIView& view = openBattle();
    const IntVector2 from = goblin->cell(), to{30, 33};
    battleScreenServices().openTargeting = [to](Fighter&, const TargetingParams&, IntVector2, TargetingCallback done) {
        done(TargetingResult{{to}});
        return true;
    };
    const std::vector<Color32> calm = frame(view);
    const IntVector2 calmView = currentBattle->mapView->camera.topLeft;
    currentBattle->setTargetCells({from});
    castBattleSpell(mage, crc32("Teleportation"), nullptr, 1);
    // The shimmer starts after the view and a short wait, as the goblin goes.
    playUntilParticles(0.25f);
    // The view may scroll towards where the goblin lands; the frames are compared over
    // the same cells.
    currentBattle->mapView->camera.topLeft = calmView;
    const std::vector<Color32> shimmer = frame(view, "teleport.png");
    auto paleBlue = [](int r, int g, int b) { return b > 150 && b >= r + 20 && g > 100; };
    // Motes around and above the goblin's cell (they rise), none by the mage.
    EXPECT_GE(changed(calm, shimmer, from - IntVector2{1, 2}, from + IntVector2{1, 1}, paleBlue), 25);
    EXPECT_EQ(changed(calm, shimmer, {23, 25}, {26, 29}, anything), 0);

    for (int i = 0; i < 400 && !currentBattle->state.idle(); ++i) {
        currentBattle->state.runEvents(0.05f);
        particles().update(0.05f);
    }
    EXPECT_EQ(goblin->cell(), to);
}

TEST_F(SpellVisualsGlTest, AFighterKnockedIntoAWallLeavesItsBloodOnTheWall) {
    BattleUIView& view = openBattle();
    // A stone wall across the goblin's way east, three cells tall.
    constexpr std::int32_t kStoneWall = 6;
    for (std::int32_t y = 26; y <= 28; ++y) currentBattle->field.setBlock({32, y}, kStoneWall);
    currentBattle->field.updatePassability();
    goblin->character->bloodColor = 0xFFC01010u;
    mage->vision->update(*currentBattle);
    const std::vector<Color32> calm = frame(view);

    currentBattle->queueEvent(makeKnockbackEvent(goblin->id, {1, 0}, 4));
    for (int i = 0; i < 100 && !currentBattle->state.idle(); ++i) currentBattle->state.runEvents(0.05f);
    EXPECT_EQ(goblin->cell(), (IntVector2{31, 27}));
    const std::vector<Color32> bloody = frame(view, "wall_blood.png");
    auto blood = [](int r, int g, int b) { return r > 110 && r > 2 * g + 20 && r > 2 * b + 20; };
    EXPECT_GE(changed(calm, bloody, {32, 26}, {32, 28}, blood), 100) << "blood on the wall";
    // The open floor around it takes none: the goblin's own cell and the cells
    // beyond and beside the splash are as they were (the goblin has moved onto 31).
    EXPECT_EQ(changed(calm, bloody, {33, 25}, {34, 29}, anything), 0);
    EXPECT_EQ(changed(calm, bloody, {31, 25}, {31, 26}, anything), 0);
}

}  // namespace
}  // namespace drav
