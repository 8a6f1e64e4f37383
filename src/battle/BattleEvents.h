#pragma once
// The battle event family: every concrete event a battle plays (fighter animation
// and facing, the camera, waits, messages, sounds, particles, arrows, damage,
// deaths, knockback, summons, and custom events around a closure). Events name
// fighters by id and look them up when they run: a fighter that is no longer in the
// battle makes its event do nothing and finish at once.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleEvent.h"
#include "battle/Damage.h"
#include "core/Crc32.h"
#include "core/Geometry.h"

namespace drav {

class Fighter;
class Item;
namespace fx {
class ParticleSystem;
}

// Texts and character variables the events use.
inline constexpr std::uint32_t kUnharmedText = crc32("X_IS_UNHARMED");  // %s: the target
// The death message of a death check without a text of its own (%s: the fighter).
inline constexpr std::uint32_t kDefaultDeathText = crc32("BATTLE_X_DIES");
// The death text of a fighter crushed by a knocked-back one, shown after the battle.
inline constexpr std::uint32_t kKnockbackDeathText = crc32("BATTLE_CRUSHED_BY_KNOCKBACK");
// Character variable: the text id shown for a death of cause 12 (knockback).
inline constexpr std::uint32_t kKnockbackDeathTextVariable = crc32("KnockbackDeathText");
// Character variable 0..1: how far a summoned fighter has faded in.
inline constexpr std::uint32_t kSummonFadeInVariable = crc32("SummonFadeIn");
// Fighter flag: a summoning is pending; the fighter is not drawn yet.
inline constexpr std::uint32_t kFighterSummonPending = 32;
// Death cause of a fighter crushed by a knocked-back one.
inline constexpr std::int32_t kDeathByKnockback = 12;

// --- fighters ---------------------------------------------------------------------------

// The fighter is drawn animated while its counter is above 0; queued in pairs.
class AnimateFighterBattleEvent : public BattleEvent {
public:
    explicit AnimateFighterBattleEvent(std::int32_t fighterId) : fighterId(fighterId) {}
    bool update(float dt) override;
    std::int32_t fighterId;
};

class UnanimateFighterBattleEvent : public BattleEvent {
public:
    explicit UnanimateFighterBattleEvent(std::int32_t fighterId) : fighterId(fighterId) {}
    bool update(float dt) override;
    std::int32_t fighterId;
};

// No moves left, and 10000 more initiative delay.
class LoseAllMovesBattleEvent : public BattleEvent {
public:
    explicit LoseAllMovesBattleEvent(std::int32_t fighterId) : fighterId(fighterId) {}
    bool update(float dt) override;
    std::int32_t fighterId;
};

class UpdateFighterFacingBattleEvent : public BattleEvent {
public:
    // Faces the cell.
    UpdateFighterFacingBattleEvent(std::int32_t fighterId, IntVector2 cell) : fighterId(fighterId), cell(cell) {}
    // Faces the keypad direction.
    UpdateFighterFacingBattleEvent(std::int32_t fighterId, std::int32_t facing)
        : fighterId(fighterId), facing(facing), useFacing(1) {}
    bool update(float dt) override;
    std::int32_t fighterId;
    IntVector2 cell{0, 0};
    std::int32_t facing = 4;
    std::uint8_t useFacing = 0;
};

// --- camera -------------------------------------------------------------------------

// Centres the battle map on a cell, unless the cell is well inside the view
// (only-if-outside-margin) or cannot be seen (only-if-visible).
class CenterViewBattleEvent : public BattleEvent {
public:
    CenterViewBattleEvent(IntVector2 cell, bool onlyIfOutsideMargin, bool onlyIfVisible)
        : cell(cell), onlyIfVisible(onlyIfVisible), onlyIfOutsideMargin(onlyIfOutsideMargin) {}
    bool update(float dt) override;
    IntVector2 cell;
    std::uint8_t onlyIfVisible;
    std::uint8_t onlyIfOutsideMargin;
};

// The same on a fighter's cell; never jumps to a fighter the active one cannot see.
class CenterViewToFighterBattleEvent : public BattleEvent {
public:
    CenterViewToFighterBattleEvent(std::int32_t fighterId, bool onlyIfOutsideMargin, bool onlyIfVisible)
        : fighterId(fighterId), onlyIfVisible(onlyIfVisible), onlyIfOutsideMargin(onlyIfOutsideMargin) {}
    bool update(float dt) override;
    std::int32_t fighterId;
    std::uint8_t onlyIfVisible;
    std::uint8_t onlyIfOutsideMargin;
};

// --- waits ----------------------------------------------------------------------------

// Until the battle screen's targeting mode has closed.
class WaitUntilTargetingDoneBattleEvent : public BattleEvent {
public:
    bool update(float dt) override;
};

// Until every short-lived effect of the battle map's particles is over; emitters
// with 100 or more seconds to live (lasting fires, clouds) never hold it up.
class WaitUntilParticlesDoneBattleEvent : public BattleEvent {
public:
    bool update(float dt) override;
    std::set<std::uint32_t> lastingEmitters;
};

// One pass of that test over a particle system, collecting the lasting emitters.
bool particlesSettled(const fx::ParticleSystem& particles, std::set<std::uint32_t>& lastingEmitters);

// --- messages and sounds ---------------------------------------------------------------

// Replaces the battle message line (an empty text clears it).
class MessageBattleEvent : public BattleEvent {
public:
    explicit MessageBattleEvent(std::string text) : text(std::move(text)) {}
    explicit MessageBattleEvent(std::function<std::string()> textFunction) : textFunction(std::move(textFunction)) {}
    bool update(float dt) override;
    // The text shown: the function's result when there is one.
    std::string shownText() const;
    std::string text;
    std::function<std::string()> textFunction;
};

class ClearMessageBattleEvent : public MessageBattleEvent {
public:
    ClearMessageBattleEvent() : MessageBattleEvent(std::string()) {}
};

// A random sample of an audio bank.
class PlaySoundBattleEvent : public BattleEvent {
public:
    explicit PlaySoundBattleEvent(std::uint32_t soundId) : soundId(soundId) {}
    bool update(float dt) override;
    std::uint32_t soundId;
};

// Starts a sprite animation as a free particle on the battle map; does not wait for it.
class SpriteAnimationBattleEvent : public BattleEvent {
public:
    SpriteAnimationBattleEvent(std::uint32_t animationId, IntVector2 point, float lifetime)
        : animationId(animationId), point(point), lifetime(lifetime) {}
    bool update(float dt) override;
    std::uint32_t animationId;
    IntVector2 point;  // map pixels
    float lifetime;
};

// An arrow in flight at 1000 pixels a second; the view follows it half way.
class ShootArrowBattleEvent : public BattleEvent {
public:
    ShootArrowBattleEvent(IntVector2 from, IntVector2 to);
    bool update(float dt) override;
    // Draws the segment over the battle map in kArrowColour (nothing without a
    // renderer, a map view or a flight).
    void render(const RenderTarget& target) override;
    // The arrow now: a 7-pixel segment in map pixels. False when there is none
    // (zero flight time).
    bool segment(vec2& a, vec2& b) const;

