/*
 * Carries out what the party does to a neighbouring or current cell: bumping into it, opening,
 * closing, searching, picking up, kicking, pickpocketing, attacking and hunting, plus announcing
 * ground items and eating. Every entry point reads the current level from getWorld(), acts on its
 * blocks, creature groups and ground items, and reports through showMessage or the message log.
 * Time is spent by adding to the world's turnsToPass rather than by advancing the clock here.
 * Level script hooks run before or after the built-in rules, so the level pointer is read again
 * after each hook. The screen installs two callbacks through setMessageLineFits and
 * setCellPickList; when they are absent, simpler behaviour takes over.
 */
#include "world/PartyBump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemType.h"
#include "rpg/ItemUse.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldAction.h"
#include "world/WorldEvent.h"
#include "world/WorldIds.h"

namespace drav {

namespace {

// Uses at(), so an id outside the block definitions throws instead of reading past the table.
const BlockDefinition& blockOf(std::int32_t id) { return getBlockDefinitions().at(id); }

// Map-wide rules of the current level; both default to false.
struct LevelRules {
    bool largeScale = false;
    bool city = false;
};

// Gives the defaults when there is no current level (negative id) or when the level infos have no
// entry for it.
LevelRules currentLevelRules() {
    if (currentLevelId < 0) return {};
    const LevelInfo* info = getLevelInfos().find(static_cast<std::uint32_t>(currentLevelId));
    return info ? LevelRules{info->largeScale, info->isCity} : LevelRules{};
}

// Linear search of a fixed table of block ids; count must not exceed the table's length.
bool isOneOf(std::int32_t id, const std::int32_t* ids, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// Only the first two entries of kCoffinDoorBlocks are checked. The ids are the closed coffin-door
// blocks, which is why closeAt tests block - 1.
bool isCoffinDoor(std::int32_t id) { return isOneOf(id, kCoffinDoorBlocks, 2); }

// The member who acts: the active member, or the first living one when no member is
// marked active (an ended battle or a screen may leave none).
Character* actingMember() {
    // Fallback order: the active member if its index is inside the party; otherwise the first
    // member whose deadOrAbsent is 0; otherwise slot 0 even if dead. Returns null only for an
    // empty party.
    PartyData& party = getParty();
    const int active = party.members->activeMember;
    if (active >= 0 && active < party.membersEnd()) return &party.member(active);
    for (int slot = 0; slot < party.membersEnd(); ++slot)
        if (party.member(slot).deadOrAbsent == 0) return &party.member(slot);
    return party.membersEnd() > 0 ? &party.member(0) : nullptr;
}

// Empty string when there is no acting member, so the message formats still get a name argument.
std::string actingName() {
    const Character* c = actingMember();
    return c ? c->name : std::string();
}

// Unlike actingMember there is no fallback: scripts get -1 when no member is marked active, and
// the range check uses the slot count rather than the current party size.
int actingSlot() {
    PartyData& party = getParty();
    const int active = party.members->activeMember;
    return active >= 0 && active < kPartySlotCount ? active : -1;
}

// Only asks for time to pass; the world's turn loop spends the counter later, so several calls
// within one action add up.
void passOneTurn() { getWorld().turnsToPass += 1; }

// 0 when the party's cell is lit by day, else 1: the darkness a battle starts in.
std::int32_t partyDarkness() { return isPartyInDaylight() ? 0 : 1; }

// The last used group slot on the cell whose representative type is the mimic's.
CreatureGroup* mimicAt(Level& level, IntVector2 cell) {
    // The loop does not stop at the first match, so with several mimic groups on one cell the one
    // latest in the list wins.
    CreatureGroup* mimic = nullptr;
    for (CreatureGroup& g : level.data.groups)
        if (g.used() && g.cell() == cell && g.representativeType == kMimicCreatureType) mimic = &g;
    return mimic;
}

// Finds the group's index by pointer distance from the vector's start; a group that is not an
// element of this level's vector gives -1.
std::int32_t slotOf(const Level& level, const CreatureGroup& group) {
    const CreatureGroup* first = level.data.groups.data();
    const std::ptrdiff_t slot = &group - first;
    return slot >= 0 && slot < std::ptrdiff_t(level.data.groups.size()) ? std::int32_t(slot) : -1;
}

// Fully unladen characters are never too burdened. Otherwise the limit is twice the carrying
// capacity: with capacity 50, a load of 100 still passes and 100.5 fails.
bool tooBurdened(const Character& c) {
    const float weight = c.inventory.totalWeight();
    return weight >= 1.0f && weight > 2.0f * float(c.carryingCapacity());
}

// The ground items on a cell (base id not -1), in the level's list order.
std::vector<GroundItem*> groundItemsAt(Level& level, IntVector2 cell) {
    // Pointers into level.data.groundItems stay valid only while that vector is not resized.
    std::vector<GroundItem*> found;
    for (GroundItem& g : level.data.groundItems)
        if (!g.item.empty() && g.cell == cell) found.push_back(&g);
    return found;
}

// Writes the four bytes from the highest down as eight lowercase hex digits, for example
// 0xFF8000FF becomes "ff8000ff", which is the form the colour markup in pickUpItems expects.
std::string colourTag(Color32 c) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02x%02x%02x%02x", unsigned((c >> 24) & 0xFF), unsigned((c >> 16) & 0xFF),
                  unsigned((c >> 8) & 0xFF), unsigned(c & 0xFF));
    return buffer;
}

// The visible width of a text: markup between "<" and ">" does not count.
std::size_t visibleLength(const std::string& text) {
    // Example: "<color=\"ff0000ff\">Axe</color>" counts 3. An unclosed "<" hides everything after
    // it.
    std::size_t n = 0;
    bool inMarkup = false;
    for (const char ch : text) {
        if (inMarkup) {
            if (ch == '>') inMarkup = false;
        } else if (ch == '<') {
            inMarkup = true;
        } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            // Continuation bytes (10xxxxxx) are skipped, so a multi-byte character is counted
            // once.
            ++n;  // one per UTF-8 character
        }
    }
    return n;
}

// Function-local static so the callback exists before first use; it stays empty until
// setMessageLineFits installs one.
std::function<bool(const std::string&)>& messageLineFits() {
    static std::function<bool(const std::string&)> fits;
    return fits;
}

