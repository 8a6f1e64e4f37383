#pragma once
// The first screen: six entries over a picture, the version, and red embers dripping
// from the braziers of the background picture. Ends the engine's loop with the
// player's choice (0 new game, 5 quit, slot x 256 + 1 after a loaded game); credits
// and the other screens open over it.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "ui/UIView.h"

namespace drav {

class Random;
class SpriteIndex;
struct SpriteDef;
namespace fx {
class ParticleSystem;
struct Particle;
}  // namespace fx

class MainMenuView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/MainMenu.json";
    static constexpr std::int32_t kEntryCount = 6;
    static constexpr std::int32_t kRowHeight = 46;
    static constexpr std::int32_t kPictureWidth = 226;
    // The braziers of the background picture, in its own pixels.
    static constexpr IntVector2 kEmberPoints[4] = {{322, 138}, {682, 138}, {745, 138}, {887, 142}};

    // The sprite of one ember.
    static constexpr const char* kEmberSprite = "Particles1/WhiteLight3x3";

    // The menu on the given entry; an entry the menu does not have becomes 0. The
    // embers' particle system reads its sheets from `sprites` (not owned).
    MainMenuView(UIEngine& engine, std::int32_t selected, SpriteIndex& sprites);
    ~MainMenuView() override;

    void draw(UICanvas& target) override;
    bool update(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;

    // Plays the click and acts on the selected entry.
    void activateSelection();
    // The saved-game chooser's load: loads the slot and ends the loop with slot x 256
    // + 1; when the game cannot be loaded, says so (with the reason) and answers false.
    bool loadSavedGame(std::int32_t slot);
    // Ends the engine's loop with the code, closing every view.
    void endLoop(std::int32_t exitCode);

    std::int32_t selected = 0;
    // Where the embers start, in window pixels.
    std::vector<vec2> emberPoints;
    std::unique_ptr<fx::ParticleSystem> particles;
    std::unique_ptr<Random> random;

    // One ember as the emitters make it: nine in ten die at once.
    static fx::Particle makeEmber(vec2 point, Random& random, float scale, const SpriteDef& sprite);
    // The entry row under a window y (truncating toward zero, not clamped).
    std::int32_t rowAt(std::int32_t y) const;

private:
    bool reportedFirstFrame_ = false;
};

}  // namespace drav
