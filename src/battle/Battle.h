#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// The battle in progress: its fighters by id, its turn order, its event queue, its
// field and the items lying on it. Outside a battle there is none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/BattleEvent.h"
#include "battle/BattleField.h"
#include "battle/Fighter.h"
#include "battle/InitiativeScheduler.h"
#include "rpg/GroundItem.h"

namespace drav {

class BattleMapView;
class BattleVision;
class Character;
class CreatureGroup;
struct Damage;
class Item;
namespace fx {
class ParticleSystem;
}
class Level;
struct FieldEffect;
namespace lua {
class State;
}

// The battle grid is this many cells wide and high.
inline constexpr std::int32_t kBattleGridSize = 54;

// A walk over a battle's fighters in the map's order that skips the fighters its
// filter rejects. Without a filter of its own a fighter counts when its character
// is in the battle and, unless includeAll is set, the fighter is present.
class FighterRange {
public:
    using Map = std::map<std::int32_t, std::unique_ptr<Fighter>>;
    using Filter = std::function<bool(const Fighter&)>;

    FighterRange(const Map& fighters, bool includeAll, Filter filter = nullptr)
        : fighters_(&fighters), includeAll_(includeAll), filter_(std::move(filter)) {}

    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Fighter*;
        using difference_type = std::ptrdiff_t;
        using pointer = Fighter**;
        using reference = Fighter*;
        Fighter* operator*() const { return it_->second.get(); }
        iterator& operator++() {
            ++it_;
            skip();
            return *this;
        }
        bool operator==(const iterator& other) const { return it_ == other.it_; }

    private:
        friend class FighterRange;
        iterator(Map::const_iterator it, const FighterRange* range) : it_(it), range_(range) { skip(); }
        void skip() {
            while (it_ != range_->fighters_->end() && !range_->accepts(it_->second.get())) ++it_;
        }
        Map::const_iterator it_;
        const FighterRange* range_;
    };

    iterator begin() const { return iterator(fighters_->begin(), this); }
    iterator end() const { return iterator(fighters_->end(), this); }
    bool accepts(const Fighter* fighter) const;

private:
    const Map* fighters_;
    bool includeAll_;
    Filter filter_;
};

class Battle;

// Who stands on each cell, as Battle::fighterAt answers, taken at one moment. A
// routine that asks about many cells while no fighter moves, dies, hides or joins
// (a path search, the turn-start look at friends' sightings) takes one, so that a
// question costs a look-up instead of a walk over every fighter. Filled on the
// first question; cells outside the field are asked of the battle itself.
class FighterCellIndex {
public:
    explicit FighterCellIndex(const Battle& battle) : battle_(&battle) {}
    Fighter* at(IntVector2 cell) const;

private:
    void fill() const;
    const Battle* battle_;
    // The cells live in one table per thread, stamped by the fill that wrote them, so
    // a fill writes only the fighters' own cells instead of clearing the whole field
    // (a turn takes a few indexes). An index whose stamp is no longer the table's
    // (another index filled it since) fills it again on its next question.
    mutable std::uint32_t stamp_ = 0;
};

class Battle {
public:
    std::map<std::int32_t, std::unique_ptr<Fighter>> fighters;
    Fighter* activeFighter = nullptr;  // whose turn it is
    BattleState state{this};
    BattleField field;
    std::vector<GroundItem> groundItems;  // dropped during the battle, by field cell
    // Characters that came into being during the battle (halves of divided
    // creatures); their fighters point at them.
    std::vector<std::unique_ptr<Character>> spawnedCharacters;
    // Quick combat shortens every message wait to a tenth.
    bool quickCombat = false;
    // Turn order.
    std::unique_ptr<InitiativeScheduler> scheduler;
    // The battle message line the battle screen shows.
    std::string message;

    Battle();
    ~Battle();
    Battle(const Battle&) = delete;
    Battle& operator=(const Battle&) = delete;