// Holder for the screen's multi-item pick list; pickUpItems does nothing for several items while
// it is empty.
std::function<void(Character&, IntVector2)>& cellPickList() {
    static std::function<void(Character&, IntVector2)> open;
    return open;
}

}  // namespace

// Passing an empty function makes announceItemsAtParty go back to its character-count estimate.
void setMessageLineFits(std::function<bool(const std::string&)> fits) { messageLineFits() = std::move(fits); }
void setCellPickList(std::function<void(Character&, IntVector2)> open) { cellPickList() = std::move(open); }

// Returns 1 when the cell stops the party and 0 when it may step there. In kBumpTest mode it only
// answers that question and shows, moves and triggers nothing. Groups are skipped on large-scale
// levels or when skipGroups is set. The bounds check comes after the group pass, so groups on any
// coordinate are examined first.
std::int32_t onPartyBump(std::int32_t x, std::int32_t y, int mode, bool skipGroups) {
    World& world = getWorld();
    Level* level = world.level.get();
    if (!level) return 1;
    const IntVector2 cell{x, y};
    const LevelRules rules = currentLevelRules();
    // In test mode every blocking case returns 1 at once, except followers, which break out of the
    // switch and leave r at 0 so they never block a test.
    const bool testOnly = mode == kBumpTest;
    std::int32_t r = 0;

    if (!rules.largeScale && !skipGroups) {
        // Copied before the loop because the swap below moves the party only after every group on
        // the cell has been handled.
        const IntVector2 partyWas = partyCell;
        bool swapped = false;
        for (CreatureGroup& g : level->data.groups) {
            // Sleeping groups are ignored here, so a sleeping group never blocks the step.
            if (!g.used() || g.sleeping || !(g.cell() == cell)) continue;
            switch (g.hostility) {
                case kGroupFollower:
                case kGroupTalkingFollower:
                    // A follower only steps aside when the move is real. It still sets r to 1, so
                    // the caller does not also step; the position change is done below.
                    if (testOnly) break;
                    // A follower steps back to where the party stood.
                    g.x = partyWas.x;
                    g.y = partyWas.y;
                    swapped = true;
                    r = 1;
                    break;
                case kGroupWandering:
                case kGroupStanding:
                    // Other kinds reach the default case, which blocks silently.
                    if (testOnly) return 1;
                    if (g.memberCount > 1)
                        showMessage(getStringTable().get(kGroupInTheWayText));
                    else
                        showMessage(formatString(getStringTable().get(kPersonInTheWayText), g.name()));
                    r = 1;
                    break;
                default:
                    if (testOnly) return 1;
                    r = 1;
                    break;
            }
        }
        // The party moves onto the cell and the field of view is recomputed from it; several
        // followers on the cell all go to the party's old cell.
        if (swapped) {
            getParty().setPartyPosition(cell);
            level->updateFieldOfView(cell);
        }
    }

    // Searched before the bounds check; the result is used only when the cell is inside the level.
    CreatureGroup* mimic = mimicAt(*level, cell);
    // Cells outside the level always block.
    if (!level->contains(cell)) return 1;
    const std::int32_t block = level->blockAt(cell);
    // Water stops the party only on large-scale or city levels; elsewhere it falls through to the
    // block's own rules.
    if (block == kWaterBlock && (rules.largeScale || rules.city)) return 1;
    // A mimic blocks even in test mode, but the battle starts only on a real move.
    if (mimic) {
        if (!testOnly) triggerMimic(*mimic);
        return 1;
    }

    const BlockDefinition& def = blockOf(block);
    // Either one of the first six kSignBlocks ids or any block flagged as carrying a readable
    // sign.
    if (isOneOf(block, kSignBlocks, 6) || def.hasFlag(BlockFlag::HasReadableSign)) {
        if (testOnly) return 1;
        std::string text;
        // The sign's text comes from the level's position tag, translated. Without a tag the text
        // stays empty and nothing is shown, but the cell still blocks.
        if (const PositionTag* tag = level->tagAt(cell)) text = getStringTable().translate(tag->text);
        if (toLowerCopy(text) == "#unreadable")
            showMessage("No one in your party can read this text.");
        else if (!text.empty())
            showMessage((block == kInscriptionBlock ? "The text reads: " : "The sign says: ") + text);
        return 1;
    }

    // Closed and locked doors both ask the same question; the answer goes through confirmOpenDoor,
    // and openAt decides whether the door is locked.
    if (def.tag == kTagClosedDoor || def.tag == kTagLockedDoor) {
        // Coffin doors block without asking.
        if (!testOnly && !isCoffinDoor(block))
            askYesNo("Do you want to open the door? (Y/n)", true, [cell] { confirmOpenDoor(cell); });
        return 1;
    }

    // The script's onPartyBumpedTo may take over the bump by returning true, which suppresses the
    // block's own text. The bump blocks either way.
    if (def.blocks) {
        if (testOnly) return 1;
        if (level->script && level->script->hasFunction("onPartyBumpedTo") &&
            level->script->callBoolWithPosition("onPartyBumpedTo", cell))
            return 1;
        if (!def.blockText.empty()) showMessage(getStringTable().translate(def.blockText));
        return 1;
    }
    // Reaching here means the cell itself is passable; r is 1 only if a group on the cell blocked
    // or was swapped with.
    return r;
}

// Posts a battle event for the group rather than fighting here. The slot is -1 when there is no
// level or the group is not in its list.
void triggerMimic(CreatureGroup& group) {
    MessageLog::instance().add("Oh! That's a mimic!", false, true);
    Level* level = getWorld().level.get();
    postGroupBattleEvent(level ? slotOf(*level, group) : -1, static_cast<std::int32_t>(group.id), false, false,
                         partyDarkness());
}

namespace {

// The door question's yes: the acting member opens the cell when the world runs its
// actions, so the turn it takes passes in the world's turn loop.
class OpenCellAction : public WorldAction {
public:
    // The cell is copied so the action stays valid after the bump that created it is over.
    explicit OpenCellAction(IntVector2 cell) : cell_(cell) {}
    void execute() override {
        if (Character* member = actingMember()) openAt(*member, cell_);
    }

private:
    IntVector2 cell_;
};

}  // namespace

