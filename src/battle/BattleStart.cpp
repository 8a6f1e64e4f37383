/*
 * Builds a battle from a world encounter and settles the world afterwards. startBattle resets the
 * globals and builds the Battle under an undo guard through prepareBattle: field, shared vision,
 * party placement, enemy placement, scheduler start and the first round, in that order. Only then
 * does it call the installed screen opener. The field spans nine world cells each way, starting at
 * the world origin minus four, at six battle cells per world cell. endBattle clears battle-only
 * effects, drops field items onto the level and returns surviving enemies and their level items to
 * the group. It then destroys the battle, advances game time, runs the level's hook and logs the
 * experience gained. The opener, script loader and arena settler are function-local statics
 * installed by their setters and stay empty until set.
 */
#include "battle/BattleStart.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/Arena.h"
#include "battle/Battle.h"
#include "battle/BattleFieldGenerator.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleStartIds.h"
#include "battle/BattleVision.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "core/MessageLog.h"
#include "core/Directions.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/EnemyGroups.h"
#include "world/GameTime.h"
#include "world/Level.h"
#include "world/LevelInfos.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace drav {

namespace {

// Formation cells by approach direction (index direction - 1; 5 has none), slots 0-7.
constexpr IntVector2 kFormation[9][8] = {
    {{25, 26}, {26, 27}, {27, 28}, {28, 29}, {25, 25}, {26, 26}, {27, 27}, {28, 28}},  // 1
    {{25, 27}, {26, 27}, {27, 27}, {28, 27}, {25, 26}, {26, 26}, {27, 26}, {28, 26}},  // 2
    {{25, 29}, {26, 28}, {27, 27}, {28, 26}, {25, 28}, {26, 27}, {27, 26}, {28, 25}},  // 3
    {{26, 25}, {26, 26}, {26, 27}, {26, 28}, {27, 25}, {27, 26}, {27, 27}, {27, 28}},  // 4
    {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}},  // 5
    {{27, 25}, {27, 26}, {27, 27}, {27, 28}, {26, 25}, {26, 26}, {26, 27}, {26, 28}},  // 6
    {{25, 28}, {26, 27}, {27, 26}, {28, 25}, {25, 29}, {26, 28}, {27, 27}, {28, 26}},  // 7
    {{25, 26}, {26, 26}, {27, 26}, {28, 26}, {25, 27}, {26, 27}, {27, 27}, {28, 27}},  // 8
    {{25, 25}, {26, 26}, {27, 27}, {28, 28}, {25, 26}, {26, 27}, {27, 28}, {28, 29}},  // 9
};

// A random walk looking for a free cell stops after this many steps on a field
// without one and takes the battle's nearest-free-cell search instead.
constexpr int kWalkLimit = 100000;

// Owns the one Battle; currentBattle is a plain pointer to it and is cleared whenever this is
// reset.
std::unique_ptr<Battle>& ownedBattle() {
    static std::unique_ptr<Battle> battle;
    return battle;
}
BattleScreenOpener& screenOpener() {
    static BattleScreenOpener opener;
    return opener;
}
FighterScriptLoader& scriptLoader() {
    static FighterScriptLoader loader;
    return loader;
}
ArenaFightSettler& arenaSettler() {
    static ArenaFightSettler settler;
    return settler;
}

// The enemy placement ranges A to E.
std::int32_t rangeDraw(char range) {
    switch (range) {
        case 'A': return 18 + std::rand() % 18;
        case 'B': return 30 + std::rand() % 10;
        case 'C': return 23 - std::rand() % 10;
        case 'D': return 30 + std::rand() % 12;
        default: return 12 + std::rand() % 12;  // E
    }
}

// The ranges of x and y by approach direction (index direction - 1).
constexpr char kEnemyRanges[9][2] = {{'E', 'D'}, {'A', 'B'}, {'D', 'D'}, {'C', 'A'}, {'A', 'B'},
                                     {'B', 'A'}, {'E', 'E'}, {'A', 'C'}, {'D', 'E'}};

