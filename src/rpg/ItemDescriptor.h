#pragma once
// What an item is, as ids into the item tables: its base item, bonus, adjectives, the
// spell it holds, its count, type, appearance and curse.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <tuple>

#include "rpg/ItemType.h"
#include "rpg/RpgIds.h"

namespace drav {

struct ItemDescriptor {
    std::uint32_t baseId = 0;          // CRC-32 of the base item's Name; 0xFFFFFFFF = no item
    std::int16_t bonus = 0;            // enchantment bonus
    std::uint32_t material = 0;        // CRC-32 of a material's Name; 0 = none
    std::uint32_t preAttribute = 0;    // likewise for a pre-attribute
    std::uint32_t postAttribute = 0;   // likewise for a post-attribute
    std::uint32_t race = 0;            // likewise for an item race
    std::uint32_t content = 0;         // spell id held by a potion, scroll, book or wand
    std::int32_t count = 1;            // pieces of a countable item
    std::int32_t type = kItemTypeGeneric;
    std::uint32_t appearance = kDefaultAppearance;  // shown while unidentified
    std::uint8_t cursed = 0;

    static constexpr std::uint32_t kNoBase = 0xFFFFFFFFu;

    bool empty() const { return baseId == kNoBase; }
    // How good the item generator counts the combination: the Goodness of the base
    // item, of the bonus ("BonusGoodness") and of each adjective present. A bonus of 0
    // without an entry counts 0; another bonus without one throws std::runtime_error.
    std::int32_t goodness() const;
    auto tie() const {
        return std::tie(baseId, bonus, material, preAttribute, postAttribute, race, content, count, type, appearance,
                        cursed);
    }
    bool operator==(const ItemDescriptor& o) const { return tie() == o.tie(); }
    bool operator!=(const ItemDescriptor& o) const { return !(*this == o); }
    bool operator<(const ItemDescriptor& o) const { return tie() < o.tie(); }

    // The save record (SaveRecords.cpp); the reader throws std::runtime_error on a bad
    // record and then leaves the descriptor as it was.
    void write(std::ostream& out) const;
    std::istream& read(std::istream& in);
};

// The fields as one line of text, for messages about content and for test output.
std::string describeDescriptor(const ItemDescriptor& d);

}  // namespace drav