// The open happens later, when the world runs its queued actions, not inside the yes/no callback.
void confirmOpenDoor(IntVector2 cell) { getWorld().pushAction(std::make_unique<OpenCellAction>(cell)); }

// Returns true only when something was opened. Locked doors and chests report failure but still
// spend a turn. A mimic or an empty cell spends none.
bool openAt(const Character& member, IntVector2 cell) {
    World& world = getWorld();
    Level* level = world.level.get();
    if (!level || !level->contains(cell)) {
        showMessage("There's nothing to open there!");
        return false;
    }
    CreatureGroup* mimic = mimicAt(*level, cell);
    const std::int32_t block = level->blockAt(cell);
    const BlockDefinition& def = blockOf(block);
    // Closed doors are handled before the mimic check, so a closed door on a mimic's cell opens
    // without waking it.
    switch (def.tag) {
        case kTagClosedDoor: {
            // The open form of a block is the next id. The coffin wording is chosen by testing
            // that new id against kOpenCoffinDoorBlocks.
            level->setBlock(cell, block + 1);
            playSound(kDoorOpenSound);
            const bool coffin = isOneOf(block + 1, kOpenCoffinDoorBlocks, 2);
            showMessage(formatString(coffin ? "%s opens the coffin." : "%s opens the door.", member.name));
            passOneTurn();
            return true;
        }
        default:
            break;
    }
    // Any other block on a mimic's cell starts the battle instead of being opened.
    if (mimic) {
        triggerMimic(*mimic);
        return false;
    }
    switch (def.tag) {
        case kTagLockedDoor:
            showMessage(getStringTable().get(kDoorIsLockedText));
            // The hook runs after the locked message has been shown and cannot stop the turn from
            // passing.
            if (level->script && level->script->hasFunction("onPartyTriedToOpenLockedDoor"))
                level->script->callVoidWithPosition("onPartyTriedToOpenLockedDoor", cell);
            passOneTurn();
            return false;
        case kTagLockedChest:
            showMessage(getStringTable().get(kChestIsLockedText));
            passOneTurn();
            return false;
        case kTagClosedChest:
            playSound(kDoorOpenSound);
            level->setBlock(cell, block + 1);
            showMessage(formatString("%s opens the chest.", member.name));
            passOneTurn();
            return true;
        case kTagClosedCoffin:
            playSound(kDoorOpenSound);
            level->setBlock(cell, block + 1);
            showMessage(formatString("%s opens the coffin.", member.name));
            passOneTurn();
            return true;
        default:
            showMessage("There's nothing to open there!");
            return false;
    }
}

// The inverse of openAt: an open form goes back to the previous id. A group standing on the cell
// prevents closing. Every success spends one turn.
void closeAt(std::int32_t x, std::int32_t y) {
    Level* level = getWorld().level.get();
    const IntVector2 cell{x, y};
    if (!level || !level->contains(cell)) {
        showMessage(getStringTable().get(kNothingToCloseText));
        return;
    }
    // A group on the cell prevents closing even though it is inside the level; the message is the
    // same whatever the group is.
    if (level->groupAt(cell)) {
        showMessage("Something is on the way!");
        return;
    }
    const std::int32_t block = level->blockAt(cell);
    const char* format = nullptr;
    switch (blockOf(block).tag) {
        case kTagOpenDoor:
            // block - 1 is the closed id, which is what isCoffinDoor knows.
            format = isCoffinDoor(block - 1) ? "%s closes the coffin." : "%s closes the door.";
            break;
        case kTagOpenChest:
            format = "%s closes the chest.";
            break;
        case kTagOpenCoffin:
            format = "%s closes the coffin.";
            break;
        default:
            showMessage(getStringTable().get(kNothingToCloseText));
            return;
    }
    // Done only after a known open tag matched; the default case returns without changing
    // anything.
    level->setBlock(cell, block - 1);
    playSound(kDoorCloseSound);
    showMessage(formatString(format, actingName()));
    passOneTurn();
}

// Order: the level script's onSearch, then the fixed hidden caves, then secret doors and
// containers. Each search that reaches a result spends one turn, but a missing level returns
// without one.
void searchAt(std::int32_t x, std::int32_t y) {
    Level* level = getWorld().level.get();
    const IntVector2 cell{x, y};
    if (!level) return;
    const std::int32_t block = level->blockAt(cell);
    const BlockDefinition& def = blockOf(block);
    // A level script that does not answer "onSearch" leaves the search to the rules.
    if (level->script && level->script->hasFunction("onSearch") &&
        level->script->callBoolWithIntPositionString("onSearch", actingSlot(), cell, def.script)) {
        passOneTurn();
        return;
    }
    // The onSearch call can change or remove the level, so the pointer is fetched again.
    level = getWorld().level.get();
    if (!level) return;

    struct HiddenCave {
        std::int32_t levelId, x, y;
    };
    // Each entry is a level id and a cell. The cave appears only when that cell still holds block
    // 5, so a cave already revealed as block 39 is not found twice.
    static constexpr HiddenCave kCaves[3] = {{32, 48, 53}, {0, 24, 12}, {0, 90, 81}};
    for (const HiddenCave& cave : kCaves) {
        // blockAt is used without a contains check, so the listed cells must lie inside their
        // levels.
        if (currentLevelId == cave.levelId && cell == IntVector2{cave.x, cave.y} && level->blockAt(cell) == 5) {
            showMessage(formatString("%s finds: a cave.", actingName()));
            level->setBlock(cell, 39);
            passOneTurn();
            return;
        }
    }

    // The outer bounds check covers only this part; the cave loop above relies on fixed cells.
    if (level->contains(cell)) {
        const BlockDefinition& here = blockOf(level->blockAt(cell));
        // Blocks that cannot hold items are checked for secret doors only; anything else there
        // gives the plain no-find message.
        if (!here.hasFlag(BlockFlag::CanContain)) {
            if (here.tag == kTagSecretDoor) {
                showMessage(formatString("%s found a secret door.", actingName()));
                // A secret door becomes the block two ids further on.
                level->setBlock(cell, level->blockAt(cell) + 2);
            } else {
                showMessage("You find nothing interesting there.");
            }
        } else if (here.hasFlag(BlockFlag::ItemsInaccessible)) {
            // A container whose items cannot be reached, such as a closed chest, is not searched.
            showMessage("You should open it first.");
        } else if (Character* member = actingMember()) {
            // pickUpItems spends its own turn for each item taken, so a successful search that
            // picks up an item spends two.
            pickUpItems(*member, x, y);
        }
    } else {
        showMessage("You find nothing interesting there.");
    }
    // Reached by every path that did not return early, including the no-find messages.
    passOneTurn();
}

