#pragma once
// The party's actions on a neighbouring cell and its crafting, as the exploration
// screen builds them: each is queued on the world and carried out during the next
// world turn, asking for the game turns it costs.
//
// The cell actions share their rules with walking into a cell (world/PartyBump):
// opening, closing, kicking, searching, picking pockets and attacking are one piece
// of code whichever way the player asks for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Crc32.h"
#include "core/Geometry.h"
#include "world/WorldAction.h"

namespace drav {

class Character;
class Item;

// Texts of the string table the actions show or log. Fixed ids carry forged readable
// names in the sample world.
inline constexpr std::uint32_t kLockPickFailedText = 0x290FDE4Eu;     // "%s" the picker
inline constexpr std::uint32_t kLockPickedText = 0x4A9942C3u;         // "%s" the picker
inline constexpr std::uint32_t kChestNotLockedText = 0x85435825u;
inline constexpr std::uint32_t kCoffinNotLockedText = 0x9C858193u;
inline constexpr std::uint32_t kDoorNotLockedText = 0x817B3184u;
inline constexpr std::uint32_t kNoLockThereText = 0x01D206D3u;
inline constexpr std::uint32_t kKeyUnlockedText = 0xF5AEBEE5u;
inline constexpr std::uint32_t kKeyDoesNotFitText = 0xB01360F3u;
inline constexpr std::uint32_t kNothingToUnlockText = 0x9A701995u;
inline constexpr std::uint32_t kTalkNoAnswerOneText = 0x1E45421Eu;
inline constexpr std::uint32_t kTalkNoAnswerManyText = 0xF7A46654u;
inline constexpr std::uint32_t kTalkNobodyThereText = 0xAA2CA525u;
// A creature-table property: 1 marks a creature that is passed over when talked to.
inline constexpr std::uint32_t kIgnoredByTalkProperty = 0x078F0CB5u;
// The boots that add experience to a picked lock or a crafted potion or scroll.
inline constexpr std::uint32_t kLuckyBootsBase = 0x93AA3641u;

// The question for the door a key is tried on.
inline constexpr std::uint32_t kUseKeyDirectionText = 0xC3A69912u;

// The score a lock pick needs to beat, and the penalty of the sturdiest locked doors.
inline constexpr std::int32_t kLockPickThreshold = 150;
inline constexpr std::int32_t kSturdyLockPenalty = 400;

// The goodness of the best lock pick in the character's backpack, 0 without one.
std::int32_t bestLockPickGoodness(const Character& member);
// Experience for a picked lock or a crafted item: the base and the boots bonus come
// from the C library's rand(); the least experienced member of a party gets `least`
// more.
std::int64_t craftExperience(const Character& member, std::int32_t base, std::int32_t spread,
                             std::int32_t bootsBase, std::int32_t bootsSpread, std::int32_t least);
// Whether a position tag names the lock a key of this tag opens ("#locktag<tag>",
// ignoring case; only texts beginning with "#lockt" are considered).
bool keyFitsLockTag(const std::string& tagText, std::int16_t keyTag);

class OpenWorldAction : public WorldAction {
public:
    OpenWorldAction(Character* actor, IntVector2 cell) : actor_(actor), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    IntVector2 cell_;
};

class CloseWorldAction : public WorldAction {
public:
    CloseWorldAction(Character* actor, IntVector2 cell) : actor_(actor), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    IntVector2 cell_;
};

class KickWorldAction : public WorldAction {
public:
    KickWorldAction(Character* actor, IntVector2 cell) : actor_(actor), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    IntVector2 cell_;
};

class PickLockWorldAction : public WorldAction {
public:
    PickLockWorldAction(Character* actor, IntVector2 cell) : actor_(actor), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    IntVector2 cell_;
};

class SearchWorldAction : public WorldAction {
public:
    SearchWorldAction(Character* actor, IntVector2 cell) : actor_(actor), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    IntVector2 cell_;
};

class TalkWorldAction : public WorldAction {
public:
    TalkWorldAction(Character* actor, IntVector2 cell) : actor_(actor), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    IntVector2 cell_;
};

// Picking a pocket and attacking carry no actor: the rules pick who acts.
class PickPocketWorldAction : public WorldAction {
public:
    explicit PickPocketWorldAction(IntVector2 cell) : cell_(cell) {}
    void execute() override;

private:
    IntVector2 cell_;
};

class AttackWorldAction : public WorldAction {
public:
    explicit AttackWorldAction(IntVector2 cell) : cell_(cell) {}
    void execute() override;

private:
    IntVector2 cell_;
};

// A key tried on the lock of a cell (the answer to the key's direction question).
class UseKeyWorldAction : public WorldAction {
public:
    UseKeyWorldAction(Character* actor, Item* key, IntVector2 cell) : actor_(actor), key_(key), cell_(cell) {}
    void execute() override;

private:
    Character* actor_;
    Item* key_;
    IntVector2 cell_;
};

class CastSpellWorldAction : public WorldAction {
public:
    CastSpellWorldAction(Character* caster, std::uint32_t spellId, std::int32_t powerLevel, bool alternate)
        : caster_(caster), spellId_(spellId), powerLevel_(powerLevel), alternate_(alternate) {}
    void execute() override;