    float elapsed = 0.0f;
    float flightTime = 0.0f;
    IntVector2 from;
    IntVector2 to;
};
inline constexpr std::uint32_t kArrowColour = 0xFF894C00u;

// --- damage and death ----------------------------------------------------------------

// The target takes the damage; the hit points lost are pushed on the battle's
// damage results for later events of the sequence.
class ApplyDamageBattleEvent : public BattleEvent {
public:
    ApplyDamageBattleEvent(std::int32_t attackerId, std::int32_t targetId, const Damage& damage, bool showMessage,
                           std::string text)
        : attackerId(attackerId), targetId(targetId), damage(damage), showMessage(showMessage), text(std::move(text)) {}
    bool update(float dt) override;
    std::int32_t attackerId;  // 0 = none
    std::int32_t targetId;
    Damage damage;
    std::uint8_t showMessage;
    std::string text;
};

// The fighter dies when its hit points are gone; with a message, the message and a
// message wait run next, before everything queued earlier.
class CheckDeathBattleEvent : public BattleEvent {
public:
    CheckDeathBattleEvent(std::int32_t fighterId, std::int32_t cause, bool showMessage, std::string text = {})
        : fighterId(fighterId), cause(cause), showMessage(showMessage), text(std::move(text)) {}
    bool update(float dt) override;
    std::int32_t fighterId;
    std::int32_t cause;
    std::uint8_t showMessage;
    std::string text;
};

// The blood of the fighter's last hit.
class BloodbathBattleEvent : public BattleEvent {
public:
    explicit BloodbathBattleEvent(std::int32_t fighterId) : fighterId(fighterId) {}
    bool update(float dt) override;
    std::int32_t fighterId;
};

// The watching fighter remembers an enemy seen moving on the cell this round.
class InformOfEnemyMovementAtPositionBattleEvent : public BattleEvent {
public:
    InformOfEnemyMovementAtPositionBattleEvent(std::int32_t watcherId, IntVector2 cell)
        : watcherId(watcherId), cell(cell) {}
    bool update(float dt) override;
    std::int32_t watcherId;
    IntVector2 cell;
};

// An item comes to lie on a cell of the battlefield.
class AddItemBattleEvent : public BattleEvent {
public:
    AddItemBattleEvent(const Item& item, IntVector2 cell);
    ~AddItemBattleEvent() override;
    bool update(float dt) override;
    std::unique_ptr<Item> item;
    IntVector2 cell;
};

// A fighter pushed some cells along a direction, sliding and slowing down; a web
// shortens the push, a wall or a fighter stops it (the fighter struck takes
// bashing damage by the weights).
class KnockbackBattleEvent : public BattleEvent {
public:
    KnockbackBattleEvent(std::int32_t fighterId, IntVector2 step, std::int32_t cells)
        : fighterId(fighterId), dx(step.x), dy(step.y), cells(cells), remaining(cells) {}
    bool update(float dt) override;
    std::int32_t fighterId;
    std::int32_t dx, dy;
    std::int32_t cells;
    std::int32_t remaining;
    float countdown = 0.0f;
    float stepInterval = 0.02f;
};

// The bashing damage a fighter knocked into another deals to it: from the weights
// (kilograms), with a draw of the C library generator.
std::int32_t knockbackCollisionDamage(std::int32_t pushedWeight, std::int32_t otherWeight);

// Summoned fighters fade in, hidden until the fade is over.
class SummonCreaturesBattleEvent : public BattleEvent {
public:
    explicit SummonCreaturesBattleEvent(std::vector<std::int32_t> fighterIds);
    bool update(float dt) override;
    std::vector<std::int32_t> fighterIds;
    float elapsed = 0.0f;
};

// A closure as an event: an action run once, or a per-frame function that says when
// it is done. With neither, std::bad_function_call.
class CustomBattleEvent : public BattleEvent {
public:
    explicit CustomBattleEvent(std::function<void()> action) : action(std::move(action)) {}
    explicit CustomBattleEvent(std::function<bool(float)> perFrame) : perFrame(std::move(perFrame)) {}
    bool update(float dt) override;
    std::function<bool(float)> perFrame;
    std::function<void()> action;
};

// Factories for the events without a queueing operation of the battle.
std::unique_ptr<BattleEvent> makeKnockbackEvent(std::int32_t fighterId, IntVector2 step, std::int32_t cells);
std::unique_ptr<BattleEvent> makeSummonCreaturesEvent(std::vector<std::int32_t> fighterIds);

}  // namespace drav
