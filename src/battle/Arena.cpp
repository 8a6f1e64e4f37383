/*
 * Builds and runs arena fights. generateNextOpponent seeds both random generators from one seed
 * and copies a creature template into a Character. It renames the copy and the shared gladiator
 * creature type, gives it a sprite, a drawn sword and scaled strength, then stores it in a
 * function-local slot. attemptToFight records a State, then puts a one-creature group in front of
 * the party and posts its battle. settleFight reads that State when the battle ends, so a
 * challenge has to come before the settling it pays out. install registers settleFight, and reset
 * clears all three stores.
 */
#include "battle/Arena.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <stdexcept>
#include <string>

#include "battle/BattleStart.h"
#include "battle/BattleStartIds.h"
#include "core/Random.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemGenerationDef.h"
#include "rpg/ItemGenerator.h"
#include "rpg/ItemType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "world/EnemyGroups.h"
#include "world/Level.h"
#include "world/NpcNames.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace drav::Arena {

namespace {

// A function-local static is created on first use. It owns the current opponent until the next
// generation or reset replaces it.
std::unique_ptr<Character>& opponentSlot() {
    static std::unique_ptr<Character> opponent;
    return opponent;
}

// Skills the strength factor multiplies: Toughness, Sword, Dodge.
constexpr std::int32_t kScaledSkills[] = {31, 20, 8};
// The three gladiator figures on their sheet (the resting pose; acting is a row lower).
constexpr std::int32_t kFrames[3][2] = {{128, 0}, {0, 0}, {64, 64}};
constexpr std::int32_t kFrameSize = 32;
constexpr std::int32_t kSwordKind = 0;
constexpr std::int32_t kMinimumSwordDamage = 7;
// Enough draws to find a good sword in any table that has one; a table without one
// leaves the template's own weapon in the gladiator's hand.
constexpr int kMaxWeaponDraws = 500;

// snprintf cuts the text to kNameSize - 1 characters and still ends the field with a terminator,
// so long names are cut rather than overflowing.
void writeName(char* field, const std::string& text) {
    std::snprintf(field, CreatureType::kNameSize, "%s", text.c_str());
}

// When the sprite index throws, the error is logged and texture 0 is returned, so generation goes
// on without a picture.
std::uint32_t fightersTexture() {
    try {
        return tableSpriteIndex().textureId(kArenaFightersAtlas);
    } catch (const std::exception& e) {
        std::cerr << "Arena: no gladiator pictures: " << e.what() << '\n';
        return 0;
    }
}

}  // namespace

State& state() {
    static State s;
    return s;
}

const Character* generatedOpponent() { return opponentSlot().get(); }

