#pragma once
// Spells carried out without cost or roll (scrolls, wands, potions) and spells
// learnt from books.
#include <cstdint>
#include <functional>

namespace drav {

class Character;
class Item;

// How a cast is carried out. The battle and the exploration screens install the
// full cast (targeting included); without it a cast on the caster itself runs the
// spell's own effect, and a cast that needs a target chooses none and does nothing.
struct SpellCastingServices {
    std::function<void(Character* caster, std::uint32_t spellId, int level, bool onSelf, bool partyCast)> perform;
};
SpellCastingServices& spellCastingServices();

// Carries a spell out: onSelf makes the caster the target (a drunk potion works on
// the drinker); otherwise the target is chosen as for a cast.
void performSpell(Character* caster, std::uint32_t spellId, int level, bool onSelf, bool partyCast);

// The learner tries to learn every spell of the book in one roll (the school skill
// against the hardest spell); success clears the book, failure may lose it. Messages
// go to the message log; reading costs 100 game turns unless everything is known.
void learnSpell(Character* learner, Item* book);

}  // namespace drav
