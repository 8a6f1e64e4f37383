// The division of a creature and the flash of Apocalypse on the battle screen, drawn
// into a real window with the game's renderer and pictures (from the packs the build
// wrote): the new half of a divided slime has its picture and its size, slides out
// of the original's cell into its own and then stands there; the flash whitens the
// whole map and fades. The frames go to the build folder as divide_start.png,
// divide_slide.png, divide_done.png, apocalypse_flash.png and apocalypse_fading.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleScreenServices.h"
#include "battle/BattleVision.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "spells/BattleSpellEvents.h"
#include "spells/BattleSpells.h"
#include "views/BattleScreenGlFixture.h"
#include "views/BattleView.h"

namespace drav {
namespace {

class SpecialSpellsGlTest : public BattleScreenGlTest {
protected:
    void SetUp() override {
        BattleScreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        savedEffects_ = spellEffectServices();
        savedScreen_ = battleScreenServices();
        installBattleDrawing(*sprites);
        installBattleSpellServices();
        sharedRandom().seed(5);
        std::srand(5);
    }
    void TearDown() override {
        spellEffectServices() = savedEffects_;
        battleScreenServices() = savedScreen_;
        BattleScreenGlTest::TearDown();
    }

    // The mage at (25, 27) and, five cells east of it, a slime, the mage's turn. The
    // slime's character has the green slime's sprites; the fighter on the field still
    // shows the plain square it was made with, so that a half drawn over it shows.
    BattleUIView& openBattle() {
        BattleUIView& view = showMageAndGoblin(mage, slime);
        currentBattle->activeFighter = mage;
        Character& c = *slime->character;
        c.defaultSprite = c.activeSprite = sprites->sprite("Monsters/GreenSlime");
        mage->vision->update(*currentBattle);
        return view;
    }
    IntVector2 screen(IntVector2 cell) const {
        const IntVector2 tl = currentBattle->mapView->camera.topLeft;
        return {(cell.x - tl.x) * 32, (cell.y - tl.y) * 32};
    }
    template <typename T>
    T* current() const {
        return dynamic_cast<T*>(currentBattle->state.currentEvent.get());
    }

    // The pixels of the slime's row of cells from x cell 26 to 33 that differ from
    // the calm frame: how many, and their mean screen x.
    struct Footprint {
        int count = 0;
        double meanX = 0.0;
    };
    Footprint footprint(const std::vector<Color32>& calm, const std::vector<Color32>& now) const {
        const IntVector2 a = screen({26, 27}), b = screen({34, 28});
        Footprint f;
        double sum = 0.0;
        for (int y = std::max(a.y, 0); y < std::min(b.y, 544); ++y)
            for (int x = std::max(a.x, 0); x < std::min(b.x, 960); ++x) {
                const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
                if (now[i] == calm[i]) continue;
                ++f.count;
                sum += x;
            }
        if (f.count > 0) f.meanX = sum / f.count;
        return f;
    }

    Fighter* mage = nullptr;
    Fighter* slime = nullptr;

private:
    SpellEffectServices savedEffects_;
    BattleScreenServices savedScreen_;
};

TEST_F(SpecialSpellsGlTest, TheNewHalfOfADividedSlimeSlidesOutOfTheOriginalIntoItsCell) {
    BattleUIView& view = openBattle();
    const std::vector<Color32> calm = frame(view);
    const IntVector2 calmView = currentBattle->mapView->camera.topLeft;

    // Up to the slide: the half is made (on the left neighbour, the first one tried)
    // but not yet on the field.
    Divide(*slime);
    ASSERT_FALSE(currentBattle->state.runEvents(0.0f));
    DivideBattleEvent* slide = current<DivideBattleEvent>();
    ASSERT_NE(slide, nullptr);
    Fighter* half = currentBattle->findFighter(slide->fighterId);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->cell(), (IntVector2{29, 27}));
    EXPECT_EQ(half->present, 0);
    ASSERT_NE(half->image, nullptr) << "the half has its picture";
    EXPECT_EQ(half->image->width(), slime->character->defaultSprite.w);
    EXPECT_EQ(half->image->height(), slime->character->defaultSprite.h);
    EXPECT_EQ(half->width, 1);
    EXPECT_EQ(half->height, 1);
    currentBattle->mapView->camera.topLeft = calmView;  // the frames compare the same cells