void generateNextOpponent(std::int32_t templateType, std::uint32_t seed, float factor) {
    // Both generators get the same seed. Together with the local generator below, the same
    // arguments repeat every draw.
    std::srand(seed);
    sharedRandom().seed(seed);

    const Character* base = templateType >= 0 ? getNpcDatabase().creatureTemplate(std::uint32_t(templateType)) : nullptr;
    if (!base) throw std::runtime_error("Arena: creature type " + std::to_string(templateType) + " has no template");
    // The opponent is a copy, so the template in the database keeps its own name, sprite and
    // skills.
    auto made = std::make_unique<Character>(*base);

    const std::string personal = randomNpcName(0);
    const std::string name = personal + " the gladiator";
    made->name = made->text1 = made->text2 = name;
    CreatureDatabase::instance();
    // This record is shared by every creature of the gladiator type. It takes the latest
    // opponent's name, and each generation overwrites it.
    CreatureType& gladiator = creatureTypes[std::size_t(kGladiatorCreatureType)];
    writeName(gladiator.name, name);
    writeName(gladiator.indefiniteName, name);
    writeName(gladiator.definiteName, name);

    // The draw comes from the seeded C generator, so a seed always picks the same figure.
    const auto& frame = kFrames[std::rand() % 3];
    SpriteDef resting{fightersTexture(), frame[0], frame[1], kFrameSize, kFrameSize};
    made->defaultSprite = made->mapSprite = resting;
    // The acting pose is one frame height lower. For example, figure {64, 64} acts at y 96.
    resting.y += kFrameSize;
    made->activeSprite = resting;

    // A separate generator with the same seed keeps the weapon draws repeatable and leaves the
    // shared generator's sequence alone.
    Random local(seed);
    ItemGenerationDef def;
    def.rng = &local;
    def.minGoodness = 4;
    def.maxGoodness = 8;
    def.canBeCursed = false;
    def.canBeUnique = false;
    def.itemTypes = {kItemTypeWeapon};
    def.itemTypeWeights = {1.0};
    ItemGenerator generator;
    // The first acceptable draw is equipped and ends the loop.
    for (int draw = 0; draw < kMaxWeaponDraws; ++draw) {
        Item item = generator.generate(def);
        if (item.type() == kItemTypeWeapon && item.weaponKind() != kSwordKind) continue;
        if (item.weaponDamage() < kMinimumSwordDamage) continue;
        std::cout << item.displayName() << '\n';
        made->inventory.equipment[std::size_t(kSlotRightHand)] = item;
        break;
    }

    for (const std::int32_t skill : kScaledSkills)
        made->skills[std::size_t(skill)] = made->skills[std::size_t(skill)] * double(factor);
    // lround rounds halves away from zero. For example, level 5 with factor 1.5 gives 7.5, which
    // becomes 8.
    made->level = std::int32_t(std::lround(float(made->level) * factor));
    made->addSpecialPower(startid::kPowerNeverLeaveItems);

    // Reseeding from the clock keeps later game randomness from repeating the seeded sequence.
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    std::srand(now);
    sharedRandom().seed(now);

    // This destroys the previous opponent, so any pointer earlier returned by generatedOpponent no
    // longer points at a live character.
    opponentSlot() = std::move(made);
}

void attemptToFight(std::int32_t opponentType, std::int32_t masterType, std::int32_t winsKey, std::int32_t stake,
                    std::int32_t conversationFlag) {
    state() = State{opponentType, masterType, winsKey, stake, conversationFlag};

    PartyData& party = getParty();
    // Only the active member gets 1.0. Every other slot is reset to 0.0, clearing marks left by an
    // earlier challenge.
    for (int slot = 0; slot < party.membersEnd(); ++slot)
        party.member(slot).setVariableDouble(startid::kArenaMemberProperty,
                                             slot == party.members->activeMember ? 1.0 : 0.0);

    auto group = std::make_unique<CreatureGroup>();
    group->addMember(opponentType);
    group->x = partyCell.x;
    group->y = partyCell.y - 1;
    // The id is read before the move, because group is empty afterwards.
    const std::int32_t id = std::int32_t(group->id);
    arenaGroup() = std::move(group);
    postGroupBattleEvent(kArenaGroupSlot, id, false, true, 0);
}

void settleFight(bool won) {
    if (!won) return;
    const State& s = state();
    PartyData& party = getParty();
    // Win count and stake are applied before the world check, so they count even when no master
    // can be found.
    party.questData[s.winsKey] += 1;
    party.money += s.stake;

    if (!hasWorld() || !getWorld().level) return;
    const auto& groups = getWorld().level->data.groups;
    // Only the first used group of the master's type is asked to speak.
    for (std::size_t slot = 0; slot < groups.size(); ++slot) {
        const CreatureGroup& g = groups[slot];
        if (g.used() && g.representativeType == s.masterType) {
            postConversationEvent(std::int32_t(slot), std::int32_t(g.id), s.conversationFlag);
            return;
        }
    }
}

void install() { setArenaFightSettler(settleFight); }

void reset() {
    state() = State{};
    opponentSlot().reset();
    arenaGroup().reset();
}

}  // namespace drav::Arena
