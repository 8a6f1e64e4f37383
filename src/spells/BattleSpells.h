#pragma once
// Layer: rules. Spells during a battle: the dispatcher that decides whom or where a
// spell hits and turns it into battle events, the beneficial path on a cell, the
// hostile path on a fighter with its resistance roll, and the casting, failure and
// mishaps of a caster that stands on the field.
//
// Nearly everything here queues events on the battle rather than acting at once, so
// messages, sounds and waits play out in order; values an event needs later are
// captured by copy when it is queued.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Battle;
class Character;
class Fighter;

// Resolves a spell in the running battle from the caster, at the given target
// fighter (may be null: then the cell the caster's script names, or the cells the
// player's targeting chose). Does nothing outside a battle or without a caster.
void castBattleSpell(Fighter* caster, std::uint32_t spellId, Fighter* target, std::int32_t level);
// A beneficial spell on the fighter standing at the cell; the caster is the
// battle's current fighter.
void applySpellAtCell(std::int32_t x, std::int32_t y, std::uint32_t spellId, std::int32_t level);
// A hostile spell on a fighter, against its magic resistance (none for the caster's
// own side); true when it landed. The caster is the battle's current fighter.
bool applySpellToFighter(Fighter* target, std::int32_t casterSide, std::uint32_t spellId, bool silent,
                         std::int32_t level, bool noResistMessage);

// Mass Cure: in battle every fighter the current fighter is not hostile to stops
// bleeding and loses confusion, stuns, sleep, disease and panic; out of battle every
// living party member loses them, and each one cured is named in the message log.
void massCure();

// The in-battle halves of casting (called by castSpell, performSpell, spellFailed
// and massDispel while a battle runs).
// The caster's fighter spends its action, and every fighter that sees it learns it
// casts spells.
void spendCastingAction(Fighter& caster);
// Experience for a successful cast in battle, by the chance it had.
void gainCastingPractice(Character& caster, float chance);
// done (optional) hears whether the spell was carried out: at once, or after the
// player's targeting (a cancelled choice carries nothing out).
void performSpellInBattle(Fighter& caster, std::uint32_t spellId, std::int32_t level, bool onSelf,
                          std::function<void(bool)> done = {});
void spellFailedInBattle(Fighter& caster, float chance);
void massDispelInBattle();

// Apocalypse: the caster's visible enemies, farthest first, each struck after a
// white flash.
void Apocalypse(Fighter& caster, std::int32_t level);

// Installs castBattleSpell, applySpellToFighter, applySpellAtCell for the battle
// rules that cannot include the spell rules (special weapons, instruments, ability
// routines). Called at start-up; tests call it too.
void installBattleSpellServices();
// The battle's spell services and every spell effect's pictures and sounds, as the game
// has them from start-up.
void installBattleSpellsAndEffects();

namespace spl {
// Strength 1, and the seconds started (when the effect was not running) or added.
void addEffectTime(Character& character, std::uint32_t effectId, std::int32_t seconds);
// Moves a fighter to a cell; from the first round on it explores the world around
// and updates its own vision.
void teleportFighter(Fighter& fighter, IntVector2 cell);
}  // namespace spl

// What the spells show and what the spell visual effects carry out. Those effects
// resolve damage of their own (balls, storms, lightning, sprays...); until one is
// installed, a spell that needs it tells the player it has no effect here yet and
// nothing else happens. Pure drawings (bursts, auras, numbers) are simply skipped.
struct SpellEffectServices {
    // Area and damage effects.
    std::function<void(Fighter& caster, IntVector2 cell, std::uint32_t spellId, std::int32_t level)> ball;
    std::function<void(Fighter& caster, IntVector2 cell, std::uint32_t spellId, std::int32_t level)> hands;
    std::function<void(Fighter& caster, IntVector2 bend, IntVector2 end, std::int32_t level)> angledBall;
    std::function<void(Fighter& caster, IntVector2 cell, std::int32_t level)> inferno;
    std::function<void(Fighter& caster, IntVector2 cell, std::int32_t level)> blizzard;
    std::function<void(Fighter* caster, std::uint32_t spellId, std::int32_t level, IntVector2 cell)> storm;
    // Lightning, Lightning Bolt and Chain Lightning.
    std::function<void(Fighter& caster, std::uint32_t spellId, IntVector2 cell, std::int32_t level)> lightning;
    std::function<void(Fighter& caster, std::int32_t level)> heatburst;
    std::function<void(Fighter& caster, std::int32_t direction, std::int32_t level)> flameWave;
    std::function<void(Fighter& caster, std::int32_t level)> massConfusion;
    std::function<void(std::uint32_t spellId, IntVector2 cell, std::int32_t level)> flare;
    std::function<void(Fighter& caster, IntVector2 cell, std::uint32_t spellId, std::int32_t level)> summon;
    // A ball spell's explosion at a map pixel (caster may be null).
    std::function<void(Fighter* caster, std::uint32_t spellId, vec2 point, std::int32_t level)> explosion;
    // Drawings: the missile's flight (returns its seconds), the teleport visual, the
    // Reality Ripple aura, a floating heal number, the Apocalypse death burst, the
    // burst of a landed status spell, a spell's particle file on a point.
    std::function<float(IntVector2 from, IntVector2 to, std::uint32_t spellId)> bolt;
    std::function<void(IntVector2 cell)> teleport;
    std::function<void(vec2 point)> aura;
    std::function<void(vec2 point, std::int32_t amount)> healNumber;
    std::function<void(Fighter& fighter)> deathBurst;
    std::function<void(vec2 point, std::int32_t level)> statusBurst;
    std::function<void(const std::string& particleFile, vec2 point)> particleFile;
    // Prismatic Spray cast as a spell: the rays, then its hexes (a weapon's spray,
    // without rays, goes through battleSpellServices().prismaticSpray).
    std::function<void(Fighter& caster, IntVector2 cell, std::int32_t level)> prismaticSpray;
};
SpellEffectServices& spellEffectServices();

}  // namespace drav
