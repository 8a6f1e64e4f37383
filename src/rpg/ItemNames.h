#pragma once
// Item texts: the parser that turns an item's full and visible texts into a
// descriptor, and the builder of full and unidentified names
// (ItemDatabase::parseTexts, itemFromText and itemName, defined in ItemNames.cpp), with
// the small text helpers they share.
//
// A full name reads: [count] [sign and bonus] [Cursed] [pre-attribute] [item race]
// [material] base name [of spell] [post-attribute]; everything after a count, a curse
// or an adjective is in lower case. An unidentified name is the appearance word and
// the base item's unidentified name.
#include <cstdint>
#include <string>
#include <vector>

#include "rpg/ItemDatabase.h"

namespace drav {

// The number before the first space of a text (optional sign, then digits, as the C
// library reads it but clamped to 32 bits); 0 when the text has no space or no digits.
int countFromText(const std::string& text);
// The spell of the spell table whose "of" phrase ends the lower-case text: the longest
// such phrase, the first in table order among equals; 0 for none.
std::uint32_t spellFromText(const std::string& lowerText);
// The same over a given list of spells.
std::uint32_t spellFromText(const std::vector<ItemSpell>& spells, const std::string& lowerText);
// A text in ASCII lower case (as the C library's tolower in the "C" locale).
std::string lowerText(const std::string& text);
// A process-wide copy of a text that is never freed: item names point to these.
const char* internItemText(const std::string& text);

}  // namespace drav
