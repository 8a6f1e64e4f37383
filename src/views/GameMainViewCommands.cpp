// The exploration screen's commands, input modes, prompts, resting and the turn with
// its world events.
#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/BattleStart.h"
#include "bindings/ScriptServices.h"
#include "core/Directions.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "core/PathFinder.h"
#include "core/Paths.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Version.h"
#include "render/Window.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/widgets/UIGameView.h"
#include "views/widgets/UIPartyWidgets.h"
#include "views/ActiveQuestsView.h"
#include "views/AutomapView.h"
#include "views/CharacterNameViews.h"
#include "views/CharacterSkillsView.h"
#include "views/CharacterStatsView.h"
#include "views/ChooseCombatTacticView.h"
#include "views/GameMainView.h"
#include "views/GameOptionsView.h"
#include "views/HelpView.h"
#include "views/SelectSpellView.h"
#include "views/InventoryView.h"
#include "world/ConversationService.h"
#include "world/BlockDefinitions.h"
#include "world/EnemyGroups.h"
#include "world/GameTime.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyBump.h"
#include "world/PartyStep.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"
#include "world/Shops.h"
#include "world/Stairs.h"
#include "world/World.h"
#include "world/ShipTravel.h"
#include "world/WorldActions.h"
#include "world/WorldEvent.h"
#include "world/WorldIds.h"

