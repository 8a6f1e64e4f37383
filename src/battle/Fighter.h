#pragma once
// One combatant on the battle grid: a character with a place, a side, a turn record,
// its own view of the field and, for fighters the game steers, a script and a memory
// of where enemies were seen. The battle owns its fighters; other code holds them by
// id or by a pointer from the battle's map.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Geometry.h"
#include "core/PathFinder.h"

namespace drav {

class BattleAction;
class BattleVision;
class Character;
class FighterCellIndex;
class Item;
class Texture;
namespace lua {
class ScriptEnvironment;
}

struct IntVector2Hash {
    std::size_t operator()(const IntVector2& v) const noexcept {
        return std::hash<std::uint64_t>()(std::uint64_t(std::uint32_t(v.x)) << 32 | std::uint32_t(v.y));
    }
};

// Per-turn state of a fighter.
struct FighterTurn {
    FighterTurn();
    ~FighterTurn();
    FighterTurn(const FighterTurn&) = delete;
    FighterTurn& operator=(const FighterTurn&) = delete;

    std::uint8_t mirrored = 0;         // the sprite faces right
    std::int32_t initiativeDelay = 0;  // initiative time added during the turn
    std::int32_t movesLeft = 0;
    std::map<std::uint32_t, Color32> tints;  // by effect id, multiplied in map order
    std::vector<std::unique_ptr<BattleAction>> actions;
};

// The cells where a fighter remembers enemies: a hash set, walked in its own order
// (which the rules read), with a bit per battle-field cell beside it, so that "does
// this friend remember anything I do not" is a few dozen word operations instead of
// a walk over the friend's whole memory. Cells off the field are only counted.
class SightingSet {
public:
    static constexpr std::int32_t kFieldSize = 54;
    static constexpr std::size_t kWords = (std::size_t(kFieldSize) * std::size_t(kFieldSize) + 63) / 64;
    using Cells = std::unordered_set<IntVector2, IntVector2Hash>;
    using const_iterator = Cells::const_iterator;
    using Bits = std::array<std::uint64_t, kWords>;

    const_iterator begin() const { return cells_.begin(); }
    const_iterator end() const { return cells_.end(); }
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.empty(); }
    std::size_t count(IntVector2 cell) const {
        return onField(cell) ? std::size_t(bits_[bitOf(cell) / 64] >> (bitOf(cell) % 64) & 1) : cells_.count(cell);
    }
    std::pair<const_iterator, bool> insert(IntVector2 cell) {
        auto result = cells_.insert(cell);
        if (result.second) mark(cell, true);
        return result;
    }
    const_iterator erase(const_iterator it) {
        mark(*it, false);
        return cells_.erase(it);
    }
    std::size_t erase(IntVector2 cell) {
        if (cells_.erase(cell) == 0) return 0;
        mark(cell, false);
        return 1;
    }
    void clear() {
        cells_.clear();
        bits_.fill(0);
        wordsBegin_ = wordsEnd_ = 0;
        offField_ = 0;
    }
    // The field cells of the set, a bit each (row by row); cells off the field are
    // not among them.
    const Bits& fieldBits() const { return bits_; }
    // Every set bit lies in the words [wordsBegin, wordsEnd) of fieldBits (some of
    // those may be clear): a memory is mostly a few rows of the field, and a friend's
    // is compared with the owner's at every turn start.
    std::size_t wordsBegin() const { return wordsBegin_; }
    std::size_t wordsEnd() const { return wordsEnd_; }
    std::size_t offFieldCount() const { return offField_; }

