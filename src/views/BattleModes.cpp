/*
 * Provides the battle screen's input modes, each pushed on the BattleUIView's mode stack: yes/no
 * and key prompts, a look-around cursor, formation placement before the fight, the command mode
 * that maps keys to fighter actions, and the targeting cursor. Each mode's enter() sets the main
 * message label and leave() restores or clears it, so a mode popped off the stack hands the line
 * back to the one below. A mode is destroyed by popMode or replaceTopMode, so every method that
 * pops copies what it still needs first and returns straight after. Callbacks that outlive a
 * prompt capture fighter ids and look the fighter up again through findFighter rather than keeping
 * a reference.
 */
#include "views/BattleModes.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/BattleDraw.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "core/Directions.h"
#include "core/GameFlags.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Renderer.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/ItemUse.h"
#include "rpg/Party.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "ui/UIContainer.h"
#include "ui/ScreenLog.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/CharacterSkillsView.h"
#include "views/CharacterStatsView.h"
#include "views/ChooseCombatTacticView.h"
#include "views/GameOptionsView.h"
#include "views/HelpView.h"
#include "views/InventoryView.h"
#include "views/SelectSpellView.h"
#include "world/World.h"

namespace drav {

namespace {

// Key codes compared with KeyboardResult::keyCode; these are the ASCII values of Escape, Enter and
// Space.
constexpr std::int32_t kEscape = 27;
constexpr std::int32_t kEnter = 13;
constexpr std::int32_t kSpace = 32;

// Effect ids are the crc32 of the effect names, computed at compile time, and are passed to
// effectStrength and hasEitherEffect.
constexpr std::uint32_t kConfusionEffectId = crc32("Confusion");
constexpr std::uint32_t kConfuseMonsterEffectId = crc32("Confuse Monster");
constexpr std::uint32_t kBlindnessEffectId = crc32("Blindness");
constexpr std::uint32_t kRealityRippleEffectId = crc32("Reality Ripple");

// Weapon kinds from wieldedWeaponKind and weaponKind that missileChecks and aimedAttack treat as
// shooting weapons; kWeaponItemType is the Item::type that weaponInHand accepts.
constexpr std::int32_t kBowKind = 5;
constexpr std::int32_t kCrossbowKind = 6;
constexpr std::int32_t kBlowpipeKind = 11;
constexpr std::int32_t kWeaponItemType = 4;

// Returns the string table's text for an id, by value, so callers may edit it freely.
std::string text(std::uint32_t id) { return getStringTable().get(id); }

// Only keys in movementKeys() move a cursor or fighter; stepForKey then gives the cell step for
// such a key.
bool isMovementKey(std::int32_t keyCode) { return movementKeys().count(SDL_Keycode(keyCode)) != 0; }

// The cell in the middle of the visible map window: top-left (10, 4) with 20 columns and 15 rows
// gives (20, 11), since 15 / 2 truncates to 7. Used to remember and restore the view and as
// look-around's start.
IntVector2 viewCentre(const Battle& battle) {
    const BattleMapView& v = *battle.mapView;
    return {v.camera.topLeft.x + v.columns / 2, v.camera.topLeft.y + v.rows / 2};
}

// Null-safe; true only when the character's flags carry kCharacterIsPartyMember.
bool isPartyMember(const Character* c) { return c && (c->flags & kCharacterIsPartyMember) != 0; }

// The hand's item when it is a weapon, else null.
const Item* weaponInHand(const Character& c, int slot) {
    // The slot indexes the equipment array directly; an empty hand or a non-weapon item gives
    // null.
    const Item& item = c.inventory.equipment[std::size_t(slot)];
    return !item.empty() && item.type() == kWeaponItemType ? &item : nullptr;
}

// The right hand wins when both hold weapons; null when neither does, and queueMissileShot then
// uses range 0.
const Item* shootingWeapon(const Character& c) {
    if (const Item* right = weaponInHand(c, kSlotRightHand)) return right;
    return weaponInHand(c, kSlotLeftHand);
}

// A fighter that waits for the player: the fighter currently at its turn.
Fighter* currentFighter(const Battle& battle) { return battle.activeFighter; }

// A target (dx, dy) from the source is within the range only when strictly nearer:
// at exactly the range it is refused.
bool withinRange(std::int64_t dx, std::int64_t dy, std::int32_t range) {
    // Squared distances in 64 bits so large offsets cannot overflow. Range 5: offset (3, 4) gives
    // 25, not below 25, so refused; (3, 3) gives 18 and is accepted.
    return dx * dx + dy * dy < std::int64_t(range) * range;
}

// Hands the cells of a finished choice to the battle: the waiting action reads them.
void handOver(Battle* battle, const std::vector<IntVector2>& cells) {
    // Without a battle nothing is handed over; the caller's callback still runs.
    if (battle) battle->setTargetCells(cells);
}

}  // namespace

// --- prompts ------------------------------------------------------------------------

ConfirmActionBattleUIMode::ConfirmActionBattleUIMode(BattleUIView& screen, const std::string& prompt,
                                                     bool escapeMeansYes, std::function<void(bool)> answer)
    : BattleUIMode(screen.battle), screen(&screen), impl(std::make_unique<Impl>()) {
    // The yes/no form: 'y' and 'n' answer, and escapeMeansYes decides which answer Escape gives.
    impl->escapeMeansYes = escapeMeansYes;
    impl->prompt = prompt;
    impl->answer = std::move(answer);
}

// Key form without an extra line: delegates with an empty extra, so enter() leaves the extra label
// hidden.
ConfirmActionBattleUIMode::ConfirmActionBattleUIMode(BattleUIView& screen, const std::string& prompt,
                                                     std::function<bool(const KeyboardResult&)> keyCallback)
    : ConfirmActionBattleUIMode(screen, prompt, std::string(), std::move(keyCallback)) {}

// keyForm makes onKey pass every key to the callback instead of reading y/n.
ConfirmActionBattleUIMode::ConfirmActionBattleUIMode(BattleUIView& screen, const std::string& prompt,
                                                     const std::string& extra,
                                                     std::function<bool(const KeyboardResult&)> keyCallback)
    : BattleUIMode(screen.battle), screen(&screen), impl(std::make_unique<Impl>()) {
    impl->prompt = prompt;
    impl->extra = extra;
    impl->keyCallback = std::move(keyCallback);
    impl->keyForm = true;
}

// The prompt replaces the main message; the extra label is shown only for non-empty extra text.
void ConfirmActionBattleUIMode::enter() {
    screen->mainMessageLabel().setText(impl->prompt);
    screenLog("battle", impl->prompt);  // the question shows where the battle's messages do
    if (!impl->extra.empty()) {
        screen->extraMessageLabel().visible = true;
        screen->extraMessageLabel().setText(impl->extra);
    }
}

// Clears the main line and hides the extra label whichever form was used, undoing enter().
void ConfirmActionBattleUIMode::leave() {
    screen->mainMessageLabel().setText("");
    screen->extraMessageLabel().visible = false;
}

void ConfirmActionBattleUIMode::onKey(const KeyboardResult& key) {
    // The screen is copied to a local because popMode destroys this mode and its members cannot be
    // read afterwards.
    BattleUIView* s = screen;
    if (impl->keyForm) {
        // The callback may push another prompt: it runs while this one is still the
        // one to pop, so only a true answer closes exactly this prompt.
        if (impl->keyCallback && impl->keyCallback(key)) s->popMode();
        return;
    }
    // Any other key is ignored and the prompt stays up.
    bool answer;
    if (key.character == 'y' || (key.keyCode == kEscape && impl->escapeMeansYes))
        answer = true;
    else if (key.character == 'n' || (key.keyCode == kEscape && !impl->escapeMeansYes))
        answer = false;
    else
        return;
    // The answer is copied out before popMode frees impl and called after it, so a callback that
    // pushes a new prompt (as confirmComputerControl's yes does) lands on top of the screen rather
    // than under this one.
    std::function<void(bool)> callback = impl->answer;
    s->popMode();  // destroys this mode
    if (callback) callback(answer);
}

// --- look around ---------------------------------------------------------------------

LookAroundBattleUIMode::LookAroundBattleUIMode(Battle* battle, BattleUIView& screen, Fighter* viewer, IntVector2 cursor)
    : BattleUIMode(battle), screen(&screen), viewer(viewer), cursor(cursor), savedCentre(viewCentre(*battle)) {}

// Factory used by formation and command modes; both pass a null viewer and the view centre as the
// start cell.
std::unique_ptr<BattleUIMode> makeLookAroundBattleUIMode(Battle* battle, BattleUIView& screen, Fighter* viewer,
                                                         IntVector2 cursor) {
    return std::make_unique<LookAroundBattleUIMode>(battle, screen, viewer, cursor);
}

// Centres the map on the starting cursor and swaps the main message for the look-around text,
// saving the old text for leave().
void LookAroundBattleUIMode::enter() {
    battle->mapView->centerOn(cursor);
    savedMessage = screen->mainMessageLabel().getText();
    screen->mainMessageLabel().setText(text(kLookAroundText));
}

// The look-around prompt goes with the mode: left on the line it would still tell the
// next member's turn to look around.
void LookAroundBattleUIMode::leave() {
    battle->mapView->centerOn(savedCentre);
    screen->mainMessageLabel().setText(savedMessage);
}

void LookAroundBattleUIMode::onKey(const KeyboardResult& key) {
    // Escape, or the L key (both character 'l' and keycode SDLK_l), pops this mode; leave() then
    // restores the view centre and message.
    if (key.keyCode == kEscape || (key.character == 'l' && key.keyCode == SDLK_l)) {
        screen->popMode();
        return;
    }
    if (!isMovementKey(key.keyCode)) return;
    const IntVector2 step = stepForKey(SDL_Keycode(key.keyCode));
    const IntVector2 next{cursor.x + step.x, cursor.y + step.y};
    // The cursor stays on the battle field; a step off it is ignored.
    if (!battle->field.contains(next)) return;
    cursor = next;
    battle->mapView->centerOn(cursor);
}

void LookAroundBattleUIMode::drawOverlay(UICanvas& target) {
    UIPlatform& content = screen->engine().platform();
    const IntVector2 tl = battle->mapView->camera.topLeft;
    // Screen position is 32 pixels per cell from the camera's top-left: cursor (12, 7) with
    // top-left (10, 4) draws at (64, 96).
    drawNamedSprite(target, content, "Battle1/Cursor_1x1", {(cursor.x - tl.x) * 32, (cursor.y - tl.y) * 32});
}

void LookAroundBattleUIMode::drawInfo(UICanvas& target) {
    // Shows info only for a fighter on the cursor cell, and not when the viewer is blind or the
    // target is unseen by the active fighter; a null viewer skips the blindness test.
    Fighter* f = battle->fighterAt(cursor);
    if (!f) return;
    if (viewer && viewer->character && viewer->character->effectStrength(kBlindnessEffectId) != 0) return;
    if (f->isUnseenByActiveFighter()) return;
    drawFighterInfo(*battle, *f, target, screen->engine().platform());
}

// --- formation -------------------------------------------------------------------------

SetCombatFormationBattleUIMode::SetCombatFormationBattleUIMode(Battle* battle, BattleUIView& screen)
    : BattleUIMode(battle), screen(&screen) {
    // Party fighters still in battle come first, then hired characters' fighters; this order is
    // the cycle Space walks in nextFighter.
    for (const auto& [slot, f] : battle->partyFighters())
        if (f && f->inBattle()) fighterIds.push_back(f->id);
    if (hasParty()) {
        for (const auto& hired : getParty().hiredCharacters())
            if (Fighter* f = battle->findFighterOfCharacter(hired.get())) fighterIds.push_back(f->id);
    }
    // d is the party's world cell relative to the battle's world origin; each world cell spans 6
    // battle cells plus 24, so d = (0, 0) gives the 6 x 6 placement square at (24, 24).
    const IntVector2 d{partyCell.x - battle->worldOrigin.x, partyCell.y - battle->worldOrigin.y};
    square = Rect(d.x * 6 + 24, d.y * 6 + 24, 6, 6);
    BattleMapView& view = *battle->mapView;
    // Clamps one camera coordinate into [0, kSize - visible] so the window stays on the field;
    // negative values give 0.
    auto place = [](std::int32_t v, std::int32_t visible) {
        if (v < 0) return 0;
        return std::min(v, BattleField::kSize - visible);
    };
    // Centres the window near the square's middle: d = (0, 0) with 20 columns gives x = 27 - 10 =
    // 17.
    view.camera.topLeft = {place(d.x * 6 + 27 - view.columns / 2, view.columns), place(d.y * 6 + 26 - view.rows / 2, view.rows)};
    // The placement header lies over the map's top rows, and an enemy met straight ahead
    // (the arena's champion stands one world cell north) starts there, half hidden: the
    // view moves up by the rows the header covers, as far as the square stays in sight.
    const UIContainer& header = screen.formationComponents();
    // Rows the header hides, rounded up at 32 pixels per row: a header bottom at y 70 gives (70 +
    // 31) / 32 = 3.
    const std::int32_t covered = (std::max(0, header.y + header.height) + 31) / 32;
    // lowest is the smallest top row that still shows the square's bottom row. Example: top 17,
    // covered 3, square bottom 30, 15 rows: lowest 15, result min(17, max(15, 14)) = 15; the view
    // never moves down.
    const std::int32_t lowest = std::max(0, square.y + square.h - view.rows);
    view.camera.topLeft.y = std::min(view.camera.topLeft.y, std::max(lowest, view.camera.topLeft.y - covered));
    // With nobody to place the battle simply begins when the player confirms.
    if (!fighterIds.empty())
        if (Fighter* first = battle->findFighter(fighterIds.front())) makeCurrent(*first);
}

// Moves the AwaitingInput flag from the previous active fighter to this one and makes it active;
// vision is refreshed from the shared vision for AI-controlled fighters after round 0, otherwise
// from the fighter's own vision when it has one.
void SetCombatFormationBattleUIMode::makeCurrent(Fighter& fighter) {
    if (battle->activeFighter) battle->activeFighter->flags &= ~FighterFlag::AwaitingInput;
    fighter.flags |= FighterFlag::AwaitingInput;
    battle->activeFighter = &fighter;
    if (fighter.aiControlled != 0 && battle->round != 0) {
        if (battle->sharedVision) battle->sharedVision->update(*battle);
    } else if (fighter.vision) {
        fighter.vision->update(*battle);
    }
}

// Placement shows the formation components and an empty main line; leave() hides the components
// again.
void SetCombatFormationBattleUIMode::enter() {
    screen->mainMessageLabel().setText("");
    screen->formationComponents().visible = true;
}

void SetCombatFormationBattleUIMode::leave() { screen->formationComponents().visible = false; }

// Clears the flag and replaces this mode with the command mode; this object is destroyed inside
// replaceTopMode, so callers must return at once.
void SetCombatFormationBattleUIMode::finish() {
    if (battle->activeFighter) battle->activeFighter->flags &= ~FighterFlag::AwaitingInput;
    screen->replaceTopMode(makeCombatUIMode(battle, *screen));
}

// Finds the active fighter's index in fighterIds (0 when absent) and moves to the next, wrapping:
// with 3 ids and index 2 active, index 0 follows.
void SetCombatFormationBattleUIMode::nextFighter() {
    if (fighterIds.empty()) return;
    std::size_t position = 0;
    for (std::size_t i = 0; i < fighterIds.size(); ++i)
        if (battle->activeFighter && fighterIds[i] == battle->activeFighter->id) position = i;
    const std::size_t next = (position + 1) % fighterIds.size();
    if (Fighter* f = battle->findFighter(fighterIds[next])) makeCurrent(*f);
}

void SetCombatFormationBattleUIMode::onKey(const KeyboardResult& key) {
    Fighter* current = battle->activeFighter;
    // Space, ',' and '.' are checked independently; a rotation applies to the fighter that was
    // active before Space changed it.
    if (key.keyCode == kSpace) nextFighter();
    if (current && key.character == ',') current->setFacing(rotateDirectionCounterClockwise(current->facing));
    if (current && key.character == '.') current->setFacing(rotateDirectionClockwise(current->facing));
    if (key.keyCode == kEnter || key.keyCode == kEscape || key.keyCode == kKeypadEnter) {
        finish();  // this mode is gone now
        return;
    }
    if (key.keyCode == SDLK_l) {
        screen->pushMode(makeLookAroundBattleUIMode(battle, *screen, nullptr, viewCentre(*battle)));
        return;
    }
    // Re-read because Space may have made another fighter active.
    current = battle->activeFighter;
    if (current && isMovementKey(key.keyCode)) {
        const IntVector2 step = stepForKey(SDL_Keycode(key.keyCode));
        const IntVector2 target{current->x + step.x, current->y + step.y};
        // A fighter moves only to a free cell inside the placement square.
        if (square.contains(target) && battle->isCellFree(target, true)) current->setPosition(target);
    }
}

// Only button 0 picks; pixels become cells at 32 per cell: click (70, 40) with top-left (10, 4) is
// cell (12, 5). A click on no listed fighter does nothing.
void SetCombatFormationBattleUIMode::onMouseButton(std::int32_t x, std::int32_t y, std::int32_t button) {
    if (button != 0) return;
    const IntVector2 tl = battle->mapView->camera.topLeft;
    const IntVector2 cell{x / 32 + tl.x, y / 32 + tl.y};
    for (const std::int32_t id : fighterIds) {
        Fighter* f = battle->findFighter(id);
        if (f && f->cell() == cell) {
            makeCurrent(*f);
            return;
        }
    }
}

void SetCombatFormationBattleUIMode::drawOverlay(UICanvas& target) {
    const IntVector2 tl = battle->mapView->camera.topLeft;
    // The square is 6 cells of 32 pixels, so 192 pixels wide; alpha pulses between 95 and 145 with
    // sin(timer * 3) and becomes the top byte over white.
    const auto alpha = std::uint32_t(std::int32_t(std::sin(screen->timer * 3.0f) * 25.0f + 120.0f));
    target.drawRect(Rect((square.x - tl.x) * 32, (square.y - tl.y) * 32, 192, 192), alpha << 24 | 0xFFFFFFu);
}

float SetCombatFormationBattleUIMode::cellCost(const IntVector2& cell) {
    // Cost 1 for free cells inside the placement square, FLT_MAX for every other cell.
    return square.contains(cell) && battle->isCellFree(cell, true) ? 1.0f : FLT_MAX;
}

void SetCombatFormationBattleUIMode::onCellChosen(const IntVector2& cell) {
    Fighter* f = battle->activeFighter;
    // Sets the active fighter's cell directly when the cell is free; exploring and the vision
    // update run only once the battle is past round 0.
    if (!f || !battle->isCellFree(cell, true)) return;
    f->x = cell.x;
    f->y = cell.y;
    if (battle->round > 0) {
        f->exploreWorldAround();
        if (f->vision) f->vision->update(*battle);
    }
}

// --- commands ---------------------------------------------------------------------------

CombatUIMode::CombatUIMode(Battle* battle, BattleUIView& screen)
    : BattleUIMode(battle), impl(std::make_unique<Impl>()), screen(&screen) {}

std::unique_ptr<BattleUIMode> makeCombatUIMode(Battle* battle, BattleUIView& screen) {
    return std::make_unique<CombatUIMode>(battle, screen);
}

// The battle advances only through this mode's update, so it runs while command mode is on top.
void CombatUIMode::update(float dt) { battle->update(dt); }

void CombatUIMode::drawInfo(UICanvas& target) {
    // Info shows only while the battle waits for the player's input.
    if (battle->state.waitingForPlayer && battle->activeFighter)
        drawFighterInfo(*battle, *battle->activeFighter, target, screen->engine().platform());
}

// Cost 1 for free cells, FLT_MAX for occupied ones.
float CombatUIMode::cellCost(const IntVector2& cell) { return battle->isCellFree(cell, true) ? 1.0f : FLT_MAX; }

void CombatUIMode::onCellChosen(const IntVector2& cell) {
    Fighter* f = battle->activeFighter;
    // Ignored unless the battle waits for the player and the active fighter has moves left.
    if (!battle->state.waitingForPlayer || !f || f->turn.movesLeft <= 0) return;
    UIPlatform& p = screen->engine().platform();
    // Either Shift key makes the second argument of actTowardsCell false, matching the movement
    // keys' use of key.shift.
    const bool shift = p.isKeyHeld(SDL_SCANCODE_LSHIFT) || p.isKeyHeld(SDL_SCANCODE_RSHIFT);
    f->actTowardsCell(cell, !shift, false);
}

void CombatUIMode::onKey(const KeyboardResult& key) {
    // No command while the engine is busy or the battle isn't waiting; a fighter without moves or
    // character also ignores keys.
    if (screen->engine().isBusy() || !battle->state.waitingForPlayer) return;
    Fighter* f = currentFighter(*battle);
    if (!f || f->turn.movesLeft <= 0 || !f->character) return;
    Fighter& fighter = *f;
    Character& c = *fighter.character;
    const char ch = key.character;
    const bool member = isPartyMember(&c);
    UIEngine& engine = screen->engine();
    // The first pass: each key acts once, on its first matching row.
    if (ch == ',') {
        fighter.setFacing(rotateDirectionCounterClockwise(fighter.facing));
    } else if (ch == '.') {
        fighter.setFacing(rotateDirectionClockwise(fighter.facing));
    } else if (ch == 'q' && key.ctrl) {
        confirmQuitGame();
    } else if (ch == 's' && !key.ctrl) {
        confirmStandDown();
    } else if (ch == 'q' && member) {
        confirmComputerControl();
    } else if (ch == 'p' && !key.ctrl) {
        pickUpItemsInBattle();
    } else if (ch == 'T' && member) {
        getParty().setActiveMember(c);
        engine.pushView(std::make_unique<ChooseCombatTacticView>(engine, &c));
    } else if (ch == 'i' && member && !key.ctrl) {
        InventoryViewParams params;
        params.character = &c;
        openInventoryView(engine, params);
    } else if (ch == 'x' && member && !key.ctrl) {
        engine.pushView(std::make_unique<CharacterStatsView>(engine, &c, 0));
    } else if (ch == 'z' && member && !key.ctrl) {
        openCharacterSkillsView(engine, c, 0);
    } else if (ch == 'g' && !key.ctrl) {
        // Guarding is refused with a message when confused, blind or wielding a ranged weapon,
        // checked in that order.
        if (c.hasEitherEffect(kConfusionEffectId, kConfuseMonsterEffectId))
            battle->queueMessage(text(kGuardConfusedText), 1.0);
        else if (c.effectStrength(kBlindnessEffectId) != 0)
            battle->queueMessage(text(kGuardBlindText), 1.0);
        else if (c.wieldsRangedWeapon())
            battle->queueMessage(text(kGuardRangedText), 1.0);
        else
            fighter.guard();
    }
    // The second pass, whatever the first did; a prompt or screen opened above keeps
    // the fighter, which the battle still owns.
    if (ch == 'l' && !key.ctrl) {
        // Look-around starts from the view centre with no viewer, so blindness never hides fighter
        // info there.
        screen->pushMode(makeLookAroundBattleUIMode(battle, *screen, nullptr, viewCentre(*battle)));
    } else if (ch == 'h' && key.ctrl) {
        engine.pushView(std::make_unique<HelpView>(engine, 4));
    } else if (ch == 'o' && key.ctrl) {
        engine.pushView(std::make_unique<GameOptionsView>(engine));
    } else if (ch == 'F') {
        fighter.stepForward();
    } else if (ch == 't' && !key.ctrl) {
        throwItem(fighter);
    } else if (ch == 'w' && !key.ctrl) {
        battle->queueTargetingForCurrent();
    } else if (ch == 'a' && key.keyCode == SDLK_a && !key.ctrl) {
        battle->queueAttackTargetingForCurrent();
    } else if (ch == 'f' && !key.ctrl) {
        // Shooting goes ahead only after missileChecks passes; each refusal has queued its
        // message.
        if (missileChecks(fighter)) fireMissile(fighter);
    } else if (ch == 'A') {
        // Capital 'A' opens the aim prompt for melee weapons at once, and for ranged ones only
        // when missileChecks passes.
        if (!c.wieldsRangedWeapon() || missileChecks(fighter)) aimedAttack(fighter);
    } else if (key.keyCode == kSpace) {
        // Space gives up the rest of this fighter's moves.
        battle->queueLoseAllMoves(fighter.id);
    } else if (isMovementKey(key.keyCode)) {
        const IntVector2 step = stepForKey(SDL_Keycode(key.keyCode));
        const IntVector2 target{fighter.x + step.x, fighter.y + step.y};
        // Inside the field the fighter acts towards the neighbouring cell; a step off the field
        // asks whether to flee.
        if (battle->field.contains(target))
            fighter.actTowardsCell(target, !key.shift, false);
        else
            confirmFlee(fighter);
    } else if (ch == 'm' && member && !key.ctrl) {
        openSpellChooser(fighter);
    }
}

void CombatUIMode::confirmQuitGame() {
    // Escape answers no here; only yes sets leaveGameRequested.
    screen->pushMode(std::make_unique<ConfirmActionBattleUIMode>(*screen, text(kQuitGameQuestionText), false, [](bool yes) {
        if (yes) leaveGameRequested = true;
    }));
}

bool BattleUIView::askToLeave(std::function<void(bool)> answered) {
    // Refuses with false when there is no battle, the end was handled, the engine is busy or
    // another view is on top; otherwise pushes the quit question and returns true.
    if (!battle || impl->endHandled || engine().isBusy() || engine().topView() != this) return false;
    // A question already up is answered first.
    if (dynamic_cast<ConfirmActionBattleUIMode*>(topMode())) return false;
    pushMode(std::make_unique<ConfirmActionBattleUIMode>(*this, text(kQuitGameQuestionText), false,
                                                         [answered = std::move(answered)](bool yes) {
                                                             // The flag is set before answered runs, so answered
                                                             // sees it already raised on yes.
                                                             if (yes) leaveGameRequested = true;
                                                             if (answered) answered(yes);
                                                         }));
    return true;
}

void CombatUIMode::confirmStandDown() {
    Battle* b = battle;
    // On yes every party fighter loses its moves next turn and the active fighter's remaining
    // moves are dropped now.
    screen->pushMode(std::make_unique<ConfirmActionBattleUIMode>(*screen, text(kStandDownQuestionText), false, [b](bool yes) {
        if (!yes) return;
        for (const auto& [slot, f] : b->partyFighters())
            if (f) f->flags |= FighterFlag::LoseMovesNextTurn;
        if (b->activeFighter) b->queueLoseAllMoves(b->activeFighter->id);
    }));
}

void CombatUIMode::confirmComputerControl() {
    Battle* b = battle;
    BattleUIView* s = screen;
    // Two steps: yes opens a key prompt for the kind; Escape closes it without change, and keys
    // other than 'o' and 'd' leave it open.
    screen->pushMode(std::make_unique<ConfirmActionBattleUIMode>(*screen, text(kComputerControlQuestionText), false, [b, s](bool yes) {
        if (!yes) return;
        s->pushMode(std::make_unique<ConfirmActionBattleUIMode>(*s, text(kComputerControlKindText), [b](const KeyboardResult& k) {
            if (k.keyCode == kEscape) return true;
            if (k.character != 'o' && k.character != 'd') return false;
            // 'o' stores 1.0 and 'd' 0.0 for every fighter with a character, even dead or absent
            // ones; only the living get the script, AI control and a target, each service called
            // only when set.
            const double offensive = k.character == 'o' ? 1.0 : 0.0;
            for (const auto& [slot, f] : b->partyFighters()) {
                if (!f || !f->character) continue;
                f->character->setVariableDouble(kQuickCombatOffensiveProperty, offensive);
                if (f->character->deadOrAbsent != 0) continue;
                if (fighterAiServices().giveQuickCombatScript) fighterAiServices().giveQuickCombatScript(*f);
                f->aiControlled = 1;
                f->flags &= ~FighterFlag::AwaitingInput;
                if (fighterAiServices().chooseTarget) fighterAiServices().chooseTarget(*f);
            }
            // Quick combat is switched on and the shared vision rebuilt from scratch for the
            // AI-controlled party.
            b->quickCombat = true;
            if (b->sharedVision) {
                b->sharedVision->clear();
                b->sharedVision->update(*b);
            }
            return true;
        }));
    }));
}

void CombatUIMode::confirmFlee(Fighter& fighter) {
    const std::int32_t id = fighter.id;
    Battle* b = battle;
    // The fighter is looked up by id on yes; if it has left the battle nothing is queued.
    screen->pushMode(std::make_unique<ConfirmActionBattleUIMode>(*screen, text(kFleeQuestionText), false, [b, id](bool yes) {
        if (!yes) return;
        if (Fighter* f = b->findFighter(id)) f->queueAction(std::make_unique<FleeBattleAction>(*f));
    }));
}

void CombatUIMode::throwItem(Fighter& fighter) {
    const Character& c = *fighter.character;
    const Item& rightItem = c.inventory.equipment[kSlotRightHand];
    const Item& leftItem = c.inventory.equipment[kSlotLeftHand];
    // A hand counts only when it holds a throwable item; none, or a conscious enemy next to the
    // fighter, refuses with a message.
    const bool right = !rightItem.empty() && rightItem.isThrowable();
    const bool left = !leftItem.empty() && leftItem.isThrowable();
    if (!right && !left) {
        battle->queueMessage(text(kNothingToThrowText), 1.0);
        return;
    }
    if (!fighter.neighbouringConsciousEnemies().empty()) {
        battle->queueMessage(text(kEnemyTooCloseToThrowText), 1.0);
        return;
    }
    // With both hands throwable the player picks: 'r' throws hand 0, 'l' hand 1; other keys keep
    // the prompt open.
    if (right && left) {
        Battle* b = battle;
        const std::int32_t id = fighter.id;
        screen->pushMode(std::make_unique<ConfirmActionBattleUIMode>(*screen, text(kWhichHandThrowText), [b, id](const KeyboardResult& k) {
            if (k.keyCode == kEscape) return true;
            if (k.character != 'r' && k.character != 'l') return false;
            if (Fighter* f = b->findFighter(id)) f->queueThrowTargeting(k.character == 'r' ? 0 : 1);
            return true;
        }));
        return;
    }
    // With one throwable hand it is used directly: right is 0, left is 1.
    fighter.queueThrowTargeting(right ? 0 : 1);
}

bool CombatUIMode::missileChecks(Fighter& fighter) {
    const Character& c = *fighter.character;
    // The wielded weapon kind selects the ammunition counter and its message; any other kind is
    // refused as no missile weapon.
    const std::int32_t kind = c.wieldedWeaponKind();
    std::int32_t ammunition = 0;
    std::uint32_t noAmmunition = 0;
    switch (kind) {
        case kBowKind: ammunition = c.inventory.arrows; noAmmunition = kNoArrowsText; break;
        case kCrossbowKind: ammunition = c.inventory.bolts; noAmmunition = kNoBoltsText; break;
        case kBlowpipeKind: ammunition = c.inventory.darts; noAmmunition = kNoDartsText; break;
        default:
            battle->queueMessage(text(kNoMissileWeaponText), 1.0);
            return false;
    }
    // The no-ammunition text is formatted with the fighter's display name.
    if (ammunition <= 0) {
        battle->queueMessage(formatString(text(noAmmunition), fighter.displayName(0, true, false)), 1.0);
        return false;
    }
    // Shooting is refused while a conscious enemy stands adjacent, as with throwing.
    if (!fighter.neighbouringConsciousEnemies().empty()) {
        battle->queueMessage(text(kEnemyTooCloseToShootText), 1.0);
        return false;
    }
    return true;
}

void CombatUIMode::fireMissile(Fighter& fighter) { queueMissileShot(*battle, fighter); }

void queueMissileShot(Battle& battle, Fighter& fighter) {
    const Item* weapon = shootingWeapon(*fighter.character);
    // Single-cell targeting with the weapon's range and line-of-fire hint; Escape may cancel, and
    // 'f' confirms like Enter so a second 'f' fires.
    TargetingParams params;
    params.picksCell = true;
    params.shape = TargetShape::SingleCell;
    params.range = weapon ? weapon->rangedAttackRange() : 0;
    params.lineOfFire = true;
    params.cancelAllowed = true;
    params.promptTextId = 0;
    params.confirmKey = 'f';
    IntVector2 start{-1, -1};
    // The cursor starts on the last shot target when it is still in battle, not under Reality
    // Ripple and seen by the active fighter; otherwise {-1, -1} makes targeting start on the
    // shooter.
    if (Fighter* last = battle.findFighter(fighter.lastShotTarget);
        last && last->inBattle() && last->character->effectStrength(kRealityRippleEffectId) == 0 &&
        !last->isUnseenByActiveFighter())
        start = last->cell();
    battle.queueAnimateFighter(fighter.id);
    Battle* b = &battle;
    const std::int32_t id = fighter.id;
    // The callback ignores the result: the chosen cells reach the battle through setTargetCells
    // before it runs, and the fighter is found again by id.
    fighter.queueAction(std::make_unique<TargetingBattleAction>(
        fighter, params,
        [b, id](const TargetingResult&) {
            if (Fighter* f = b->findFighter(id)) f->fireRangedWeapon();
        },
        start));
}

void CombatUIMode::aimedAttack(Fighter& fighter) {
    Battle* b = battle;
    const std::int32_t id = fighter.id;
    screen->pushMode(std::make_unique<ConfirmActionBattleUIMode>(
        *screen, text(kAimPromptText), text(kAimPromptExtraText), [b, id](const KeyboardResult& k) {
            if (k.keyCode == kEscape) return true;
            Fighter* f = b->findFighter(id);
            if (!f) return true;
            // 'b', 'h', 'l' and 'g' set aimedLocation 1 to 4; another key leaves it as it was, and
            // while it is below 1 the prompt stays up.
            switch (k.character) {
                case 'b': f->aimedLocation = 1; break;
                case 'h': f->aimedLocation = 2; break;
                case 'l': f->aimedLocation = 3; break;
                case 'g': f->aimedLocation = 4; break;
                default: break;
            }
            if (f->aimedLocation < 1) return false;
            // The right hand's weapon kind decides: shooting kinds queue a missile shot, anything
            // else queues attack targeting.
            const Item* right = f->character ? weaponInHand(*f->character, kSlotRightHand) : nullptr;
            const std::int32_t kind = right ? right->weaponKind() : 0;
            // Both queue an action: the target choice opens when the turn cycle runs it,
            // after this prompt is gone.
            if (kind == kBowKind || kind == kCrossbowKind || kind == kBlowpipeKind) {
                queueMissileShot(*b, *f);
            } else {
                b->queueAttackTargetingForCurrent();
            }
            return true;
        }));
}

void CombatUIMode::openSpellChooser(Fighter& fighter) {
    // No spells in arena battles; the message is queued and nothing opens.
    if (battle->arenaBattle) {
        battle->queueMessage(text(kNoSpellsInArenaText), 1.0);
        return;
    }
    Character& c = *fighter.character;
    getParty().setActiveMember(c);
    // At least one known spell must exist in the spell database, else a message naming the
    // character is shown.
    bool any = false;
    for (const std::uint32_t id : c.knownSpells)
        if (SpellDatabase::instance().contains(id)) any = true;
    if (!any) {
        battle->queueMessage(formatString(text(kNoSpellsText), c.name), 1.0);
        return;
    }
    SelectSpellParams params;
    params.engine = &screen->engine();
    params.character = &c;
    params.mode = kSelectSpellCast;
    Character* caster = &c;
    // Cancelling does nothing; otherwise the chosen power level is stored on the caster, the spell
    // cast, and its id recorded as the last spell cast.
    params.callback = [caster](const SelectSpellResult& r) {
        if (r.cancelled) return;
        caster->setVariableDouble(kSpellPowerLevelProperty, double(r.powerLevel));
        // The cast comes first (mana, roll, turn); a spell aimed at a cell asks for its
        // target only once it succeeded, and backing out of that choice casts nothing.
        castSpell(caster, r.spellId, r.powerLevel, false);
        caster->setVariableUInt(kLastSpellCastProperty, r.spellId);
    };
    screen->engine().pushView(std::make_unique<SelectSpellView>(params));
}

// --- targeting ----------------------------------------------------------------------------

const char* targetCursorSpriteName(TargetShape shape, IntVector2* offset) {
    *offset = {0, 0};
    // Offsets put the cursor cell inside the larger sprites: 3x3 shifts back one cell (32 pixels),
    // 6x6 three cells (96). Adjacent gives an empty name, so no sprite is loaded.
    switch (shape) {
        case TargetShape::SingleCell:
        case TargetShape::Direction: return "Battle1/Cursor_1x1";
        case TargetShape::Area3x3: *offset = {-32, -32}; return "Battle1/Cursor_3x3";
        case TargetShape::Area6x6: *offset = {-96, -96}; return "Battle1/Cursor_6x6";
        case TargetShape::Adjacent: break;
    }
    return "";
}

TargetingBattleUIViewMode::TargetingBattleUIViewMode(TargetingModeParams p)
    : BattleUIMode(p.screen ? p.screen->battle : nullptr), impl(std::make_unique<Impl>()) {
    impl->params = p.params;
    impl->source = p.source;
    impl->callback = std::move(p.callback);
    impl->screen = p.screen;
    // The start cell is used unless its x is -1; then the source's cell, or (0, 0) without a
    // source. Facing comes from the source, else 2.
    impl->cursor = p.startCell.x != -1 ? p.startCell : (p.source ? p.source->cell() : IntVector2{0, 0});
    impl->facing = p.source ? p.source->facing : 2;
    const char* spriteName = targetCursorSpriteName(impl->params.shape, &impl->spriteOffset);
    // The sprite is looked up only for a non-empty name and a screen; when the lookup throws, the
    // default SpriteDef is kept.
    if (*spriteName && p.screen) {
        try {
            impl->cursorSprite = p.screen->engine().platform().sprite(spriteName);
        } catch (const std::exception&) {
            impl->cursorSprite = SpriteDef{};  // no cursor picture: the choice still works
        }
    }
}

TargetingBattleUIViewMode::~TargetingBattleUIViewMode() = default;

void TargetingBattleUIViewMode::enter() {
    // Centres the map on the starting cursor and writes the first prompt.
    if (battle && battle->mapView) battle->mapView->centerOn(impl->cursor);
    updatePrompt();
}

void TargetingBattleUIViewMode::leave() {
    if (impl->screen) impl->screen->mainMessageLabel().setText("");
}

std::vector<IntVector2> TargetingBattleUIViewMode::resultCells() const {
    // The cells the shape covers around the cursor, using the current facing for direction shapes.
    return targetShapeCells(impl->params.shape, impl->cursor, impl->facing);
}

void TargetingBattleUIViewMode::finishWith(std::vector<IntVector2> cells) {
    // Cells reach the battle first; callback and screen are copied before popMode destroys this
    // mode, and the callback runs last without touching members.
    handOver(battle, cells);
    TargetingCallback callback = impl->callback;
    BattleUIView* screen = impl->screen;
    if (screen) screen->popMode();  // destroys this mode
    TargetingResult result;
    result.cells = std::move(cells);
    if (callback) callback(result);
}

void TargetingBattleUIViewMode::onKey(const KeyboardResult& key) {
    const TargetingParams& p = impl->params;
    if (isMovementKey(key.keyCode)) {
        const IntVector2 step = stepForKey(SDL_Keycode(key.keyCode));
        const IntVector2 next{impl->cursor.x + step.x, impl->cursor.y + step.y};
        if (!battle || !battle->field.contains(next)) return;
        // Adjacent shapes finish at once with the neighbouring cell; other shapes move the cursor,
        // recentre and refresh the prompt. Steps off the field are ignored.
        if (p.shape == TargetShape::Adjacent) {
            finishWith({next});
            return;
        }
        if (battle->mapView) battle->mapView->centerOn(next);
        impl->cursor = next;
        updatePrompt();
        return;
    }
    if (key.keyCode == kEscape) {
        // With cancelling allowed Escape finishes with the single cell (-1, -1); otherwise Escape
        // does nothing.
        if (p.cancelAllowed) finishWith({{-1, -1}});
        return;
    }
    if (p.shape == TargetShape::Direction) {
        // Direction shapes rotate their facing with ',' and '.'.
        if (key.keyCode == ',') impl->facing = rotateDirectionCounterClockwise(impl->facing);
        if (key.keyCode == '.') impl->facing = rotateDirectionClockwise(impl->facing);
    }
    const bool confirm = key.keyCode == kEnter || key.keyCode == kKeypadEnter || key.keyCode == kSpace ||
                         (p.confirmKey != 0 && key.character == p.confirmKey);
    if (!confirm) return;
    // For direction shapes Space rotates counter-clockwise instead of confirming.
    if (p.shape == TargetShape::Direction && key.keyCode == kSpace) {
        impl->facing = rotateDirectionCounterClockwise(impl->facing);
        return;
    }
    // Adjacent shapes never confirm by key; only a movement key chooses their cell.
    if (p.shape == TargetShape::Adjacent) return;
    // Only a target nearer than the range is taken; the prompt says "Out of range!"
    // wherever a confirmation is refused for the distance.
    if (p.range != INT_MAX && impl->source) {
        // Distance is measured from the source's position; without a source no range test is made.
        const std::int64_t dx = impl->cursor.x - impl->source->x, dy = impl->cursor.y - impl->source->y;
        if (!withinRange(dx, dy, p.range)) return;
    }
    finishWith(resultCells());
}

void TargetingBattleUIViewMode::updatePrompt() {
    if (!impl->screen) return;
    const TargetingParams& p = impl->params;
    // The text is chosen in order: explicit text id, direction hint, out of range, line-of-fire
    // form, plain distance. Without a source distances are from the cursor itself, so 0.
    const IntVector2 from = impl->source ? impl->source->cell() : impl->cursor;
    const std::int64_t dx = impl->cursor.x - from.x, dy = impl->cursor.y - from.y;
    std::string prompt;
    if (p.promptTextId != 0)
        prompt = text(p.promptTextId);
    else if (p.shape == TargetShape::Direction)
        prompt = "Choose target. Press SPACE to change direction.";
    else if (p.range != INT_MAX && !withinRange(dx, dy, p.range))
        prompt = "Out of range!";
    else if (p.lineOfFire)
        prompt = "Choose target (%DistanceAndLineOfFire)";
    else
        prompt = "Choose target (%Distance)";
    // Rounded Euclidean distance: offset (3, 4) gives 5, (1, 1) gives 1.41, rounded to 1.
    const auto distance = std::int32_t(std::roundf(std::sqrt(float(dx * dx + dy * dy))));
    // The longer token is replaced first because "%Distance" is its prefix and would otherwise
    // match inside it.
    static constexpr std::string_view kLineToken = "%DistanceAndLineOfFire";
    if (const auto at = prompt.find(kLineToken); at != std::string::npos) {
        // The line of fire is traced from the source (or cursor) to the cursor; without a battle
        // the text reports no line of fire.
        const bool clear = battle && battle->field.traceLineOfFire(from, impl->cursor, nullptr);
        prompt.replace(at, kLineToken.size(),
                       formatString(clear ? "Distance: %d" : "Distance: %d, no line of fire!", distance));
    }
    static constexpr std::string_view kDistanceToken = "%Distance";
    if (const auto at = prompt.find(kDistanceToken); at != std::string::npos)
        prompt.replace(at, kDistanceToken.size(), formatString("Distance: %d", distance));
    impl->screen->mainMessageLabel().setText(prompt);
}

void TargetingBattleUIViewMode::drawOverlay(UICanvas& target) {
    // Nothing is drawn while the sprite's textureIndex is 0 or screen, battle or map view is
    // missing.
    if (impl->cursorSprite.textureIndex == 0 || !impl->screen || !battle || !battle->mapView) return;
    UIPlatform& content = impl->screen->engine().platform();
    const IntVector2 tl = battle->mapView->camera.topLeft;
    auto at = [&](IntVector2 cell) {
        return IntVector2{(cell.x - tl.x) * 32 + impl->spriteOffset.x, (cell.y - tl.y) * 32 + impl->spriteOffset.y};
    };
    Texture& sheet = content.spriteTexture(impl->cursorSprite.textureIndex);
    // Direction shapes draw one sprite per covered cell; other shapes draw one at the cursor,
    // shifted by the sprite offset.
    const auto cells = impl->params.shape == TargetShape::Direction ? resultCells() : std::vector<IntVector2>{impl->cursor};
    for (const IntVector2 c : cells) target.drawSprite(sheet, SpriteDrawParams::region(impl->cursorSprite.rect(), at(c)));
}

void TargetingBattleUIViewMode::drawInfo(UICanvas& target) {
    // Info only for single-cell shapes, hidden when the source is blind or the fighter is unseen
    // by the active fighter.
    if (impl->params.shape != TargetShape::SingleCell || !battle || !impl->screen) return;
    Fighter* f = battle->fighterAt(impl->cursor);
    if (!f) return;
    if (impl->source && impl->source->character && impl->source->character->effectStrength(kBlindnessEffectId) != 0) return;
    if (f->isUnseenByActiveFighter()) return;
    drawFighterInfo(*battle, *f, target, impl->screen->engine().platform());
}

}  // namespace drav
