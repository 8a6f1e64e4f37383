/*
 * Draws the exploration map and turns mouse input on it into clicks for the screen. Each draw
 * takes the visible cell rectangle from the centre cell and the level's size, fills a sprite layer
 * with block sprites, ground items and visible creature groups keyed by sort order, row and
 * column, draws it clipped, then draws the party leader, the fog and the cursor. The fog cells are
 * recomputed only when the party cell, the view origin or the game time changes, and with a
 * renderer they are baked into a texture the widget's size. A press clicks at once, update repeats
 * the click while the button is held, lateUpdate moves the cursor cell, and a release recentres on
 * the party.
 */
#include "views/widgets/UIGameView.h"

#include <cmath>
#include <optional>

#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIIds.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelInfos.h"
#include "world/World.h"

namespace drav {

namespace {

// Explored cells out of sight get half fog; unexplored, void and off-map cells get full fog.
constexpr std::uint8_t kHalfFog = 128;
constexpr std::uint8_t kFullFog = 255;

// Sort keys of the map's sprite layer: the sort order's two bytes, then the row and
// the column of the cell within the visible rectangle.
std::uint32_t layerKey(std::uint32_t global, std::int32_t row, std::uint32_t withinRow, std::int32_t column) {
    // Only the low byte of each part survives, so global 120, row 3, withinRow 130 and column 5
    // give 0x78038205: a higher global always wins, then a lower row draws first, then withinRow,
    // then the column.
    return global << 24 | (std::uint32_t(row) & 0xFFu) << 16 | (withinRow & 0xFFu) << 8 | (std::uint32_t(column) & 0xFFu);
}
// Items on the ground and creature groups sort above the blocks' usual layers.
constexpr std::uint32_t kThingGlobal = 120;
// Items and creature groups share one key per cell, so the key alone does not order an item
// against a group in the same cell.
constexpr std::uint32_t kThingWithinRow = 130;

// Draws the layer's sprites onto the interface canvas.
class CanvasSink : public SpriteLayer::SpriteSink {
public:
    // Lives on the stack for one draw call, so the canvas and platform it refers to outlive it.
    CanvasSink(UICanvas& canvas, UIPlatform& platform) : canvas_(canvas), platform_(platform) {}
    // The texture is looked up by the sprite's index on every call; the tint goes through
    // unchanged.
    void drawSprite(const SpriteDef& sprite, IntVector2 position, Color32 tint) override {
        canvas_.drawSprite(platform_.spriteTexture(sprite.textureIndex),
                           SpriteDrawParams::region(sprite.rect(), position, tint));
    }

private:
    UICanvas& canvas_;
    UIPlatform& platform_;
};

// The unit vectors of the eight neighbours, north first and then clockwise.
constexpr IntVector2 kNeighbours[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// Null without a world or without a level; every caller returns early on null.
const Level* currentLevel() { return hasWorld() ? getWorld().level.get() : nullptr; }

// The sprite of a block layer's variant at a moment: an animated one runs through
// its frames, each cell starting at its own frame.
SpriteDef variantSprite(const BlockSprite& variant, float timer, std::uint32_t hash) {
    // A missing or empty frame list falls back to the still sprite, which also keeps the modulo
    // below from dividing by zero.
    if (!variant.animation || variant.animation->empty()) return variant.sprite;
    const float frames = variant.framesPerSecond * timer;
    // A zero or negative time counts as frame 0; e.g. 8 frames per second at timer 2.5 gives tick
    // 20, and with hash 3 over 4 frames picks frame (20 + 3) % 4 = 3.
    const auto tick = frames > 0.0f ? std::uint32_t(frames) : 0u;
    return (*variant.animation)[(tick + hash) % variant.animation->size()];
}

// The fog of one cell (its top-left corner given): a soft quad twice the cell's size,
// centred on the cell, so that neighbouring quads overlap into one cover.
SpriteDrawParams fogQuad(const SpriteDef& fog, IntVector2 cellCorner, std::uint8_t alpha) {
    // For a cell corner at (64, 32) the quad spans (48, 16) to (112, 80); the alpha goes in the
    // top byte over white.
    SpriteDrawParams p = SpriteDrawParams::region(fog.rect(), {cellCorner.x - kMapCellSize / 2, cellCorner.y - kMapCellSize / 2},
                                                  std::uint32_t(alpha) << 24 | 0xFFFFFFu);
    p.useDestSize = true;
    p.destW = 2 * kMapCellSize;
    p.destH = 2 * kMapCellSize;
    return p;
}

}  // namespace

// Defined here, where RenderTexture is a complete type, so the unique_ptr member can be destroyed.
UIGameViewState::UIGameViewState() = default;
UIGameViewState::~UIGameViewState() = default;

std::uint32_t cellVariantHash(std::int32_t x, std::int32_t y) {
    // Packs the row into the high 16 bits and the low 16 bits of the column, then mixes with
    // xorshift steps of 13, 17 and 5; cell (0, 0) hashes to 0 and so always takes variant 0, while
    // (1, 0) gives 0x42021.
    std::uint32_t h = std::uint32_t(y) << 16 | (std::uint32_t(x) & 0xFFFFu);
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return h;
}

Rect visibleTileRectFor(IntVector2 center, IntVector2 pixelSize, IntVector2 mapSize) {
    Rect r;
    // Cells only partly covered by the pixel size are dropped by the integer division.
    r.w = pixelSize.x / kMapCellSize;
    r.h = pixelSize.y / kMapCellSize;
    r.x = center.x - pixelSize.x / (2 * kMapCellSize);
    // For a 640 x 480 view (20 x 15 cells) centred on (5, 40) of a 64 x 64 map, x goes from -5 to
    // 0 and y is min(33, 49) = 33.
    r.x = r.x < 0 ? 0 : std::min(r.x, mapSize.x - r.w);
    r.y = center.y - pixelSize.y / (2 * kMapCellSize);
    r.y = r.y < 0 ? 0 : std::min(r.y, mapSize.y - r.h);
    return r;
}

IntVector2 directionCursorCell(IntVector2 p, IntVector2 mouse) {
    // The mouse offset from the party cell's centre, in cells.
    const double dx = double(mouse.x) / kMapCellSize - (p.x + 0.5);
    const double dy = double(mouse.y) / kMapCellSize - (p.y + 0.5);
    const double length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0) return p;
    // The first neighbour wins a tie; the margin keeps rounding from breaking one.
    constexpr double kTie = 1e-9;
    int best = 0;
    // Below any cosine, so the first neighbour always becomes the first candidate.
    double bestDot = -2.0;
    for (int i = 0; i < 8; ++i) {
        const double nl = std::sqrt(double(kNeighbours[i].x * kNeighbours[i].x + kNeighbours[i].y * kNeighbours[i].y));
        // The cosine between the mouse offset and each neighbour, with diagonals normalised by
        // their length; with the party at (3, 3) and the mouse at (112, 32) the offset is (0,
        // -2.5), so north wins and (3, 2) comes back.
        const double dot = (kNeighbours[i].x * dx + kNeighbours[i].y * dy) / (nl * length);
        if (dot > bestDot + kTie) {
            bestDot = dot;
            best = i;
        }
    }
    return {p.x + kNeighbours[best].x, p.y + kNeighbours[best].y};
}

std::vector<FogCell> computeFogCells(const Level& level, const Rect& visible) {
    std::vector<FogCell> cells;
    // Column-major: the outer loop runs over columns, which fixes the order of the result.
    for (std::int32_t cx = 0; cx < visible.w; ++cx)
        for (std::int32_t cy = 0; cy < visible.h; ++cy) {
            const IntVector2 cell{visible.x + cx, visible.y + cy};
            std::uint8_t alpha = kFullFog;
            if (level.contains(cell)) {
                const std::size_t i = level.indexOf(cell);
                // Cells beyond the ends of the explored or visible arrays count as unexplored or
                // unseen.
                const bool explored = i < level.data.explored.size() && level.data.explored[i] != 0;
                const bool seen = i < level.data.visible.size() && level.data.visible[i] != 0;
                // An explored, non-void cell out of sight gets 128, one in sight 0; everything
                // else stays at 255.
                if (explored && level.cells[i].block != kVoidBlock) alpha = seen ? 0 : kHalfFog;
            }
            // Cells in sight are left out, so an empty result means no fog at all.
            if (alpha != 0) cells.push_back({cx, cy, alpha});
        }
    return cells;
}

UIGameView::UIGameView(UIView& view) : UIComponent(view) {}

UIGameView::~UIGameView() = default;

// The centre moves only when this is called, as on a button release.
void UIGameView::centerOnParty() { state.center = partyCell; }

Rect UIGameView::visibleTileRect() const {
    const Level* level = hasWorld() ? getWorld().level.get() : nullptr;
    // Without a world or level the map size is 0 x 0.
    const IntVector2 mapSize = level ? IntVector2{level->width, level->height} : IntVector2{0, 0};
    return visibleTileRectFor(state.center, {width, height}, mapSize);
}

void UIGameView::updateCursorTile() {
    const Rect r = visibleTileRect();
    if (state.cursorMode == 0) {
        // In mouse-follow mode the cell under the mouse: pixel (100, 70) with the rectangle at
        // (10, 5) gives cell (13, 7).
        state.cursorCell = {state.mousePosition.x / kMapCellSize + r.x, state.mousePosition.y / kMapCellSize + r.y};
        return;
    }
    // Any mode other than 0 is treated as the direction mode.
    const IntVector2 p{partyCell.x - r.x, partyCell.y - r.y};
    const IntVector2 cell = directionCursorCell(p, state.mousePosition);
    // With the mouse right on the party's centre there is no direction: the cursor stays.
    if (cell == p) return;
    state.cursorCell = {cell.x + r.x, cell.y + r.y};
}

// --- input ---------------------------------------------------------------------------

void UIGameView::onMouseMove(std::int32_t mx, std::int32_t my) {
    state.mousePosition = {mx, my};
    // Set on every move and cleared on leave, key press and input reset; while clear, the cursor
    // is hidden and held clicks stop repeating.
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
    // The mode is recorded at the press so that a later change of cursor mode does not start or
    // stop repeats of this hold.
    state.modeAtPress = state.cursorMode;
    state.buttonHeld = true;
    // Starting the timer here makes the first repeat come one repeat interval after the press.
    state.lastRepeatTime = view().timer;
    view().onClick(UIClickEvent{this, px, py});
}

void UIGameView::onMouseRelease(std::int32_t, std::int32_t, std::int32_t) {
    // A release anywhere recentres the map on the party.
    centerOnParty();
    state.buttonHeld = false;
}

void UIGameView::update(float) {
    // Repeats only for a press made in mouse-follow mode.
    if (!state.buttonHeld || !state.mouseInside || state.modeAtPress != 0) return;
    const float now = view().timer;
    // Strictly later than the interval: a press at 1.00 repeats at the first update after 1.07, at
    // the mouse's current position, so moving the mouse while holding steers.
    if (now - state.lastRepeatTime > kMapClickRepeat) {
        state.lastRepeatTime = now;
        view().onClick(UIClickEvent{this, state.mousePosition.x, state.mousePosition.y});
    }
}

// Runs after the updates so the cursor reflects the latest mouse position and party cell.
void UIGameView::lateUpdate(float) { updateCursorTile(); }

// --- drawing -------------------------------------------------------------------------

void UIGameView::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    // The widget's area in canvas coordinates.
    const Rect dest(origin.x + x, origin.y + y, width, height);
    const Rect r = visibleTileRect();
    // Within a clip already in force this narrows nothing further than the clip does.
    {
        // The clip covers only the world; the fog keeps within the widget through its own clip or
        // the size of its texture.
        const UIClipScope clip(target, dest);
        renderWorld(target, dest, r);
    }
    drawFog(target, dest, r);
    if (state.mouseInside) {
        const float t = view().timer;
        const Rect cell((state.cursorCell.x - r.x) * kMapCellSize + dest.x,
                        (state.cursorCell.y - r.y) * kMapCellSize + dest.y, kMapCellSize, kMapCellSize);
        // sin(3t) pulses about every 2.09 seconds: the fill alpha swings between 10 and 20, the
        // outline between 95 and 205.
        const auto fillAlpha = std::uint32_t(std::int32_t(std::sin(3.0f * t) * 5.0f + 15.0f));
        const auto lineAlpha = std::uint32_t(std::int32_t(std::sin(3.0f * t) * 55.0f + 150.0f));
        // Drawn after the fog, so the cursor shows over fogged cells too.
        target.fillRect(cell, fillAlpha << 24 | 0xFFFFFFu);
        target.drawRect(cell, lineAlpha << 24 | 0xFFFFFFu);
    }
}

