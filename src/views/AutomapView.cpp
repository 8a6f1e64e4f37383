/*
 * Shows a level's explored cells as a map in one of three modes: viewing, showing a place, and
 * choosing a destination for gate travel. UIAutomapView paints the cells into a cached texture and
 * overlays either a full-map cross cursor (gate travel) or a pulsing ring on the current cell.
 * AutomapView may switch the world to another level for display, sizes and centres the map, and
 * routes keys and mouse presses. Closing returns the world to the party's level. In gate travel,
 * choose hands the chosen cell to a callback; GTCallback moves the party, recentres the main map,
 * plays the spell's sound and logs the arrival.
 */
#include "views/AutomapView.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>

#include "core/Directions.h"
#include "core/MessageLog.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "spells/SpellDatabase.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/GameMainView.h"
#include "views/widgets/UIGameView.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyBump.h"
#include "world/World.h"

namespace drav {

namespace {

bool isReturnKey(std::int32_t k) { return k == SDLK_RETURN || k == SDLK_KP_ENTER; }

// A cell outside the level, or beyond the explored array, counts as unexplored.
bool explored(const Level& level, IntVector2 c) {
    if (!level.contains(c)) return false;
    const std::size_t i = level.indexOf(c);
    return i < level.data.explored.size() && level.data.explored[i] != 0;
}

// An unknown block draws opaque black, the colour of unexplored cells.
Color32 mapColourOf(std::int32_t block) {
    const BlockDefinitions& defs = getBlockDefinitions();
    return defs.contains(block) ? defs[std::size_t(block)].mapColor : 0xFF000000u;
}

// A negative id gives null without a lookup; a lookup that throws is logged and also gives null.
const LevelInfo* levelInfo(std::int32_t id) {
    if (id < 0) return nullptr;
    try {
        return getLevelInfos().find(static_cast<std::uint32_t>(id));
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return nullptr;
    }
}

// Whether the party could stand on the cell of the world's current level.
bool partyCouldEnter(const Level* level, IntVector2 c) {
    // Only the world's current level can be tested, because onPartyBump works on the world. A bump
    // test result of 0 counts as enterable.
    if (!level || !hasWorld() || getWorld().level.get() != level) return false;
    return onPartyBump(c.x, c.y, kBumpTest, false) == 0;
}

// A component missing from the layout is ignored.
void setVisible(UIView& view, const char* name, bool visible) {
    if (UIComponent* c = view.findComponent(name)) c->visible = visible;
}

// The level change of the map; a failure is told to the player and changes nothing.
bool changeLevelSafely(UIEngine& engine, std::int32_t levelId) {
    // On failure the error goes to standard error and to a message box, and false tells the caller
    // that shownLevelId must not change.
    try {
        changeLevel(levelId, true);
        return true;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        pushMessageBox(engine, e.what());
        return false;
    }
}

}  // namespace

// --- the map ------------------------------------------------------------------------------

UIAutomapView::UIAutomapView(UIView& view, Level* shown) : UIComponent(view), level(shown) {}

UIAutomapView::~UIAutomapView() = default;

// Cells are square. A missing or empty level gives size 0, which callers check before dividing or
// drawing.
IntVector2 UIAutomapView::cellSize() const {
    if (!level || level->width <= 0 || level->height <= 0) return {0, 0};
    return {cellPixels_, cellPixels_};
}

IntVector2 UIAutomapView::mapSize() const {
    const IntVector2 c = cellSize();
    return level ? IntVector2{level->width * c.x, level->height * c.y} : IntVector2{0, 0};
}

// Drops both cached textures. Moving cursorDrawn_ off the cell makes the next cursorTexture call
// redraw, and the scroll starts again at the top left.
void UIAutomapView::setLevel(Level* newLevel) {
    level = newLevel;
    map_.reset();
    cursor_.reset();
    cursorDrawn_ = {-2, -2};
    scroll = {0, 0};
}

// Sizes below 1 become 1. An unchanged size keeps the caches; a new one drops them and re-clamps
// the scroll to the new map size.
void UIAutomapView::setCellSize(std::int32_t pixels) {
    const std::int32_t p = std::max(1, pixels);
    if (p == cellPixels_) return;
    cellPixels_ = p;
    map_.reset();
    cursor_.reset();
    cursorDrawn_ = {-2, -2};
    clampScroll();
}

void UIAutomapView::setCell(IntVector2 c) {
    cell = c;
    scrollTo(c);
}

// Example: a map 400 pixels wide in a component 300 wide allows scroll.x from 0 to 100. A map no
// wider than the component keeps scroll.x at 0.
void UIAutomapView::clampScroll() {
    const IntVector2 m = mapSize();
    scroll.x = std::clamp(scroll.x, 0, std::max(0, m.x - width));
    scroll.y = std::clamp(scroll.y, 0, std::max(0, m.y - height));
}

// Scrolls only when the cell is not fully in view, and then centres it. Example: 8-pixel cells,
// c.x = 50 and width 300 give p.x = 400; that is past 300, so scroll.x becomes 400 + 4 − 150 = 254
// before clamping.
void UIAutomapView::scrollTo(IntVector2 c) {
    const IntVector2 s = cellSize();
    if (s.x <= 0) return;
    const IntVector2 p{c.x * s.x, c.y * s.y};
    if (p.x < scroll.x || p.x + s.x > scroll.x + width) scroll.x = p.x + s.x / 2 - width / 2;
    if (p.y < scroll.y || p.y + s.y > scroll.y + height) scroll.y = p.y + s.y / 2 - height / 2;
    clampScroll();
}

void UIAutomapView::scrollBy(IntVector2 cells) {
    const IntVector2 s = cellSize();
    scroll.x += cells.x * s.x;
    scroll.y += cells.y * s.y;
    clampScroll();
}

// Built once per level and cell size. Each explored cell is filled as an s × s square of its
// block's colour in the row-major pixel buffer, whose stride is the map width. markDirty follows
// the direct pixel writes.
const Texture& UIAutomapView::mapTexture() {
    const IntVector2 m = mapSize();
    if (!map_) {
        map_ = std::make_unique<Texture>(std::max(1, m.x), std::max(1, m.y));
        map_->clearTo(0xFF000000u);
        const IntVector2 s = cellSize();
        if (level && s.x > 0) {
            Color32* px = map_->pixels();
            for (std::int32_t y = 0; y < level->height; ++y)
                for (std::int32_t x = 0; x < level->width; ++x) {
                    if (!explored(*level, {x, y})) continue;
                    const Color32 colour = mapColourOf(level->blockAt({x, y}));
                    for (std::int32_t dy = 0; dy < s.y; ++dy)
                        std::fill_n(px + std::size_t(y * s.y + dy) * std::size_t(m.x) + std::size_t(x * s.x),
                                    s.x, colour);
                }
            map_->markDirty();
        }
    }
    return *map_;
}

// The cursor shows as free only on an explored cell that the party could enter.
Color32 UIAutomapView::cursorColour() const {
    return level && explored(*level, cell) && partyCouldEnter(level, cell) ? kCursorFree : kCursorBlocked;
}

// The texture is as large as the map and is redrawn only when the cursor's cell has changed since
// the last draw.
const Texture& UIAutomapView::cursorTexture() {
    const IntVector2 m = mapSize();
    if (!cursor_) cursor_ = std::make_unique<Texture>(std::max(1, m.x), std::max(1, m.y));
    if (cursorDrawn_ != cell) {
        cursorDrawn_ = cell;
        cursor_->clear();
        const IntVector2 s = cellSize();
        const Color32 colour = cursorColour();
        // Two lines on each side of the cell, across the whole map; drawLine leaves
        // the end point out, so each runs one pixel past the edge.
        cursor_->drawLine({0, s.y * cell.y - 1}, {m.x, s.y * cell.y - 1}, colour);
        cursor_->drawLine({0, s.y * (cell.y + 1)}, {m.x, s.y * (cell.y + 1)}, colour);
        cursor_->drawLine({s.x * (cell.x + 1), 0}, {s.x * (cell.x + 1), m.y}, colour);
        cursor_->drawLine({s.x * cell.x - 1, 0}, {s.x * cell.x - 1, m.y}, colour);
    }
    return *cursor_;
}

// r is the pixel's distance from the ring's centre as a fraction of half its size. Alpha is 255 at
// r = 0.85 and falls to 0 at r = 0.7 and r = 1.0, and everything nearer the centre is transparent.
// Example: r = 0.775 gives sqrt(1 − 0.5) ≈ 0.707, about 180.
std::uint8_t UIAutomapView::ringAlpha(std::int32_t px, std::int32_t py) {
    const double half = kRingSize / 2.0;
    const double dx = px + 0.5 - half, dy = py + 0.5 - half;
    const double r = std::clamp(std::sqrt(dx * dx + dy * dy) / half, 0.0, 1.0);
    const double a = 255.0 * std::sqrt(1.0 - std::min(std::fabs(r - 0.85), 0.15) / 0.15);
    return static_cast<std::uint8_t>(std::clamp(a, 0.0, 255.0));
}

std::uint8_t UIAutomapView::pulseAlpha(float seconds) {
    // The alpha swings between 0.7 and 1.0 of 255 (about 178 to 255), one cycle every 2π / 3.5 ≈
    // 1.8 seconds.
    return static_cast<std::uint8_t>((std::sin(seconds * 3.5) * 0.15 + 0.85) * 255.0);
}

void UIAutomapView::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const IntVector2 m = mapSize();
    if (m.x <= 0 || m.y <= 0) return;
    const IntVector2 at{origin.x + x, origin.y + y};
    // Only the part of the map inside the component is copied, starting at the scroll offset.
    const std::int32_t w = std::min(width, m.x), h = std::min(height, m.y);
    SpriteDrawParams p;
    p.srcX = scroll.x;
    p.srcY = scroll.y;
    p.srcW = w;
    p.srcH = h;
    p.destX = at.x;
    p.destY = at.y;
    target.drawSprite(const_cast<Texture&>(mapTexture()), p);
    // The cursor texture shares the map's size and source rectangle, so it lines up with the map;
    // gate travel shows no ring.
    if (cursorMode) {
        target.drawSprite(const_cast<Texture&>(cursorTexture()), p);
        return;
    }
    if (!level || !level->contains(cell)) return;
    // The ring texture is white with per-pixel alpha, built once on first use.
    if (!ring_) {
        ring_ = std::make_unique<Texture>(kRingSize, kRingSize);
        for (std::int32_t py = 0; py < kRingSize; ++py)
            for (std::int32_t px = 0; px < kRingSize; ++px)
                ring_->setPixel(px, py, (Color32(ringAlpha(px, py)) << 24) | 0x00FFFFFFu);
    }
    const IntVector2 s = cellSize();
    // The ring's centre is the cell's centre on screen, shifted by the scroll.
    const IntVector2 centre{at.x + s.x * cell.x + s.x / 2 - scroll.x, at.y + s.y * cell.y + s.y / 2 - scroll.y};
    SpriteDrawParams r;
    r.srcW = kRingSize;
    r.srcH = kRingSize;
    r.destX = centre.x - kRingSize / 2;
    r.destY = centre.y - kRingSize / 2;
    r.tint = (Color32(pulseAlpha(view().timer)) << 24) | 0x00FFFFFFu;
    // The clip keeps a ring near the edge from spilling outside the map.
    target.pushClip(Rect{at.x, at.y, w, h});
    target.drawSprite(*ring_, r);
    target.popClip();
}