// Covers the three item counts: none gives a message; one is taken directly on the party's cell or
// offered from a container elsewhere; several are handed to the screen's pick list.
void pickUpItems(Character& character, std::int32_t x, std::int32_t y) {
    Level* level = getWorld().level.get();
    if (!level) return;
    const IntVector2 cell{x, y};
    // Checked before any item is looked at, so an over-burdened character cannot even get the pick
    // list.
    if (tooBurdened(character)) {
        showMessage(formatString("%s can't carry anymore.", character.name));
        return;
    }
    const BlockDefinition& def = blockOf(level->blockAt(cell));
    // Checked again here because pickUpItems can be called without going through searchAt.
    if (def.hasFlag(BlockFlag::ItemsInaccessible)) {
        showMessage("Maybe you should open it.");
        return;
    }
    const std::vector<GroundItem*> items = groundItemsAt(*level, cell);
    const bool atParty = cell == partyCell;
    const bool container = def.hasFlag(BlockFlag::CanContain);
    // Several items always go to the pick list. Without one nothing happens and no message is
    // shown.
    if (items.size() > 1) {
        if (const auto& open = cellPickList()) open(character, cell);
        return;
    }
    // A single item on another cell that is not a container is left without any message.
    if (items.size() == 1) {
        GroundItem& only = *items.front();
        // On the party's own cell the item is taken with no question asked.
        if (atParty) {
            pickUpItem(character, only);
        } else if (container) {
            // The item's name is shown in its own colour, written as the hex tag from colourTag.
            std::string question = "It contains: <color=\"" + colourTag(only.item.nameColor()) + "\">" +
                                   only.item.displayName() + "</color>. Would you like to take it? (Y/n)";
            // The ground slot may be reused before the answer: find the item again then.
            const std::uint32_t identity = only.item.identityHash();
            // Captured as a pointer, so the character must still exist when the answer arrives.
            Character* picker = &character;
            // Runs later. It re-reads the level and searches the cell for an item with the same
            // identity hash; if none is found, the yes does nothing.
            askYesNo(question, true, [cell, identity, picker] {
                Level* now = getWorld().level.get();
                if (!now) return;
                for (GroundItem* g : groundItemsAt(*now, cell))
                    if (g->item.identityHash() == identity) {
                        pickUpItem(*picker, *g);
                        return;
                    }
            });
        }
        return;
    }
    // With nothing on the cell, the message differs only for the party's own open ground.
    if (container || !atParty)
        showMessage("You find nothing interesting there.");
    else
        showMessage("There are no items on the ground.");
}

// Money other than the placeholder base goes into the party purse; everything else goes to the
// character's inventory. The ground slot is cleared afterwards, which is what groundItemsAt treats
// as free.
void pickUpItem(Character& character, GroundItem& ground) {
    Item& item = ground.item;
    if (item.empty()) return;
    // Placeholder-based money counts as an ordinary item and is added to the inventory.
    if (item.type() == kItemTypeMoney && item.descriptor.baseId != kGenericPlaceholderBase) {
        PartyData& party = getParty();
        // Summed in 64 bits and then clamped, for example 2147483000 plus 1000 gives INT32_MAX
        // instead of wrapping.
        const std::int64_t total = std::int64_t(party.money) + item.descriptor.count;
        party.money = total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                                        : std::int32_t(total);
        showMessage(formatStringTwoArgs("%s picks up: %s", character.name, item.displayName()));
    } else {
        showMessage(formatStringTwoArgs("%s picks up: %s", character.name, item.nameWithColorCoding()));
        character.addItem(item);
    }
    passOneTurn();
    // Cleared last, after addItem has been given the item, so the ground copy disappears only once
    // it is held.
    item.clear();
}

namespace {

// The sturdier locked doors, by the pixel position of the block's first sprite in its
// sheet, and how much harder they are to kick in.
struct SturdyDoor {
    std::int32_t x, y, penalty;
};
constexpr SturdyDoor kSturdyDoors[8] = {{1600, 320, 280}, {1312, 160, 280}, {1824, 448, 400}, {1856, 448, 400},
                                        {1920, 448, 400}, {1824, 384, 400}, {1856, 384, 400}, {1888, 384, 400}};

// Half the kicking skill, truncated, plus the roll: skill 120 and roll 95 give 60 + 95 = 155.
std::int32_t kickScore(const Character& member, std::int32_t roll) {
    return static_cast<std::int32_t>(0.5 * member.skillValue(kSkillKicking)) + roll;
}

// Returns the penalty for a block whose first sprite sits at one of the listed positions, and 0
// for other blocks or for blocks without sprites.
std::int32_t sturdiness(const BlockDefinition& def) {
    if (def.sprites.empty()) return 0;
    const SpriteDef& first = def.sprites.front().sprite;
    for (const SturdyDoor& d : kSturdyDoors)
        if (first.x == d.x && first.y == d.y) return d.penalty;
    return 0;
}

}  // namespace

