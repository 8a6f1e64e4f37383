/*
 * Draws the map view and turns mouse input into clicks and a cursor cell. visibleTileRect picks
 * the window of cells around state.center, clamped to the level. lateUpdate places the cursor
 * either on the cell under the mouse or, in direction mode, on the party's neighbour that points
 * toward the mouse. A press sends one click, and update repeats it while the button stays held in
 * mode 0. draw renders the world clipped to the widget, then the fog, then a pulsing cursor box.
 */
#include "ui/UIGameView.h"

#include <cmath>
#include <optional>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"
#include "world/World.h"

namespace drav {

namespace {

constexpr const char* kFogSpriteName = "Fog/Fog1";
constexpr std::uint8_t kHalfFog = 128;
constexpr std::uint8_t kFullFog = 255;

// Sort keys of the map's sprite layer: the sort order's two bytes, then the row and
// the column of the cell within the visible rectangle.
std::uint32_t layerKey(std::uint32_t global, std::int32_t row, std::uint32_t withinRow, std::int32_t column) {
    // Example: global 120, row 3, within-row 130 and column 5 give 120 << 24 | 3 << 16 | 130 << 8
    // | 5; row, within-row and column keep only their low 8 bits.
    return global << 24 | (std::uint32_t(row) & 0xFFu) << 16 | (withinRow & 0xFFu) << 8 | (std::uint32_t(column) & 0xFFu);
}
// Items on the ground and creature groups sort above the blocks' usual layers.
constexpr std::uint32_t kThingGlobal = 120;
constexpr std::uint32_t kThingWithinRow = 130;

// Draws the layer's sprites onto the interface canvas.
class CanvasSink : public SpriteLayer::SpriteSink {
public:
    CanvasSink(UICanvas& canvas, UIPlatform& platform) : canvas_(canvas), platform_(platform) {}
    void drawSprite(const SpriteDef& sprite, IntVector2 position, Color32 tint) override {
        // The sprite's texture is fetched by its texture index, and its source rectangle is drawn
        // at the given position with the tint.
        canvas_.drawSprite(platform_.spriteTexture(sprite.textureIndex),
                           SpriteDrawParams::region(sprite.rect(), position, tint));
    }

private:
    UICanvas& canvas_;
    UIPlatform& platform_;
};

// The unit vectors of the eight neighbours, north first and then clockwise.
constexpr IntVector2 kNeighbours[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

}  // namespace

UIGameViewState::UIGameViewState() = default;
UIGameViewState::~UIGameViewState() = default;

std::uint32_t cellVariantHash(std::int32_t x, std::int32_t y) {
    // Packs y into the high 16 bits and x into the low 16, then mixes them with three xorshift
    // steps, so each cell always gets the same value.
    std::uint32_t h = std::uint32_t(y) << 16 | (std::uint32_t(x) & 0xFFFFu);
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return h;
}

Rect visibleTileRectFor(IntVector2 center, IntVector2 pixelSize, IntVector2 mapSize) {
    Rect r;
    // Only whole cells count toward the size; a partial cell at the edge is dropped.
    r.w = pixelSize.x / kMapCellSize;
    r.h = pixelSize.y / kMapCellSize;
    r.x = center.x - pixelSize.x / (2 * kMapCellSize);
    // Example: a view 10 cells wide centred on column 3 would start at -2 and is moved to 0;
    // centred on 38 in a 40-column map, it would start at 33 and is held back to 30.
    r.x = r.x < 0 ? 0 : std::min(r.x, mapSize.x - r.w);
    r.y = center.y - pixelSize.y / (2 * kMapCellSize);
    r.y = r.y < 0 ? 0 : std::min(r.y, mapSize.y - r.h);
    return r;
}

IntVector2 directionCursorCell(IntVector2 p, IntVector2 mouse) {
    // The offset is measured in cell units from the centre of the party's cell to the mouse.
    const double dx = double(mouse.x) / kMapCellSize - (p.x + 0.5);
    const double dy = double(mouse.y) / kMapCellSize - (p.y + 0.5);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return p;
    // The first neighbour wins a tie; the margin keeps rounding from breaking one.
    constexpr double kTie = 1e-9;
    int best = 0;
    double bestDot = -2.0;
    for (int i = 0; i < 8; ++i) {
        // Dividing by each neighbour's length (the square root of 2 for diagonals) turns the dot
        // product into a cosine, so all eight directions compete fairly.
        const double nl = std::sqrt(double(kNeighbours[i].x * kNeighbours[i].x + kNeighbours[i].y * kNeighbours[i].y));
        const double dot = (kNeighbours[i].x * dx + kNeighbours[i].y * dy) / (nl * length);
        // Only a strictly better cosine, by more than the margin, replaces the current best, so an
        // exact tie keeps the earlier neighbour in north-then-clockwise order.
        if (dot > bestDot + kTie) {
            bestDot = dot;
            best = i;
        }
    }
    return {p.x + kNeighbours[best].x, p.y + kNeighbours[best].y};
}

UIGameView::UIGameView(UIView& view) : UIComponent(view) {}

UIGameView::~UIGameView() = default;

void UIGameView::centerOnParty() { state.center = partyCell; }

Rect UIGameView::visibleTileRect() const {
    const Level* level = hasWorld() ? getWorld().level.get() : nullptr;
    // Without a world or a level the map size is zero.
    const IntVector2 mapSize = level ? IntVector2{level->width, level->height} : IntVector2{0, 0};
    return visibleTileRectFor(state.center, {width, height}, mapSize);
}

void UIGameView::updateCursorTile() {
    const Rect r = visibleTileRect();
    if (state.cursorMode == 0) {
        // Free mode: the cell under the mouse, shifted by the visible rectangle's origin into map
        // coordinates.
        state.cursorCell = {state.mousePosition.x / kMapCellSize + r.x, state.mousePosition.y / kMapCellSize + r.y};
        return;
    }
    // The party's cell is moved into the visible rectangle's coordinates to match the mouse's view
    // pixels.
    const IntVector2 p{partyCell.x - r.x, partyCell.y - r.y};
    const IntVector2 cell = directionCursorCell(p, state.mousePosition);
    // With the mouse right on the party's centre there is no direction: the cursor stays.
    if (cell == p) return;
    state.cursorCell = {cell.x + r.x, cell.y + r.y};
}

// --- input ---------------------------------------------------------------------------

void UIGameView::onMouseMove(std::int32_t mx, std::int32_t my) {
    state.mousePosition = {mx, my};
    state.mouseInside = true;
}

void UIGameView::onMouseLeave() { state.mouseInside = false; }

// A key press hides the cursor until the mouse moves again.
void UIGameView::onKeyDown(const KeyboardResult&) { state.mouseInside = false; }

void UIGameView::resetInputState(std::int32_t) {
    state.buttonHeld = false;
    state.mouseInside = false;
}

void UIGameView::onMousePress(std::int32_t px, std::int32_t py, std::int32_t) {
    // The click comes with the press; the release raises none.
    if (px < 0 || py < 0 || px >= width || py >= height) return;
    // The mode is saved at the press, so switching modes while the button is held does not start
    // or stop the repeat.
    state.modeAtPress = state.cursorMode;
    state.buttonHeld = true;
    state.lastRepeatTime = view().timer;
    view().onClick(UIClickEvent{this, px, py});
}

void UIGameView::onMouseRelease(std::int32_t, std::int32_t, std::int32_t) {
    // Releasing the button always recentres the view on the party.
    centerOnParty();
    state.buttonHeld = false;
}

void UIGameView::update(float) {
    if (!state.buttonHeld || !state.mouseInside || state.modeAtPress != 0) return;
    const float now = view().timer;
    // A repeat fires once more than kMapClickRepeat has passed on the view's timer, and it uses
    // the mouse's current position.
    if (now - state.lastRepeatTime > kMapClickRepeat) {
        state.lastRepeatTime = now;
        view().onClick(UIClickEvent{this, state.mousePosition.x, state.mousePosition.y});
    }
}

void UIGameView::lateUpdate(float) { updateCursorTile(); }

// --- drawing -------------------------------------------------------------------------

void UIGameView::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const Rect dest(origin.x + x, origin.y + y, width, height);
    const Rect r = visibleTileRect();
    // Within a clip already in force this narrows nothing further than the clip does.
    target.pushClip(dest);
    renderWorld(target, dest, r);
    target.popClip();
    drawFog(target, dest, r);
    if (state.mouseInside) {
        const float t = view().timer;
        const Rect cell((state.cursorCell.x - r.x) * kMapCellSize + dest.x,
                        (state.cursorCell.y - r.y) * kMapCellSize + dest.y, kMapCellSize, kMapCellSize);
        // The fill alpha swings between 10 and 20 and the outline alpha between 95 and 205, both
        // in step with sin(3t).
        const auto fillAlpha = std::uint32_t(std::int32_t(std::sin(3.0f * t) * 5.0f + 15.0f));
        const auto lineAlpha = std::uint32_t(std::int32_t(std::sin(3.0f * t) * 55.0f + 150.0f));
        // Both colours are white, with the computed alpha in the top byte.
        target.fillRect(cell, fillAlpha << 24 | 0xFFFFFFu);
        target.drawRect(cell, lineAlpha << 24 | 0xFFFFFFu);
    }
}

}  // namespace drav