// --- the screen ---------------------------------------------------------------------------

AutomapView::AutomapView(UIEngine& engine, const AutomapParams& params) : UIView(engine) {
    // The layout is loaded before the map component is added, and the header and help labels are
    // looked up in it.
    loadFromJson(kLayout);
    mode = params.mode;
    Level* shown = params.level;
    // Show-place mode switches the world to the requested level if needed. If that fails, the
    // party's own level is shown and no cells are marked.
    if (mode == kModeShowPlace) {
        partyLevelId = currentLevelId;
        shownLevelId = partyLevelId;
        if (params.levelId != currentLevelId && changeLevelSafely(engine, params.levelId))
            shownLevelId = params.levelId;
        shown = hasWorld() ? getWorld().level.get() : nullptr;
        // The place is known from now on, whether the party has been there or not.
        if (shown && shownLevelId == params.levelId)
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const IntVector2 c{params.position.x + dx, params.position.y + dy};
                    // The 3 × 3 cells around the place are marked explored; cells outside the
                    // level are skipped.
                    if (shown->contains(c) && shown->indexOf(c) < shown->data.explored.size())
                        shown->data.explored[shown->indexOf(c)] = 1;
                }
    } else {
        // In the other modes the level comes from params.level, and no level change happens on
        // opening.
        shownLevelId = params.levelId;
        partyLevelId = params.levelId;
    }
    // The starting cursor cell is remembered per level id for switchLevel.
    cursorMemory[shownLevelId] = params.position;
    callback = params.callback;

    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader"))
        header->setTitle(getStringTable().get(mode == kModeGateTravel ? kAutomapGateTravelTitle : kAutomapTitle));

    map_ = std::make_shared<UIAutomapView>(*this, shown);
    map_->name = "MapView";
    map_->cursorMode = mode == kModeGateTravel;
    root->addChild(map_);
    // Layout must come before setCell, so scrollTo centres with the map's final size.
    applyLayout();
    map_->setCell(params.position);

    if (auto* comment = findComponentAs<UILabel>("CommentLabel")) {
        comment->visible = mode != kModeGateTravel && !params.comment.empty();
        comment->setText(params.comment);
    }
    if (mode == kModeGateTravel) {
        const LevelInfo* info = levelInfo(params.levelId);
        // Level switching is offered unless the level is large-scale; a level without info still
        // offers it.
        levelSwitchOffered = !(info && info->largeScale);
    }
    setVisible(*this, "HelpLabel1", mode == kModeGateTravel);
    setVisible(*this, "HelpLabel2", mode == kModeGateTravel && levelSwitchOffered);
    setVisible(*this, "ScrollHelpLabel", false);
    // The scroll hint appears only in view mode, and only when the map is larger than its
    // component.
    if (mode == kModeView) {
        const IntVector2 m = map_->mapSize();
        setVisible(*this, "ScrollHelpLabel", m.x > map_->width || m.y > map_->height);
    }
}

