// A hurled boulder and a creature's breath on the battle screen, drawn into a real
// window with the game's renderer and pictures (from the packs the build wrote): at a
// fixed time the rock shows, stone grey, where its flight has brought it and breaks
// into chips at the target; the breath's flames reach as far as it has swept and no
// further. The frames go to the build folder as boulder_flight.png, boulder_chips.png
// and breath.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "spells/MissileEffects.h"
#include "views/BattleScreenGlFixture.h"
#include "views/BattleView.h"

namespace drav {
namespace {

class MissileEffectsGlTest : public BattleScreenGlTest {
protected:
    void SetUp() override {
        BattleScreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        installBattleDrawing(*sprites);
        sharedRandom().seed(7);
    }
    // An open meadow with the mage and a goblin five cells east of it.
    BattleUIView& openBattle() { return showMageAndGoblin(mage, goblin); }
    int screenX(float mapX) const { return int(mapX) - currentBattle->mapView->camera.topLeft.x * 32; }
    int screenY(float mapY) const { return int(mapY) - currentBattle->mapView->camera.topLeft.y * 32; }

    // Pixels of the screen rectangle (x0..x1, y0..y1) that changed and now pass the test.
    static int changedTo(const std::vector<Color32>& before, const std::vector<Color32>& after, int x0, int y0, int x1,
                         int y1, const std::function<bool(int r, int g, int b)>& test) {
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 544); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 960); ++x) {
                const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
                const Color32 c = after[i];
                n += c != before[i] && test(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF));
            }
        return n;
    }
    // Stone: grey, neither black nor white, no channel far from the others.
    static bool stone(int r, int g, int b) {
        return std::max({r, g, b}) - std::min({r, g, b}) < 40 && r > 30 && r < 215;
    }
    static bool anything(int, int, int) { return true; }

    Fighter* mage = nullptr;
    Fighter* goblin = nullptr;
};

TEST_F(MissileEffectsGlTest, TheBoulderFliesAsARockAndBreaksIntoChipsAtItsTarget) {
    BattleUIView& view = openBattle();
    ASSERT_TRUE(currentBattle->mapView->camera.particles);
    fx::ParticleSystem& particles = *currentBattle->mapView->camera.particles;
    const std::vector<Color32> calm = frame(view);

    // 160 px at 1000 px a second; 0.08 s in, the rock is half way, 80 px east of the
    // mage's centre (the sprite's corner rides the flight point).
    EXPECT_FLOAT_EQ(fx::makeBoltEffect(mage->cell(), goblin->cell(), crc32("Boulder")), 0.16f);
    for (int i = 0; i < 4; ++i) particles.update(0.02f);
    const std::vector<Color32> flight = frame(view, "boulder_flight.png");
    const int rx = screenX(25 * 32 + 16 + 80), ry = screenY(27 * 32 + 16);
    EXPECT_GE(changedTo(calm, flight, rx - 4, ry - 4, rx + 12, ry + 12, stone), 20) << "a grey rock at its point";
    EXPECT_EQ(changedTo(calm, flight, rx + 24, ry - 40, rx + 150, ry + 40, anything), 0) << "nothing ahead of it";
    EXPECT_EQ(changedTo(calm, flight, rx - 60, ry - 200, rx + 60, ry - 60, anything), 0) << "nothing off its line";

    // A tenth of a second after it lands, its chips are scattered over the goblin.
    for (int i = 0; i < 9; ++i) particles.update(0.02f);
    const std::vector<Color32> chips = frame(view, "boulder_chips.png");
    const int gx = screenX(30 * 32 + 16), gy = screenY(27 * 32 + 16);
    EXPECT_GE(changedTo(calm, chips, gx - 40, gy - 40, gx + 40, gy + 40, stone), 40) << "chips around the target";
    EXPECT_EQ(changedTo(calm, chips, rx - 60, ry - 30, rx + 8, ry + 30, anything), 0) << "the rock itself is gone";
}

TEST_F(MissileEffectsGlTest, TheBreathsFlamesReachAsFarAsItHasSwept) {
    BattleUIView& view = openBattle();
    fx::ParticleSystem& particles = *currentBattle->mapView->camera.particles;
    const std::vector<Color32> calm = frame(view);

    // The goblin breathes at the mage: five cells, 1.25 s; 0.5 s in, the cone has
    // swept two of them.
    EXPECT_FLOAT_EQ(fx::makeBreathEffect(&particles, *goblin, mage->cell(), 0), 1.25f);
    for (int i = 0; i < 25; ++i) particles.update(0.02f);
    const std::vector<Color32> breath = frame(view, "breath.png");
    const int gx = screenX(30 * 32 + 16), my = screenY(27 * 32 + 16), mx = screenX(25 * 32 + 16);
    auto flame = [](int r, int g, int b) { return r > 150 && r > g + 40 && b < 100; };
    EXPECT_GT(changedTo(calm, breath, gx - 64, my - 32, gx, my + 32, flame), 150) << "flames over the swept cells";
    EXPECT_EQ(changedTo(calm, breath, mx - 16, my - 32, mx + 24, my + 32, anything), 0) << "none yet at the mage";
}

}  // namespace
}  // namespace drav
