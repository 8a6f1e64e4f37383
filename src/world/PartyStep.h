#pragma once
// The party's step on the map and the game turn. A step moves the party one cell (or
// stops it at a door, a sign, a group; or leaves the level at its edge), talks to the
// level script, shows what the party walks over and finds, and answers how many game
// seconds it took. A game turn finds secret doors near the party, closes far-away
// city doors, lets six seconds of game time pass and moves the creature groups.
//
// The questions the step asks (leave the level? open the door?) are put through a
// prompt that the exploration screen installs; the world code does not know the
// screen. Without one, nothing is asked and nothing is answered.
#include <cstdint>
#include <functional>
#include <string>

#include "core/Geometry.h"

namespace drav {

class CreatureGroup;

// A yes/no question: its text, the answer Enter gives, and what a yes does.
using YesNoPrompt = std::function<void(const std::string& question, bool defaultYes, std::function<void()> onYes)>;
// Installs the exploration screen's yes/no prompt (an empty function removes it).
void setYesNoPrompt(YesNoPrompt prompt);
// Asks through the installed prompt; with none installed the question is dropped and
// the yes-action never runs.
void askYesNo(const std::string& question, bool defaultYes, std::function<void()> onYes);

// Makes these rules the world's: passGameTurn becomes the world's game turn, and the
// bump's test mode answers whether the party would be stopped on a cell (party paths
// and free cells ask it). The game calls it once at start-up.
void installExplorationRules();

// The party steps toward the cell (x, y) next to it. Returns the game seconds the step
// took: 0 when nothing happened or a level exit was chosen, 6 when the level script
// handled the edge of the level, the bump's result when the cell stopped the party,
// else the walking time. The caller turns s != 0 into max(1, s / 6) game turns.
std::int32_t onPartyStep(std::int32_t x, std::int32_t y);

// One game turn of 6 seconds (the world's turn loop and the stairs run it).
void passGameTurn();

// The keypad direction (1 to 9, 5 none) of the level exit a step from the party's
// cell to (x, y) leaves by on a level of that size: across an edge straight out of
// the level the edge's direction, else the direction of the step's offset.
int exitDirectionForStep(IntVector2 party, IntVector2 target, std::int32_t width, std::int32_t height);

// The seconds a step takes on a level with these step seconds over a block with this
// walking-time factor, with `draw` a uniform integer 0..16777215.
std::int32_t stepSeconds(std::int32_t minSeconds, std::int32_t maxSeconds, double timeMultiplier,
                         std::int32_t draw);

// The creature-group rules that the step and the turn hand over to (EnemyGroups.cpp).
// One turn of every creature group of the current level.
void tickEnemyGroups();
// After a step on an overland level: the adjacent group the step picked (met for
// sure), or none; the level script may make up a group (a random encounter). A group
// met is put to the party through the encounter prompt.
void randomEncounter(CreatureGroup* group);

}  // namespace drav