// The hook onKick is offered the cell first, and only when the block names a script. If it handles
// the kick, the built-in rules are skipped. One turn passes unless the kick started a battle or
// went to kickChest, and onPartyKicked runs after every kick except one that left the whole party
// incapacitated.
void kickAt(std::int32_t x, std::int32_t y) {
    World& world = getWorld();
    Level* level = world.level.get();
    Character* member = actingMember();
    const IntVector2 cell{x, y};
    if (!level || !member || !level->contains(cell)) return;
    const std::string name = member->name;
    const BlockDefinition& def = blockOf(level->blockAt(cell));

    bool handled = false;
    // A block without a script name never reaches onKick.
    if (!def.script.empty() && level->script && level->script->hasFunction("onKick"))
        handled = level->script->callBoolWithIntPositionString("onKick", actingSlot(), cell, def.script);
    // The script may have switched or removed the level.
    level = world.level.get();
    if (!level) return;

    // Cleared where another routine owns the time spent: a mimic's battle or kickChest's own turn.
    bool turn = true;
    if (!handled) {
        const std::int32_t block = level->blockAt(cell);
        const BlockDefinition& here = blockOf(block);
        CreatureGroup* mimic = mimicAt(*level, cell);
        // An unlocked closed door opens with no roll.
        if (here.tag == kTagClosedDoor) {
            playSound(kKickSound);
            level->setBlock(cell, block + 1);
            showMessage(formatString(isCoffinDoor(block) ? "%s kicks the coffin open." : "%s kicks the door open.", name));
        } else if (mimic) {
            // The mimic check comes after closed doors, so a closed door on its cell opens as
            // usual.
            playSound(kKickResistSound);
            triggerMimic(*mimic);
            // Returns early, skipping both the turn and the onPartyKicked hook, when the mimic's
            // battle leaves no one able to act.
            if (getParty().allIncapacitated()) return;
            turn = false;
        } else if (here.tag == kTagClosedChest) {
            playSound(kKickSound);
            level->setBlock(cell, block + 1);
            showMessage(formatString("%s kicks the chest open.", name));
        } else if (here.tag == kTagClosedCoffin) {
            playSound(kKickSound);
            level->setBlock(cell, block + 1);
            showMessage(formatString("%s kicks the coffin open.", name));
        } else if (here.tag == kTagLockedDoor) {
            // The locked door needs more than 150 after its penalty. Skill 120 with roll 100 gives
            // 160 and opens a plain door; a door with penalty 280 needs a score above 430.
            const std::int32_t score = kickScore(*member, sharedRandom().rollOpenEndedPercent(true)) - sturdiness(here);
            if (score > 150) {
                playSound(kKickSound);
                // The kicked-open locked door becomes the block two ids on, as with secret doors.
                level->setBlock(cell, block + 2);
                showMessage(formatString("%s kicks the door open.", name));
            } else {
                playSound(kKickResistSound);
                showMessage("The door resists.");
                if (level->script && level->script->hasFunction("onPartyTriedToKickLockedDoor"))
                    level->script->callVoidWithPosition("onPartyTriedToKickLockedDoor", cell);
            }
        } else if (here.tag == kTagLockedChest) {
            // kickChest rolls and reports by itself.
            kickChest(x, y);
            turn = false;  // the chest takes its own turn
        } else if (block >= 526 && block <= 528) {
            // Blocks 526, 527 and 528 become 553, 552 and 551, so the order of the target range is
            // reversed.
            playSound(kSplatchSound);
            level->setBlock(cell, 553 - (block - 526));
            showMessage(formatString("%s kicks. Splatch!", name));
        } else {
            playSound(kKickNoResultSound);
            showMessage(formatString("%s kicks. No result.", name));
        }
    }
    // Comes before the hook, so onPartyKicked sees the turn already requested.
    if (turn) passOneTurn();
    // Read again because the block changes or the battle above may have replaced the level.
    level = world.level.get();
    if (level && level->script && level->script->hasFunction("onPartyKicked"))
        level->script->callVoidWithPosition("onPartyKicked", cell);
}

// A score of 150 or less leaves the chest shut. Above that there is a 70% chance, from std::rand()
// % 100 >= 30, that it opens cleanly; otherwise the first item inside may be damaged before it
// opens. A turn is spent in every case where the level, member and cell are valid.
void kickChest(std::int32_t x, std::int32_t y) {
    Level* level = getWorld().level.get();
    Character* member = actingMember();
    const IntVector2 cell{x, y};
    if (!level || !member || !level->contains(cell)) return;
    const std::string name = member->name;
    // Same formula as locked doors, but with no sturdiness penalty.
    const std::int32_t score = kickScore(*member, sharedRandom().rollOpenEndedPercent(true));
    const auto open = [&] {
        playSound(kKickSound);
        level->setBlock(cell, level->blockAt(cell) + 2);
        showMessage(formatString("%s kicks the chest open.", name));
    };
    // The same threshold as locked doors, only without a penalty subtracted.
    if (score <= 150) {
        playSound(kChestResistSound);
        showMessage(formatString("%s kicks the chest. The chest resists.", name));
    } else if (std::rand() % 100 >= 30) {
        // A locked chest opens to the block two ids on, skipping one id, as kicked locked doors
        // do.
        open();
    } else {
        // Only the first ground item on the cell, in the level's list order, is put at risk.
        const std::vector<GroundItem*> inside = groundItemsAt(*level, cell);
        if (!inside.empty()) {
            Item& item = inside.front()->item;
            // Kind 1 only has a status set and stays in the chest. Kind 2 breaks with a glass
            // sound and is removed. Every other kind is untouched.
            switch (item.damageableKind()) {
                case 1:
                    item.setStatus(0, true);
                    showMessage("It sounds like something broke inside the chest.");
                    break;
                case 2:
                    playSound(kGlassSound);
                    showMessage("It sounds like something broke inside the chest.");
                    item.clear();
                    break;
                default:
                    break;
            }
        }
        // A chest that broke something still opens.
        open();
    }
    passOneTurn();
}

namespace {

// The last used, awake group slot on the cell (the one a thief or an attacker faces).
CreatureGroup* awakeGroupAt(Level& level, IntVector2 cell) {
    // Same last-match rule as mimicAt, but for any awake group and regardless of type.
    CreatureGroup* found = nullptr;
    for (CreatureGroup& g : level.data.groups)
        if (g.used() && !g.sleeping && g.cell() == cell) found = &g;
    return found;
}

// Non-positive types have no template, and any exception from the database is turned into null, so
// callers only need a null check.
const Character* templateOf(std::int32_t creatureType) {
    if (creatureType <= 0) return nullptr;
    try {
        return getNpcDatabase().creatureTemplate(static_cast<std::uint32_t>(creatureType));
    } catch (const std::exception&) {
        // A creature without a readable entity has no marks and no powers.
        return nullptr;
    }
}

// A mark is set only when the property equals exactly 1.0; a missing template has no marks.
bool hasMark(const Character* npc, std::uint32_t mark) { return npc && npc->propertyValue(mark) == 1.0; }

// False outside the level, and also when the visibility array is shorter than the cell's index.
bool isVisibleCell(const Level& level, IntVector2 cell) {
    if (!level.contains(cell)) return false;
    const std::size_t index = level.indexOf(cell);
    return index < level.data.visible.size() && level.data.visible[index] != 0;
}

// A draw of the local generator the way the C library's rand() answers: 0..2^31-1.
std::uint32_t localDraw(std::mt19937& generator) { return generator() & 0x7FFFFFFFu; }

}  // namespace