// Keeps at most the first 39 characters; a shorter text is kept whole.
void copyName(std::string& field, const std::string& text) { field = text.substr(0, 39); }

// Reads at most size characters and stops at the first NUL, so a full array without a terminator
// is still read safely.
std::string fixedText(const char* chars, std::size_t size) { return std::string(chars, strnlen(chars, size)); }

// Null when no level is current.
const LevelInfo* currentInfo() {
    return currentLevelId >= 0 ? getLevelInfos().find(std::uint32_t(currentLevelId)) : nullptr;
}

// A uniformly random neighbour of the cell inside the field (the cell is inside).
IntVector2 randomNeighbourInside(const BattleField& field, IntVector2 c) {
    static constexpr IntVector2 kSteps[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (;;) {
        // Draws again until the neighbour lies inside the field.
        const IntVector2 next = c + kSteps[std::rand() % 8];
        if (field.contains(next)) return next;
    }
}

// Clamps each coordinate into the field rectangle, both ends included.
IntVector2 clampToField(const BattleField& field, IntVector2 c) {
    return {std::clamp(c.x, field.rect.x, field.rect.x + field.rect.w - 1),
            std::clamp(c.y, field.rect.y, field.rect.y + field.rect.h - 1)};
}

// A random walk from the cell until it reaches a cell that is free for placement and
// not covered by another fighter than `self`.
IntVector2 walkToFreeCell(const Battle& battle, IntVector2 start, const Fighter* self) {
    // The start is clamped first, so the walk always begins inside the field.
    IntVector2 c = clampToField(battle.field, start);
    const auto taken = [&](IntVector2 cell) {
        const Fighter* other = battle.fighterAt(cell);
        // `self` is never counted as being in the way, so a fighter being placed again does not
        // block its own cell.
        return !battle.isCellFree(cell, false) || (other && other != self);
    };
    for (int step = 0; step < kWalkLimit && taken(c); ++step) c = randomNeighbourInside(battle.field, c);
    // When the walk gives up and the nearest-free-cell search also fails, the last cell walked is
    // returned even though it is taken.
    if (taken(c)) {
        IntVector2 fallback = c;
        if (battle.nearestFreeCell(fallback, true, false)) c = fallback;
    }
    return c;
}

// Slot 0 takes the name, slot 1 text2 and slot 2 text1.
void setNames(Fighter& f, const Character& c) {
    copyName(f.creatureNames[0], c.name);
    copyName(f.creatureNames[1], c.text2);
    copyName(f.creatureNames[2], c.text1);
}

const Character* templateOf(std::int32_t type) {
    // Null for a value that is not a creature type, for an entity id of 0, or when the database
    // throws; the error is printed.
    if (!isCreatureType(type) || creatureTypes[std::size_t(type)].entityId == 0) return nullptr;
    try {
        return getNpcDatabase().definition(creatureTypes[std::size_t(type)].entityId);
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return nullptr;
    }
}

}  // namespace

// ---- Directions and the world origin ----

std::int32_t approachDirection(IntVector2 party, IntVector2 group) { return directionTowards(party, group); }

IntVector2 formationCell(std::int32_t direction, std::int32_t slot) {
    // Direction 5, or any value outside 1 to 9, and any slot outside 0 to 7 give (-1, -1), which
    // callers skip.
    if (direction < 1 || direction > 9 || direction == 5 || slot < 0 || slot > 7) return {-1, -1};
    return kFormation[direction - 1][slot];
}

IntVector2 battleWorldOrigin(IntVector2 party, std::int32_t width, std::int32_t height, bool largeScale) {
    if (largeScale) return party;
    // A level narrower than the window keeps its centre as far as the clamp allows.
    return {std::clamp(party.x, 4, std::max(4, width - 5)), std::clamp(party.y, 4, std::max(4, height - 5))};
}

void setBattleScreenOpener(BattleScreenOpener opener) { screenOpener() = std::move(opener); }
void setFighterScriptLoader(FighterScriptLoader loader) { scriptLoader() = std::move(loader); }
void setArenaFightSettler(ArenaFightSettler settler) { arenaSettler() = std::move(settler); }

