#pragma once
// Playing an instrument: its sound, its message and, in battle, a random magic
// effect. The player's Music skill and the instrument's goodness give a roll; the
// roll picks the effects whose window holds it, and one affordable effect after
// another is tried until one works.
#include <cstdint>
#include <functional>
#include <vector>

namespace drav {

class Character;
class Item;

// The text "<name> plays ..." an instrument shows, formatted with the player's name.
inline constexpr std::uint32_t kInstrumentPlayedText = 0x582AE15Au;
// The text when the music does nothing.
inline constexpr std::uint32_t kInstrumentNoEffectText = 0x410E16C4u;

// One effect of the table: chosen for rolls in [minRoll, maxRoll) when the user has
// the mana.
struct ItemMagicEffectRow {
    double weight = 1.0;
    std::int32_t minRoll = 0;
    std::int32_t maxRoll = 0;  // exclusive; 2147483647 means no upper bound
    std::int32_t manaCost = 0;
    std::function<bool(Character* user)> effect;  // true when it did something
};

// The 35 effects, in table order.
std::vector<ItemMagicEffectRow> itemMagicEffects();

// S = goodness x 5 - 100 + the user's Music skill, at least 0.
std::int32_t instrumentSkillTerm(const Character& user, const Item& instrument);
// The roll from S, the draw below 9 S / 10 and the open-ended percentile roll.
std::int32_t instrumentRoll(std::int32_t skillTerm, std::int32_t draw, std::int32_t percentile, bool confused);
// Indices of the rows a roll and the mana allow.
std::vector<std::size_t> instrumentCandidates(const std::vector<ItemMagicEffectRow>& rows, std::int32_t roll,
                                              std::int32_t mana);

// The user plays the instrument: the base item's use sound, rand() % 5 mana spent,
// and the played text (outside battle in the game message buffer, and nothing
// more). In battle the roll's effect follows, or the no-effect text; either way the
// playing takes the current fighter's whole turn.
void useItemMagicEffect(Character* user, Item* instrument);

}  // namespace drav