    // Its picture starts over the original's and moves left, a cell in 0.8 s.
    const Footprint start = footprint(calm, frame(view, "divide_start.png"));
    ASSERT_FALSE(currentBattle->state.runEvents(0.2f));
    const Footprint quarter = footprint(calm, frame(view, "divide_slide.png"));
    ASSERT_FALSE(currentBattle->state.runEvents(0.4f));
    const Footprint threeQuarters = footprint(calm, frame(view));
    ASSERT_GE(start.count, 60) << "the slime picture shows over the original";
    EXPECT_NEAR(quarter.count, start.count, start.count / 5);
    EXPECT_NEAR(quarter.meanX, start.meanX - 8.0, 2.0);
    EXPECT_NEAR(threeQuarters.meanX, start.meanX - 24.0, 2.0);

    // Slid in, the half is a fighter on the field, drawn in its own cell by the map.
    for (int i = 0; i < 100 && !currentBattle->state.idle(); ++i) currentBattle->state.runEvents(0.05f);
    EXPECT_EQ(half->present, 1);
    EXPECT_EQ(currentBattle->fighterAt({29, 27}), half);
    currentBattle->mapView->camera.topLeft = calmView;
    const std::vector<Color32> done = frame(view, "divide_done.png");
    const IntVector2 at = screen({29, 27});
    int inCell = 0;
    for (int y = at.y; y < at.y + 32; ++y)
        for (int x = at.x; x < at.x + 32; ++x) {
            const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
            inCell += done[i] != calm[i];
        }
    EXPECT_GE(inCell, start.count / 2) << "the half stands in its cell";
}

TEST_F(SpecialSpellsGlTest, ApocalypseWhitensTheMapAndTheWhiteFades) {
    BattleUIView& view = openBattle();
    const std::vector<Color32> calm = frame(view);
    const IntVector2 calmView = currentBattle->mapView->camera.topLeft;

    Apocalypse(*mage, 1);
    // The sound and the message take no time; the flash is drawn from its first frame.
    ASSERT_FALSE(currentBattle->state.runEvents(0.0f));
    ASSERT_NE(current<ApocFlashBattleEvent>(), nullptr);
    const std::vector<Color32> flash = frame(view, "apocalypse_flash.png");
    // Half way through its tenth of a second: white at 127 of 255 over what was there.
    ASSERT_FALSE(currentBattle->state.runEvents(0.05f));
    ASSERT_NE(current<ApocFlashBattleEvent>(), nullptr);
    const std::vector<Color32> fading = frame(view, "apocalypse_fading.png");

    // Sampled below the message bar, which the screen draws over the map and its
    // events.
    int white = 0, halfWhite = 0, samples = 0;
    for (int y = 48; y < 544; y += 7)
        for (int x = 0; x < 960; x += 7) {
            const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
            ++samples;
            white += (flash[i] & 0xFFFFFFu) == 0xFFFFFFu;
            bool mixed = true;
            for (int shift : {16, 8, 0}) {
                const int under = int(calm[i] >> shift & 0xFF), seen = int(fading[i] >> shift & 0xFF);
                mixed = mixed && std::abs(seen - (under + (255 - under) * 127 / 255)) <= 3;
            }
            halfWhite += mixed;
        }
    EXPECT_EQ(white, samples) << "the whole map is white";
    EXPECT_GE(halfWhite, samples * 99 / 100) << "the white half faded over the map";

    // Over: the map shows as it was, the strikes follow.
    ASSERT_FALSE(currentBattle->state.runEvents(0.06f));
    EXPECT_EQ(current<ApocFlashBattleEvent>(), nullptr);
    currentBattle->mapView->camera.topLeft = calmView;
    const std::vector<Color32> after = frame(view);
    int brightened = 0;
    for (std::size_t i = 0; i < after.size(); i += 13)
        brightened += (after[i] & 0xFFFFFFu) == 0xFFFFFFu && (calm[i] & 0xFFFFFFu) != 0xFFFFFFu;
    EXPECT_EQ(brightened, 0);
}

}  // namespace
}  // namespace drav