// ---- Placement ----

void Battle::placeFighterNear(Fighter& fighter, IntVector2 wanted) {
    // Makes up to ten random walks and keeps the cell nearest the wanted one by truncated
    // straight-line distance; a walk ending 3 across and 4 down counts 5. It stops early once a
    // walk ends at distance 0, and the first walk always replaces the clamped starting cell.
    std::int32_t best = INT_MAX;
    IntVector2 kept = clampToField(field, wanted);
    for (int attempt = 0; attempt < 10 && best >= 1; ++attempt) {
        const IntVector2 c = walkToFreeCell(*this, wanted, &fighter);
        const float dx = float(c.x - wanted.x), dy = float(c.y - wanted.y);
        const std::int32_t distance = std::int32_t(std::sqrt(dx * dx + dy * dy));
        if (distance < best) {
            best = distance;
            kept = c;
        }
    }
    fighter.setPosition(kept);
}

void Battle::placeParty(std::int32_t direction, IntVector2 origin) {
    PartyData& party = getParty();
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        Character& c = party.member(slot);
        // Empty slots get no fighter, nor do members without the arena property in an arena fight.
        // A dead or absent member gets a fighter but is never scheduled.
        if (c.name == kEmptySlotName) continue;
        if (arenaBattle && !c.hasProperty(startid::kArenaMemberProperty)) continue;
        Fighter& f = addFighter(std::make_unique<Fighter>());
        f.character = &c;
        f.aiControlled = 0;
        f.creatureType = -1;
        f.side = f.originalSide = kSideParty;
        f.bleeding = 0;
        setNames(f, c);
        f.buildTextures();
        f.setFacing(direction);
        if (!f.script && fighterAiServices().giveQuickCombatScript) fighterAiServices().giveQuickCombatScript(f);
        if (c.deadOrAbsent == 0) scheduler->addFighter(f);
    }
    if (sharedVision) sharedVision->addSide(kSideParty);

    // Each world cell the party stands away from the origin moves the formation six battle cells;
    // two cells east adds 12 to x.
    const IntVector2 shift{6 * (partyCell.x - origin.x), 6 * (partyCell.y - origin.y)};
    for (const auto& [slot, f] : partyFighters()) {
        const IntVector2 cell = formationCell(direction, slot);
        if (cell.x < 0) continue;
        placeFighterNear(*f, cell + shift);
    }

    if (arenaBattle) return;
    for (const auto& hired : party.hiredCharacters()) {
        if (!hired) continue;
        // Hired characters start from the field's middle, 27,27, plus the same shift. They become
        // computer-run allies with the mercenary script, are always scheduled, and never join an
        // arena fight.
        const IntVector2 start{6 * (partyCell.x - origin.x) + 27, 6 * (partyCell.y - origin.y) + 27};
        const IntVector2 cell = walkToFreeCell(*this, start, nullptr);
        Fighter& f = addFighter(std::make_unique<Fighter>());
        f.character = hired.get();
        f.aiControlled = 1;
        f.creatureType = -1;
        f.side = f.originalSide = kSideAlly;
        setNames(f, *hired);
        f.setPosition(cell);
        if (scriptLoader()) scriptLoader()(f, startid::kMercenaryScript);
        f.buildTextures();
        f.setFacing(direction);
        scheduler->addFighter(f);
    }
}