    // Stores a fighter under its id (replacing one stored there) and returns it.
    Fighter& addFighter(std::unique_ptr<Fighter> fighter);
    // The fighter whose character is this very record, or null.
    Fighter* findFighterOfCharacter(const Character* character) const;
    // The fighter with this id, or null.
    Fighter* findFighter(std::int32_t id) const;
    // The first present fighter in battle whose rectangle covers the cell, or null.
    Fighter* fighterAt(IntVector2 cell) const;
    // fighterAt of every cell of the ring around a rectangle, in RingWalker's order
    // (null where nobody stands), from one walk over the fighters.
    std::vector<Fighter*> fightersAround(const Rect& rect) const;
    // The round marker: summoned fighters that are out of the battle leave the
    // fighter map, and the round counter goes up.
    void beginRound();

    // Centres the map view on a cell, kept inside the field.
    void centerViewOn(IntVector2 cell);

    // Queueing: each builds an event, appends it to the event queue (which owns it
    // from now on) and binds it to this battle.
    void queueEvent(std::unique_ptr<BattleEvent> event);
    // Inserts before that position of the queue; positions 0, 1, 2... in that order
    // make the events run next, in that order.
    void insertEvent(std::unique_ptr<BattleEvent> event, std::size_t index);

    // A message and, for a positive factor, a wait of the MessageDelay setting times
    // the factor (a tenth of it in quick combat).
    void queueMessage(const std::string& text, double waitFactor);
    void queueMessageFunction(std::function<std::string()> text, double waitFactor);
    // A message without a wait.
    void pushMessage(const std::string& text);
    void pushMessageCopy(const std::string& text) { pushMessage(text); }
    void pushMessageFunction(std::function<std::string()> text);
    void queueMessageText(const std::string& text) { pushMessage(text); }
    void queueClearMessage();
    // The seconds a message waits: MessageDelay / 1000, a tenth of it in quick combat.
    double messageWaitSeconds() const;

    void queueWait(double seconds);
    void queueWaitUntilNextFrame();
    void queueWaitUntilParticlesDone();
    void queueWaitUntilTargetingDone();
    void queueStartTimer();
    void queueWaitTimer(float seconds);
    void queueWaitTimerUntilDefaultMessageDelay();
    void queueMessageDelayWait(float factor = 1.0f);

    // A conditional block: the predicate is asked when the block is reached.
    void queueBeginCondition(std::function<bool()> predicate);
    void queueBeginConditionCopy(const std::function<bool()>& predicate) { queueBeginCondition(predicate); }
    void queueEndCondition();

    void queueAnimateFighter(std::int32_t fighterId);
    void queueUnanimateFighter(std::int32_t fighterId);
    // The loss of all the fighter's moves (and 10000 more initiative delay).
    void queueLoseAllMoves(std::int32_t fighterId);
    void queueUpdateFighterFacing(std::int32_t fighterId, IntVector2 cell);
    void queueUpdateFighterFacing(std::int32_t fighterId, std::int32_t facing);
    void queueCenterView(IntVector2 cell, bool onlyIfOutsideMargin, bool onlyIfVisible);
    void queueCenterViewToFighter(std::int32_t fighterId, bool onlyIfOutsideMargin, bool onlyIfVisible);

    void queuePlaySound(std::uint32_t soundId);
    void queueSpriteAnimation(std::uint32_t animationId, IntVector2 point, float lifetime);
    void queueShootArrow(IntVector2 fromPixel, IntVector2 toPixel);
    void queueAddItem(const Item& item, IntVector2 cell);

    void queueApplyDamage(std::int32_t attackerId, std::int32_t targetId, const Damage& damage, bool showMessage,
                          const std::string& text);
    // A death check of the fighter with that cause.
    void queueCheckDeath(std::int32_t fighterId, std::int32_t cause, bool showMessage);
    void queueCheckDeathWithText(std::int32_t fighterId, std::int32_t cause, bool showMessage, const std::string& text);
    // The fighter loses hit points by its bleeding counter at the time this runs.
    void queueBleeding(const Fighter& fighter);

    void queueCustom(std::function<void()> action);
    void queueCustom(std::function<bool(float)> perFrame);

    // ---- Attacks (BattleAttacks.cpp) ----
    // Queues a whole melee attack of the attacker on the defender: hands, stumbles,
    // one or two swings, each blow through attack().
    void meleeAttack(Fighter& attacker, Fighter& defender);
    // Queues one blow or shot: hit or miss, damage, its presentation and its
    // consequences. hand: 0 right, 1 left.
    void attack(Fighter& defender, Fighter& attacker, std::int32_t hand, bool thrown, bool dualWield, bool stumbled);