// The header height comes from the theme script when there is one; otherwise, or when it throws,
// it is 28. About 40 pixels below the header are left free.
void AutomapView::applyLayout() {
    const std::int32_t W = root->width, H = root->height;
    std::int32_t headerHeight = 28;
    if (lua::ScriptEnvironment* environment = scriptEnvironment()) {
        try {
            headerHeight = evaluateUIIntExpression(*environment, "theme.HEADER_HEIGHT_WITH_BORDER");
        } catch (const std::exception& e) {
            std::cerr << sourcePath() << ": " << e.what() << '\n';
        }
    }
    const std::int32_t available = std::max(1, H - headerHeight - 40);
    Level* level = map_->level;
    if (!level || level->width <= 0 || level->height <= 0) {
        map_->setSize(0, 0);
        return;
    }
    // A level too tall for the screen keeps a readable cell size and scrolls.
    const std::int32_t s = std::max(kMinCellPixels, available / level->height);
    map_->setCellSize(s);
    const IntVector2 m = map_->mapSize();
    // The component is the map's size, limited to the screen width less 20 and the available
    // height, and centred in that space.
    const std::int32_t w = std::min(m.x, std::max(1, W - 20)), h = std::min(m.y, available);
    map_->setSize(w, h);
    map_->setPosition({W / 2 - w / 2, available / 2 - h / 2 + headerHeight});
    map_->scrollTo(map_->cell);
}