Fighter& Battle::spawnCreature(IntVector2 cell, std::int32_t side, std::int32_t type) {
    Fighter& f = addFighter(std::make_unique<Fighter>());
    f.aiControlled = 1;
    f.creatureType = type;
    // The character is the arena's generated opponent for the gladiator, otherwise a fresh NPC
    // from the database. If making the NPC throws, it is a copy of the template; a value that is
    // not a creature type keeps a default character with no names set.
    auto made = std::make_unique<Character>();
    if (isCreatureType(type)) {
        const CreatureType& ct = creatureTypes[std::size_t(type)];
        if (ct.entityId == kGladiatorEntity && Arena::generatedOpponent()) {
            // The arena's gladiator is the opponent its master generated.
            *made = *Arena::generatedOpponent();
        } else if (ct.entityId != 0) {
            try {
                *made = getNpcDatabase().createNpc(ct.entityId);
            } catch (const std::exception& e) {
                // The entity's belongings could not be made: the creature fights with
                // its template's numbers and without them.
                std::cerr << e.what() << '\n';
                if (const Character* t = templateOf(type)) *made = *t;
            }
        }
        made->name = fixedText(ct.name, CreatureType::kNameSize);
        made->text2 = fixedText(ct.indefiniteName, CreatureType::kNameSize);
        made->text1 = fixedText(ct.definiteName, CreatureType::kNameSize);
    }
    made->deadOrAbsent = 0;
    Character& c = *made;
    // spawnedCharacters owns the character; the fighter keeps only a pointer, which stays valid
    // because moving the unique_ptr does not move the object.
    spawnedCharacters.push_back(std::move(made));
    f.character = &c;
    f.fitToCharacter();
    c.refreshPermanentEffects();

    // The character's own AI script wins over the creature type's. Neither is loaded unless a
    // script loader is installed.
    const std::string script = !c.aiScript.empty() ? c.aiScript
                               : isCreatureType(type) ? creatureTypes[std::size_t(type)].script
                                                      : std::string();
    if (!script.empty() && scriptLoader()) scriptLoader()(f, script);

    f.side = f.originalSide = side;
    // The alpha property, when not 0, is clamped to 0 to 255.
    if (c.getProperty(startid::kAlphaProperty) != 0)
        f.alpha = std::uint8_t(std::clamp(c.getProperty(startid::kAlphaProperty), 0, 255));

    // The creature starts with a guess where its enemies are: near the field's middle.
    IntVector2 guess{26 + std::rand() % 3, 26 + std::rand() % 3};
    // The search runs while the new character counts as absent. Its return value is ignored, so
    // the middle cell guessed is remembered even if no free cell is found.
    c.deadOrAbsent = 1;
    nearestFreeCell(guess, false, false);
    c.deadOrAbsent = 0;
    f.ai.rememberedEnemyCells.insert(guess);
    f.ai.rememberedAt[guess] = round;

    f.buildTextures();
    setNames(f, c);
    f.ai.targetId = 0;
    f.ai.targetChosenAt = round;
    f.setPosition(cell);

    if (!c.hasSpecialPower(startid::kPowerNeverLeaveItems)) {
        // Rich-loot creatures get 3 to 5 random items, others one item 8 times in 30, and
        // creatures that never leave items get none. The level's random-item bounds are used, or 0
        // to 0 with no level.
        const std::int32_t count = c.hasSpecialPower(startid::kPowerRichLoot) ? 3 + std::rand() % 3
                                   : std::rand() % 30 < 8                    ? 1
                                                                             : 0;
        const LevelInfo* info = currentInfo();
        for (std::int32_t k = 0; k < count; ++k) {
            try {
                const Item item = NpcDatabase::makeRandomItem(info ? info->randomItemsMin : 0, info ? info->randomItemsMax : 0);
                if (!item.empty()) c.addItem(item);
            } catch (const std::exception& e) {
                std::cerr << "A creature's loot could not be made: " << e.what() << '\n';
                // A failure stops making loot but keeps the items already added.
                break;
            }
        }
    }
    scheduler->addFighter(f);
    return f;
}