void UIGameView::renderWorld(UICanvas& target, const Rect& dest, const Rect& r) {
    UIPlatform& platform = view().engine().platform();
    SpriteLayer& layer = state.spriteLayer;
    // Cleared even when no level follows, so sprites from an earlier frame are never drawn again.
    layer.clear();
    const Level* level = currentLevel();
    // Without a level nothing is drawn, not even the party.
    if (!level) return;
    const float timer = view().timer;
    const BlockDefinitions& blocks = getBlockDefinitions();

    // 1. The blocks of the explored cells.
    for (std::int32_t row = 0; row < r.h; ++row)
        for (std::int32_t column = 0; column < r.w; ++column) {
            const IntVector2 cell{r.x + column, r.y + row};
            if (!level->contains(cell)) continue;
            const std::size_t i = level->indexOf(cell);
            // Unexplored cells, and cells past the end of the explored array, draw no block.
            if (i >= level->data.explored.size() || level->data.explored[i] == 0) continue;
            const BlockDefinition& block = blocks.at(level->cells[i].block);
            // The same hash picks the background and the foreground variant, each modulo its own
            // count.
            const std::uint32_t h = cellVariantHash(cell.x, cell.y);
            const IntVector2 at{column * kMapCellSize, row * kMapCellSize};
            if (!block.backgroundSprites.empty()) {
                // Background variants are never animated.
                const BlockSprite& v = block.backgroundSprites[h % block.backgroundSprites.size()];
                layer.addSprite(v.sprite, {at.x + v.renderOffset.x, at.y + v.renderOffset.y},
                                layerKey(v.sortOrder.global, row, v.sortOrder.withinRow, column), 0, 0xFFFFFFFFu);
            }
            if (!block.sprites.empty()) {
                const BlockSprite& v = block.sprites[h % block.sprites.size()];
                const std::uint32_t key = layerKey(v.sortOrder.global, row, v.sortOrder.withinRow, column);
                layer.addSprite(variantSprite(v, timer, h), {at.x + v.renderOffset.x, at.y + v.renderOffset.y}, key, 0,
                                0xFFFFFFFFu);
                // The extra sprite shares the foreground's key and is drawn without the variant's
                // offset, and only when the block has foreground sprites.
                if (block.hasExtraSprite()) layer.addSprite(block.extraSprite, at, key, 0, 0xFFFFFFFFu);
            }
        }

    // 2. Items on the ground, unless the cell's block hides them.
    for (const GroundItem& g : level->data.groundItems) {
        // Entries with no item, no texture or a cell off the map are skipped.
        if (g.item.empty() || g.sprite.texture < 0 || !level->contains(g.cell)) continue;
        // A block with CanContain hides what lies on it.
        if (blocks.at(level->blockAt(g.cell)).hasFlag(BlockFlag::CanContain)) continue;
        const std::int32_t column = g.cell.x - r.x, row = g.cell.y - r.y;
        const SpriteDef sprite{std::uint32_t(g.sprite.texture), g.sprite.x, g.sprite.y, g.sprite.w, g.sprite.h};
        layer.addSprite(sprite, {column * kMapCellSize + g.pixelOffset.x, row * kMapCellSize + g.pixelOffset.y},
                        layerKey(kThingGlobal, row, kThingWithinRow, column), 0, 0xFFFFFFFFu);
    }

    // 3. The creature groups the party sees, on levels drawn at a walking scale.
    const LevelInfo* info = getLevelInfos().find(std::uint32_t(currentLevelId));
    // Levels drawn at large scale show no creature groups.
    if (!(info && info->largeScale)) {
        for (const CreatureGroup& group : level->data.groups) {
            if (!group.used() || group.sleeping || !r.contains(group.cell()) || !level->contains(group.cell())) continue;
            const std::size_t i = level->indexOf(group.cell());
            // Only groups on cells the party sees now are drawn.
            if (i >= level->data.visible.size() || level->data.visible[i] == 0) continue;
            if (!isCreatureType(group.representativeType)) continue;
            const std::uint32_t entity = creatureTypes[std::size_t(group.representativeType)].entityId;
            // A representative type with entity 0 has nothing to draw.
            if (entity == 0) continue;
            // A group whose entity cannot be found is not drawn rather than ending the game.
            const Character* npc = getNpcDatabase().findDefinition(entity);
            if (!npc) continue;
            std::uint32_t alpha = 255;
            // A positive map alpha property, capped at 255, sets the group's transparency; 128
            // draws it half see-through, 300 fully opaque, a missing or non-positive value fully
            // opaque.
            if (const auto it = npc->properties.find(kMapAlphaProperty); it != npc->properties.end() && it->second > 0)
                alpha = std::uint32_t(std::min(it->second, 255.0));
            const std::int32_t column = group.x - r.x, row = group.y - r.y;
            layer.addSprite(npc->mapSprite, {column * kMapCellSize, row * kMapCellSize},
                            layerKey(kThingGlobal, row, kThingWithinRow, column), 0, alpha << 24 | 0xFFFFFFu);
        }
    }

    // 4. Everything in sort order.
    CanvasSink sink(target, platform);
    // Draws every sprite added above in key order, offset to the widget's corner.
    layer.draw(sink, target.renderTarget(), {dest.x, dest.y});

    // 5. The party, facing the way it last stepped.
    PartyData& party = getParty();
    const std::int32_t active = party.members->activeMember;
    // With no valid active member neither the party nor its ripples are drawn.
    if (active < 0 || active >= kPartySlotCount) return;
    const Character& leader = party.member(active);
    const IntVector2 at{dest.x + (partyCell.x - r.x) * kMapCellSize, dest.y + (partyCell.y - r.y) * kMapCellSize};
    SpriteDrawParams p = SpriteDrawParams::region(leader.mapSprite.rect(), at);
    p.blendMode = kBlendAlpha;
    // Flipped when the facing-left flag is clear, so the unflipped picture is the one facing left.
    p.flipX = party.flag(kPartyFacesLeftFlag) == 0;
    target.drawSprite(platform.spriteTexture(leader.mapSprite.textureIndex), p);

    // 6. Wading: water round the legs of a party that neither flies nor levitates.
    if (!blocks.at(level->blockAt(partyCell)).hasFlag(BlockFlag::Water)) return;
    if (leader.hasSpecialPower(kFlyingPower) || leader.effectStrength(kLevitationEffect) != 0) return;
    // Looked up only once; a failed lookup is remembered as an empty sprite so it is not retried
    // every frame.
    if (!state.wadingLookedUp) {
        state.wadingLookedUp = true;
        try {
            state.wadingSprite = platform.sprite(kWadingSpriteName);
        } catch (const std::exception&) {
            state.wadingSprite = SpriteDef{};  // the packs have no ripples: none are drawn
        }
    }
    // A width above 0 means the ripples were found; they sit 18 pixels below the top of the
    // party's sprite.
    if (state.wadingSprite.w > 0)
        target.drawSprite(platform.spriteTexture(state.wadingSprite.textureIndex),
                          SpriteDrawParams::region(state.wadingSprite.rect(), {at.x, at.y + 18}));
}