namespace drav {

namespace {

// Looks the id up in the game's string table and hands back whatever text pointer the table gives
// for it.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Messages of the message line follow each other with a blank only; a reason from
// the system ("... for writing") ends without a full stop and would run into the next.
std::string asSentence(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    // A full stop is added only when the trimmed text ends in something other than '.', '!' or
    // '?'. For example, "Cannot open file for writing  " loses its two trailing blanks and becomes
    // "Cannot open file for writing.", while "Saved!" stays as it is and an empty string stays
    // empty.
    if (!s.empty() && s.back() != '.' && s.back() != '!' && s.back() != '?') s += '.';
    return s;
}

PartyData& party() { return getParty(); }

// The party counts as a single character when slot 1 holds the empty-slot name. While that holds,
// the member-selection keys and panel clicks leave the selection alone.
bool isPartyOfOne() { return party().member(1).name == kEmptySlotName; }

// The selected slot is read straight from the party's members, with no range check. Callers
// compare it against 0 and 7, or against kPartySlotCount.
std::int32_t selectedSlot() { return party().members->activeMember; }

// Writes the slot unchecked. The callers pass 0 to 7, or a saved slot that may be -1 when nothing
// was selected before a member prompt.
void selectSlot(std::int32_t slot) { party().members->activeMember = slot; }

// The definition of a block id, or null for an id the table lacks.
const BlockDefinition* blockDefinitionOf(std::int32_t id) {
    const BlockDefinitions& defs = getBlockDefinitions();
    // The table is asked whether it holds the id before it is indexed, so ids that are negative or
    // past the end give null instead of a read out of range.
    return defs.contains(id) ? &defs[std::size_t(id)] : nullptr;
}

// Return on the main keyboard and Enter on the keypad are treated the same everywhere the screen
// accepts a confirmation.
bool isReturnKey(std::int32_t k) { return k == SDLK_RETURN || k == SDLK_KP_ENTER; }

// Keys that only change what other keys mean (Shift, Ctrl, Alt, the system key) or
// toggle a lock: pressed on their own they are no command, and answering them with
// "Unknown command" would greet every capital letter and every Num Lock.
bool isModifierOrLockKey(std::int32_t k) {
    switch (k) {
        case SDLK_LCTRL:
        case SDLK_RCTRL:
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
        case SDLK_LALT:
        case SDLK_RALT:
        case SDLK_LGUI:
        case SDLK_RGUI:
        case SDLK_MODE:
        case SDLK_NUMLOCKCLEAR:
        case SDLK_CAPSLOCK:
        case SDLK_SCROLLLOCK:
            return true;
        default:
            return false;
    }
}

// The current level's rules entry, or null.
const LevelInfo* currentLevelInfo() {
    // Without a level there are no level rules to ask (and no table need be read).
    if (currentLevelId < 0 || !hasWorld() || !getWorld().level) return nullptr;
    // The id is known to be non-negative here, so the cast to unsigned keeps its value. The rules
    // table may still have no entry for it, and then the result is null.
    return getLevelInfos().find(static_cast<std::uint32_t>(currentLevelId));
}

bool currentLevelIsLargeScale() {
    const LevelInfo* info = currentLevelInfo();
    // A level without a rules entry counts as small-scale. That matters because small-scale levels
    // refuse rests and interrupt them while a hostile group is in view.
    return info && info->largeScale;
}

// The group of an event: a slot of the level, or the encounter group made up for a
// random encounter (which lives outside the slots).
CreatureGroup* resolveCurrentGroup(const CreatureGroupRef& ref) { return resolveWorldGroup(ref); }

const CreatureType* creatureTypeOf(std::int32_t type) {
    // Out-of-range type numbers give null before the creature table is touched.
    if (!isCreatureType(type)) return nullptr;
    try {
        // If CreatureDatabase::instance() throws, the exception becomes a null result here. The
        // encounter prompt then falls back to the group's own name and offers no chat.
        CreatureDatabase::instance();
    } catch (const std::exception&) {
        return nullptr;
    }
    // Only reached after both checks, so the index is a valid creature type.
    return &creatureTypes[static_cast<std::size_t>(type)];
}

// A message waiting in the log with either flag ends a rest.
bool logHoldsFlaggedMessage() {
    // Every message still in the log is checked. A single one with a hint trigger or a
    // wait-for-key flag is enough to stop a rest on the next turn.
    for (const MessageLog::Message& m : MessageLog::instance().messages())
        if (m.hintTrigger || m.waitForKey) return true;
    return false;
}

// The hired characters still with the party (a dismissed or unpaid one is marked dead).
std::vector<Character*> hiredMercenaries() {
    std::vector<Character*> out;
    // Null entries are skipped, as are characters whose deadOrAbsent is nonzero, which is how
    // payMercenary marks a dismissed or unpaid hire.
    for (const auto& c : party().hiredCharacters())
        if (c && c->deadOrAbsent == 0) out.push_back(c.get());
    return out;
}

std::uint32_t lastPayment(const Character& c) {
    const double v = c.propertyValue(kMercenaryLastPaidProperty);
    // Written as !(v > 0.0) so that zero, negative values and NaN all read as "never paid". A
    // mercenary with no payment is therefore asked for wages as soon as the party's time reaches
    // one day.
    if (!(v > 0.0)) return 0;
    // Values too large for 32 bits are clamped to all ones. Anything else is truncated, so 86400.9
    // reads as 86400.
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(v);
}

std::int32_t dailyWage(const Character& c) {
    const double v = c.propertyValue(kMercenaryWageProperty);
    // Zero, negative or NaN wages read as 0 coins a day.
    if (!(v > 0.0)) return 0;
    // Clamped to the largest 32-bit signed value before truncation, so a huge stored wage cannot
    // overflow the conversion.
    return v >= 2147483647.0 ? 2147483647 : static_cast<std::int32_t>(v);
}

// The screen whose hooks the world code currently uses.
GameMainView* hookOwner = nullptr;

}  // namespace

// --- hooks ------------------------------------------------------------------------------

void GameMainView::installWorldHooks() {
    // Records which screen installed the hooks, so that removeWorldHooks run for an older screen
    // cannot clear the hooks of a newer one.
    hookOwner = this;
    // The world's yes/no questions get only an action for "yes". A "no" simply closes the prompt
    // and nothing runs.
    setYesNoPrompt([this](const std::string& question, bool defaultYes, std::function<void()> onYes) {
        askYesNo(question.c_str(), defaultYes, [onYes = std::move(onYes)](bool yes) {
            if (yes && onYes) onYes();
        });
    });
    // Recentres the map view and then recomputes the level's field of view from the party's
    // current cell. The level may be absent, and then only the recentring happens.
    setMapRefresh([this] {
        mapView->centerOnParty();
        if (Level* level = getWorld().level.get()) level->updateFieldOfView(partyCell);
    });
    // The look command names the items on the party's cell until the text, measured in
    // the message line's font, runs past three window widths.
    setMessageLineFits([this](const std::string& text) {
        // Uses the "MainFont" of the engine's platform and the current window width, so the limit
        // follows window resizes.
        return uiTextWidth(engine().platform().font("MainFont"), text) <= 3 * engine().windowSize().x;
    });
    // Spells cast outside battle ask here whom they go to, open the caster's inventory
    // for the item an item spell works on, and the map for gate travel's destination.
    // The spell is cast once its screen is open; what the player picks there is the
    // spell's effect.
    spellCastingServices().chooseMember = [this](const std::string& prompt, std::function<bool(unsigned)> test,
                                                 std::function<void(bool, unsigned)> choice) {
        // A spell's member choice is always cancelable with Escape.
        askChooseMember(true, prompt, std::move(test), std::move(choice));
    };
    // The integer argument is ignored.
    spellCastingServices().chooseItem = [this](Character& caster, std::uint32_t spellId, int, SpellDone done) {
        openInventoryForItemSpell(engine(), caster, spellId);
        // done(true) is reported as soon as the inventory view has been pushed, not when an item
        // is picked.
        if (done) done(true);
    };
    spellCastingServices().gateTravel = [this](SpellDone done) {
        const bool opened = startGateTravel(engine());
        // The spell is told whether the gate-travel map could be opened.
        if (done) done(opened);
    };
    lua::ScriptScreenServices& scripts = lua::scriptScreenServices();
    scripts.askYesNo = [this](const std::string& question, std::function<void(bool)> answer) {
        // Script questions always default to "no", so Space or Return answers them negatively.
        askYesNo(question.c_str(), false, std::move(answer));
    };
    scripts.askChooseMember = [this](bool cancelable, const std::string& prompt, std::function<bool(unsigned)> test,
                                     std::function<void(bool, unsigned)> choice) {
        askChooseMember(cancelable, prompt, std::move(test), std::move(choice));
    };
    // A script's item choice: the active member's inventory asks for the item.
    scripts.chooseItem = [this](std::uint32_t promptTextId, std::function<bool(const lua::LuaItemWrapper&)> chosen) {
        Character* member = selectedCharacter();
        // With no member selected the request is dropped and the script's callback is never
        // called.
        if (!member) return;
        InventoryViewParams params;
        params.character = member;
        params.listKind = kListScripted;
        params.promptTextId = promptTextId;
        params.callback = std::move(chosen);
        openInventoryView(engine(), params);
    };
}

void GameMainView::removeWorldHooks(GameMainView* screen) {
    // Hooks installed by another screen, or already cleared, are left untouched.
    if (hookOwner != screen) return;
    hookOwner = nullptr;
    setYesNoPrompt(nullptr);
    setMapRefresh(nullptr);
    setMessageLineFits(nullptr);
    spellCastingServices().chooseMember = nullptr;
    spellCastingServices().chooseItem = nullptr;
    spellCastingServices().gateTravel = nullptr;
    // Every script screen service is reset at once by assigning a default-constructed set, rather
    // than being cleared one by one.
    lua::scriptScreenServices() = lua::ScriptScreenServices{};
}

bool GameMainView::deadCheck() {
    Character* member = selectedCharacter();
    // A missing member counts as dead too. In that case the message is formatted with an empty
    // name.
    if (member && member->deadOrAbsent == 0) return false;
    showMessage(formatString(text(kMainDeadActorText), member ? member->name : std::string()));
    return true;
}

// --- prompts ----------------------------------------------------------------------------

void GameMainView::askDirection(const char* prompt, DirectionFactory factory) {
    // The prompt goes through the message buffer so that it joins any messages already waiting,
    // and the whole buffer becomes the message line.
    showMessage(prompt ? prompt : "");
    setMessageLine(flushMessageBuffer().c_str());
    modeState->mode = Mode::AskDirection;
    modeState->directionFactory = std::move(factory);
    // Cursor mode 1 shows the map cursor so the player can click a neighbouring cell.
    // answerDirection and Escape both set it back to 0.
    mapView->state.cursorMode = 1;
}

void GameMainView::askYesNo(const char* question, bool defaultYes, std::function<void(bool)> callback) {
    showMessage(question ? question : "");
    setMessageLine(flushMessageBuffer().c_str());
    modeState->mode = Mode::YesNo;
    modeState->yesNoCallback = std::move(callback);
    // Stored as "default is no", which Space and Return read when they answer the question.
    modeState->defaultNo = !defaultYes;
}

bool GameMainView::askToLeave(std::function<void(bool)> answered) {
    // A message waiting for its key is passed over; a rest, a prompt or a choice
    // in progress is not interrupted.
    const Mode mode = modeState->mode;
    // Only the plain modes, the turn in progress and the wait for a message key allow the
    // question. Every prompt, member choice, rest and encounter answers false.
    if (mode != Mode::Normal && mode != Mode::RunTurn && mode != Mode::WaitForKey) return false;
    // A busy engine, or any other screen on top, also refuses, because the question would appear
    // under that screen.
    if (engine().isBusy() || engine().topView() != this) return false;
    askYesNo(text(kMainQuitQuestionText), false, [answered = std::move(answered)](bool yes) {
        // The leave request is set before the caller hears the answer, so the caller already sees
        // the game leaving when it is told "yes".
        if (yes) leaveGameRequested = true;
        if (answered) answered(yes);
    });
    return true;
}

namespace {

// While a member is asked for, the chosen member's panel pulses: the number keys, the
// arrows and the clicks move the pulse, so the player sees whom Enter will take.
void setChooseHighlight(GameMainView& view, bool on) {
    for (std::int32_t i = 0; i < GameMainView::kPartyPanelCount; ++i) {
        view.chooseHighlight[i] = on;
        // Panels that are not built are skipped. Highlight mode 1 makes a panel pulse and 0 stops
        // it.
        if (view.partyPanels[i]) view.partyPanels[i]->highlightMode = on ? 1 : 0;
    }
}

}  // namespace

void GameMainView::askChooseMember(bool cancelable, const std::string& prompt, std::function<bool(unsigned)> test,
                                   std::function<void(bool, unsigned)> choice) {
    showMessage(prompt);
    setMessageLine(flushMessageBuffer().c_str());
    setChooseHighlight(*this, true);
    modeState->mode = Mode::ChooseMember;
    modeState->cancelable = cancelable;
    modeState->memberTest = std::move(test);
    modeState->memberChoice = std::move(choice);
    const std::int32_t slot = selectedSlot();
    // Remembers the selection from before the prompt so it can be restored when the prompt ends. A
    // slot outside 0 to kPartySlotCount-1 is saved as -1.
    modeState->savedSlot = slot >= 0 && slot < kPartySlotCount ? slot : -1;
}

void GameMainView::answerDirection(IntVector2 offset) {
    // Turns the offset into an absolute map cell next to the party; that cell is what the factory
    // receives.
    const IntVector2 target{partyCell.x + offset.x, partyCell.y + offset.y};
    // The factory is copied out first, so it stays alive if calling it opens another prompt that
    // replaces the stored one.
    DirectionFactory factory = modeState->directionFactory;
    // The mode becomes RunTurn before the action is built. onKeyDown or onClick then runs the turn
    // that performs the pushed action.
    modeState->mode = Mode::RunTurn;
    mapView->state.cursorMode = 0;
    if (factory)
        if (std::unique_ptr<WorldAction> action = factory(target)) getWorld().pushAction(std::move(action));
}

// --- keys and clicks --------------------------------------------------------------------

void GameMainView::onKeyDown(const KeyboardResult& key) {
    // The base view sees the key first, before any mode-specific handling.
    UIView::onKeyDown(key);
    bool evaded = false;
    keyInMode(key, evaded);
    // After a successful evade no turn runs for this key, leaving the evasion message for a later
    // turn. A busy engine also postpones the turn, because a screen opened by the key is now on
    // top.
    if (!evaded && modeState->mode == Mode::RunTurn && !engine().isBusy()) processTurn();
}

void GameMainView::keyInMode(const KeyboardResult& key, bool& evaded) {
    ModeState& m = *modeState;
    const char c = key.character;
    const std::int32_t k = key.keyCode;
    switch (m.mode) {
        case Mode::WaitForKey:
            // Only Return, keypad Enter or Space dismiss a waiting message. onKeyDown then runs
            // the next turn, which shows the remaining messages or events.
            if (isReturnKey(k) || k == SDLK_SPACE) m.mode = Mode::RunTurn;
            break;
        case Mode::AskRestHours:
            if (k == SDLK_ESCAPE) {
                setMessageLine("");
                m.mode = Mode::Normal;
            } else if (c >= '1' && c <= '9') {
                // Each digit rests that many hours from now. For example, at game time 1000 the
                // key '3' sets the target to 1000 + 3 × 3600 = 11800.
                m.restTarget = party().time + std::uint32_t(c - '0') * 3600u;
                m.restHours = c - '0';
                startRest(Mode::RestUntilTime);
            }
            break;
        case Mode::Normal:
            // Modifier and lock keys pressed alone are ignored. The mode stays Normal, so no turn
            // runs either.
            if (isModifierOrLockKey(k)) break;
            handleCommandKey(key);
            break;
        case Mode::ChooseMember:
            chooseMemberKey(key);
            break;
        case Mode::YesNo: {
            bool answer = false;
            // Only a lower-case 'y' or 'n' answers directly. Any key that matches none of these
            // branches leaves the question open.
            if (c == 'y') answer = true;
            else if (c == 'n') answer = false;
            else if (k == SDLK_SPACE || isReturnKey(k)) answer = !m.defaultNo;
            // Escape always refuses: it must never agree to a question.
            else if (k == SDLK_ESCAPE) answer = false;
            else break;
            // The mode is reset before the callback runs, so a callback that opens another prompt
            // keeps that prompt's mode. The copy keeps the callback alive even if that new prompt
            // overwrites yesNoCallback.
            m.mode = Mode::RunTurn;
            std::function<void(bool)> callback = m.yesNoCallback;
            if (callback) callback(answer);
            break;
        }
        case Mode::AskDirection:
            if (k == SDLK_ESCAPE) {
                m.mode = Mode::Normal;
                setMessageLine("");
                mapView->state.cursorMode = 0;
            } else {
                // stepForKey gives a zero offset for keys that are not directions.
                const IntVector2 offset = stepForKey(k);
                if (offset.x != 0 || offset.y != 0) answerDirection(offset);
                // Any other key would otherwise vanish without a word while the
                // prompt stays open.
                else if (!isModifierOrLockKey(k)) setMessageLine(text(kMainDirectionHintText));
            }
            break;
        case Mode::Encounter:
            // Keys other than the offered letters leave the encounter prompt open.
            encounterKey(c, evaded);
            break;
        default:
            break;
    }
}

void GameMainView::chooseMemberKey(const KeyboardResult& key) {
    ModeState& m = *modeState;
    const char c = key.character;
    const std::int32_t k = key.keyCode;
    const std::int32_t slot = selectedSlot();
    // With a single character the movement keys do nothing, but Return, Space and Escape still
    // answer the prompt.
    const bool single = isPartyOfOne();
    const auto finish = [&](bool chosen, unsigned which) {
        m.mode = Mode::RunTurn;
        setChooseHighlight(*this, false);
        // The selection from before the prompt is restored before the choice callback runs, so the
        // callback sees the party as it was.
        selectSlot(m.savedSlot);
        std::function<void(bool, unsigned)> choice = m.memberChoice;
        if (choice) choice(chosen, which);
    };
    if (c == ',' || k == SDLK_KP_4 || k == SDLK_LEFT) {
        // Left wraps around the eight panels: slot 0 goes to 7.
        if (!single) selectSlot(slot <= 0 ? 7 : slot - 1);
    } else if (c == '.' || k == SDLK_KP_6 || k == SDLK_RIGHT) {
        // Right wraps too: slot 7 goes back to 0.
        if (!single) selectSlot(slot >= 7 ? 0 : slot + 1);
    } else if (c >= '1' && c <= '8') {
        if (!single) selectSlot(c - '1');
    } else if (k == SDLK_DOWN || k == SDLK_KP_2) {
        // Down switches between the two rows of four panels. Slot 2 goes to 6, and slot 6 goes
        // back to 2 because 6 + 4 is not below 8.
        if (!single) selectSlot(slot + 4 < 8 ? slot + 4 : slot - 4);
    } else if (k == SDLK_UP || k == SDLK_KP_8) {
        // Up mirrors Down: slot 1 goes to 5 and slot 5 goes to 1.
        if (!single) selectSlot(slot - 4 >= 0 ? slot - 4 : slot + 4);
    } else if (isReturnKey(k) || k == SDLK_SPACE) {
        // A slot that the test rejects is simply not taken. The prompt stays open and the pulse
        // stays on.
        if (slot >= 0 && m.memberTest && m.memberTest(unsigned(slot))) finish(true, unsigned(slot));
    } else if (k == SDLK_ESCAPE && m.cancelable) {
        // A cancelled choice reports false together with the saved slot. A prompt that is not
        // cancelable ignores Escape altogether.
        finish(false, unsigned(m.savedSlot));
    }
}

void GameMainView::onClick(const UIClickEvent& click) {
    ModeState& m = *modeState;
    // In a member choice a panel click only moves the pulse; Return or Space still has to confirm
    // the choice.
    if (m.mode == Mode::Normal || m.mode == Mode::ChooseMember) {
        for (std::int32_t i = 0; i < kPartyPanelCount; ++i)
            if (click.component == partyPanels[i].get()) {
                if (!isPartyOfOne()) selectSlot(i);
                return;
            }
    }
    // Clicks on any other component are ignored.
    if (click.component != mapView.get()) return;
    if (m.mode == Mode::WaitForKey) {
        // A player who is shown "(space)" often clicks the map instead: the click reads
        // on as the key does, and does not walk the party as well.
        m.mode = Mode::RunTurn;
        // A busy engine postpones the turn, as it does for keys.
        if (!engine().isBusy()) processTurn();
    } else if (m.mode == Mode::Normal) {
        const Rect visible = mapView->visibleTileRect();
        // The click's pixel position inside the map is divided by the cell size and offset by the
        // first visible cell. Assuming a cell size of 32, a click at x 70 with the visible area
        // starting at column 10 walks toward column 12.
        walkToward({visible.x + click.x / kMapCellSize, visible.y + click.y / kMapCellSize});
    } else if (m.mode == Mode::AskDirection) {
        mapView->updateCursorTile();
        // updateCursorTile first moves the cursor to the clicked cell, then the offset from the
        // party is taken.
        const IntVector2 d{mapView->state.cursorCell.x - partyCell.x, mapView->state.cursorCell.y - partyCell.y};
        const std::int32_t d2 = d.x * d.x + d.y * d.y;
        // A squared distance of 1 or 2 means one of the eight neighbouring cells. Clicks on the
        // party's own cell or further away are ignored and the prompt stays open.
        if (d2 > 0 && d2 <= 2) answerDirection(d);
    }
}

// --- encounters -------------------------------------------------------------------------

void GameMainView::showEncounter(const CreatureGroupRef& ref) {
    CreatureGroup* group = resolveCurrentGroup(ref);
    // A group that can no longer be resolved leaves the mode unchanged and shows no prompt.
    if (!group) return;  // the group is gone: nothing to meet
    ModeState& m = *modeState;
    m.encounterGroup = ref;
    m.mode = Mode::Encounter;
    const CreatureType* type = creatureTypeOf(group->representativeType);
    // Chat is offered only for a known creature type that has a conversation.
    m.encounterCanChat = type && !type->conversation.empty();
    // The group is described with the plural name when it has more than one member and its first
    // two member entries are equal. Otherwise the indefinite singular name is used.
    const bool asGroup = group->memberCount > 1 && group->members[0] == group->members[1];
    std::string name = type ? (asGroup ? type->pluralName : type->indefiniteName) : std::string();
    // Falls back to the group's own name when the type is unknown or its name is empty.
    if (name.empty()) name = group->name();
    const char* format = asGroup ? (m.encounterCanChat
                                        ? "You encounter a group of %s. Do you wish to (c)hat, (f)ight or (e)vade?"
                                        : "You encounter a group of %s. Do you wish to (f)ight or (e)vade?")
                                 : (m.encounterCanChat ? "You encounter %s. Do you wish to (c)hat, (f)ight or (e)vade?"
                                                       : "You encounter %s. Do you wish to (f)ight or (e)vade?");
    showMessage(formatString(format, name));
    setMessageLine(flushMessageBuffer().c_str());
}

void GameMainView::encounterKey(char c, bool& evaded) {
    ModeState& m = *modeState;
    // The reference is copied so that fight() still has it after the mode changes.
    const CreatureGroupRef ref = m.encounterGroup;
    const auto fight = [&] {
        m.mode = Mode::RunTurn;
        if (resolveCurrentGroup(ref))
            postGroupBattleEvent(ref.slot, ref.id, false, false, isPartyInDaylight() ? 0 : 1);
    };
    if (c == 'e') {
        CreatureGroup* group = resolveCurrentGroup(ref);
        // Only hunter groups can stop an evasion, either on a one-in-ten roll or when they cannot
        // be evaded at all. Any other hostility, or a group that no longer resolves, always lets
        // the party get away.
        const bool fails = group && group->hostility == kGroupHunter && (std::rand() % 10 == 0 || group->cannotEvade());
        if (!fails) {
            MessageLog::instance().add(text(kEvadeSuccessText), false, false);
            m.mode = Mode::RunTurn;
            // The flag tells onKeyDown to skip the turn for this key.
            evaded = true;
        } else {
            MessageLog::instance().add("You fail to get away!", true, true);
            fight();
        }
    } else if (c == 'f') {
        fight();
    } else if (c == 'c' && m.encounterCanChat) {
        // A conversation is posted only for a group that still resolves. The prompt closes either
        // way.
        if (resolveCurrentGroup(ref)) postConversationEvent(ref.slot, ref.id, 1);
        m.mode = Mode::RunTurn;
    }
}

// --- resting ----------------------------------------------------------------------------

void GameMainView::startRest(Mode mode) {
    ModeState& m = *modeState;
    m.restClock.start();
    // The global resting flag is what processTurn and other code clear to end the rest. The mode
    // and the resting field follow it.
    partyResting = true;
    m.restRealSeconds = 0.0;
    m.restSecondsGranted = 0;
    m.resting = true;
    m.mode = mode;
}

void GameMainView::startRestUntilHealed(bool yes) {
    // A "no" leaves things as they are. The yes/no prompt has already set the mode to RunTurn.
    if (yes) startRest(Mode::RestUntilHealed);
}

Character* GameMainView::restHealer(std::uint32_t* spell) {
    static const char* const kHeals[3] = {"Heal Minor Wounds", "Heal Serious Wounds", "Heal Critical Wounds"};
    PartyData& p = party();
    // Members are tried in slot order, and the first one that qualifies becomes the healer.
    for (int slot = 0; slot < p.membersEnd(); ++slot) {
        Character& c = p.member(slot);
        if (c.deadOrAbsent != 0) continue;
        std::uint32_t best = 0;
        for (const char* name : kHeals) {
            const std::uint32_t id = crc32OfString(name);
            // The spells are checked in list order and a later qualifying spell replaces an
            // earlier one, so the member uses the last of the three it knows with at least a 0.8
            // success chance at power 1.
            if (c.knownSpells.count(id) != 0 && c.spellSuccessChance(id, 1, false, false) >= 0.8f) best = id;
        }
        if (best == 0) continue;
        const std::int32_t maxMana = c.maxMana();
        // Mana is stored as a fraction where 65535 means full, and is rounded to whole points. For
        // example, with maxMana 40 and fraction 32768, 40 × 32768 / 65535 + 0.5 gives 20.
        const std::int32_t mana = c.manaFraction == 0 ? 0 : std::int32_t(double(maxMana) * c.manaFraction / 65535.0 + 0.5);
        // A member without enough mana for the spell at power 1 is skipped, and the search goes on
        // to the next slot.
        if (mana < c.spellManaCost(best, 1)) continue;
        if (spell) *spell = best;
        return &c;
    }
    return nullptr;
}

void GameMainView::restStep() {
    ModeState& m = *modeState;
    const Mode restMode = m.mode;
    PartyData& p = party();
    bool finished = false;
    if (restMode == Mode::RestUntilTime) {
        // The timed rest ends once the party's clock reaches the target chosen from the digit key.
        finished = p.time >= m.restTarget;
        if (finished) MessageLog::instance().add(formatString(text(kRestHoursDoneText), m.restHours), false, false);
    } else {
        bool someoneToHeal = false;
        for (int slot = 0; slot < p.membersEnd() && !someoneToHeal; ++slot) {
            const Character& c = p.member(slot);
            if (c.deadOrAbsent != 0) continue;
            // Anyone alive who is below full hit points, or below full mana while having a mana
            // pool, keeps a rest-until-healed going.
            someoneToHeal = c.hitPointFraction < 65535 || (c.manaFraction < 65535 && c.maxMana() > 0);
        }
        if (!someoneToHeal) {
            MessageLog::instance().add(text(kRestPartyHealedText), false, false);
            finished = true;
        }
        // A healer who casts well enough tends the wounded, one cast a step.
        std::uint32_t spell = 0;
        // The cast is queued only while someone is wounded and a healer is found. It runs in the
        // world's actions at the start of processTurn.
        if (!finished && p.firstWoundedMember())
            if (Character* healer = restHealer(&spell))
                getWorld().pushAction(std::make_unique<CastSpellWorldAction>(healer, spell, 1, false));
    }
    if (finished) {
        partyResting = false;
        m.resting = false;
        m.mode = Mode::RunTurn;
        // One more turn runs after the rest ends, so the closing message reaches the message line
        // and the mode settles.
        processTurn();
        return;
    }
    // Six game hours pass for each real second, but a step counts at most one frame's
    // worth of real time: the turns it grants run in this frame, so a slow frame (a
    // heavy level script, a stalled process) would otherwise grant more turns to the
    // next, making it slower still. A slow game rests slower instead.
    m.restClock.stop();
    // The stopwatch is read and restarted at once, so each step measures only the time since the
    // previous one.
    m.restRealSeconds += std::min(m.restClock.elapsedSeconds(), kRestMostRealSecondsAStep);
    m.restClock.start();
    // One real second is 21600 game seconds, which is six hours. g is the number of game seconds
    // owed but not yet granted. With the per-step cap of 1/30 second, a step can add at most 720
    // game seconds, that is 120 turns.
    const std::int64_t g = std::int64_t(m.restRealSeconds * 21600.0) - m.restSecondsGranted;
    // Seconds are granted only in whole turns of 6. A remainder below 6 carries over to the next
    // step.
    if (g >= 6) {
        std::int64_t n = g / 6;
        // No turn past the rest's end: a rest of h hours passes h hours.
        if (restMode == Mode::RestUntilTime) n = std::min<std::int64_t>(n, (std::int64_t(m.restTarget) - p.time + 5) / 6);
        getWorld().turnsToPass += std::int32_t(n);
        m.restSecondsGranted += std::int32_t(6 * n);
    }
    // The granted turns pass inside this call, and the turn may also end the rest.
    processTurn();
    // processTurn can change the mode. If the rest is still running, its mode is put back so that
    // the next update takes another step.
    if (m.resting) m.mode = restMode;
}

// --- the turn ---------------------------------------------------------------------------

void GameMainView::processTurn() {
    ModeState& m = *modeState;
    const bool largeScale = currentLevelIsLargeScale();
    World& world = getWorld();
    // Queued actions always run first, including the direction actions, the healer's cast and the
    // turns granted by a rest.
    world.runActions();
    // An action that opened a prompt stops the turn here, so the prompt keeps its mode until it is
    // answered.
    if (m.mode == Mode::YesNo || m.mode == Mode::AskDirection || m.mode == Mode::ChooseMember) return;
    // A screen pushed during the actions, such as a battle or a chooser, takes over. The turn goes
    // on later.
    if (engine().isBusy()) return;

    if (Level* level = world.level.get()) {
        const Rect visible = mapView->visibleTileRect();
        // The field of view is recomputed only while the party's cell is inside the visible area,
        // and it is limited to that area.
        if (partyCell.x >= visible.x && partyCell.y >= visible.y && partyCell.x < visible.x + visible.w &&
            partyCell.y < visible.y + visible.h)
            level->updateFieldOfView(partyCell, visible);
    }

    PartyData& p = party();
    if (p.allIncapacitated()) {
        // The game-over pop is requested only once, however many turns follow.
        if (!m.gameOverHandled) {
            m.gameOverHandled = true;
            engine().pendingPops += 1;
        }
        return;
    }

    if (m.mode == Mode::RestUntilTime || m.mode == Mode::RestUntilHealed) {
        // A flagged message ends the rest through the same global flag that code elsewhere may
        // clear.
        if (logHoldsFlaggedMessage()) partyResting = false;
        if (!partyResting) {
            m.mode = Mode::RunTurn;
            m.resting = false;
        } else if (!largeScale && isHostileGroupInView()) {
            MessageLog::instance().add(text(kRestInterruptedText), true, false);
            m.mode = Mode::RunTurn;
            m.resting = false;
            partyResting = false;
        }
    }

    WorldEventQueue& queue = WorldEventQueue::instance();
    // Level-ups are checked only when no world event is waiting, so they come after any pending
    // battle or conversation.
    if (queue.empty()) {
        for (int slot = 0; slot < p.membersEnd(); ++slot) {
            Character& c = p.member(slot);
            // A member whose experience to the next level is exactly 0 gains one level, and a
            // level-up event is queued to open that member's skills screen.
            if (c.deadOrAbsent != 0 || c.experienceToNextLevel() != 0) continue;
            MessageLog::instance().add(formatStringAndInt(text(kLevelUpText), c.name.c_str(), c.level + 1), true,
                                       true);
            c.level += 1;
            WorldEvent e;
            e.kind = kWorldEventLevelUp;
            e.character = &c;
            queue.push(e);
        }
    }

    if (!queue.empty()) {
        bool important = false;
        // A queued battle gets the warning only if some message in the log has a hint trigger.
        for (const MessageLog::Message& msg : MessageLog::instance().messages()) important = important || msg.hintTrigger;
        if (important) {
            for (const WorldEvent& e : queue) {
                // Only the first battle or conversation in the queue is looked at. A conversation
                // ahead of the battle means no warning.
                if (e.kind == kWorldEventConversation) break;
                if (e.kind == kWorldEventBattle) {
                    MessageLog::instance().add(text(kBattleWarningText), false, true);
                    break;
                }
            }
        }
    }

    const bool waits = flushMessageQueue();
    setMessageLine(flushMessageBuffer().c_str());
    // A message that waits for a key holds every queued event until the player presses it.
    if (waits) {
        m.mode = Mode::WaitForKey;
        return;
    }
    if (queue.empty()) {
        // With nothing left to show or dispatch, the screen goes back to taking commands.
        m.mode = Mode::Normal;
        return;
    }
    // Exactly one event is dispatched per turn. Events still in the queue are handled on later
    // turns.
    dispatchEvent(queue.pop());
}

void GameMainView::dispatchEvent(const WorldEvent& event) {
    switch (event.kind) {
        case kWorldEventBattle:
            // A group that has gone (or whose slot holds another group) is not fought;
            // a battle that starts opens its screen over this one.
            if (resolveCurrentGroup(event.battle.group)) startBattle(event.battle);
            break;
        case kWorldEventConversation:
            // The partner may have gone since the event was posted; then nobody talks.
            openConversation(event.conversationGroup, selectedCharacter(), event.conversationFlag);
            break;
        case kWorldEventLevelChange: {
            try {
                changeLevel(event.levelId, true);
            } catch (const LevelChangeError& e) {
                // A failed level change is reported and the event is dropped. The party stays
                // where it was.
                showMessage(e.what());
                break;
            }
            Level* level = getWorld().level.get();
            if (!level) break;
            bool placed = false;
            if (event.findStairsUp) {
                // The map is scanned row by row, and the first cell with a "StairsUp" block
                // becomes the party's position. If no cell has one, the party keeps its position.
                for (std::int32_t y = 0; y < level->height && !placed; ++y)
                    for (std::int32_t x = 0; x < level->width && !placed; ++x) {
                        const BlockDefinition* def = blockDefinitionOf(level->blockAt({x, y}));
                        if (def && def->hasTag("StairsUp")) {
                            party().setPartyPosition({x, y});
                            placed = true;
                        }
                    }
            } else {
                party().setPartyPosition({event.x, event.y});
            }
            // Runs after either placement, so the party is moved to a free cell if the chosen one
            // is not free.
            keepPartyOnFreeCell();
            level->updateFieldOfView(partyCell);
            if (!event.message.empty()) MessageLog::instance().add(event.message, false, false);
            mapView->centerOnParty();
            break;
        }
        case kWorldEventLevelUp:
            if (event.character) event.character->openSkillsView();
            // The mode is set so that the turn continues once the skills screen closes.
            modeState->mode = Mode::RunTurn;
            break;
        case kWorldEventEncounter:
            showEncounter(event.encounterGroup);
            break;
        case kWorldEventGameCleared:
            runGameClear();
            break;
        default:
            break;
    }
}

// --- commands ---------------------------------------------------------------------------

void GameMainView::handleCommandKey(const KeyboardResult& key) {
    ModeState& m = *modeState;
    // Most commands leave this mode in place, so onKeyDown runs a turn after them. Prompts,
    // choosers and the rest-hours prompt set their own mode instead.
    m.mode = Mode::RunTurn;
    const char c = key.character;
    const std::int32_t k = key.keyCode;
    const bool ctrl = key.ctrl;
    const bool single = isPartyOfOne();
    PartyData& p = party();
    Character* member = selectedCharacter();
    const std::string name = member ? member->name : std::string();
    // The actor is looked up again when the direction is answered, not when the command key was
    // pressed.
    const auto direction = [this](const char* prompt, auto make) {
        askDirection(prompt, [make](const IntVector2& cell) -> std::unique_ptr<WorldAction> {
            return make(selectedCharacter(), cell);
        });
    };

    if (c == ',' && !single) {
        const std::int32_t slot = selectedSlot();
        selectSlot(slot <= 0 ? 7 : slot - 1);
    } else if (c == '.' && !single) {
        const std::int32_t slot = selectedSlot();
        selectSlot(slot >= 7 ? 0 : slot + 1);
    } else if (c == 'M' && !ctrl) {
        showMessage("Currently hired mercenaries:");
        const std::vector<Character*> hired = hiredMercenaries();
        // Lists each hired character still with the party, with the daily wage read from its
        // property.
        for (Character* h : hired) showMessage(formatStringAndInt("%s (%d coins/day) ", h->name.c_str(), dailyWage(*h)));
        if (hired.empty()) showMessage("(none)");
    } else if (c == 'o' && !ctrl) {
        if (!deadCheck())
            direction("Which direction? (Open)",
                      [](Character* a, IntVector2 cell) { return std::make_unique<OpenWorldAction>(a, cell); });
    } else if (c == 'c' && !ctrl) {
        if (!deadCheck())
            direction("Which direction? (Close)",
                      [](Character* a, IntVector2 cell) { return std::make_unique<CloseWorldAction>(a, cell); });
    } else if (c == 'k' && !ctrl) {
        if (!deadCheck())
            direction("Which direction? (Kick)",
                      [](Character* a, IntVector2 cell) { return std::make_unique<KickWorldAction>(a, cell); });
    } else if (c == 'l' && !ctrl) {
        if (!deadCheck()) {
            bool hasPick = false;
            // member is not null here, because deadCheck returned false.
            for (const Item& item : member->inventory.backpack)
                hasPick = hasPick || (!item.empty() && item.type() == kItemTypeLockpicks);
            if (hasPick)
                direction("Which direction? (Pick a lock)",
                          [](Character* a, IntVector2 cell) { return std::make_unique<PickLockWorldAction>(a, cell); });
            else
                showMessage(formatString(text(kMainNoLockPickText), name));
        }
    } else if (c == 's' && !ctrl) {
        if (!deadCheck())
            direction("Which direction? (Search)",
                      [](Character* a, IntVector2 cell) { return std::make_unique<SearchWorldAction>(a, cell); });
    } else if (c == 'P' && k == SDLK_p) {
        if (!deadCheck())
            direction("Which direction? (Pick a pocket)",
                      [](Character*, IntVector2 cell) { return std::make_unique<PickPocketWorldAction>(cell); });
    } else if (c == 'a' && k == SDLK_a && !ctrl) {
        // Attacking is not refused for a dead member, and the action does not receive an actor.
        direction("Which direction? (Attack)",
                  [](Character*, IntVector2 cell) { return std::make_unique<AttackWorldAction>(cell); });
    } else if (IntVector2 step = stepForKey(k); step.x != 0 || step.y != 0) {
        moveParty(step);
        mapView->centerOnParty();
    } else if (k == SDLK_SPACE || k == SDLK_KP_5) {
        // Space and keypad 5 wait for exactly one turn.
        getWorld().turnsToPass += 1;
    } else if (k == SDLK_TAB) {
        AutomapParams params;
        params.level = getWorld().level.get();
        params.position = partyCell;
        params.levelId = currentLevelId;
        pushAutomapView(engine(), params);
    } else if (c == 'n') {
        if (ctrl && member)
            engine().pushView(std::make_unique<ChooseCharacterNameView>(engine(), false, &p, selectedSlot()));
        else
            showMessage(text(kMainUnknownCommandText));
    } else if (c == 'e') {
        eat();
    } else if (c == 'I') {
        announceItemsAtParty();
    } else if (c == 'q') {
        if (ctrl)
            askYesNo(text(kMainQuitQuestionText), false, [](bool yes) {
                if (yes) leaveGameRequested = true;
            });
        else
            engine().pushView(std::make_unique<ViewQuestsView>(engine(), p));
    } else if (c == 's') {
        screenshotAndSave();
    } else if (c == 't') {
        if (ctrl) {
            showMessage(text(kMainUnknownCommandText));
        } else if (!deadCheck()) {
            if (member->hasSpecialPower(kPowerCanTalk))
                direction(text(kMainTalkPromptText),
                          [](Character* a, IntVector2 cell) { return std::make_unique<TalkWorldAction>(a, cell); });
            else
                showMessage(formatString(text(kMainCannotTalkText), name));
        }
    } else if (c == 'm') {
        if (!deadCheck()) {
            const SpellDatabase& spells = SpellDatabase::instance();
            bool any = false;
            for (std::uint32_t id : member->knownSpells) any = any || spells.contains(id);
            if (any)
                openCastSpell(member);
            else
                showMessage(formatString(text(kMainNoSpellsText), name));
        }
    } else if ((c == 'A' || c == 'S') && !ctrl) {
        if (!deadCheck()) alchemyOrScribing(c == 'A');
    } else if (c == 'v') {
        if (ctrl) {
            char version[64];
            std::snprintf(version, sizeof version, "Your version of Dravimoor is %.03f", double(float(kGameVersion)));
            showMessage(version);
        } else {
            statusToggle = statusToggle == 0 ? 1 : 0;
        }
    } else if (c == 'o') {
        engine().pushView(std::make_unique<GameOptionsView>(engine()));
    } else if (c >= '1' && c <= '8' && !single) {
        selectSlot(c - '1');
    } else if (c == 'z') {
        m.mode = Mode::RunTurn;
        if (member) engine().pushView(std::make_unique<CharacterSkillsView>(engine(), member, 0));
    } else if (c == 'x') {
        m.mode = Mode::RunTurn;
        if (member) engine().pushView(std::make_unique<CharacterStatsView>(engine(), member, 0));
    } else if (c == 'h') {
        if (ctrl)
            engine().pushView(std::make_unique<HelpView>(engine(), 0));
        else
            hunt();
    } else if (c == 'i' && k == SDLK_i && !ctrl) {
        // What the member does with an item is run as the turn after the screen closes.
        m.mode = Mode::RunTurn;
        if (member) {
            InventoryViewParams params;
            params.character = member;
            openInventoryView(engine(), params);
        }
    } else if (c == 'i' && ctrl) {
        if (member)
            engine().pushView(std::make_unique<ChoosePlayerCharacterImageView>(engine(), &p, selectedSlot(), false));
    } else if (c == 'E') {
        enter();
    } else if (c == 'p' && ctrl) {
        // The slot selected when the command was given is captured now, because the member prompt
        // changes the selection while it is open.
        const std::int32_t bound = selectedSlot();
        // Every slot is accepted, and picking the same slot does nothing.
        askChooseMember(
            true, "Choose character to swap position with.", [](unsigned) { return true; },
            [this, bound](bool chosen, unsigned slot) { swapWithMember(bound, chosen, slot); });
    } else if (c == 'p') {
        if (member && member->deadOrAbsent != 0)
            showMessage(formatString("%s is dead!", name));
        else if (member)
            pickUpItems(*member, partyCell.x, partyCell.y);
    } else if (c == 'T') {
        if (member) engine().pushView(std::make_unique<ChooseCombatTacticView>(engine(), member));
    } else if (c == 'B' && k == SDLK_b) {
        // With a hostile group in view, repairing is refused everywhere except on levels 0, 32 and
        // 33.
        if (isHostileGroupInView() && currentLevelId != 0 && currentLevelId != 32 && currentLevelId != 33)
            showMessage(text(kMainRepairRefusedText));
        else if (!deadCheck() && member) {
            // The repairer stays the one who asked while the player looks at the others.
            party().setFlag(kRepairerSlotFlag, selectedSlot());
            m.mode = Mode::RunTurn;
            InventoryViewParams params;
            params.character = member;
            params.listKind = kListRepairByMember;
            openInventoryView(engine(), params);
        }
    } else if (c == 'R') {
        // The rest-hours prompt opens only when no hostile group is in view on a small-scale
        // level.
        if (isHostileGroupInView() && !currentLevelIsLargeScale()) {
            showMessage(text(kMainRestRefusedText));
        } else {
            showMessage(text(kMainRestHoursPromptText));
            setMessageLine(flushMessageBuffer().c_str());
            m.mode = Mode::AskRestHours;
        }
    } else if (c == 'r') {
        // The question defaults to "no", so Space or Return declines the rest.
        askYesNo(text(kMainRestHealedQuestionText), false, [this](bool yes) { startRestUntilHealed(yes); });
    } else {
        showMessage(text(kMainUnknownCommandText));
    }
}

void GameMainView::alchemyOrScribing(bool alchemy) {
    Character* member = selectedCharacter();
    if (!member) return;
    const SpellDatabase& spells = SpellDatabase::instance();
    bool qualifies = false;
    for (std::uint32_t id : member->knownSpells) {
        if (!spells.contains(id)) continue;
        // Scribing accepts any known spell that exists in the database. Alchemy also requires the
        // spell to allow potions.
        if (!alchemy || spells.find(id).potionAllowed) {
            qualifies = true;
            break;
        }
    }
    if (!qualifies) {
        showMessage(formatString(text(alchemy ? kMainNoBrewableSpellText : kMainNoSpellsText), member->name));
        return;
    }
    Item* blank = nullptr;
    try {
        // The blank is searched for in the backpack only. An exception from the lookup is treated
        // as having no blank.
        blank = Item::findMatching(member->inventory.backpack, Item(alchemy ? "Empty potion" : "Empty scroll"));
    } catch (const std::exception&) {
        blank = nullptr;  // a world without blanks: none can be carried
    }
    if (!blank) {
        showMessage(getStringTable().translate(alchemy ? "YOU_NEED_AN_EMPTY_POTION" : "YOU_NEED_AN_EMPTY_SCROLL"));
        return;
    }
    openAlchemyOrScribing(member, alchemy);
    // The mode is set after the chooser is pushed. It holds until the chooser's callback sets
    // RunTurn or Normal.
    modeState->mode = Mode::WaitForChooser;
}

void GameMainView::openCastSpell(Character* caster) {
    SelectSpellParams params;
    params.engine = &engine();
    params.character = caster;
    params.mode = kSelectSpellCast;
    params.callback = [this, caster](const SelectSpellResult& result) { onCastSpellChosen(caster, result); };
    engine().pushView(std::make_unique<SelectSpellView>(params));
}

void GameMainView::openAlchemyOrScribing(Character* member, bool alchemy) {
    SelectSpellParams params;
    params.engine = &engine();
    params.character = member;
    params.mode = alchemy ? kSelectSpellAlchemy : kSelectSpellScribing;
    params.callback = [this, alchemy, member](const SelectSpellResult& result) {
        onAlchemyOrScribingChosen(alchemy, member, result);
    };
    engine().pushView(std::make_unique<SelectSpellView>(params));
}

void GameMainView::onCastSpellChosen(Character* caster, const SelectSpellResult& result) {
    // A cancelled cast leaves the mode as it was, and no spell or property is stored.
    if (result.cancelled || !caster) return;
    // The power level is stored before the cast, and the spell id only after castSpell returns.
    caster->setProperty(kLastSpellLevelProperty, result.powerLevel);
    modeState->mode = Mode::RunTurn;
    castSpell(caster, result.spellId, result.powerLevel, result.alternate);
    caster->setVariableUInt(kLastSpellProperty, result.spellId);
}

void GameMainView::onAlchemyOrScribingChosen(bool alchemy, Character* member, const SelectSpellResult& result) {
    if (result.cancelled || !member) {
        modeState->mode = Mode::Normal;
        return;
    }
    member->setVariableUInt(kLastSpellProperty, result.spellId);
    // The action is done by whoever is selected when the answer arrives. If no one is selected,
    // the member who opened the chooser does it.
    Character* actor = selectedCharacter();
    if (!actor) actor = member;
    if (alchemy)
        getWorld().pushAction(std::make_unique<PerformAlchemyWorldAction>(actor, result.spellId));
    else
        getWorld().pushAction(std::make_unique<PerformScribingWorldAction>(actor, result.spellId));
    modeState->mode = Mode::RunTurn;
}

void GameMainView::swapWithMember(std::int32_t boundSlot, bool chosen, unsigned slot) {
    // Nothing happens when no member was chosen, or when either slot is outside 0 to
    // kPartySlotCount-1.
    if (!chosen || boundSlot < 0 || boundSlot >= kPartySlotCount || slot >= unsigned(kPartySlotCount)) return;
    if (unsigned(boundSlot) == slot) return;
    PartyData& p = party();
    // Whole Character records are swapped, so each member keeps its own data in its new slot.
    std::swap(p.member(boundSlot), p.member(int(slot)));
}

void GameMainView::moveParty(IntVector2 offset) {
    // While a wage question is open the step is not taken. The player has to answer it and press
    // the direction again.
    if (!checkMercenaryWages()) return;
    // The step returns the game seconds it took, and those are converted into turns for the next
    // processTurn.
    getWorld().turnsToPass += turnsForStepSeconds(onPartyStep(partyCell.x + offset.x, partyCell.y + offset.y));
}

// A refused step (0 seconds) passes no turn, and any other step passes at least one. For example,
// 4 seconds gives 1 turn, 13 gives 2 and 30 gives 5.
std::int32_t turnsForStepSeconds(std::int32_t seconds) { return seconds == 0 ? 0 : std::max(1, seconds / 6); }

Rect saveScreenshotRect(const Rect& map) {
    const std::int32_t side = std::min(map.w, map.h);
    // For example, a map at (0, 0) of 800 by 600 gives side 600 and the square (100, 0, 600, 600).
    return Rect(map.x + (map.w - side) / 2, map.y + (map.h - side) / 2, side, side);
}

void GameMainView::walkToward(IntVector2 target) {
    ModeState& m = *modeState;
    // Walking by click works only in the normal mode.
    if (m.mode != Mode::Normal) return;
    if (target == partyCell) {
        // A click on the party's own cell waits one turn.
        m.mode = Mode::RunTurn;
        getWorld().turnsToPass += 1;
        return;
    }
    Level* level = getWorld().level.get();
    if (!level) return;
    const Rect visible = mapView->visibleTileRect();
    bool ignoreGroups = false;
    const auto cost = [&](const IntVector2& cell) -> float {
        // The target cell always costs 1, even when it is blocked, so a path can reach a door or a
        // creature.
        if (cell == target) return 1.0f;
        // Cells outside the level or outside the visible area are never entered.
        if (!level->contains(cell) || cell.x < visible.x || cell.y < visible.y || cell.x >= visible.x + visible.w ||
            cell.y >= visible.y + visible.h)
            return PathFinder::kImpassable;
        const std::int32_t block = level->blockAt(cell);
        // Void blocks, and cells that a test bump reports as occupied, are impassable. The bump
        // test ignores groups only on the second search.
        if (block == kVoidBlock || onPartyBump(cell.x, cell.y, kBumpTest, ignoreGroups) != 0)
            return PathFinder::kImpassable;
        const BlockDefinition* def = blockDefinitionOf(block);
        // Other cells cost their block's mouse-movement preference times 100, or 100 when the
        // block has no definition.
        return (def ? def->mouseMovementPref : 1.0f) * 100.0f;
    };
    PathFinder finder(cost);
    PathFinder::Path path;
    // If no path is found with groups counted as obstacles, the search is repeated with the same
    // limit of 512 while ignoring groups, so the party still heads toward a target that only
    // creatures block.
    bool found = finder.findPath(partyCell, target, path, 512);
    if (!found) {
        path.cells.clear();
        ignoreGroups = true;
        found = finder.findPath(partyCell, target, path, 512);
    }
    if (!found || path.cells.empty()) return;
    // The last entry of the path is taken as the first step from the party's cell.
    const IntVector2 next = path.cells.back();
    // Converting the offset into a direction and back yields a single-cell step.
    const IntVector2 step = stepOfDirection(directionFromDelta({next.x - partyCell.x, next.y - partyCell.y}));
    moveParty(step);
    // A wage question opened by moveParty has already set the YesNo mode, so the mode changes only
    // if it is still Normal.
    if (m.mode == Mode::Normal) m.mode = Mode::RunTurn;
}

bool GameMainView::checkMercenaryWages() {
    PartyData& p = party();
    for (Character* merc : hiredMercenaries()) {
        // Only mercenaries paid at least 86400 game seconds (one day) ago are asked. For example,
        // a hire paid at 10000 is asked again from time 96400.
        if (p.time - lastPayment(*merc) < 86400u) continue;
        const std::string question =
            replacePlaceholders(text(kMainWageQuestionText),
                                {{"%name", merc->name}, {"%sum", std::to_string(dailyWage(*merc))}}) +
            " " + text(kMainWageHintText);
        // The question defaults to "yes". Only one mercenary is asked per step, and the others
        // follow on later steps.
        askYesNo(question.c_str(), true, [this, merc](bool yes) {
            // The mercenary is found again: it may have left while the question was open.
            for (Character* h : hiredMercenaries())
                if (h == merc) payMercenary(*h, yes);
        });
        // Returning false keeps the party from moving while the question is open.
        return false;
    }
    return true;
}

void GameMainView::payMercenary(Character& merc, bool yes) {
    PartyData& p = party();
    const std::int32_t wage = dailyWage(merc);
    // Agreeing to pay without enough money makes the mercenary leave, and nothing is taken from
    // the purse.
    if (yes && p.money < wage) {
        merc.deadOrAbsent = 1;
        showMessage(formatString(text(kMainMercenaryUnpaidText), merc.name));
    } else if (yes) {
        showMessage(formatString(text(kMainMercenaryPaidText), merc.name));
        // The payment time is stored first, then the wage is subtracted from the party's money.
        merc.setVariableUInt(kMercenaryLastPaidProperty, p.time);
        p.money -= wage;
    } else {
        showMessage(formatString(text(kMainMercenaryDismissedText), merc.name));
        // Declining also marks the mercenary as gone, which removes it from hiredMercenaries.
        merc.deadOrAbsent = 1;
    }
}

void GameMainView::enter() {
    Level* level = getWorld().level.get();
    if (!level) return;
    const BlockDefinition* def = blockDefinitionOf(level->blockAt(partyCell));
    try {
        if (def && def->tag == kStairsDownTag) {
            descendStairs();
        } else if (def && def->tag == kStairsUpTag) {
            ascendStairs();
        } else {
            // With no stairs on the party's cell, the level script may handle the entry through
            // its "onEnterSomething" function when it has one. A false result or a missing script
            // shows the nothing-to-enter message.
            const bool entered = level->script && level->script->hasFunction("onEnterSomething") &&
                                 level->script->callBoolWithPosition("onEnterSomething", partyCell);
            if (!entered) showMessage(text(kMainNothingToEnterText));
        }
    } catch (const LevelChangeError& e) {
        // A failed stairs change is shown on the message line. The tag check and the recentring
        // below still run.
        showMessage(e.what());
    }
    // The level is read again because taking the stairs may have replaced it.
    level = getWorld().level.get();
    if (!level) return;
    if (const PositionTag* tag = level->tagAt(partyCell)) {
        // Tags that mark cells for the rules ("#locktag7") are not texts for the player.
        if (!tag->text.empty() && tag->text[0] != '#') {
            showMessage(getStringTable().translate(tag->text));
            // A tag's text is shown once and then removed from the cell.
            level->removeTagAt(partyCell);
        }
    }
    mapView->centerOnParty();
    level->updateFieldOfView(partyCell);
}

void GameMainView::screenshotAndSave() {
    const std::int32_t slot = party().saveSlot;
    const IntVector2 size = mapView->size();
    const IntVector2 at = mapView->position();
    const Rect square = saveScreenshotRect(Rect(at.x, at.y, size.x, size.y));
    // The screenshot is square, and its side is the shorter side of the map.
    const std::int32_t side = square.w;
    // The screenshot is written aside and moved into place with the rest of the save.
    std::string screenshot;
    if (Window* window = mainWindow()) {
        try {
            screenshot = screenshotFileForSave(slot);
            window->saveScreenshot(square, side, side, screenshot);
        } catch (const std::exception& e) {
            // A failed screenshot is reported, and the save still goes ahead with an empty
            // screenshot path.
            showMessage(asSentence(e.what()));
        }
    }
    std::string error;
    // Success adds a message to the log for the next turn to show. A failure is shown at once,
    // with the reason turned into a sentence.
    if (saveGame(&error, screenshot))
        MessageLog::instance().add(text(kMainGameSavedText), false, false);
    else
        showMessage(asSentence(replacePlaceholders(text(kMainSaveFailedText), {{"%reason", saveErrorReason(error)}})));
}

}  // namespace drav