void Battle::placeEnemies(std::int32_t direction) {
    if (!group) return;
    std::vector<IntVector2> partyCells;
    // The centre is the mean cell of party fighters still in battle, and stays 0,0 when there are
    // none.
    vec2 centre{0.0f, 0.0f};
    for (const auto& [slot, f] : partyFighters())
        if (f->inBattle()) partyCells.push_back(f->cell());
    for (const IntVector2 c : partyCells) centre.x += float(c.x), centre.y += float(c.y);
    if (!partyCells.empty()) centre.x /= float(partyCells.size()), centre.y /= float(partyCells.size());

    // Direction 5, or anything outside 1 to 9, falls back to 2.
    const std::int32_t d = direction >= 1 && direction <= 9 && direction != 5 ? direction : 2;
    const IntVector2 shift{6 * (partyCell.x - worldOrigin.x), 6 * (partyCell.y - worldOrigin.y)};
    std::vector<Fighter*> placed;

    for (std::int32_t i = 0; i < std::min(group->memberCount, CreatureGroup::kMaxMembers); ++i) {
        const std::int32_t type = group->members[std::size_t(i)];
        const Character* t = templateOf(type);
        const float wanted = t ? float(t->propertyValue(startid::kWantedDistanceProperty)) : 0.0f;
        const bool immaterial = t && t->hasSpecialPower(startid::kPowerImmaterial);
        const bool waterOk = t && (t->hasSpecialPower(startid::kPowerSwimming) ||
                                   t->hasSpecialPower(startid::kPowerWaterBreathing) ||
                                   t->skills[startid::kSwimmingSkill] > 250.0);
        const bool wide = t && (t->size == 2 || t->size == 3);

        IntVector2 best{-1, -1};
        double bestScore = -1.0;
        // Each creature gets 20 candidate cells. Each candidate comes from up to 500 draws in the
        // direction's two ranges, or else the nearest free cell to the last draw. An immaterial
        // creature accepts any cell inside the field, and a wide one also needs the cell to its
        // right.
        for (int candidate = 0; candidate < 20; ++candidate) {
            IntVector2 c;
            bool found = false;
            for (int draw = 0; draw < 500 && !found; ++draw) {
                c = IntVector2{rangeDraw(kEnemyRanges[d - 1][0]), rangeDraw(kEnemyRanges[d - 1][1])} + shift;
                found = (isCellFree(c, true) && (!wide || isCellFree({c.x + 1, c.y}, true))) ||
                        (immaterial && field.contains(c));
            }
            if (!found && !nearestFreeCell(c, true, wide)) continue;
            double sum = 0.0, weights = 0.0;
            if (wanted > 0.001f) {
                const double dx = c.x - centre.x, dy = c.y - centre.y;
                // The score averages the parts that apply, with reachability always counted. For
                // example, wanting distance 10 and standing 12 away gives 1 - 2/5 = 0.6, dry land
                // for a non-swimmer adds 1 and reaching a party member adds 1, so the score is
                // (0.6 + 1 + 1) / 3, about 0.87.
                sum += std::clamp(1.0 - std::fabs(std::sqrt(dx * dx + dy * dy) - wanted) / 5.0, 0.0, 1.0);
                weights += 1.0;
            }
            if (!waterOk) {
                sum += field.blockAt(c) != gridid::kWaterBlock ? 1.0 : 0.0;
                weights += 1.0;
            }
            bool reaches = false;
            for (const IntVector2 p : partyCells)
                if (!reaches && field.isReachable(c, p, false)) reaches = true;
            sum += reaches ? 1.0 : 0.0;
            const double score = sum / (weights + 1.0);
            if (score > bestScore) {
                bestScore = score;
                best = c;
            }
        }
        // best stays at x = -1 only when all 20 candidates failed.
        if (best.x < 0) {
            // Not one free cell on the field: the creature stays out of this battle.
            std::cerr << "No free cell for a creature of type " << type << " on the battle field.\n";
            continue;
        }
        Fighter& f = spawnCreature(best, kSideEnemy, type);
        // 10 - d mirrors the direction through 5, so the enemy faces the party: 2 becomes 8 and 3
        // becomes 7.
        f.setFacing(10 - d);
        placed.push_back(&f);
    }

    // Each pair of placed creatures that are not hostile learn each other's six resistances.
    for (Fighter* e : placed)
        for (Fighter* other : placed) {
            if (e->isHostileTo(*other) || !other->character) continue;
            std::array<std::int32_t, 6>& known = e->ai.knownResistances[other->id];
            for (int k = 0; k < 6; ++k) known[std::size_t(k)] = other->character->resistance(k);
        }

    std::vector<Item> kept;
    // Each item goes to a random enemy that is present and in battle, preferring those without the
    // never-leave-items power. It is marked as coming from a level enemy so that gatherLoot can
    // hand it back. Empty items are dropped from the group.
    for (const Item& item : group->items) {
        if (item.empty()) continue;
        std::vector<Fighter*> carriers, stubborn;
        for (const auto& [id, f] : fighters) {
            if (!f || f->side != kSideEnemy || !f->inBattle() || !f->present) continue;
            (f->character->hasSpecialPower(startid::kPowerNeverLeaveItems) ? stubborn : carriers).push_back(f.get());
        }
        if (carriers.empty()) carriers = stubborn;
        if (carriers.empty()) {
            kept.push_back(item);  // nobody to carry it: it stays with the group
            continue;
        }
        Fighter* carrier = carriers[std::size_t(std::rand() % std::int32_t(carriers.size()))];
        Item marked = item;
        marked.setStatus(kStatusFromLevelEnemy, true);
        carrier->character->addItem(marked);
    }
    group->items = std::move(kept);
}