// Each attempt consumes a per-member counter that seeds a local generator, so the outcome of the
// nth try with the same skill on the same target is fixed. Gold is paid out at most once per
// target per time bucket of the party clock, and only on city levels. A failure on a city level
// may be noticed and raise the alarm.
void pickPocket(std::int32_t x, std::int32_t y) {
    World& world = getWorld();
    Level* level = world.level.get();
    Character* member = actingMember();
    if (!level || !member) return;
    // Only awake groups can be robbed; a sleeping one counts as nobody there.
    CreatureGroup* target = awakeGroupAt(*level, {x, y});
    if (!target) {
        showMessage(getStringTable().get(kNobodyToRobText));
        return;
    }
    PartyData& party = getParty();
    // The skill is measured above 100; below that it adds nothing to the score.
    const std::int32_t s = member->skillValue(kSkillStealing) - 100;
    char key[128];
    // The attempt key includes the current skill, so a change in stealing skill starts a new
    // counter and a new sequence of rolls.
    std::snprintf(key, sizeof key, "PickPocket_In_Level_%d_Target_%u_With_Skill_%d", currentLevelId, target->id, s);
    const std::uint32_t attemptKey = crc32OfString(key);
    // The stolen key changes once per fixed span of party time, which is what limits each target
    // to one payout in each span.
    std::snprintf(key, sizeof key, "StolenFrom_%d_Target_%u_TimeStamp_%u", currentLevelId, target->id,
                  party.time / 1209600u);
    const std::uint32_t stolenKey = crc32OfString(key);

    // The counter is raised before the hostility check below, so trying an unsuitable target still
    // uses up an attempt.
    const std::int32_t attempt = member->getProperty(attemptKey);
    member->setProperty(attemptKey, attempt + 1);
    // Seeded with the attempt number XOR the key, so retrying moves to a different but
    // reproducible draw.
    std::mt19937 generator(static_cast<std::uint32_t>(attempt) ^ attemptKey);
    const std::int32_t roll = rollOpenEndedPercentWith(true, [&generator] { return localDraw(generator); });
    // Example: stealing 132 gives s = 32 and 32^0.8 = 16, so a roll of 85 scores 101 and succeeds.
    const std::int32_t score =
        roll + static_cast<std::int32_t>(std::pow(static_cast<float>(std::max(s, 0)), 0.8f));

    const std::int32_t h = target->hostility;
    // Only wandering, standing and follower groups can be robbed; for others the attempt counter
    // has grown but no message is shown and no turn passes.
    if (h != kGroupWandering && h != kGroupStanding && h != kGroupFollower) return;
    const bool city = currentLevelRules().city;

    // A score of 100 or less fails. Detection needs a draw in 0..100 below 10 (10 of 101 values)
    // and a city level.
    if (score <= 100) {
        // Away from cities a failure is never detected.
        if (localDraw(generator) % 101 < 10 && city) {
            showMessage(formatString("%s fails and is detected.", member->name));
            // The lines a caught thief may hear: "FAILED_PICKPOCKET_0", _1, ... for as
            // long as the table has them (none: nothing is said).
            std::vector<std::string> lines;
            const StringTable& table = getStringTable();
            for (int i = 0; i < 1000; ++i) {
                std::snprintf(key, sizeof key, "FAILED_PICKPOCKET_%d", i);
                if (!table.has(crc32OfString(key))) break;
                lines.emplace_back(table.get(crc32OfString(key)));
            }
            if (!lines.empty()) {
                const std::string& line = lines[static_cast<std::size_t>(randomBelow(std::int32_t(lines.size())))];
                MessageLog::instance().add(
                    replacePlaceholders(table.get(kThiefDetectedText), {{"%name", target->name()}, {"%text", line}}),
                    false, false);
            }
            // Passing mode 1 to alertCitizens turns the citizens into talking followers unless an
            // attack has already set the level's alarm to 1.
            if (isCitizenWatching(target->id)) alertCitizens(1);
        } else {
            showMessage(formatString("%s fails to steal any money.", member->name));
        }
    } else {
        std::int32_t gold = 0;
        // A target already robbed in this span pays nothing, but the attempt still succeeds and
        // spends a turn.
        if (member->getProperty(stolenKey) != 1) {
            member->setProperty(stolenKey, 1);
            // 1 to 11 gold; targets whose template has the shopkeeper power pay ten times as much,
            // 10 to 110.
            gold = static_cast<std::int32_t>(localDraw(generator) % 11) + 1;
            if (const Character* npc = templateOf(target->representativeType);
                npc && npc->hasSpecialPower(kPowerShopkeeper))
                gold *= 10;
        }
        // Applied after the stolen flag was set, so an attempt outside a city still uses up the
        // target's payout for the span.
        if (!city) gold = 0;
        if (gold == 0) {
            showMessage("It seems that there is no gold in the pocket.");
        } else {
            showMessage(formatStringAndInt("%s steals %d gold pieces.", member->name.c_str(), gold));
            // Compares against INT32_MAX minus the gold before adding, so the purse stops at the
            // maximum instead of overflowing.
            party.money = party.money > std::numeric_limits<std::int32_t>::max() - gold
                              ? std::numeric_limits<std::int32_t>::max()
                              : party.money + gold;
        }
    }
    passOneTurn();
}