    // ---- Hit resolution (BattleAttacks.cpp) ----
    // The extra harm of a heavy hit, by a draw: vital organs, bleeding, a stun or
    // confusion (not for bows, crossbows and blowpipes), and now and then a party
    // member's armour or shield broken. weaponKind 8: none.
    void criticalHit(Fighter& defender, std::int32_t weaponKind);
    // Poison of a level, unless the fighter already has at least that level or
    // resists; with a message either way.
    void poisonFighter(std::int32_t level, Fighter& fighter, bool withMessage);

    // ---- Grid, field effects and vision (BattleGrid.cpp, FieldEffects.cpp, BattleVision.cpp) ----
    std::int32_t round = 0;           // every round marker adds 1; 1 in the first round
    IntVector2 worldOrigin{0, 0};     // world cell the 9 x 9 block window is centred on
    std::int32_t lighting = 0;        // 0 daylight, 1 lit only with Divine Light, 2 dark
    bool arenaBattle = false;
    // Each party member's experience as the battle began, by party slot: the end of
    // a won battle tells the player what each of them gained in it.
    std::vector<std::pair<std::int32_t, std::int64_t>> experienceAtStart;
    bool largeScaleLevel = false;     // fought on a large-scale level
    Level* level = nullptr;           // the level fought on; null: every cell counts explored
    std::unique_ptr<BattleVision> sharedVision;  // what the party sees, during computer turns
    std::unique_ptr<BattleMapView> mapView;

    // Inside the field, not blocked by its block or the closing rock, no wall, body
    // or cage on it and, with noFighter, no fighter covering it.
    bool isCellFree(IntVector2 cell, bool noFighter) const;
    // The nearest placeable cell found by random probes (3200 with manyTries, else
    // 1600; the cell itself first); wide asks for the cell to the right too. Returns
    // false and leaves the cell as it was when none qualified.
    bool nearestFreeCell(IntVector2& cell, bool manyTries, bool wide) const;
    // Whether the party explored the world block under a battle cell.
    bool isExploredCell(IntVector2 cell) const;
    // Stores a block id (std::out_of_range outside the field).
    void setCellBlock(IntVector2 cell, std::int32_t blockId);
    // Lays a web, wall, fire (or any kind) on a cell; null when it may not lie there.
    FieldEffect* createFieldEffect(IntVector2 cell, std::uint32_t kind, std::int32_t level, float multiplier);
    // Whether the battle is fought in light.
    bool isLit() const;
    // After the active fighter acted: its own vision when the player steers it,
    // else the shared vision.
    void updateVision();
    // One random creature for the level near the cell, for side 2, else side 4.
    void summonCreatureByLevel(IntVector2 cell, std::int32_t side, std::int32_t level);
    // Ids of the fighters in battle the fighter is hostile to, in map order.
    std::vector<std::int32_t> hostileFighterIds(const Fighter& fighter) const;

    // ---- Turn cycle (BattleTurn.cpp) ----
    // The fighters in the battle (present ones unless includeAll), or those the
    // filter accepts.
    FighterRange fighterRange(bool includeAll, FighterRange::Filter filter = nullptr) const {
        return FighterRange(fighters, includeAll, std::move(filter));
    }
    // The per-frame runner: runs turn-cycle steps until one is not done.
    void update(float dt);
    // True when a side is gone (only with an empty event queue); sets battleOutcome.
    bool checkEnd();
    // The party members that have a fighter: (party slot, fighter) in slot order.
    std::vector<std::pair<std::int32_t, Fighter*>> partyFighters() const;
    // Calls the fighter script's function with the fighter id. A failing script is
    // reported on standard error and the battle message line, naming the script,
    // and the battle goes on.
    bool callFighterScript(Fighter& fighter, const char* function);
    // The targeting mode closed with these cells.
    void setTargetCells(const std::vector<IntVector2>& cells);
    std::vector<IntVector2> takeTargetCells() const { return state.chosenCells; }
    // The Roots test before a move: whether the fighter may move.
    bool checkRoots(Fighter& fighter);
    // Moves and status effects of the active fighter at the start of its turn.
    void applyTurnStartEffects(Fighter& fighter);
    // Who steers the fighter this turn (Fighter::aiControlled).
    void decideControl(Fighter& fighter) const;