// ---- Start ----

namespace {
void prepareBattle(Battle& battle, CreatureGroup& group, bool arena, std::int32_t lighting, std::int32_t direction);
}

Battle& startBattle(CreatureGroup& group, bool arena, std::int32_t lighting, std::int32_t direction) {
    // Any previous battle is destroyed first, and battleRunning is already true while the new one
    // is built.
    ownedBattle().reset();
    currentBattle = nullptr;
    battleOutcome = BattleOutcome{};
    battleRunning = true;

    ownedBattle() = std::make_unique<Battle>();
    Battle& battle = *ownedBattle();
    {
        // When building fails, nothing half-made stays behind: the error goes on up
        // and the world goes on without a battle.
        struct Undo {
            bool done = false;
            // Runs at the end of the block either way; done is set only after prepareBattle
            // returns, so a throw undoes the globals and lets the error go on up.
            ~Undo() {
                if (done) return;
                ownedBattle().reset();
                currentBattle = nullptr;
                battleRunning = false;
            }
        } undo;
        prepareBattle(battle, group, arena, lighting, direction);
        undo.done = true;
    }
    // The screen opener is called only after a complete build.
    if (screenOpener()) screenOpener()(battle);
    return battle;
}

namespace {
// The field is built and its passability updated before placement, because placement tests cells.
// The party is placed before the enemies, since enemy scores use the party's cells and centre.
// Experience is recorded after placement, and the scheduler starts before the first round.
void prepareBattle(Battle& battle, CreatureGroup& group, bool arena, std::int32_t lighting, std::int32_t direction) {
    currentBattle = &battle;
    battle.round = 0;
    battle.group = &group;
    battle.arenaBattle = arena;
    battle.lighting = lighting;
    Level* level = hasWorld() ? getWorld().level.get() : nullptr;
    const LevelInfo* info = currentInfo();
    battle.largeScaleLevel = info && info->largeScale;
    battle.level = level;
    battle.worldOrigin = level ? battleWorldOrigin(partyCell, level->width, level->height, battle.largeScaleLevel)
                               : partyCell;
    // The vision's corner is the field's upper-left world cell, origin minus four.
    battle.sharedVision = std::make_unique<BattleVision>(level, !battle.largeScaleLevel && !arena,
                                                         battle.worldOrigin - IntVector2{4, 4});

    if (level && level->contains(partyCell)) level->updateFieldOfView(partyCell);
    if (arena) fillDefaultBattleField(battle.field);
    else buildBattleField(battle.worldOrigin);
    battle.field.updatePassability();

    const std::int32_t d = direction >= 1 && direction <= 9 && direction != 5 ? direction : 2;
    battle.placeParty(d, battle.worldOrigin);
    battle.placeEnemies(d);
    battle.experienceAtStart.clear();
    for (const auto& [slot, f] : battle.partyFighters())
        if (f->character) battle.experienceAtStart.emplace_back(slot, f->character->experience);

    battle.scheduler->start();
    battle.beginRound();
}
}  // namespace