    Character* caster() const { return caster_; }
    std::uint32_t spellId() const { return spellId_; }
    std::int32_t powerLevel() const { return powerLevel_; }
    bool alternate() const { return alternate_; }

private:
    Character* caster_;
    std::uint32_t spellId_;
    std::int32_t powerLevel_;
    bool alternate_;
};

// Brewing a potion, or writing a scroll, of a spell on an empty one the actor carries.
class PerformAlchemyWorldAction : public WorldAction {
public:
    PerformAlchemyWorldAction(Character* actor, std::uint32_t spellId) : actor_(actor), spellId_(spellId) {}
    void execute() override;

private:
    Character* actor_;
    std::uint32_t spellId_;
};

class PerformScribingWorldAction : public WorldAction {
public:
    PerformScribingWorldAction(Character* actor, std::uint32_t spellId) : actor_(actor), spellId_(spellId) {}
    void execute() override;

private:
    Character* actor_;
    std::uint32_t spellId_;
};

// Brewing (potion true) or scribing for the actor: the shared rule of both actions.
void craftSpellItem(Character& actor, std::uint32_t spellId, bool potion);

// The exploration screen's direction question: shows the prompt, and the cell chosen
// makes the action that is put on the world's stack. Installed by the screen; without
// one a key is not tried.
using DirectionActionPrompt =
    std::function<void(const std::string& prompt, std::function<std::unique_ptr<WorldAction>(IntVector2)> make)>;
void setDirectionActionPrompt(DirectionActionPrompt prompt);

// An item a character carries, found again when the action runs: by its place in the
// inventory (an equipment slot, or a backpack entry), so that a backpack that grew in
// between never leaves the action with a stale pointer.
class CarriedItem {
public:
    CarriedItem() = default;
    // Finds the item in the owner's inventory; an item it does not carry gives nothing.
    CarriedItem(Character* owner, const Item* item);
    // The item, or null when the owner no longer has that place.
    Item* get() const;
    Character* owner() const { return owner_; }

private:
    Character* owner_ = nullptr;
    std::int32_t slot_ = -1;     // equipment slot, or -1 for the backpack
    std::size_t index_ = 0;      // backpack entry
    bool found_ = false;
};

// Eating and drinking own a copy of the item (the screen empties the original).
// Food that is only half eaten goes back into the eater's backpack.
class EatItemWorldAction : public WorldAction {
public:
    EatItemWorldAction(Character* actor, const Item& item);
    ~EatItemWorldAction() override;
    void execute() override;

private:
    Character* actor_;
    std::unique_ptr<Item> item_;
};

class DrinkItemWorldAction : public WorldAction {
public:
    DrinkItemWorldAction(Character* actor, const Item& item);
    ~DrinkItemWorldAction() override;
    void execute() override;

private:
    Character* actor_;
    std::unique_ptr<Item> item_;
};

// Reading, zapping and using work on the item where the actor carries it: a scroll is
// used up, a wand loses a charge. Each costs one game turn.
class ReadItemWorldAction : public WorldAction {
public:
    ReadItemWorldAction(Character* actor, Item* item) : item_(actor, item) {}
    void execute() override;

private:
    CarriedItem item_;
};

class ZapItemWorldAction : public WorldAction {
public:
    ZapItemWorldAction(Character* actor, Item* item) : item_(actor, item) {}
    void execute() override;

private:
    CarriedItem item_;
};

// A key asks for the door to try it on; anything else is used at once.
class UseItemWorldAction : public WorldAction {
public:
    UseItemWorldAction(Character* actor, Item* item) : item_(actor, item) {}
    void execute() override;

private:
    CarriedItem item_;
};

// A member mends a broken item: an open-ended roll plus half of its Blacksmith skill
// above 100 must beat 100. Costs 300 game turns whatever the outcome.
class RepairItemWorldAction : public WorldAction {
public:
    RepairItemWorldAction(Character* repairer, Character* owner, Item* item)
        : repairer_(repairer), item_(owner, item) {}
    void execute() override;

private:
    Character* repairer_;
    CarriedItem item_;
};
// The repair rule itself, with the percentile roll given.
void repairItem(Character& repairer, Item& item, std::int32_t roll);

}  // namespace drav
