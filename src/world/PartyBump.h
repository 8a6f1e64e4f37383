#pragma once
// What the party meets on the map next to it or under it: the cell it bumps into
// while walking (groups, mimics, water, signs, doors, walls), closing and searching,
// picking up and announcing items, eating, and a few questions about the party.
// Messages go to the map message buffer unless said otherwise; most commands make
// one game turn pass through the world's turn counter.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Character;
class CreatureGroup;
struct GroundItem;
class Item;

// Bump modes: a real bump while walking, or only the question whether the cell would
// stop the party (no prompt, message or swap; followers never stop it then).
inline constexpr int kBumpWalk = 0;
inline constexpr int kBumpTest = 1;

// Whether the cell (x, y) stops the party: 1 it does, 0 it does not. `skipGroups`
// leaves the creature groups out of it.
std::int32_t onPartyBump(std::int32_t x, std::int32_t y, int mode, bool skipGroups);

// The mimic on a cell reveals itself and attacks.
void triggerMimic(CreatureGroup& group);
// The yes-answer of the door question: puts on the world's action stack the active
// member's opening of the cell (openAt), run with the world's next actions.
void confirmOpenDoor(IntVector2 cell);
// Opens what stands closed on the cell (a closed door, chest or coffin: block id + 1,
// the door sample, "%s opens the door." and the like with the member's name) and
// makes one game turn pass; anything else: "There's nothing to open there!". Returns
// whether something opened.
bool openAt(const Character& member, IntVector2 cell);

// The active member closes an open door, chest or coffin on the cell.
void closeAt(std::int32_t x, std::int32_t y);
// The active member kicks the cell: doors and chests may burst open (a locked door
// only to a strong kick), a mimic wakes, a few soft things go splatch.
void kickAt(std::int32_t x, std::int32_t y);
// The active member kicks a locked chest; a hard kick may break what lies inside.
void kickChest(std::int32_t x, std::int32_t y);
// The active member searches the cell.
void searchAt(std::int32_t x, std::int32_t y);

// The character picks up the items on a cell (one at once, a question for one in a
// container; several would need the inventory screen's pick list).
void pickUpItems(Character& character, std::int32_t x, std::int32_t y);
// The character picks up that ground item.
void pickUpItem(Character& character, GroundItem& item);
// The inventory screen's pick list for the items on a cell; while none is installed,
// several items on a cell are left lying.
void setCellPickList(std::function<void(Character& picker, IntVector2 cell)> open);
// Whether a text is still short enough for the look command: the exploration screen
// installs it while it is up (the text in "MainFont", markup left out, at most three
// window widths); without a screen, a text fits while it holds at most 360 visible
// characters.
void setMessageLineFits(std::function<bool(const std::string& text)> fits);
// The look command: the items on the party's cell.
void announceItemsAtParty();
// The text announceItemsAtParty shows for item names (coloured), with `fits` telling
// whether a text is still narrow enough for the message line.
std::string itemListText(const std::string& intro, const std::vector<std::string>& names,
                         const std::function<bool(const std::string&)>& fits);

// Eating: the hungriest members eat the party's food until nobody is hungry.
void eat();
// The first food item of the active members (slot order, backpack order), or null.
Item* findFood();
// Whether nobody in the party wants to eat.
bool isNobodyHungry();

// Town rules: the active member picks the pocket of the group on the cell, or the
// party attacks it; a citizen who sees it may alarm the town.
void pickPocket(std::int32_t x, std::int32_t y);
void attackGroupAt(std::int32_t x, std::int32_t y);
// Whether a town watchman is about, or a group other than the one left out stands
// where the party sees it.
bool isCitizenWatching(std::uint32_t leftOutGroupId);
// Alarms the level: mode 0 after an attack (citizens hunt the party), 1 after a caught
// thief (citizens follow and talk); a caught thief changes nothing on a level that is
// already alarmed by an attack.
void alertCitizens(int mode);
// The active member hunts on the party's cell (overland only); it takes 50 to 70
// minutes of game time.
void hunt();

// Whether a hostile group stands where the party sees it.
bool isHostileGroupInView();
// The member with the least experience, or null in a party of one.
Character* leastExperiencedMember();

}  // namespace drav
