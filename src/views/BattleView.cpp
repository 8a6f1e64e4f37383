#include "views/BattleView.h"

#include <array>
#include <cmath>
#include <stdexcept>

#include "battle/Battle.h"
#include "battle/BattleDraw.h"
#include "battle/BattleGrid.h"
#include "battle/BattleScreenServices.h"
#include "battle/BattleStart.h"
#include "core/GameFlags.h"
#include "core/PathFinder.h"
#include "fx/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "ui/ScreenLog.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/BattleModes.h"

namespace drav {

// --- the mode base ----------------------------------------------------------------

void BattleUIMode::onMouseButton(std::int32_t, std::int32_t, std::int32_t) {}
void BattleUIMode::update(float) {}
void BattleUIMode::drawOverlay(UICanvas&) {}
void BattleUIMode::drawInfo(UICanvas&) {}
bool BattleUIMode::allowsMapDrag() { return false; }
bool BattleUIMode::allowsClickToMove() { return false; }
float BattleUIMode::cellCost(const IntVector2&) { return FLT_MAX; }
void BattleUIMode::onCellChosen(const IntVector2&) {}

// --- the screen -------------------------------------------------------------------

namespace {

template <class T>
T& requireComponent(const BattleUIView& view, const char* name) {
    T* c = view.findComponentAs<T>(name);
    if (!c) throw std::runtime_error(std::string(BattleUIView::kLayout) + ": no component \"" + name + "\"");
    return *c;
}

// The sprite index of the battle drawing, for the particle system the map's effects
// are drawn with (none before installBattleDrawing).
SpriteIndex* drawingSprites = nullptr;

}  // namespace

void installBattleDrawing(SpriteIndex& sprites) {
    drawingSprites = &sprites;
    Fighter::setSheetLookup([&sprites](std::uint32_t index) -> const Texture* {
        try {
            return &sprites.texture(index);
        } catch (const std::exception&) {
            return nullptr;  // a sheet the packs lack: the fighter's picture stays blank
        }
    });
    setNumberedSpriteLookup([&sprites](std::uint32_t number) { return sprites.spriteById(number); });
}

void installBattleScreenServices() {
    // A battle that starts is shown on the game's engine.
    setBattleScreenOpener([](Battle& battle) {
        if (UIEngine* engine = mainUIEngine()) engine->pushView(std::make_unique<BattleUIView>(*engine, &battle));
    });
}

void uninstallBattleScreenServices() { setBattleScreenOpener(nullptr); }

void uninstallBattleDrawing() {
    drawingSprites = nullptr;
    releaseBattleMapDrawing();
    Fighter::setSheetLookup(nullptr);
    setNumberedSpriteLookup(nullptr);
}

BattleUIView* findBattleScreen() {
    UIEngine* engine = mainUIEngine();
    return engine ? dynamic_cast<BattleUIView*>(engine->findView(BattleUIView::kViewName)) : nullptr;
}

BattleUIView::BattleUIView(UIEngine& engine, Battle* battle) : UIView(engine), battle(battle), impl(std::make_unique<Impl>()) {
    loadFromJson(kLayout);
    name = kViewName;
    impl->formationComponents = &requireComponent<UIContainer>(*this, "CombatFormationComponents");
    impl->mainMessageLabel = &requireComponent<UILabel>(*this, "MainMessageLabel");
    impl->extraMessageLabel = &requireComponent<UILabel>(*this, "ExtraMessageLabel");
    impl->formationComponents->visible = false;
    impl->mainMessageLabel->visible = true;
    impl->mainMessageLabel->setText("");
    impl->extraMessageLabel->visible = false;
    if (battle) {
        impl->shownBattleMessage = battle->message;
        // The map shows as many cells as the window holds above the information panel.
        const IntVector2 window = engine.windowSize();
        auto view = std::make_unique<BattleMapView>(window.x, window.y);
        if (battle->mapView) {
            view->camera.topLeft = battle->mapView->camera.topLeft;
            view->camera.particles = std::move(battle->mapView->camera.particles);
        }
        // The spell effects and missiles are drawn with the map's particles.
        if (!view->camera.particles && drawingSprites)
            view->camera.particles = std::make_unique<fx::ParticleSystem>(*drawingSprites);
        battle->mapView = std::move(view);
    }
    // The battle rules open target choices through this screen while it is open.
    battleScreenServices().openTargeting = [this](Fighter& actor, const TargetingParams& params, IntVector2 start,
                                                  TargetingCallback callback) {
        TargetingModeParams p;
        p.screen = this;
        p.source = &actor;
        p.params = params;
        p.callback = std::move(callback);
        p.startCell = start;
        pushMode(std::make_unique<TargetingBattleUIViewMode>(std::move(p)));
        return true;
    };
    pushMode(std::make_unique<SetCombatFormationBattleUIMode>(battle, *this));
}

BattleUIView::~BattleUIView() {
    battleScreenServices().openTargeting = nullptr;
    // Modes are destroyed with the record, each completely, without leave.
    impl.reset();
}

void BattleUIView::onClose() { battleScreenServices().openTargeting = nullptr; }

void BattleUIView::pushMode(std::unique_ptr<BattleUIMode> mode) {
    if (!impl->modes.empty()) impl->modes.back()->leave();
    impl->modes.push_back(std::move(mode));
    impl->modes.back()->enter();
}

void BattleUIView::popMode() {
    if (impl->modes.empty()) return;
    impl->modes.back()->leave();
    // Moved out first, so that a mode popping itself is still alive while the vector
    // changes, and destroyed at the end of this statement.
    std::unique_ptr<BattleUIMode> gone = std::move(impl->modes.back());
    impl->modes.pop_back();
    gone.reset();
    if (!impl->modes.empty()) impl->modes.back()->enter();
}

void BattleUIView::replaceTopMode(std::unique_ptr<BattleUIMode> mode) {
    if (impl->modes.empty()) {
        pushMode(std::move(mode));
        return;
    }
    impl->modes.back()->leave();
    std::unique_ptr<BattleUIMode> gone = std::move(impl->modes.back());
    impl->modes.back() = std::move(mode);
    gone.reset();
    impl->modes.back()->enter();
}

BattleUIMode* BattleUIView::topMode() const { return impl->modes.empty() ? nullptr : impl->modes.back().get(); }
std::size_t BattleUIView::modeCount() const { return impl->modes.size(); }

void BattleUIView::dragScroll(IntVector2 mouse) {
    if (!impl->dragActive || !battle || !battle->mapView) return;
    const IntVector2 centre{impl->dragStartCentre.x - (mouse.x - impl->dragStartMouse.x) / 32,
                            impl->dragStartCentre.y - (mouse.y - impl->dragStartMouse.y) / 32};
    battle->mapView->centerOn(centre);
}

void BattleUIView::trackHoveredCell(IntVector2 mouse) {
    impl->hoveredValid = false;
    BattleUIMode* top = topMode();
    if (!top || !top->allowsClickToMove() || impl->dragActive || !battle || !battle->mapView) return;
    const IntVector2 cell{mouse.x / 32 + battle->mapView->camera.topLeft.x, mouse.y / 32 + battle->mapView->camera.topLeft.y};
    if (top->cellCost(cell) != FLT_MAX) {
        impl->hoveredCell = cell;
        impl->hoveredValid = true;
    }
}

void BattleUIView::walkToHoveredCell() {
    if (!battle || !battle->activeFighter || !impl->hoveredValid) return;
    BattleUIMode* top = topMode();
    if (!top) return;
    PathFinder finder([top](const IntVector2& cell) { return top->cellCost(cell); });
    PathFinder::Path path;
    if (finder.findPath(battle->activeFighter->cell(), impl->hoveredCell, path, 512) && !path.cells.empty())
        top->onCellChosen(path.cells.back());
}

bool BattleUIView::update(float dt) {
    const IntVector2 mouse = engine().mousePosition();
    dragScroll(mouse);
    trackHoveredCell(mouse);
    impl->lastFrameTime = dt;
    if (BattleUIMode* top = topMode()) top->update(dt);
    if (battle && battle->mapView && battle->mapView->camera.particles) battle->mapView->camera.particles->update(dt);
    // Battle messages reach the message line when they change.
    if (battle && battle->message != impl->shownBattleMessage) {
        impl->shownBattleMessage = battle->message;
        impl->mainMessageLabel->setText(battle->message);
        if (!battle->message.empty()) screenLog("battle", battle->message);
    }
    logWaitingFighter();
    UIView::update(dt);
    if (battle && battle->state.over && !impl->endHandled && !engine().isBusy()) {
        impl->endHandled = true;
        endBattle();
        battle = nullptr;
        engine().pendingPops += 1;
    }
    return false;
}

void BattleUIView::logWaitingFighter() {
    if (!screenLogStream()) return;
    // Only the combat mode takes commands: the formation, a prompt or a target choice
    // on top is no turn, and the turn goes on (logged again) once they are gone.
    const bool waiting = battle && battle->state.waitingForPlayer && battle->activeFighter &&
                         dynamic_cast<CombatUIMode*>(topMode()) != nullptr;
    // A turn is logged again once something changed: another fighter, a step or an
    // action taken, another round. Within one frame a turn can end and the next begin.
    const std::array<std::int64_t, 3> turn{waiting ? battle->activeFighter->id : -1,
                                           waiting ? battle->activeFighter->turn.movesLeft : 0,
                                           waiting ? battle->round : 0};
    if (turn == impl->loggedTurn) return;
    impl->loggedTurn = turn;
    if (!waiting) return;
    // Whose command the battle waits for, and where everyone it fights stands: enough
    // to follow a battle from the log alone.
    auto entry = [](const Fighter& f) {
        return std::to_string(f.x) + " " + std::to_string(f.y) + " " + (f.character ? f.character->name : "?");
    };
    const Fighter& active = *battle->activeFighter;
    if (battle->mapView) {
        const IntVector2 tl = battle->mapView->camera.topLeft;
        screenLog("view", std::to_string(tl.x) + " " + std::to_string(tl.y));  // the cell in the map's top left corner
    }
    screenLog("turn", entry(active));
    // The party's hit points, so that a heal or a wound shows in the log.
    for (const auto& [slot, f] : battle->partyFighters())
        if (f && f->character)
            screenLog("hp", std::to_string(hitPoints(*f->character)) + " " + std::to_string(maxHitPoints(*f->character)) +
                                " " + f->character->name);
    for (const std::int32_t id : battle->hostileFighterIds(active))
        if (const Fighter* enemy = battle->findFighter(id)) screenLog("enemy", entry(*enemy));
}

bool BattleUIView::lateUpdate(float) {
    if (!leaveGameRequested || impl->endHandled) return false;
    // Leaving the game: the battle goes without loot, time or its end hook.
    impl->endHandled = true;
    discardBattle();
    battle = nullptr;
    engine().pendingPops += 1;
    return false;
}

void BattleUIView::draw(UICanvas& target) {
    if (battle) {
        refresh_arena(*battle, target, engine().platform(), timer);
        if (battle->state.currentEvent) battle->state.currentEvent->render(target.renderTarget());
    }
    BattleUIMode* top = topMode();
    if (top && battle) top->drawOverlay(target);
    if (impl->hoveredValid && battle && battle->mapView) {
        const IntVector2 tl = battle->mapView->camera.topLeft;
        const Rect cell((impl->hoveredCell.x - tl.x) * 32, (impl->hoveredCell.y - tl.y) * 32, 32, 32);
        const auto fill = std::uint32_t(std::int32_t(std::sin(timer * 3.0f) * 5.0f + 15.0f));
        const auto line = std::uint32_t(std::int32_t(std::sin(timer * 3.0f) * 55.0f + 150.0f));
        target.fillRect(cell, fill << 24 | 0xFFFFFFu);
        target.drawRect(cell, line << 24 | 0xFFFFFFu);
    }
    UIView::draw(target);
    if (top && battle) top->drawInfo(target);
}

void BattleUIView::onKeyDown(const KeyboardResult& key) {
    if (key.keyCode == 27 && battle && battle->quickCombat) battle->quickCombat = false;
    if (BattleUIMode* top = topMode()) top->onKey(key);
}

void BattleUIView::onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) {
    BattleUIMode* top = topMode();
    if (!top) return;
    if (button == 1 && top->allowsMapDrag() && battle && battle->mapView) {
        impl->dragActive = true;
        impl->dragStartMouse = engine().mousePosition();
        const BattleMapView& v = *battle->mapView;
        impl->dragStartCentre = {v.camera.topLeft.x + v.columns / 2, v.camera.topLeft.y + v.rows / 2};
    }
    if (button == 0 && impl->hoveredValid && top->allowsClickToMove()) walkToHoveredCell();
    top->onMouseButton(x, y, button);
}

void BattleUIView::onMouseRelease(std::int32_t, std::int32_t, std::int32_t button) {
    if (button == 1) impl->dragActive = false;
}

}  // namespace drav