// Null when the group cannot be resolved. The approach direction runs from the party's cell to the
// group's.
Battle* startBattle(const BattleStartParams& params) {
    CreatureGroup* group = resolveWorldGroup(params.group);
    if (!group) return nullptr;
    return &startBattle(*group, params.arena, params.lighting, approachDirection(partyCell, group->cell()));
}

// ---- End ----

void Battle::clearPartyBattleEffects() {
    const auto members = partyFighters();
    // Only members that fled come back present; the dead stay dead.
    for (const auto& [slot, f] : members)
        if (f->character && f->character->deadOrAbsent != 0 && (f->flags & FighterFlag::Fled) != 0)
            f->character->deadOrAbsent = 0;
    for (const auto& [slot, f] : members) {
        if (!f->character) continue;
        for (const std::uint32_t effect : startid::kBattleOnlyEffects)
            if (f->character->effects.count(effect)) f->character->removeEffect(effect);
        f->character->refreshPermanentEffects();
    }
}

void Battle::dropLootOnWorld() {
    Level* lvl = level;
    // Field items and ground items are gathered into one list and both sources are cleared. With
    // no level they are discarded.
    std::vector<GroundItem> lying = std::move(field.items);
    for (GroundItem& g : groundItems) lying.push_back(std::move(g));
    field.items.clear();
    groundItems.clear();
    if (!lvl) return;
    // A cell fits when it lies inside the level and its block neither blocks nor can contain, and
    // it is not a closing rock or a no-placement block.
    const auto fits = [&](IntVector2 w) {
        if (!lvl->contains(w)) return false;
        const std::int32_t id = lvl->blockAt(w);
        const BlockDefinition& def = field.blockDefinition(id);
        return !def.blocks && !def.hasFlag(BlockFlag::CanContain) && id != gridid::kClosingRockBlock &&
               id != gridid::kNoPlacementBlock;
    };
    for (const GroundItem& g : lying) {
        if (g.item.empty()) continue;
        // Six battle cells make one world cell: an item at 31,14 lies in block 5,2, first aimed at
        // origin - 4 + (5,2), which is origin + (1,-2).
        const IntVector2 block{g.cell.x / 6, g.cell.y / 6};
        IntVector2 target = partyCell;
        // On a large-scale level every item lands on the party's cell. In an arena the first aim
        // is the party's cell, which is then spread like any other.
        if (!largeScaleLevel) {
            if (!arenaBattle) target = worldOrigin - IntVector2{4, 4} + block;
            for (int tries = 0; !fits(target);) {
                ++tries;
                if (tries > 3200) {
                    target = partyCell;
                    break;
                }
                // Tries 1 to 199 pick within one cell of the first aim, and later tries within
                // two. After 3200 tries the item goes to the party's cell without a check.
                target = tries < 200 ? worldOrigin - IntVector2{5, 5} + block + IntVector2{std::rand() % 3, std::rand() % 3}
                                     : worldOrigin - IntVector2{6, 6} + block + IntVector2{std::rand() % 5, std::rand() % 5};
            }
        }
        lvl->addItem(g.item, target);
    }
}

void Battle::gatherLoot() {
    if (!group) return;
    // The group is emptied, then refilled with enemies that lived or fled, leaving out fighters
    // summoned during the battle.
    group->memberCount = 0;
    group->members.fill(0);
    std::int32_t left = 0;
    for (const auto& [id, f] : fighters) {
        if (!f || f->side != kSideEnemy || !f->character) continue;
        Character& c = *f->character;
        if (c.deadOrAbsent != 0 && (f->flags & FighterFlag::Fled) == 0) continue;
        if ((c.flags & kCharacterDropFighter) != 0) continue;  // summoned during the battle
        for (Item& item : c.inventory.backpack) {
            if (item.empty() || !item.hasStatus(kStatusFromLevelEnemy)) continue;
            item.setStatus(kStatusFromLevelEnemy, false);
            group->items.push_back(item);
        }
        // Survivors beyond the group's capacity are counted and left out.
        if (!group->addMember(f->creatureType)) ++left;
    }
    if (left > 0)
        std::cerr << left << " surviving creatures did not fit into their group of " << CreatureGroup::kMaxMembers
                  << " and stay behind.\n";
    // An empty group's representative type becomes 0.
    if (group->memberCount == 0) group->representativeType = 0;
}