    static bool onField(IntVector2 c) { return c.x >= 0 && c.y >= 0 && c.x < kFieldSize && c.y < kFieldSize; }
    static std::size_t bitOf(IntVector2 c) { return std::size_t(c.y) * std::size_t(kFieldSize) + std::size_t(c.x); }

private:
    void mark(IntVector2 cell, bool in) {
        if (!onField(cell)) {
            offField_ = in ? offField_ + 1 : offField_ - 1;
            return;
        }
        const std::size_t index = bitOf(cell) / 64;
        const std::uint64_t bit = std::uint64_t(1) << (bitOf(cell) % 64);
        std::uint64_t& word = bits_[index];
        word = in ? word | bit : word & ~bit;
        if (!in) return;
        if (wordsBegin_ == wordsEnd_) {
            wordsBegin_ = index;
            wordsEnd_ = index + 1;
        } else {
            wordsBegin_ = std::min(wordsBegin_, index);
            wordsEnd_ = std::max(wordsEnd_, index + 1);
        }
    }
    Cells cells_;
    Bits bits_{};
    std::size_t wordsBegin_ = 0, wordsEnd_ = 0;
    std::size_t offField_ = 0;
};

// What a fighter remembers of the others.
struct AiTargetMemory {
    std::int32_t targetId = 0;
    std::int32_t ownerId = 0;
    SightingSet rememberedEnemyCells;
    std::unordered_map<IntVector2, std::int32_t, IntVector2Hash> rememberedAt;  // cell -> round
    std::unordered_map<IntVector2, std::int32_t, IntVector2Hash> checkedAt;     // cell -> round stood next to it
    std::int32_t targetChosenAt = 0;
    std::int32_t active = 1;
    // Cell -> round the owner sensed a fighter there (struck from an adjacent cell).
    std::unordered_map<IntVector2, std::int32_t, IntVector2Hash> sensedAt;
    std::map<std::int32_t, std::int32_t> attackers;  // ids of fighters that attacked the owner
    // The six resistance values (Fire, Cold, Magic, Shock, Poison, Fear) of another
    // fighter, by its id, as far as this fighter has learnt them.
    std::map<std::int32_t, std::array<std::int32_t, 6>> knownResistances;
    std::map<std::int32_t, std::int32_t> knownCasters;  // ids seen casting a spell
    std::map<std::int32_t, std::set<std::uint32_t>> knownImmunities;  // damage-name ids by fighter id
    std::int32_t unused = 1;

    void learnResistance(std::int32_t fighterId, int kind, std::int32_t value);

    // ---- Fighter AI (FighterAI.cpp) ----
    // Remembers an enemy on the cell, stamped with the current round.
    void rememberEnemyAt(IntVector2 cell);
    // The most recently remembered enemy cell (the first of equal stamps), or none.
    std::optional<IntVector2> guessEnemyPosition() const;
    // The target's cell while it is in the battle, else the best guess, else the
    // owner's own cell.
    IntVector2 targetPosition() const;
    // The turn-start step: forgets enemies next to the owner and takes one new
    // sighting from each friend it sees.
    void update();
};

// Fighter sides.
inline constexpr std::int32_t kSideParty = 1;
inline constexpr std::int32_t kSideEnemy = 2;
inline constexpr std::int32_t kSideAlly = 4;

// Bits of Fighter::flags.
namespace FighterFlag {
constexpr std::uint32_t EarnedExperience = 1u << 0;
constexpr std::uint32_t Fled = 1u << 1;
constexpr std::uint32_t LoseMovesNextTurn = 1u << 2;
constexpr std::uint32_t AwaitingInput = 1u << 3;
constexpr std::uint32_t Held = 1u << 4;
constexpr std::uint32_t SummonPending = 1u << 5;
}  // namespace FighterFlag

// The one-cell step of a keypad direction (y grows downwards); (0, 0) for 5 and
// anything outside 1..9.
IntVector2 facingStep(std::int32_t direction);

class alignas(64) Fighter {
public:
    // Takes the next fighter id (ids start at 1 and are never reused in a run), and
    // makes its vision, for the running battle's world window when there is one.
    Fighter();
    ~Fighter();
    Fighter(const Fighter&) = delete;
    Fighter& operator=(const Fighter&) = delete;

    // What every walk over the battle's fighters asks (who, where, on which side,
    // whether in the battle) comes first, in one cache line: a big battle walks all
    // its fighters many times a turn, and the rest of a fighter is over a kilobyte.
    std::int32_t id = 0;
    std::int32_t x = -1, y = -1;         // top-left cell; (-1, -1) until placed
    std::int32_t width = 1, height = 1;  // cells covered
    std::int32_t side = kSideEnemy;
    std::int32_t originalSide = kSideEnemy;
    std::uint32_t flags = 0;             // FighterFlag bits
    Character* character = nullptr;      // not owned
    std::uint8_t present = 1;            // 0 while hidden