void AutomapView::close() {
    returnToPartyLevel();
    ++engine().pendingPops;
}

void AutomapView::returnToPartyLevel() {
    // The level changes back only when another one is shown and the world is not already on the
    // party's level. shownLevelId is reset even if that change fails.
    if (shownLevelId != partyLevelId && currentLevelId != partyLevelId) changeLevelSafely(engine(), partyLevelId);
    shownLevelId = partyLevelId;
}

void AutomapView::onKeyDown(const KeyboardResult& key) {
    // The base view sees every key first.
    UIView::onKeyDown(key);
    const std::int32_t k = key.keyCode;
    // The key that opened the screen may still be repeating.
    if (key.repeat && (k == SDLK_TAB || isReturnKey(k) || k == SDLK_SPACE)) return;
    // Escape always closes; Tab closes in view mode only; Enter and Space close in every mode but
    // gate travel.
    if (k == SDLK_ESCAPE || (mode == kModeView && k == SDLK_TAB) ||
        (mode != kModeGateTravel && (isReturnKey(k) || k == SDLK_SPACE))) {
        close();
        return;
    }
    const IntVector2 step = stepForKey(k);
    if (mode != kModeGateTravel) {
        // A map larger than the screen scrolls with the direction keys.
        if (step.x != 0 || step.y != 0) map_->scrollBy({step.x * 4, step.y * 4});
        return;
    }
    if (step.x != 0 || step.y != 0)
        moveCursor({map_->cell.x + step.x, map_->cell.y + step.y});
    else if (isReturnKey(k))
        choose();
    else if (k == SDLK_SPACE && !key.repeat)
        switchLevel();
}

void AutomapView::onClick(const UIClickEvent& click) {
    if (click.component && click.component->name == "BackButton") close();
}