namespace {

// What the party gained in the battle, as one sentence for the message log: the
// experience comes blow by blow during the fight, and the player should not have
// to open every character sheet to learn what it came to. Empty when nobody
// gained anything.
std::string experienceSummary(const Battle& battle) {
    // For example, one gainer gives "Name gains 120 experience.", and two give "The party gains
    // 300 experience: A 120, B 180." Slots no longer in the party and zero or negative changes are
    // skipped.
    if (!hasParty() || !getParty().members) return {};
    PartyData& party = getParty();
    std::vector<std::pair<std::string, std::int64_t>> gains;
    std::int64_t total = 0;
    for (const auto& [slot, before] : battle.experienceAtStart) {
        if (slot < 0 || slot >= party.membersEnd()) continue;
        const Character& member = party.member(slot);
        const std::int64_t gained = member.experience - before;
        if (gained <= 0) continue;
        gains.emplace_back(member.name, gained);
        total += gained;
    }
    if (gains.empty()) return {};
    if (gains.size() == 1)
        return gains.front().first + " gains " + std::to_string(gains.front().second) + " experience.";
    std::string line = "The party gains " + std::to_string(total) + " experience:";
    for (std::size_t i = 0; i < gains.size(); ++i)
        line += (i == 0 ? " " : ", ") + gains[i].first + " " + std::to_string(gains[i].second);
    return line + ".";
}

}  // namespace

// Drops the battle without clearing effects, moving loot, advancing time or calling hooks.
void discardBattle() {
    Battle* battle = currentBattle;
    if (!battle) return;
    currentBattle = nullptr;
    battleRunning = false;
    battleOutcome = BattleOutcome{};
    if (ownedBattle().get() == battle) ownedBattle().reset();
}

void endBattle() {
    Battle* battle = currentBattle;
    if (!battle) return;
    const bool beaten = battleOutcome.enemiesBeaten;
    const bool won = beaten && !battleOutcome.partyDefeated;
    const bool arena = battle->arenaBattle;
    // Worked out while the battle still exists, since it reads the experience recorded at the
    // start.
    const std::string gains = won ? experienceSummary(*battle) : std::string();

    battle->clearPartyBattleEffects();
    battle->dropLootOnWorld();
    if (!arena) battle->gatherLoot();

    // Under the experimental rules time is the scheduler's elapsed milliseconds divided by 1000.
    // Otherwise it is ten seconds a round, so round 7 gives 70 seconds.
    const std::uint32_t seconds = config().experimentalCombatMechanics
                                      ? std::uint32_t(std::max(0, battle->scheduler->elapsedTime() / 1000))
                                      : std::uint32_t(std::max(0, battle->round) * 10);

    // The battle is destroyed and the globals reset before time advances and the hook runs, so
    // both see no battle.
    if (ownedBattle().get() == battle) ownedBattle().reset();
    currentBattle = nullptr;
    battleOutcome = BattleOutcome{};
    battleRunning = false;

    advanceTime(seconds, false);

    Level* level = hasWorld() ? getWorld().level.get() : nullptr;
    if (level && level->script && level->script->hasFunction(startid::kBattleFinishedHook)) {
        try {
            // The hook is told whether the enemies were beaten, not whether the party won; its
            // failure is logged and does not stop the ending.
            level->script->call(startid::kBattleFinishedHook, beaten);
        } catch (const std::exception& e) {
            std::cerr << "Level script " << level->scriptName << ": " << startid::kBattleFinishedHook
                      << " failed: " << e.what() << '\n';
        }
    }
    // After the level's own word on how the fight ended, which stays first in the line.
    if (!gains.empty()) MessageLog::instance().add(gains, false, false);
    // The arena settler learns whether the party won.
    if (arena && arenaSettler()) arenaSettler()(won);
}

}  // namespace drav
