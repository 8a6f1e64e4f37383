#pragma once
// Layer: rules. Arena fights: the arena master's conversation generates a gladiator
// (a seeded copy of a creature template with a new name, picture, sword and
// strength), then challenges the party's selected member to fight it alone on the
// arena's own field. A won fight pays the stake, counts the win in the party's quest
// data and lets the master speak again; a lost one changes nothing.
#include <cstdint>
#include <memory>

#include "core/Crc32.h"

namespace drav {

class Character;

// The creature type whose fighters are copies of the generated opponent.
inline constexpr std::int32_t kGladiatorCreatureType = 354;
// The entity of that creature type.
inline constexpr std::uint32_t kGladiatorEntity = crc32("Gladiator");
// The picture sheet of the gladiators (three 32 x 64 figures).
inline constexpr std::uint32_t kArenaFightersAtlas = 0xE192D917u;

namespace Arena {

// What the last challenge stored; settleFight reads it.
struct State {
    std::int32_t opponentType = 0;
    std::int32_t masterType = 0;
    std::int32_t winsKey = 0;
    std::int32_t stake = 0;
    std::int32_t conversationFlag = 0;
};
State& state();

// Builds the next opponent from the template of creature type `templateType`: the
// same arguments give the same opponent. Both the C generator and the shared
// generator are reseeded from the clock afterwards. Throws std::runtime_error for a
// type without a template.
void generateNextOpponent(std::int32_t templateType, std::uint32_t seed, float factor);
// The last generated opponent; null before the first.
const Character* generatedOpponent();

// Marks the selected member as the only fighter, puts a one-creature group of the
// opponent type in front of the party and posts its arena battle.
void attemptToFight(std::int32_t opponentType, std::int32_t masterType, std::int32_t winsKey, std::int32_t stake,
                    std::int32_t conversationFlag);

// After the arena battle: a win counts, pays and lets the master speak.
void settleFight(bool won);

// Hands settleFight to the battle's end.
void install();

// Forgets the state, the opponent and its group (a test's clean start).
void reset();

}  // namespace Arena

}  // namespace drav