void AutomapView::onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) {
    UIView::onMousePress(x, y, button);
    // Only the first mouse button (0), and only in gate travel, moves the cursor.
    if (mode != kModeGateTravel || button != 0) return;
    IntVector2 local;
    map_->windowToLocal(local, {x, y});
    const IntVector2 s = map_->cellSize();
    if (s.x <= 0 || s.y <= 0 || !map_->containsLocal(local.x, local.y)) return;
    // Example: a press 37 pixels in, with scroll 16 and 8-pixel cells, picks cell (37 + 16) / 8 =
    // 6.
    moveCursor({(local.x + map_->scroll.x) / s.x, (local.y + map_->scroll.y) / s.y});
}

void AutomapView::moveCursor(IntVector2 c) {
    // Cells outside the shown level are ignored.
    if (!map_->level || !map_->level->contains(c)) return;
    map_->setCell(c);
    cursorMemory[shownLevelId] = c;
}

void AutomapView::choose() {
    const IntVector2 c = map_->cell;
    // A cell that is not free shows a message box and leaves the screen open.
    if (map_->cursorColour() != UIAutomapView::kCursorFree) {
        pushMessageBox(engine(), getStringTable().get(kAutomapCannotGoThereText));
        return;
    }
    // The party stays on the level shown: the world is already there.
    if (callback) callback->travelTo(GateTravelChoice{false, shownLevelId, c});
    ++engine().pendingPops;
}

void AutomapView::switchLevel() {
    if (!levelSwitchOffered) return;
    // The destination is a questData entry. Switching moves between it and the party's level: from
    // the second level it goes back.
    const auto& quests = getParty().questData;
    const auto it = quests.find(kGateSecondLevelKey);
    // Without a second level there is nowhere to switch to (level 0 is no destination).
    if (it == quests.end() || it->second == 0) return;
    std::int32_t target = it->second;
    if (target == shownLevelId) target = partyLevelId;
    // No switch when the world is already on the target or the level change fails.
    if (target == currentLevelId || !changeLevelSafely(engine(), target)) return;
    shownLevelId = target;
    map_->setLevel(getWorld().level.get());
    applyLayout();
    IntVector2 c;
    // The cursor goes to the cell last used on that level. Otherwise it goes to the party's saved
    // position there, or to the level's centre when that position has a negative x.
    if (auto remembered = cursorMemory.find(target); remembered != cursorMemory.end()) {
        c = remembered->second;
    } else {
        c = getParty().savedPosition(target);
        if (c.x < 0 && map_->level) c = {map_->level->width / 2, map_->level->height / 2};
    }
    map_->setCell(c);
    cursorMemory[target] = c;
}

void pushAutomapView(UIEngine& engine, const AutomapParams& params) {
    engine.pushView(std::make_unique<AutomapView>(engine, params));
}

bool startGateTravel(UIEngine& engine) {
    const LevelInfo* info = levelInfo(currentLevelId);
    // Gate travel is refused with a log message when the current level's info forbids it; a level
    // without info allows it.
    if (info && info->disableGateTravel) {
        MessageLog::instance().add(getStringTable().get(kGateTravelForbiddenText), false, false);
        return false;
    }
    AutomapParams params;
    params.mode = AutomapView::kModeGateTravel;
    params.level = hasWorld() ? getWorld().level.get() : nullptr;
    params.position = partyCell;
    params.levelId = currentLevelId;
    params.callback = &legacy::GTCallback::instance();
    // The shared callback keeps this engine so travelTo can find the main view later.
    legacy::GTCallback::instance().engine = &engine;
    pushAutomapView(engine, params);
    return true;
}

namespace legacy {

GTCallback& GTCallback::instance() {
    static GTCallback callback;
    return callback;
}

void GTCallback::travelTo(const AutomapView::GateTravelChoice& choice) {
    // A cancelled choice, or no world or level, does nothing. The party is placed on the world's
    // current level, which choose left on the shown level.
    if (choice.cancelled || !hasWorld() || !getWorld().level) return;
    getParty().setPartyPosition(choice.cell);
    getWorld().level->updateFieldOfView(choice.cell);
    if (engine)
        if (auto* main = dynamic_cast<GameMainView*>(engine->findView("MainView")); main && main->mapView)
            main->mapView->centerOnParty();
    try {
        // A missing spell only logs the error; the arrival message is still added.
        const Spell& gate = SpellDatabase::instance().findByName("Gate Travel");
        if (gate.castSoundId != 0) playSound(gate.castSoundId);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    MessageLog::instance().add(getStringTable().get(kGateTravelArrivedText), false, false);
}

}  // namespace legacy

}  // namespace drav