    // ---- Movement helpers (BattleMovement.cpp) ----
    // Ids of the fighters around the fighter's rectangle that it is hostile to (any,
    // with includeFriends) and can see; a wide one once per covered cell.
    std::vector<std::int32_t> neighbouringEnemyIds(const Fighter& fighter, bool includeFriends) const;
    // One of them, or 0 for none: equally likely with uniform (friends included),
    // else weighted, a charmed fighter a tenth as likely.
    std::int32_t randomNeighbouringEnemy(const Fighter& fighter, bool uniform) const;
    // The wake and attack commands of the active fighter.
    void queueTargetingForCurrent();
    void queueAttackTargetingForCurrent();

    // ---- Spells that change the field (spells/BattleSpellRoutes.cpp) ----
    // Create Ice or Create Water on the 3 x 3 cells around a cell.
    void spreadIceOrWater(std::int32_t x, std::int32_t y, std::uint32_t spellId);
    // Necromancy: corpses rise for the caster's side, each with chance 1 - 0.5^level.
    void castNecromancy(Fighter* caster, std::int32_t level);

    // ---- Start and end (BattleStart.cpp) ----
    // The encounter's group: a slot of the level, or the encounter record of an
    // overland meeting; the end of the battle writes the survivors back into it.
    CreatureGroup* group = nullptr;
    // The party by formation for the approach direction (and its hired characters).
    void placeParty(std::int32_t direction, IntVector2 origin);
    // The group's creatures at random cells on the far side, and their items.
    void placeEnemies(std::int32_t direction);
    // Puts the fighter on the nearest free cell a few random walks from the wanted one.
    void placeFighterNear(Fighter& fighter, IntVector2 wanted);
    // A creature of the type joins the battle for the side on the cell.
    Fighter& spawnCreature(IntVector2 cell, std::int32_t side, std::int32_t creatureType);
    // The steps of the end: fled members come back and lose the battle-only effects;
    // the items on the field go onto the level; the survivors go back into the group.
    void clearPartyBattleEffects();
    void dropLootOnWorld();
    void gatherLoot();

    // ---- Fighter AI (FighterAI.cpp) ----
    // The Lua state the fighters' scripts share; made when the first script loads.
    std::shared_ptr<lua::State> scriptHost;
};

// How the last end check found the sides; cleared when a battle starts.
struct BattleOutcome {
    bool partyDefeated = false;
    bool enemiesBeaten = false;
};
extern BattleOutcome battleOutcome;

// What the fighter AI supplies to the turn cycle. Until it is installed, a computer
// fighter without a script gets no quick-combat script, keeps its target while the
// target stays valid, and with no target memory it does not pick one; and a fighter
// without a script decides through `decide` when that is set (tests and benchmarks
// script their fighters with it), else it does nothing and its turn ends.
struct FighterAiServices {
    // At the start of the fighter's turn: its target memory is refreshed for the turn.
    std::function<void(Fighter&)> refreshMemory;
    std::function<void(Fighter&)> giveQuickCombatScript;
    std::function<void(Fighter&)> chooseTarget;
    std::function<void(Fighter&)> decide;
    // The AI's own turn-start work (sharing sightings between friends).
    std::function<void(Fighter&)> startTurn;
};
FighterAiServices& fighterAiServices();

// True while a battle is in progress, and the battle itself (null outside one).
extern bool battleRunning;
extern Battle* currentBattle;

// The battle in progress, or null.
inline Battle* runningBattle() { return battleRunning ? currentBattle : nullptr; }
// The fighter of a character in the battle in progress, or null (outside a battle,
// or for a character the battle does not hold).
inline Fighter* fighterOf(const Character& c) {
    Battle* battle = runningBattle();
    return battle ? battle->findFighterOfCharacter(&c) : nullptr;
}

// A damaged creature with the Divides power splits in two, as battle events: the
// first free neighbouring cell (left, right, up, down) is looked for when the events
// run; there a new half of the same side slides out of the creature with a copy of
// its active effects (not its belongings), the original keeping half its current hit
// points (the larger half) and the new half getting what the original has left.
// Without a free neighbour, or for a dead creature, nothing happens. Defined with the
// battle spells (spells/BattleSpellRoutes.cpp).
void Divide(Fighter& fighter);

}  // namespace drav
