// An arrow in flight on the battle screen, drawn into a real window with the game's
// renderer: while the shot flies, a short brown stroke rides its line where the
// flight has brought it, moves on as it flies, follows the view when the view
// moves, and is gone once the shot has landed. The frames go to the build folder as
// arrow_flight.png and arrow_later.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "views/BattleScreenGlFixture.h"
#include "views/BattleView.h"

namespace drav {
namespace {

class ArrowGlTest : public BattleScreenGlTest {
protected:
    void SetUp() override {
        BattleScreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        installBattleDrawing(*sprites);
    }

    // Pixels of the screen rectangle (x0..x1, y0..y1) in the arrow's brown.
    static int arrowPixels(const std::vector<Color32>& frame, int x0, int y0, int x1, int y1) {
        const int r0 = int(kArrowColour >> 16 & 0xFF), g0 = int(kArrowColour >> 8 & 0xFF);
        const int b0 = int(kArrowColour & 0xFF);
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 544); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 960); ++x) {
                const Color32 c = frame[std::size_t(y) * 960 + std::size_t(x)];
                n += std::abs(int(c >> 16 & 0xFF) - r0) <= 3 && std::abs(int(c >> 8 & 0xFF) - g0) <= 3 &&
                     std::abs(int(c & 0xFF) - b0) <= 3;
            }
        return n;
    }
    IntVector2 corner() const { return currentBattle->mapView->camera.topLeft; }

    Fighter* archer = nullptr;
    Fighter* goblin = nullptr;
};

TEST_F(ArrowGlTest, TheArrowRidesItsLineWhileItFlies) {
    BattleUIView& view = showMageAndGoblin(archer, goblin);
    // From the archer's centre to the goblin's: 160 px east, 0.16 s.
    const IntVector2 from{25 * 32 + 16, 27 * 32 + 16}, to{30 * 32 + 16, 27 * 32 + 16};
    ASSERT_EQ(arrowPixels(frame(view), 0, 0, 960, 544), 0) << "the field has the arrow's brown already";
    currentBattle->queueShootArrow(from, to);

    // 0.05 s in: 50 px along, a 7-pixel stroke on the flight line.
    ASSERT_FALSE(currentBattle->state.runEvents(0.05f));
    ASSERT_NE(dynamic_cast<ShootArrowBattleEvent*>(currentBattle->state.currentEvent.get()), nullptr);
    std::vector<Color32> shown = frame(view, "arrow_flight.png");
    int x = from.x + 50 - corner().x * 32, y = from.y - corner().y * 32;
    EXPECT_GE(arrowPixels(shown, x - 4, y - 1, x + 5, y + 2), 6) << "the stroke where the arrow is";
    EXPECT_EQ(arrowPixels(shown, 0, 0, 960, 544), arrowPixels(shown, x - 4, y - 1, x + 5, y + 2)) << "and nowhere else";

    // 0.12 s in, with the view moved two cells left (the half-way turn of the view
    // may move it again): the stroke is 70 px further on along the map and drawn
    // where the view shows that.
    currentBattle->mapView->camera.topLeft.x -= 2;
    ASSERT_FALSE(currentBattle->state.runEvents(0.07f));
    shown = frame(view, "arrow_later.png");
    x = from.x + 120 - corner().x * 32;
    EXPECT_GE(arrowPixels(shown, x - 4, y - 1, x + 5, y + 2), 6) << "the stroke where the arrow is now";
    EXPECT_EQ(arrowPixels(shown, 0, 0, 960, 544), arrowPixels(shown, x - 4, y - 1, x + 5, y + 2)) << "and nowhere else";

    // Landed: nothing of it is left.
    EXPECT_TRUE(currentBattle->state.runEvents(0.05f));
    EXPECT_EQ(arrowPixels(frame(view), 0, 0, 960, 544), 0);
}

TEST_F(ArrowGlTest, AShotAtALongSlantDrawsAlongTheSlant) {
    BattleUIView& view = showMageAndGoblin(archer, goblin);
    // 3 cells east and 4 south: 160 px, 0.16 s; half way the stroke is at (+48, +64)
    // and runs down and to the right (its ends 2 or 3 px off in x, 3 in y).
    const IntVector2 from{25 * 32 + 16, 27 * 32 + 16}, to{28 * 32 + 16, 31 * 32 + 16};
    currentBattle->queueShootArrow(from, to);
    ASSERT_FALSE(currentBattle->state.runEvents(0.08f));
    const std::vector<Color32> shown = frame(view, "arrow_slant.png");
    const int x = from.x + 48 - corner().x * 32, y = from.y + 64 - corner().y * 32;
    EXPECT_GE(arrowPixels(shown, x - 3, y - 4, x + 4, y + 4), 4) << "the stroke on the slant";
    EXPECT_EQ(arrowPixels(shown, x + 4, y - 4, x + 12, y), 0) << "not across it";
    EXPECT_EQ(arrowPixels(shown, x - 12, y, x - 4, y + 4), 0) << "not across it";
}

}  // namespace
}  // namespace drav