// Attacking a non-hunter group on a city level may first produce a complaint from a talking NPC,
// or a call to the level hook, and can alert the citizens. The battle is then started against the
// same group, found again by id.
void attackGroupAt(std::int32_t x, std::int32_t y) {
    World& world = getWorld();
    Level* level = world.level.get();
    if (!level) return;
    CreatureGroup* target = awakeGroupAt(*level, {x, y});
    if (!target) {
        showMessage(getStringTable().get(kNobodyToAttackText));
        return;
    }
    // Id and type are copied because the hook below may change the groups vector.
    const std::uint32_t groupId = target->id;
    const std::int32_t type = target->representativeType;
    // Hunters are already hostile, so attacking them raises no complaint and no alarm.
    if (currentLevelRules().city && target->hostility != kGroupHunter) {
        const Character* npc = templateOf(type);
        // Only groups whose template can talk protest; others may still trigger the alarm below.
        if (npc && npc->hasSpecialPower(kPowerCanTalk)) {
            if (level->script && level->script->hasFunction("onFriendlyEnemyGroupAttacked")) {
                level->script->call("onFriendlyEnemyGroupAttacked", type, groupId);
            } else {
                char key[64];
                // One of five keys, ATTACKED_FRIENDLY_CITIZEN_0 to _4, chosen by randomBelow(5).
                std::snprintf(key, sizeof key, "ATTACKED_FRIENDLY_CITIZEN_%d", randomBelow(5));
                MessageLog::instance().add(formatString(getStringTable().get(crc32OfString(key)), target->name()),
                                           true, false);
            }
        }
        // Mode 0 always sets the alarm and turns every citizen into a hunter.
        if (isCitizenWatching(groupId)) alertCitizens(0);
    }
    // The hook may have changed the level's groups: find the group again by its id.
    level = world.level.get();
    if (!level) return;
    // If the group disappeared during the hook, no battle is posted.
    for (CreatureGroup& g : level->data.groups)
        if (g.used() && g.id == groupId) {
            postGroupBattleEvent(slotOf(*level, g), static_cast<std::int32_t>(groupId), false, false, partyDarkness());
            return;
        }
}

// True when any awake group both is a citizen and has the watch mark, wherever it stands, or when
// any other awake group stands on a visible cell. The attacked or robbed group itself is passed as
// leftOutId.
bool isCitizenWatching(std::uint32_t leftOutId) {
    Level* level = getWorld().level.get();
    if (!level) return false;
    for (const CreatureGroup& g : level->data.groups) {
        if (!g.used() || g.sleeping) continue;
        const Character* npc = templateOf(g.representativeType);
        // This test does not check leftOutId or visibility, so a watch citizen can be the target
        // itself.
        if (hasMark(npc, kCitizenMark) && hasMark(npc, kWatchMark)) return true;
        // A visible group of any type counts as a witness, whether or not it is a citizen.
        if (g.id != leftOutId && isVisibleCell(*level, g.cell())) return true;
    }
    return false;
}

// Mode 0 sets the visit's alarm to 1 and makes citizens hunters. Any other mode sets it to 2 and
// makes them talking followers.
void alertCitizens(int mode) {
    PartyData& party = getParty();
    LevelVisit& visit = party.levelVisits[currentLevelId];
    // A theft alert does not overwrite an alarm already at 1 from an attack; an alarm of 2 can
    // still be raised to 1 by mode 0.
    if (visit.alarm == 1 && mode == 1) return;
    std::int32_t hostility = kGroupHunter;
    // The alarm is stored on the party's visit record before the level is checked, so it is kept
    // even when no groups are changed.
    if (mode == 0) {
        visit.alarm = 1;
    } else {
        visit.alarm = 2;
        hostility = kGroupTalkingFollower;
    }
    Level* level = getWorld().level.get();
    if (!level) return;
    // Applies to sleeping groups too; only citizens change, and watch citizens are also made
    // aware.
    for (CreatureGroup& g : level->data.groups) {
        if (!g.used()) continue;
        const Character* npc = templateOf(g.representativeType);
        if (!hasMark(npc, kCitizenMark)) continue;
        g.hostility = hostility;
        if (hasMark(npc, kWatchMark)) g.aware = 1;
    }
}

// Only on large-scale levels, and only for an acting member who is not dead and not over-burdened.
// A hunt spends a large, seeded number of turns and may add one meat item to the hunter.
void hunt() {
    World& world = getWorld();
    Level* level = world.level.get();
    Character* hunter = actingMember();
    if (!level || !hunter) return;
    const StringTable& table = getStringTable();
    // Checked before the level rule, so on a small level an over-burdened hunter hears only the
    // burden message.
    if (tooBurdened(*hunter)) {
        showMessage(formatString(table.get(kHuntTooBurdenedText), hunter->name));
        return;
    }
    if (!currentLevelRules().largeScale) {
        showMessage(table.get(kHuntNeedsWildernessText));
        return;
    }
    if (hunter->deadOrAbsent != 0) {
        showMessage(formatString(table.get(kHuntDeadHunterText), hunter->name));
        return;
    }
    PartyData& party = getParty();
    // The party-wide counter and the party seed make each successive hunt reproducible for that
    // party.
    const std::int32_t counter = party.flag(kHuntCounterFlag);
    party.setFlag(kHuntCounterFlag, counter + 1);
    std::mt19937 generator(static_cast<std::uint32_t>(counter) ^ party.seed);
    // (0..1200 + 3000) / 6 gives 500 to 700 turns, added straight to turnsToPass.
    world.turnsToPass += static_cast<std::int32_t>((localDraw(generator) % 1201 + 3000) / 6);

    // Example: hunting 200, roll 80 and a cell modifier of 0 give 200 + 80 + 0 - 20 = 260, which
    // earns the first meat in the list.
    const std::int32_t score = hunter->skillValue(kSkillHunting) +
                               rollOpenEndedPercentWith(true, [&generator] { return localDraw(generator); }) +
                               blockOf(level->blockAt(partyCell)).huntingModifier - 20;
    const std::vector<const char*>* game = nullptr;
    static const std::vector<const char*> kMoorGame{"Rabbit meat", "Boar meat", "Bear meat"};
    static const std::vector<const char*> kJungleGame{"Snake meat", "Ape meat", "Tiger meat", "Lion meat"};
    // Game lists exist only for level ids 0, 33 and 32.
    if (currentLevelId == 0 || currentLevelId == 33) game = &kMoorGame;
    if (currentLevelId == 32) game = &kJungleGame;
    // Other overland maps have no game to find: such a hunt comes back empty-handed.
    if (score < 250 || !game) {
        showMessage(formatString(table.get(kHuntEmptyHandedText), hunter->name));
        return;
    }
    // Below 300 the result is the first entry, from 300 to 339 the second, and from 340 up an
    // entry from index 2 onward chosen by randomBelow over the list's size minus two.
    std::size_t index = 0;
    if (score >= 340)
        index = 2 + static_cast<std::size_t>(randomBelow(std::int32_t(game->size()) - 2));
    else if (score >= 300)
        index = 1;
    const char* meat = (*game)[index];
    hunter->addItem(Item(meat));
    showMessage(formatStringTwoArgs(table.get(kHuntSuccessText), hunter->name, meat));
}

