#pragma once
// Casting spells: the front door of every spell cast from mana (cost, roll and
// failure), the carrying out of a spell outside battle (heals, resurrection, food,
// travel, item spells and timed effects on party members), spells learnt from books
// and the two dispels.
//
// Outside battle some spells need the player to choose a party member or an item
// first. The answer comes later, so performSpell reports through a callback whether
// the spell was carried out: items are used up only then.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace drav {

class Character;
class Item;

// Called once when a cast has been carried out (true) or came to nothing (false):
// cancelled by the player, refused, or needing a rule this game does not have yet.
using SpellDone = std::function<void(bool cast)>;

// The screens casting opens. The exploration screen installs them; while one is
// unset, a spell that needs it comes to nothing and says why.
struct SpellCastingServices {
    // Asks the player to pick a party member (cancelable): test says which slots may
    // be chosen, choice gets (chosen, slot).
    std::function<void(const std::string& prompt, std::function<bool(unsigned)> test,
                       std::function<void(bool, unsigned)> choice)>
        chooseMember;
    // The inventory screen in the item-choosing mode of an item spell (Identify 1,
    // Recharge Wand 4, Enchant Weapon 5, Duplicate Item 6, Enchant Item 7, Uncurse 9,
    // Fire, Ice, Shock Weapon 12, 13, 14); done says whether the spell went on an item.
    std::function<void(Character& caster, std::uint32_t spellId, int mode, SpellDone done)> chooseItem;
    // Gate travel's choice of destination; done says whether the party travelled.
    std::function<void(SpellDone done)> gateTravel;
    // When set, replaces how performSpell carries a spell out (tests watch casts with it).
    std::function<void(Character* caster, std::uint32_t spellId, int level, bool onSelf, bool partyCast,
                       SpellDone done)>
        perform;
};
SpellCastingServices& spellCastingServices();

// Which party slots receive the current party cast (1) and which do not (0).
extern std::array<std::int32_t, 8> partyCastMarks;

// Casts with cost and roll: the mana check (silently nothing without the mana or,
// for a party cast, without anybody who needs the spell), the cost, the success
// roll, then performSpell or spellFailed. In battle the caster's fighter spends its
// action and a success gives practice experience.
void castSpell(Character* caster, std::uint32_t spellId, int level, bool partyCast);

// Carries a spell out without cost or roll (scrolls, wands and potions use this
// directly): onSelf makes the caster the target (a drunk potion works on the
// drinker); partyCast gives it to the members partyCastMarks marks. In battle it becomes battle events (castBattleSpell, after
// the player's targeting where the spell asks for one). Outside battle
// one game turn passes. done (optional) hears whether the spell was carried out.
void performSpell(Character* caster, std::uint32_t spellId, int level, bool onSelf, bool partyCast,
                  SpellDone done = {});

// The failure message and sound of a cast; a game turn passes. In battle the
// failure plays on the caster's fighter and may confuse or stun the caster.
void spellFailed(Character* caster, float chance);

// The spell's effect on one character (a copy of the record is used), then the
// target's permanent effects are refreshed.
void applySpellToCharacter(Character* caster, Character* target, std::uint32_t spellId, int level);
// The spell's effect sound, then for each character its effect and its message.
void castOnCharacters(std::uint32_t spellId, Character* caster, int level, const std::vector<Character*>& targets);
// Hit points for a heal spell: level x (base + rand() % spread); nothing for the dead.
void healCharacter(Character* target, std::uint32_t spellId, int level);
// Mass Heal outside battle: every living wounded member gains 45 to 60 hit points
// per level, with a line in the message log; the heal sound plays once.
void healingEffect(Character* caster, int level);

// The learner tries to learn every spell of the book in one roll (the school skill
// against the hardest spell); success clears the book, failure may lose it. Messages
// go to the message log; reading costs 100 game turns unless everything is known.
void learnSpell(Character* learner, Item* book);

// Mass Dispel outside battle: the dispel sound, then every living member loses its
// dispellable spell effects. No message. In battle the caster's side loses them,
// with a message for each fighter that lost something.
void massDispel();

}  // namespace drav
