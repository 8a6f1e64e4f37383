/*
 * Draws the battle map each frame: drawArena paints the visible cells in passes onto a canvas, and
 * refresh_arena either calls it directly or draws it off-screen and copies it through a distorting
 * shader. The passes are ground, floor blood, flat-wall blood, items, a sorted layer of fighters,
 * effect sprites, block sprites and custom drawers, then effect bodies, particles and fog. A
 * function-local MapDrawState keeps the sprite layer, reusable lists and render textures from
 * frame to frame, and releaseBattleMapDrawing drops its textures. DrawContext is set only while
 * drawArena runs, so the layer entries can reach the frame's canvas and battle from inside
 * SpriteLayer::draw.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleDraw.h"
#include "battle/BattleField.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "core/Config.h"
#include "fx/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/SpriteLayer.h"
#include "render/TiledTexture.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "ui/SdlPlatform.h"
#include "ui/UIPlatform.h"
#include "world/BlockDefinitions.h"

namespace drav {

namespace {

// Pixels per cell, matching the 32-pixel columns and rows of BattleMapView.
constexpr std::int32_t kCell = 32;
// One budget shared by the flat-wall pass and the upright pass; once 256 pieces of wall blood are
// drawn in a frame, hasWallBlood answers false.
constexpr std::size_t kWallBloodLimit = 256;
constexpr Color32 kWhite = 0xFFFFFFFFu;
constexpr Color32 kOpaqueBlack = 0xFF000000u;
// The special power that keeps a fighter's sight clear of Blur Vision.
constexpr std::int32_t kPowerClearSight = 49;
constexpr std::uint32_t kHallucinationShader = crc32("Hallucination");
constexpr std::uint32_t kBattleBlurShader = crc32("BattleBlur");

// The drawing state kept from the first battle drawing to the end of the run.
struct MapDrawState {
    // Reused every frame: it is cleared before the ground, after the ground and after the upright
    // layer, so nothing carries over between passes or frames.
    SpriteLayer layer;
    // Kept between frames only to reuse its capacity; drawArena clears and refills it.
    std::vector<FieldEffect*> effects;  // shown this frame
    // Set by lookUpFog after the first lookup and reset by releaseBattleMapDrawing, so the fog
    // pictures are looked up again after a release.
    bool fogLookedUp = false;
    // Four fog pictures; a cell uses the one at its absolute column modulo 4.
    SpriteDef fogSprites[4];
    // Half the map's pixel size; recreated whenever the view's size changes.
    std::unique_ptr<RenderTexture> fogTexture;
    std::unique_ptr<RenderTexture> mapTexture;  // the map before a distorting copy
    // Rebuilt by each drawFog call; cells with alpha 0 are left out.
    std::vector<std::pair<IntVector2, std::uint8_t>> fogCells;  // view-relative cell, alpha
};

// Constructed on the first call and kept until the program ends.
MapDrawState& drawState() {
    static MapDrawState state;
    return state;
}

// Where the layer's plain sprites and custom drawers go while the map is drawn.
struct DrawContext {
    UICanvas* canvas = nullptr;
    UIPlatform* content = nullptr;
    Battle* battle = nullptr;
};
// Holds nulls outside drawArena. The layer entries check it and draw nothing when it is empty.
DrawContext& context() {
    static DrawContext c;
    return c;
}

class CanvasSink : public SpriteLayer::SpriteSink {
public:
    CanvasSink(UICanvas& canvas, UIPlatform& content) : canvas_(canvas), content_(content) {}
    // A texture index of 0 marks a sprite that was not found, and it is skipped.
    void drawSprite(const SpriteDef& sprite, IntVector2 position, Color32 tint) override {
        if (sprite.textureIndex == 0) return;
        canvas_.drawSprite(content_.spriteTexture(sprite.textureIndex), SpriteDrawParams::region(sprite.rect(), position, tint));
    }

private:
    UICanvas& canvas_;
    UIPlatform& content_;
};

// A fighter in the sorted layer: drawn through the canvas of the frame.
class FighterLayerEntry : public CustomSpriteRenderer {
public:
    explicit FighterLayerEntry(Fighter* fighter) : fighter(fighter) {}
    // The render target argument is ignored: the fighter is drawn through the context's canvas,
    // and only while drawArena has set it.
    void render(RenderTarget, IntVector2 position) override {
        DrawContext& c = context();
        if (c.canvas && c.battle) drawFighterAt(*c.battle, *fighter, *c.canvas, *c.content, position);
    }
    Fighter* fighter;
};

// Wall blood over the wall sprite of its cell.
class BloodLayerEntry : public CustomSpriteRenderer {
public:
    BloodLayerEntry(TiledTexture* layer, Rect area) : layer(layer), area(area) {}
    void render(RenderTarget, IntVector2 position) override {
        if (DrawContext& c = context(); c.canvas) drawTiledArea(*c.canvas, *layer, area, position);
    }
    // `area` is in pixels of the whole tiled texture, and `at` is where its top-left lands.
    // Example with 64-pixel tiles and area (96,32,32,32): row 32/64=0, column 96/64=1, tile rect
    // (64,0,64,64), overlap (96,32)-(128,64), so source (32,32,32,32) is drawn at `at`.
    static void drawTiledArea(UICanvas& canvas, TiledTexture& tiles, const Rect& area, IntVector2 at) {
        const IntVector2 size = tiles.tileSize();
        // Guards the divisions below against a texture with no tiles.
        if (size.x <= 0 || size.y <= 0) return;
        // Rows and columns start at 0 and stop at the texture's size, so an area reaching past the
        // texture draws only the part that exists.
        for (int row = std::max(0, area.y / size.y); row <= (area.y + area.h - 1) / size.y && row < tiles.rows(); ++row)
            for (int column = std::max(0, area.x / size.x); column <= (area.x + area.w - 1) / size.x && column < tiles.columns(); ++column) {
                Texture* tile = tiles.tile(column, row);
                if (!tile) continue;
                // The part of the tile inside the area.
                const Rect tileRect(column * size.x, row * size.y, size.x, size.y);
                const std::int32_t x0 = std::max(tileRect.x, area.x), y0 = std::max(tileRect.y, area.y);
                const std::int32_t x1 = std::min(tileRect.x + tileRect.w, area.x + area.w);
                const std::int32_t y1 = std::min(tileRect.y + tileRect.h, area.y + area.h);
                // Skips tiles that touch the area only along an edge.
                if (x1 <= x0 || y1 <= y0) continue;
                canvas.drawSprite(*tile, SpriteDrawParams::region(Rect(x0 - tileRect.x, y0 - tileRect.y, x1 - x0, y1 - y0),
                                                                  {at.x + x0 - area.x, at.y + y0 - area.y}));
            }
    }
    TiledTexture* layer;
    Rect area;
};

// With a renderer, runs of sprites of one texture go out as one instanced draw:
// anything else drawn through this canvas first draws the run queued so far, so
// the order stays what the drawing code asked for.
class BatchingCanvas : public UICanvas {
public:
    // Each sprite is queued with the inner canvas's render target at the time it is added.
    BatchingCanvas(UICanvas& inner, Renderer& renderer) : inner_(inner), batch_(renderer) {}
    // Draws whatever is still queued when drawArena's batching canvas goes away, which covers the
    // fog sprites queued last.
    ~BatchingCanvas() override { batch_.flush(); }
    void flush() { batch_.flush(); }
    RenderTarget renderTarget() const override { return inner_.renderTarget(); }
    IntVector2 size() const override { return inner_.size(); }
    void clear(Color32 colour) override { flush(); inner_.clear(colour); }
    void fillRect(const Rect& rect, Color32 colour) override { flush(); inner_.fillRect(rect, colour); }
    void drawRect(const Rect& rect, Color32 colour) override { flush(); inner_.drawRect(rect, colour); }
    void drawLines(bool closedLoop, bool strip, const float* points, int count, Color32 colour) override {
        flush();
        inner_.drawLines(closedLoop, strip, points, count, colour);
    }
    // Only sprites are queued. Every other call flushes first, so a fill or a text never lands
    // under sprites that were asked for before it.
    void drawSprite(Texture& texture, const SpriteDrawParams& params) override {
        batch_.add(texture, inner_.renderTarget(), params);
    }
    std::int32_t drawText(BitmapFont& font, const char* text, std::int32_t x, std::int32_t y, Color32 colour,
                          std::int32_t lineHeight) override {
        flush();
        return inner_.drawText(font, text, x, y, colour, lineHeight);
    }
    void pushClip(const Rect& rect) override { flush(); inner_.pushClip(rect); }
    void popClip() override { flush(); inner_.popClip(); }

private:
    UICanvas& inner_;
    SpriteBatch batch_;
};

// A drawer of the field that draws with the renderer: the sprites queued before it
// go out first.
class RendererLayerEntry : public CustomSpriteRenderer {
public:
    // Wraps one of the field's custom drawers, which draws with the renderer and not through the
    // canvas.
    RendererLayerEntry(CustomSpriteRenderer* inner, BatchingCanvas* batching) : inner(inner), batching(batching) {}
    void render(RenderTarget target, IntVector2 position) override {
        // Sprites queued earlier in the layer must reach the target before the drawer paints;
        // otherwise they would land on top of it.
        batching->flush();
        inner->render(target, position);
    }
    CustomSpriteRenderer* inner;
    BatchingCanvas* batching;
};

// A hash that stays the same for a cell from frame to frame, so the variant picked for a cell does
// not flicker. Example: (1,0) gives 1, then 0x2001, then 0x2001 again, then 0x42021.
std::uint32_t cellHash(IntVector2 cell) {
    std::uint32_t h = std::uint32_t(cell.x) + (std::uint32_t(cell.y) << 16);
    h ^= h << 13;
    h ^= h >> 17;
    h ^= h << 5;
    return h;
}

// With no animation the fixed sprite is used. Otherwise the frame is (whole frames elapsed + hash)
// modulo the frame count, so neighbouring cells are out of step. Example: 4 fps at time 2.6 gives
// tick 10; with hash 0x42021 (270369) and 3 frames, this picks frame 270379 % 3 = 1.
SpriteDef variantSprite(const BlockSprite& v, float time, std::uint32_t h) {
    if (!v.animation || v.animation->empty()) return v.sprite;
    const float frames = v.framesPerSecond * time;
    // A zero or negative time gives tick 0 rather than casting a negative float.
    const auto tick = frames > 0.0f ? std::uint32_t(frames) : 0u;
    return (*v.animation)[(tick + h) % v.animation->size()];
}

// Empty until setNumberedSpriteLookup installs one; drawArena tests it before calling.
NumberedSpriteLookup& numberedSprites() {
    static NumberedSpriteLookup lookup;
    return lookup;
}

// A null fighter, or one with a nonzero aiControlled, is not player-steered.
bool playerSteers(const Fighter* f) { return f && f->aiControlled == 0; }

void lookUpFog(UIPlatform& content) {
    MapDrawState& s = drawState();
    // Looked up once per run, or once after each releaseBattleMapDrawing.
    if (s.fogLookedUp) return;
    s.fogLookedUp = true;
    // No fog picture: that column shows none.
    for (int k = 0; k < 4; ++k) s.fogSprites[k] = spriteOrNone(content, "Fog/Fog" + std::to_string(k + 1));
}

// Without a vision every cell gets display level 0, which is fully opaque fog.
void drawFog(Battle& battle, BattleVision* vision, UICanvas& target, UIPlatform& content, const Rect& view) {
    MapDrawState& s = drawState();
    lookUpFog(content);
    s.fogCells.clear();
    for (std::int32_t y = view.y; y < view.y + view.h; ++y)
        for (std::int32_t x = view.x; x < view.x + view.w; ++x) {
            const std::int32_t level = vision ? vision->displayLevel(battle, {x, y}) : 0;
            const std::uint8_t alpha = fogAlphaForDisplayLevel(level);
            if (alpha != 0) s.fogCells.push_back({{x - view.x, y - view.y}, alpha});
        }
    // A soft quad twice the cell's size around the cell's centre, at a scale of
    // pixels per cell.
    auto quad = [&](IntVector2 cell, std::uint8_t alpha, const SpriteDef& fog, std::int32_t cellPixels = kCell) {
        // The top-left lies half a cell up and left of the cell, so the doubled quad is centred on
        // the cell. Example at 32 pixels: cell (2,1) starts at (48,16) and covers 64×64 around
        // centre (80,48). Alpha goes in the top byte over white.
        SpriteDrawParams p = SpriteDrawParams::region(fog.rect(), {cell.x * cellPixels + cellPixels / 2 - cellPixels,
                                                                   cell.y * cellPixels + cellPixels / 2 - cellPixels},
                                                      std::uint32_t(alpha) << 24 | 0xFFFFFFu);
        p.useDestSize = true;
        p.destW = 2 * cellPixels;
        p.destH = 2 * cellPixels;
        return p;
    };
    Renderer* renderer = Renderer::instance();
    const std::int32_t w = view.w * kCell, h = view.h * kCell;
    // Also taken for an empty view, where no render texture could be made.
    if (!renderer || w <= 0 || h <= 0) {
        // No renderer for the off-screen layer: each quad goes straight onto the canvas.
        for (const auto& [cell, alpha] : s.fogCells) {
            // The picture follows the absolute column, not the on-screen one, so the fog pattern
            // stays with the map as the camera scrolls.
            const SpriteDef& fog = s.fogSprites[std::size_t(cell.x + view.x) % 4];
            if (fog.textureIndex == 0) continue;
            target.drawSprite(content.spriteTexture(fog.textureIndex), quad(cell, alpha, fog));
        }
        return;
    }
    // The fog is soft: it is built at half the map's resolution and stretched over
    // it, which spares three quarters of the blending.
    constexpr std::int32_t kFogCell = kCell / 2;
    // With odd pixel sizes the halves round down. Example: 30×15 cells give 960×480 pixels and a
    // 480×240 fog texture.
    if (!s.fogTexture || s.fogTexture->width() != w / 2 || s.fogTexture->height() != h / 2)
        s.fogTexture = std::make_unique<RenderTexture>(w / 2, h / 2);
    // Cleared to start each frame's fog from nothing.
    s.fogTexture->clear();
    // Overlapping quads keep the strongest fog rather than adding up.
    {
        // One instanced draw per fog image.
        SpriteBatch batch(*renderer);
        // With GL_MAX each channel keeps the larger of source and destination, and the blend
        // factors of the additive mode are not applied.
        glBlendEquation(GL_MAX);
        for (int image = 0; image < 4; ++image) {
            const SpriteDef& fog = s.fogSprites[image];
            if (fog.textureIndex == 0) continue;
            Texture& sheet = content.spriteTexture(fog.textureIndex);
            for (const auto& [cell, alpha] : s.fogCells) {
                // Only cells whose column picks this image go into this batch.
                if (std::size_t(cell.x + view.x) % 4 != std::size_t(image)) continue;
                // Built at 16 pixels per cell to match the half-size texture.
                SpriteDrawParams p = quad(cell, alpha, fog, kFogCell);
                p.blendMode = kBlendAdditive;
                batch.add(sheet, RenderTarget::of(*s.fogTexture), p);
            }
            // Flushed inside the loop so every batch is drawn while GL_MAX is still set; anything
            // drawn after the switch back would add up.
            batch.flush();
        }
        glBlendEquation(GL_FUNC_ADD);
    }
    // Stretches the half-size texture back over the full w×h map.
    SpriteDrawParams over = SpriteDrawParams::region(Rect(0, 0, w / 2, h / 2), {0, 0});
    over.useDestSize = true;
    over.destW = w;
    over.destH = h;
    target.drawSprite(*s.fogTexture, over);
}

}  // namespace

// The bytes are, from high to low, global order, row (low byte of y), order within the row and
// column (low byte of x), so a larger global order wins over any position. Example: global 1,
// withinRow 2, cell (5,3) gives 0x01030205. Coordinates above 255 wrap.
std::uint32_t battleSortKey(std::uint8_t global, std::uint8_t withinRow, IntVector2 cell) {
    return std::uint32_t(global) << 24 | (std::uint32_t(cell.y) & 0xFFu) << 16 | std::uint32_t(withinRow) << 8 |
           (std::uint32_t(cell.x) & 0xFFu);
}

// The shared vision is used when no fighter is active, and for an AI-steered fighter after round
// 0. A player's fighter, or an AI fighter in round 0, uses its own vision, which may be null.
BattleVision* decidingVision(Battle& battle) {
    Fighter* active = battle.activeFighter;
    if (!active) return battle.sharedVision.get();
    if (active->aiControlled != 0 && battle.round != 0) return battle.sharedVision.get();
    return active->vision.get();
}

// Level 0 is fully dark, levels 1 to 3 thin the fog, and any other level, negative ones included,
// draws no fog.
std::uint8_t fogAlphaForDisplayLevel(std::int32_t level) {
    switch (level) {
        case 0: return 0xFF;
        case 1: return 0xB4;
        case 2: return 0x8C;
        case 3: return 0x64;
        default: return 0;
    }
}

void setNumberedSpriteLookup(NumberedSpriteLookup lookup) { numberedSprites() = std::move(lookup); }

// Keeps the layer and lists and drops only the render textures. The fog pictures are looked up
// again at the next drawing.
void releaseBattleMapDrawing() {
    MapDrawState& s = drawState();
    s.fogTexture.reset();
    s.mapTexture.reset();
    s.fogLookedUp = false;
}

// Any std::exception from the lookup becomes a default SpriteDef, so a missing picture draws
// nothing instead of throwing.
SpriteDef spriteOrNone(UIPlatform& content, const std::string& name) {
    try {
        return content.sprite(name);
    } catch (const std::exception&) {
        return SpriteDef{};
    }
}

void drawNamedSprite(UICanvas& target, UIPlatform& content, const char* name, IntVector2 at, Color32 tint) {
    const SpriteDef sprite = spriteOrNone(content, name);
    if (sprite.textureIndex == 0) return;
    target.drawSprite(content.spriteTexture(sprite.textureIndex), SpriteDrawParams::region(sprite.rect(), at, tint));
}

namespace {

void drawArena(Battle& battle, UICanvas& canvas, UIPlatform& content, float time) {
    std::unique_ptr<BatchingCanvas> batching;
    // Batching is used only when a renderer exists; without one, sprites go straight to the given
    // canvas and the field's custom drawers and particles are not drawn.
    if (Renderer* renderer = Renderer::instance()) batching = std::make_unique<BatchingCanvas>(canvas, *renderer);
    UICanvas& target = batching ? *batching : canvas;
    MapDrawState& s = drawState();
    const BattleMapView& mv = *battle.mapView;
    const Rect view(mv.camera.topLeft.x, mv.camera.topLeft.y, mv.columns, mv.rows);
    // The map area in screen pixels, with its origin at the canvas's top-left.
    const Rect pixels(0, 0, view.w * kCell, view.h * kCell);
    BattleVision* vision = decidingVision(battle);
    Fighter* active = battle.activeFighter;
    const UIClipScope clip(target, pixels);

    // A blinded player-steered fighter sees only the black fill.
    const bool blind = playerSteers(active) && active->character &&
                       active->character->effectStrength(gridid::kBlindnessEffect) != 0;
    target.fillRect(pixels, kOpaqueBlack);
    if (blind) return;

    DrawContext& ctx = context();
    // The reset object below clears the context on every way out of this function, so the entries
    // never see a canvas that is gone.
    ctx = DrawContext{&target, &content, &battle};
    struct ContextReset {
        ~ContextReset() { context() = DrawContext{}; }
    } reset;
    // Converts a field cell to pixels relative to the view's corner.
    auto at = [&](IntVector2 cell) { return IntVector2{(cell.x - view.x) * kCell, (cell.y - view.y) * kCell}; };
    // Without a vision nothing counts as shown, so only the black fill and full fog remain.
    auto shown = [&](IntVector2 cell) { return vision && vision->displayLevel(battle, cell) > 0; };

    // Field effects on view, drawn back to front by their order byte.
    s.effects.clear();
    for (const auto& e : battle.field.effects.list)
        if (e && e->alpha > 0 && view.contains(e->cell)) s.effects.push_back(e.get());
    // A stable sort keeps the field's list order among effects with the same draw order.
    std::stable_sort(s.effects.begin(), s.effects.end(),
                     [](const FieldEffect* a, const FieldEffect* b) { return a->drawOrder < b->drawOrder; });

    // Ground.
    SpriteLayer& layer = s.layer;
    layer.clear();
    std::vector<IntVector2> uprightCells;
    for (std::int32_t y = view.y; y < view.y + view.h; ++y)
        for (std::int32_t x = view.x; x < view.x + view.w; ++x) {
            const IntVector2 cell{x, y};
            if (!battle.field.contains(cell) || !shown(cell)) continue;
            const BlockDefinition& block = battle.field.blockDefinition(battle.field.blockAt(cell));
            // Cells with upright sprites are remembered for the layer pass further down.
            if (!block.sprites.empty()) uprightCells.push_back(cell);
            if (block.backgroundSprites.empty()) continue;
            // The ground variant comes from the cell hash, and unlike upright sprites it is never
            // animated.
            const BlockSprite& v = block.backgroundSprites[cellHash(cell) % block.backgroundSprites.size()];
            const IntVector2 p = at(cell);
            layer.addSprite(v.sprite, {p.x + v.renderOffset.x, p.y + v.renderOffset.y}, 0,
                            battleSortKey(v.sortOrder.global, v.sortOrder.withinRow, cell), kWhite);
        }
    CanvasSink sink(target, content);
    // The ground is drawn and cleared here so that the blood and items below lie over it and under
    // everything upright.
    layer.draw(sink, target.renderTarget(), {0, 0});
    layer.clear();

    // Floor blood.
    if (battle.field.effects.floorBlood)
        BloodLayerEntry::drawTiledArea(target, *battle.field.effects.floorBlood,
                                       Rect(view.x * kCell, view.y * kCell, pixels.w, pixels.h), {0, 0});

    // Wall blood rides on the upright sprite of its cell (below). A wall drawn flat,
    // by its ground picture alone, has none: its blood goes straight over it here,
    // or a splash on the plainest walls would never be seen.
    TiledTexture* wallLayer = battle.field.effects.wallBlood.get();
    std::size_t wallBlood = 0;
    // Samples the blood tile under the cell's centre. Example with 256-pixel tiles: cell (9,2)
    // reads tile (304/256, 80/256) = (1,0).
    auto hasWallBlood = [&](IntVector2 cell) {
        const IntVector2 size = wallLayer ? wallLayer->tileSize() : IntVector2{0, 0};
        return size.x > 0 && size.y > 0 && wallBlood < kWallBloodLimit &&
               wallLayer->tile((cell.x * kCell + 16) / size.x, (cell.y * kCell + 16) / size.y);
    };
    for (std::int32_t y = view.y; y < view.y + view.h; ++y)
        for (std::int32_t x = view.x; x < view.x + view.w; ++x) {
            const IntVector2 cell{x, y};
            // Only obstacle cells are considered, and of those only the ones drawn by their ground
            // picture alone.
            if (!battle.field.contains(cell) || !shown(cell) || battle.field.isFreeOfObstacles(cell)) continue;
            if (!battle.field.blockDefinition(battle.field.blockAt(cell)).sprites.empty() || !hasWallBlood(cell))
                continue;
            BloodLayerEntry::drawTiledArea(target, *wallLayer, Rect(cell.x * kCell, cell.y * kCell, kCell, kCell), at(cell));
            ++wallBlood;
        }

    // Items in sight and light, under everything upright.
    const std::uint32_t itemAlpha = config().transparentItemRendering ? 160u : 255u;
    for (const GroundItem& g : battle.field.items) {
        if (g.item.empty() || g.sprite.texture <= 0 || !view.contains(g.cell)) continue;
        // Items need light at their cell, not just a shown cell, and there must be a vision.
        if (!vision || vision->lightAt(battle, g.cell) <= 0) continue;
        const IntVector2 p = at(g.cell);
        target.drawSprite(content.spriteTexture(std::uint32_t(g.sprite.texture)),
                          SpriteDrawParams::region(Rect(g.sprite.x, g.sprite.y, g.sprite.w, g.sprite.h),
                                                   {p.x + g.pixelOffset.x, p.y + g.pixelOffset.y},
                                                   itemAlpha << 24 | 0xFFFFFFu));
    }

    // The upright layer: fighters, effect sprites, custom drawers, block sprites.
    std::vector<std::unique_ptr<CustomSpriteRenderer>> entries;
    for (const auto& [id, f] : battle.fighters) {
        if (!f || !f->present || !f->inBattle() || !view.contains(f->cell())) continue;
        entries.push_back(std::make_unique<FighterLayerEntry>(f.get()));
        // Fighters use their own key base plus row and column, not battleSortKey.
        layer.addRenderer(entries.back().get(), at(f->cell()), 0,
                          kFighterSortKeyBase + (std::uint32_t(f->y) << 16) + std::uint32_t(f->x), kWhite);
    }
    for (FieldEffect* e : s.effects) {
        // Only effects of drawing kind 1 go into the layer as sprites; those with a texture are
        // drawn later as bodies.
        if (e->drawingKind != 1) continue;
        SpriteDef sprite = e->sprite;
        // An effect with no sprite of its own but a sprite number is resolved through the
        // installed lookup.
        if (sprite.textureIndex == 0 && e->spriteId != 0 && numberedSprites()) {
            try {
                sprite = numberedSprites()(e->spriteId);
            } catch (const std::exception&) {
                sprite = SpriteDef{};  // a number the packs lack: the effect is not drawn
            }
        }
        if (sprite.textureIndex == 0) continue;
        Color32 tint = kWhite;
        // The colour function may change the tint from white for this frame.
        if (e->colourFunction) e->colourFunction(tint, *e);
        const IntVector2 p = at(e->cell);
        layer.addSprite(sprite, {p.x + e->pixelOffset.x, p.y + e->pixelOffset.y}, 0,
                        battleSortKey(e->sortGlobal, e->sortWithinRow, e->cell), tint);
    }
    for (const IntVector2 cell : uprightCells) {
        const BlockDefinition& block = battle.field.blockDefinition(battle.field.blockAt(cell));
        const std::uint32_t h = cellHash(cell);
        // Uses the same hash as the animation offset, so a cell keeps its variant and its phase.
        const BlockSprite& v = block.sprites[h % block.sprites.size()];
        const IntVector2 p = at(cell);
        const std::uint32_t key = battleSortKey(v.sortOrder.global, v.sortOrder.withinRow, cell);
        layer.addSprite(variantSprite(v, time, h), {p.x + v.renderOffset.x, p.y + v.renderOffset.y}, 0, key, kWhite);
        // An x of -1 marks a block with no extra sprite; the extra sprite shares the block's key.
        if (block.extraSprite.x != -1) layer.addSprite(block.extraSprite, p, 0, key, kWhite);
        if (hasWallBlood(cell)) {
            // The blood renderer shares the block sprite's key, which ties it to that wall in the
            // sort.
            entries.push_back(std::make_unique<BloodLayerEntry>(wallLayer, Rect(cell.x * kCell, cell.y * kCell, kCell, kCell)));
            layer.addRenderer(entries.back().get(), p, 0, key, kWhite);
            ++wallBlood;
        }
    }
    // Custom drawers of the field draw with the renderer itself.
    if (batching)
        for (const auto& r : battle.field.effects.renderers)
            if (r) {
                entries.push_back(std::make_unique<RendererLayerEntry>(r.get(), batching.get()));
                // Added at the origin with key 0. A drawer's own position comes from its own
                // state, not from this entry.
                layer.addRenderer(entries.back().get(), {0, 0}, 0, 0, kWhite);
            }
    layer.draw(sink, target.renderTarget(), {0, 0});
    layer.clear();
    // Sends the sprites the layer queued after its last custom drawer.
    if (batching) batching->flush();  // custom drawers in the layer drew on their own

    // Effects with a picture of their own (bodies), in their order.
    for (FieldEffect* e : s.effects) {
        if (!e->texture) continue;
        const IntVector2 p = at(e->cell);
        target.drawSprite(*e->texture, SpriteDrawParams::region(Rect(0, 0, e->texture->width(), e->texture->height()), p,
                                                                std::uint32_t(e->alpha) << 24 | 0xFFFFFFu));
    }

    // Particles, with the camera on the view's corner.
    if (batching) batching->flush();
    // The particles get the view's corner in field pixels as their camera, so they follow the map
    // as it scrolls.
    if (batching && mv.camera.particles)
        mv.camera.particles->render(target.renderTarget(), vec2{float(view.x * kCell), float(view.y * kCell)});

    if (batching) batching->flush();
    // Fog comes last and covers everything drawn before it.
    drawFog(battle, vision, target, content, view);
}

}  // namespace

// Does nothing until the battle has a map view.
void refresh_arena(Battle& battle, UICanvas& canvas, UIPlatform& content, float time) {
    if (!battle.mapView) return;
    Renderer* renderer = Renderer::instance();
    const Fighter* active = battle.activeFighter;
    const Character* c = playerSteers(active) ? active->character : nullptr;
    // Blur Vision takes the blur shader and wins over hallucination; both apply only to a
    // player-steered fighter.
    const bool blurred = c && c->effectStrength(kBlurVisionEffect) != 0 && !c->hasSpecialPower(kPowerClearSight);
    const bool hallucinating = c && c->isHallucinating();
    const std::uint32_t shaderId = blurred ? kBattleBlurShader : kHallucinationShader;
    const BattleMapView& mv = *battle.mapView;
    const std::int32_t w = mv.columns * kCell, h = mv.rows * kCell;
    // Falls back to plain drawing when there is no renderer, no distortion, a missing shader or an
    // empty view.
    if (!renderer || !(blurred || hallucinating) || !renderer->shader(shaderId) || w <= 0 || h <= 0) {
        drawArena(battle, canvas, content, time);
        return;
    }
    // Through the eyes of a dazed fighter: the map is drawn off-screen, then copied
    // over with the shader that distorts it.
    MapDrawState& s = drawState();
    // Recreated only when the map's pixel size changes.
    if (!s.mapTexture || s.mapTexture->width() != w || s.mapTexture->height() != h)
        s.mapTexture = std::make_unique<RenderTexture>(w, h);
    {
        // The off-screen canvas lives only in this scope, and it ends before the copy reads its
        // texture.
        GlCanvas offscreen(RenderTarget::of(*s.mapTexture));
        drawArena(battle, offscreen, content, time);
    }
    // The caller's shader is put back after the copy.
    const std::uint32_t previous = renderer->currentShaderId();
    renderer->useShader(shaderId);
    Shader& shader = *renderer->currentShader();
    shader.setUniform("FrameBufferSize", float(w), float(h));
    if (!blurred) {
        // The active fighter's centre in view pixels: ((x - left)·2 + width)·16. Example: x 12,
        // left 10, width 1 gives (4+1)·16 = 80, the middle of the third column.
        const float cx = float(((active->x - mv.camera.topLeft.x) * 2 + active->width) * 16);
        const float cy = float(((active->y - mv.camera.topLeft.y) * 2 + active->height) * 16);
        shader.setUniform("Params", time, cx, cy, 0.0f);
    }
    SpriteDrawParams copy = SpriteDrawParams::region(Rect(0, 0, w, h), {0, 0});
    // No blending, so the copy replaces the canvas's pixels, black ones included.
    copy.blendMode = kBlendNone;
    canvas.drawSprite(*s.mapTexture, copy);
    renderer->useShader(previous);
}

}  // namespace drav
