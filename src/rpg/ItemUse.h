#pragma once
// What happens when a character eats, drinks, reads, zaps or uses an item, wields a
// weapon or picks something up in battle. The world's and the battle's actions call
// these; each says where its messages go. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

namespace drav {

class Character;
class Inventory;
class Item;

// The screens item use opens. The game screens install them; while one is unset the
// action it would open shows nothing more.
struct ItemUseServices {
    // Shows a letter's or book's text (the letter screen).
    std::function<void(Item& letter)> readLetter;
    // The inventory screen in pick-up mode, for a fighter's character with several
    // items on its cell.
    std::function<void(Character& picker)> openPickUpInventory;
};
ItemUseServices& itemUseServices();

// Modes of eatItem: the eat actions pass kEatAction; the party's automatic eating
// passes kEatQuietly, which leaves out the opening message.
inline constexpr int kEatAction = 1;
inline constexpr int kEatQuietly = 2;

// In battle a battle message (with the default wait), else the text and a blank in
// the game message buffer.
void postActionMessage(const std::string& text);

// The character eats the item: special foods, nutrition, rot and disease, attribute
// bonuses. The item is cleared (or becomes half-eaten); then the eater's battle turn
// ends, or outside battle one game turn passes.
void eatItem(Character& character, Item& item, int mode);

// The character drinks the potion; when that answers true the caller removes the
// potion from where it was. False: the potion's spell could not take effect now,
// nothing was drunk.
bool drinkPotion(Character& character, Item potion);

// The effect of an elixir of experience, power or life; answers its message (empty
// for another elixir).
std::string drinkExperienceOrLifePotion(Item elixir, Character& character);

// Reads a letter, scroll or book.
void readItem(Character& character, Item& item);

// Reads the scroll's spell: the reader casts the spell at level 1 on a target chosen
// as for a cast; the scroll is used up once the spell was cast (a cancelled choice
// of target keeps it).
void readScrollSpell(Character& character, Item& scroll);

// Zaps the wand: a cast of its spell at level 1, which spends one charge once the
// spell was cast. A wand without charges does nothing but say so (answers false); a
// wand of endless charges keeps them.
bool zapItem(Character& character, Item& wand);

// Uses a bandage or an instrument.
void useItem(Item& item, Character& character);

// Moves the item into the right hand (hand 0) or the left (hand 1); what was there
// goes to the backpack, and so does whatever a two-handed weapon displaces.
void wieldWeapon(Character& character, Item& item, int hand);
// How many items wieldWeapon(character, weapon, hand) puts into the backpack: none,
// one (what the hand held, or what the other hand held) or two.
int itemsWieldingPutsAway(const Inventory& inventory, const Item& weapon, int hand);

// The battle's active fighter picks up what lies on its cell.
void pickUpItemsInBattle();

}  // namespace drav