    FighterTurn turn;
    std::unique_ptr<lua::ScriptEnvironment> script;  // none for a fighter the player steers
    std::unique_ptr<BattleVision> vision;
    std::int32_t facing = 4;
    std::uint16_t animationCounter = 0;
    std::uint8_t animationBytes[2] = {0, 0};
    std::int32_t aiControlled = 0;
    std::array<std::unique_ptr<Texture>, 2> colorizedImages;  // grey copies of image
    std::uint8_t alpha = 255;
    AiTargetMemory ai;
    std::int32_t lastShotTarget = 0;
    std::unique_ptr<Texture> image;
    std::unique_ptr<Texture> animationImage;
    std::int32_t aimedLocation = 0;
    std::int32_t burnedThisTurn = 0;  // the fire marker: turn-start fire hurts once a turn
    std::int32_t guarding = 0;
    std::array<std::string, 3> creatureNames;  // name, indefinite and definite form (39 bytes each)
    std::int32_t creatureType = -1;
    std::int32_t bleeding = 0;  // each unit costs hit points at the fighter's turn start
    // Spells: the level at which the fighter's script casts (bhSetManaMultiplier);
    // 0 until a script sets it.
    std::int32_t manaMultiplier = 0;

    IntVector2 cell() const { return {x, y}; }
    Rect rect() const { return {x, y, width, height}; }
    // Whether the fighter takes part: it has a character and that character is not
    // dead or absent.
    bool inBattle() const;

    // Turn record.
    std::unique_ptr<BattleAction> popAction();  // the last queued, or null
    void queueAction(std::unique_ptr<BattleAction> action);

    // Places the fighter; from the first round on it explores the world around and
    // recomputes its vision.
    void setPosition(IntVector2 cell);
    // Marks the world around the fighter's world cell as seen (party members only,
    // not in arenas or on large-scale levels).
    void exploreWorldAround();
    void setFacing(std::int32_t direction);
    vec2 pixelCenter() const;
    Color32 tintColor() const;
    // Width 2 for a character of body size 2 or 3.
    void fitToCharacter();

    // Draws the character's two sprites into `image` and `animationImage` and makes
    // the grey copies; the visible-height property is set from the picture. Sprite
    // sheets come through the sheet lookup (blank pictures without one).
    void buildTextures();
    using SheetLookup = std::function<const Texture*(std::uint32_t textureIndex)>;
    static void setSheetLookup(SheetLookup lookup);

    std::int32_t currentHitPoints() const;
    bool isInWater() const;
    bool canAct() const;
    void loseMoves(std::int32_t n);
    std::int32_t initiative() const;
    // Guards this turn: loses its moves, with a message for a player's fighter.
    void guard();
    // Plays the hurt voice of the fighter's character (its own bank, else its race's).
    void playHurtVoice();

    // The fighter's name for messages: form 0 the name, 1 the "the ..." form, 2 the
    // "a ..." form; capitalising raises the first letter of forms 1 and 2. Unless
    // visibility is ignored, an unseen fighter is a neutral word and a hallucinating
    // player's fighter sees a hallucination word.
    std::string displayName(int form, bool capitalise, bool ignoreVisibility) const;

    bool isHostileTo(const Fighter& other) const;
    bool canSee(const Fighter& target) const;
    bool isUnseenByActiveFighter() const;
    bool isSeenByParty() const;
    bool isSeenByPartyWithDetectInvisible() const;
    std::vector<Fighter*> neighbouringConsciousEnemies() const;
    void checkHeldByNeighbours();
    // True when no cell of the ring around the fighter is free for a fighter.
    bool isCurrentlyUnreachable() const;
    // The cost of each cell for this fighter's path search towards the goal. With an
    // index of the fighters' cells (which must outlive the function and stay true
    // while it is asked) other fighters are looked up there, else in the battle.
    PathFinder::CostFunction makeStepCostFunction(IntVector2 goal, bool fightersDontBlock,
                                                  const FighterCellIndex* occupants = nullptr) const;

