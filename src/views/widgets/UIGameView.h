#pragma once
// The map of the exploration screen: the explored cells of the current level
// around a centre cell, the items on the ground, the creature groups in sight, the
// party, a fog over what the party does not see now, and a pulsing cursor cell under
// the mouse. A press on the map is a click for the screen, repeated while the button
// is held, so holding it walks on.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "render/Sprite.h"
#include "render/SpriteLayer.h"
#include "ui/UIComponent.h"
#include "world/WorldIds.h"

namespace drav {

class Level;
class RenderTexture;

// A fogged cell of the visible rectangle (cell relative to its corner).
struct FogCell {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint8_t alpha = 0;
    bool operator==(const FogCell&) const = default;
};

struct UIGameViewState {
    std::unique_ptr<RenderTexture> fogTexture;
    IntVector2 fogViewOrigin;
    IntVector2 fogPartyPosition;
    std::uint32_t fogGameTime = 0;
    bool fogBuilt = false;  // fogCells hold the fog of the recorded values
    bool mouseInside = false;
    IntVector2 mousePosition;
    IntVector2 cursorCell;
    SpriteDef wadingSprite;  // texture index 0: not looked up yet
    bool wadingLookedUp = false;
    bool buttonHeld = false;
    IntVector2 center;
    float lastRepeatTime = 0.0f;
    std::int32_t cursorMode = 0;  // 0 follows the mouse, 1 a direction from the party
    std::int32_t modeAtPress = 0;
    SpriteLayer spriteLayer;
    std::vector<FogCell> fogCells;

    UIGameViewState();
    ~UIGameViewState();
};

// The block id that is never seen through (always under full fog) is kVoidBlock of
// the world's ids.
// Map cells are this many pixels square.
inline constexpr std::int32_t kMapCellSize = 32;
// Seconds between the clicks of a held button.
inline constexpr float kMapClickRepeat = 0.07f;

// The well-mixed hash of a map cell that picks a block's sprite variant.
std::uint32_t cellVariantHash(std::int32_t x, std::int32_t y);

// The visible rectangle in cells for a view of a pixel size centred on a cell of a
// map of a size: clamped at the top-left and, when it fits, at the far edges.
Rect visibleTileRectFor(IntVector2 center, IntVector2 pixelSize, IntVector2 mapSize);

// The neighbour of the party cell (relative to the visible rectangle) that points
// most nearly towards a mouse point (local pixels); the party cell itself when the
// mouse is exactly on its centre.
IntVector2 directionCursorCell(IntVector2 partyRelative, IntVector2 mouse);

// The fog of a visible rectangle on a level, column by column: explored cells the
// party does not see now get 128, unexplored and void cells and cells outside the
// map 255, cells in sight none.
std::vector<FogCell> computeFogCells(const Level& level, const Rect& visible);

class UIGameView : public UIComponent {
public:
    explicit UIGameView(UIView& view);
    ~UIGameView() override;

    void draw(UICanvas& target, IntVector2 origin) override;
    void update(float dt) override;
    void lateUpdate(float dt) override;
    void onMouseLeave() override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onKeyDown(const KeyboardResult& key) override;
    void resetInputState(std::int32_t reason) override;

    // The centre becomes the party's cell.
    void centerOnParty();
    // The cells shown, from the current level's size (a map of 0 x 0 without one).
    Rect visibleTileRect() const;
    // Recomputes the cursor cell from the mouse and the cursor mode.
    void updateCursorTile();

    UIGameViewState state;

private:
    void renderWorld(UICanvas& target, const Rect& dest, const Rect& visible);
    void drawFog(UICanvas& target, const Rect& dest, const Rect& visible);
};

}  // namespace drav
