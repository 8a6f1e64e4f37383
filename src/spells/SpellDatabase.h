#pragma once
// The one spell table of the game: 140 records written in code at start-up.
// Records 0..138 are the spells, sorted by ascending hardness; record 139 is a
// default record that keeps every default. Everything else finds a spell by its
// id, the CRC-32 of its English name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spells/Spell.h"

namespace drav {

// Where an icon ended up on the textures of the sprite index.
struct ResolvedIcon {
    std::int32_t texture = 0;
    Rect rect;
};

class SpellDatabase {
public:
    static constexpr std::size_t kRecordCount = 140;
    static constexpr std::size_t kSpellCount = 139;

    // The process-wide table, built on the first call. Start-up loader threads
    // may reach it at the same time: exactly one table is built, and every
    // caller gets it only once it is complete.
    static SpellDatabase& instance();

    SpellDatabase();

    // The record with that id, in table order; an id no record has gives the
    // first record (the easiest spell), not an error. Use contains() to tell.
    const Spell& find(std::uint32_t id) const;
    const Spell& findByName(std::string_view name) const;
    bool contains(std::uint32_t id) const;
    std::vector<std::uint32_t> spellIds() const;
    const std::vector<Spell>& records() const { return spells_; }

    // Gives every icon its texture and rectangle from the sprite index. The
    // resolver answers a sprite name, or nothing when the name is unknown (that
    // icon then keeps its table rectangle). Call once at start-up, before other
    // threads read icons. Returns how many icons were resolved.
    std::size_t resolveIcons(const std::function<std::optional<ResolvedIcon>(const std::string&)>& resolver);

private:
    void fillTable();
    std::vector<Spell> spells_;
};

// Item-generation tables name spell elements by text: "IceSpell" gives the Cold
// flag's bit number (3), "FireSpell" Fire's (4), "ShockSpell" Shock's (5), stored
// in out and returned. Case matters; any other text leaves out unchanged and
// returns it.
int spellTypeFromName(std::string_view name, int& out);

}  // namespace drav