// Joins the names after the intro with commas and ends with ".". Example: names A, B and C, where
// the text stops fitting once B is added, give "intro A, B (plus more)."; the name that overflowed
// stays in the text.
std::string itemListText(const std::string& intro, const std::vector<std::string>& names,
                         const std::function<bool(const std::string&)>& fits) {
    std::string text = intro;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += names[i];
        // Once too wide the list stops; after the last name there is no more to hint at.
        if (!fits(text) && i + 1 < names.size()) return text + " (plus more).";
    }
    // Also used when every name fitted or the overflow came on the last name.
    return text + ".";
}

// Lists every ground item on the party's cell, in level order with colour markup, within what fits
// in the message area.
void announceItemsAtParty() {
    Level* level = getWorld().level.get();
    if (!level) return;
    const std::vector<GroundItem*> items = groundItemsAt(*level, partyCell);
    if (items.empty()) {
        showMessage(getStringTable().get(kNothingOnTheGroundText));
        return;
    }
    std::vector<std::string> names;
    names.reserve(items.size());
    for (const GroundItem* g : items) names.push_back(g->item.nameWithColorCoding());
    // Without the screen's measure, a text fits while it has at most three lines' worth
    // of characters of the default message line.
    const auto& screenFits = messageLineFits();
    // The default limit is 360 visible characters, with markup not counted because of
    // visibleLength.
    const auto fits = screenFits ? screenFits : [](const std::string& t) { return visibleLength(t) <= 3 * 120; };
    showMessage(itemListText(getStringTable().get(kItemsHereIntroText), names, fits));
}

// Dead or absent members and those who cannot eat are ignored, so a party of only such members is
// never hungry. The threshold is 90% of full.
bool isNobodyHungry() {
    PartyData& party = getParty();
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        const Character& c = party.member(slot);
        if (c.deadOrAbsent != 0 || c.hasSpecialPower(kPowerCanNotEat)) continue;
        if (c.foodFraction() < 0.9) return false;
    }
    return true;
}

// Returns the first match, by slot and then by backpack order, that offers the eat action and
// carries the nutrition tag; placeholder items are skipped.
Item* findFood() {
    PartyData& party = getParty();
    const ItemDatabase& db = ItemDatabase::instance();
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        for (Item& item : party.member(slot).inventory.backpack) {
            if (item.empty() || item.descriptor.baseId == kGenericPlaceholderBase) continue;
            const BaseItem* base = db.baseOf(item);
            if (base && base->PossibleActions.count(kActionEat) != 0 && base->Tags.count(kNutritionTag) != 0)
                return &item;
        }
    }
    return nullptr;
}

void eat() {
    // A member is hungry below 0.9, so a member at 0.95 never triggers a meal.
    if (isNobodyHungry()) {
        showMessage("No one of your party feels like eating right now.");
        return;
    }
    Item* food = findFood();
    if (!food) {
        showMessage(getStringTable().get(kNoFoodText));
        return;
    }
    PartyData& party = getParty();
    // Each round eats one item (or part of one), so the loop ends with the food or
    // the hunger; the bound only guards against an item eatItem leaves untouched.
    for (int round = 0; food && !isNobodyHungry() && round < 1000; ++round) {
        // The hungriest eligible member below 1.0 eats next, so once a meal starts it can top up a
        // member who is already above 0.9.
        Character* eater = nullptr;
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& c = party.member(slot);
            if (c.deadOrAbsent != 0 || c.hasSpecialPower(kPowerCanNotEat)) continue;
            const double f = c.foodFraction();
            if (f < 1.0 && (!eater || f < eater->foodFraction())) eater = &c;
        }
        // Nobody below 1.0 is left, even though isNobodyHungry said otherwise.
        if (!eater) break;
        MessageLog::instance().add(
            replacePlaceholders(getStringTable().get(kEatAnnounceText),
                                {{"%pcname", eater->name}, {"%foodname", food->displayName()}}),
            false, false);
        // eatItem changes the food item, so findFood searches again instead of reusing the
        // pointer.
        eatItem(*eater, *food, kEatQuietly);
        food = findFood();
    }
}

// Counts hunter and ambusher groups on visible cells, whether or not they are sleeping.
bool isHostileGroupInView() {
    Level* level = getWorld().level.get();
    if (!level) return false;
    for (const CreatureGroup& g : level->data.groups) {
        if (!g.used() || (g.hostility != kGroupHunter && g.hostility != kGroupAmbusher)) continue;
        if (!level->contains(g.cell())) continue;
        const std::size_t index = level->indexOf(g.cell());
        if (index < level->data.visible.size() && level->data.visible[index] != 0) return true;
    }
    return false;
}

// Null for a single-character party. Otherwise every slot up to kPartySlotCount is compared,
// including dead or absent members, and on equal values the earliest slot wins.
Character* leastExperiencedMember() {
    PartyData& party = getParty();
    if (party.isSingleCharacterParty()) return nullptr;
    Character* least = nullptr;
    std::int32_t lowest = 0;
    for (int slot = 0; slot < kPartySlotCount; ++slot) {
        Character& c = party.member(slot);
        // Only the low 32 bits of experience are compared, read as a signed value.
        const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.experience & 0xFFFFFFFF));
        if (!least || low < lowest) {
            least = &c;
            lowest = low;
        }
    }
    return least;
}

}  // namespace drav