void UIGameView::drawFog(UICanvas& target, const Rect& dest, const Rect& r) {
    const Level* level = currentLevel();
    // A widget with no area draws no fog.
    if (!level || width <= 0 || height <= 0) return;
    UIPlatform& platform = view().engine().platform();
    // The game time is part of the staleness test, so the fog refreshes as time passes even when
    // nothing moves.
    const std::uint32_t time = getParty().time;
    const IntVector2 origin{r.x, r.y};
    Renderer* renderer = Renderer::instance();
    // A layer of another size (the window changed) is made again.
    if (state.fogTexture && (state.fogTexture->width() != width || state.fogTexture->height() != height))
        state.fogTexture.reset();
    // A change to the level's explored or visible data alone does not mark the fog stale; it is
    // picked up when one of these four values next changes.
    const bool stale = !state.fogBuilt || (renderer && !state.fogTexture) || state.fogPartyPosition != partyCell || state.fogViewOrigin != origin ||
                       state.fogGameTime != time;
    if (stale) {
        state.fogBuilt = true;
        state.fogPartyPosition = partyCell;
        state.fogViewOrigin = origin;
        state.fogGameTime = time;
        state.fogCells = computeFogCells(*level, r);
    }
    SpriteDef fog;
    // Looked up every frame; the fog cells are already updated even when the picture is missing.
    try {
        fog = platform.sprite(kFogSpriteName);
    } catch (const std::exception&) {
        return;  // no fog picture in the packs
    }
    Texture& fogSheet = platform.spriteTexture(fog.textureIndex);
    // Without a renderer the quads are drawn each frame straight onto the canvas, clipped because
    // they overhang the edge cells by half a cell.
    if (!renderer) {
        // No renderer to build the cached layer with: the fog goes straight onto the canvas.
        const UIClipScope clip(target, dest);
        for (const FogCell& c : state.fogCells) {
            SpriteDrawParams p = fogQuad(fog, {dest.x + c.x * kMapCellSize, dest.y + c.y * kMapCellSize}, c.alpha);
            p.blendMode = kBlendAlpha;
            target.drawSprite(fogSheet, p);
        }
        return;
    }
    if (stale) {
        // The texture is made at the widget's size and cleared before each rebuild.
        if (!state.fogTexture) state.fogTexture = std::make_unique<RenderTexture>(width, height);
        state.fogTexture->clear();
        // Overlapping fog keeps the strongest cover rather than adding up.
        glBlendEquation(GL_MAX);
        for (const FogCell& c : state.fogCells) {
            SpriteDrawParams p = fogQuad(fog, {c.x * kMapCellSize, c.y * kMapCellSize}, c.alpha);
            p.blendMode = kBlendAdditive;
            // Drawn in texture-local coordinates, without the widget's offset.
            renderer->drawSprite(fogSheet, RenderTarget::of(*state.fogTexture), p);
        }
        glBlendEquation(GL_FUNC_ADD);
    }
    // The texture exists here: with a renderer, a missing texture marks the fog stale and the
    // rebuild above makes it.
    SpriteDrawParams p = SpriteDrawParams::region(Rect(0, 0, width, height), {dest.x, dest.y});
    p.blendMode = kBlendAlpha;
    target.drawSprite(*state.fogTexture, p);
}

}  // namespace drav