    // Cell hazards at the start of the fighter's turn: water, effects with a
    // turn-start function, webs, fire, hindering ground and lava.
    void resolveCellEffectAtTurnStart();
    // The ice test after a step in a keypad direction.
    void slipOnIce(std::int32_t direction);
    // The particles of a hit of the amount (sparks, golem pieces or blood).
    void spillBloodParticles(float amount);

    // Queues a whole shot of the wielded ranged weapon (BattleAttacks.cpp).
    void fireRangedWeapon();
    // The battle side of a death: the fighter loses its moves, its corpse is left on
    // the field and the script's "onDeath" runs when it defines one.
    void die();
    // Blood on the fighter's own picture after a hit: amount x 35 / maximum hit points
    // + 1 opaque pixels tinted (alpha 192) in the colour, or in the character's blood
    // colour when the colour's alpha is 0. Nothing for a character that does not bleed.
    void splashBloodOnImage(std::int32_t amount, Color32 colour);
    // ---- Turn, movement and throws (BattleTurn.cpp, BattleMovement.cpp, BattleActions.cpp) ----
    // The start of the fighter's turn: memory and vision, "onStartTurn", the Blind
    // Rage weapon, game time, the turn flags.
    void startTurn();
    // Plans one step towards the goal, pays for it and queues the move; false when
    // no path leads there. With faceStep the fighter turns towards the step first.
    bool planMove(IntVector2 goal, bool faceStep);
    // One step towards the goal with every check (roots, confusion, cages).
    void moveTowards(bool randomWalk, IntVector2 goal, bool faceStep);
    // Attacks what stands on the cell, else moves towards it: 0 when it moved, 1 otherwise.
    std::int32_t actTowardsCell(IntVector2 cell, bool faceStep, bool attackAnyone);
    std::int32_t stepForward();
    // The fighter leaves the battle over the edge of the field.
    void exitBattlefield();
    // Guards next to the fighter, which has just stepped, strike at it.
    void triggerGuardAttacks();
    // The drowning test of a fighter standing in water; always true.
    bool checkDrowning();
    // The wake command on a cell: a sleeping fighter there may wake up.
    void wakeUp(IntVector2 target);
    // Throws an item from the backpack: the item is taken out already and comes
    // back when the throw is cancelled or too heavy.
    void throwItem(const Item& item);
    // Throws the weapon held in the hand (0 right, 1 left).
    void queueThrowTargeting(std::int32_t hand);

    // ---- Fighter AI (FighterAI.cpp) ----
    // Loads the pack script into the battle's script host in place of the old one
    // (an empty path leaves the fighter without a script) and calls its
    // "onInitialized". A script that fails to load is reported, naming it, and the
    // fighter goes on without one.
    void initScript(const std::string& path);
    // A scriptless fighter gets the quick-combat script that suits it: the spell
    // caster's for Magic or Prayer above 140, else the fighter's.
    void chooseQuickCombatScript();
    // The visible enemy the script finds most attractive becomes the target.
    void chooseTarget();

    // Blood where the fighter died, on the field's floor-blood layer, in the
    // character's blood colour (none for a character that does not bleed), and the
    // pieces of its picture (none for a character without gore).
    void spillBlood();
    // The fighter's blood splashed over the blocked cells around a wall cell it was
    // pushed into, on the field's wall-blood layer; none when it does not bleed.
    void splashBloodOnWall(IntVector2 wall);
};

// What the particle effects of a hit are shown through; the spell visual effects
// install it. Until then a hit shows no particles.
struct HitParticleService {
    std::function<void(vec2 point, std::int32_t strength)> sparks;
    std::function<void(vec2 point, const std::vector<Color32>& colours, float amount)> golemPieces;
    std::function<void(vec2 point, std::int32_t spriteHeight, float amount, Color32 colour)> colourSpray;
};
void setHitParticleService(HitParticleService service);

}  // namespace drav
