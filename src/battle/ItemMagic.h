#pragma once
// Playing an instrument: its sound and message. (The magic that the Music roll
// picks in battle comes with the battle's own effect routines.)
#include <cstdint>

namespace drav {

class Character;
class Item;

// The text "<name> plays ..." an instrument shows, formatted with the player's name.
inline constexpr std::uint32_t kInstrumentPlayedText = 0x582AE15Au;

// The user plays the instrument: the base item's use sound, rand() % 5 mana spent,
// and the played text (in battle with the current fighter's name, as a battle
// message; outside battle in the game message buffer).
void useItemMagicEffect(Character* user, Item* instrument);

}  // namespace drav
