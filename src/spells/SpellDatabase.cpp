/*
 * Holds the single spell table, which the constructor fills once through fillTable and instance()
 * hands out. Every lookup is a linear scan in table order. find falls back to the first record
 * when an id is unknown, and findByName reaches the same records by hashing the name. resolveIcons
 * is the only method that changes records after construction.
 */
#include "spells/SpellDatabase.h"

#include <algorithm>

#include "core/Crc32.h"

namespace drav {

SpellDatabase& SpellDatabase::instance() {
    // A function-local static is built exactly once even when several threads
    // arrive together; the others wait until construction has finished.
    static SpellDatabase table;
    return table;
}

SpellDatabase::SpellDatabase() { fillTable(); }

const Spell& SpellDatabase::find(std::uint32_t id) const {
    // When two records share an id, the first one wins; the fallback needs spells_ to be
    // non-empty.
    for (const Spell& s : spells_)
        if (s.id == id) return s;
    return spells_.front();
}

// The name is hashed from seed 0; an unknown name gets the same first-record fallback as find.
const Spell& SpellDatabase::findByName(std::string_view name) const { return find(crc32Update(0, name)); }

bool SpellDatabase::contains(std::uint32_t id) const {
    return std::any_of(spells_.begin(), spells_.end(), [id](const Spell& s) { return s.id == id; });
}

std::vector<std::uint32_t> SpellDatabase::spellIds() const {
    std::vector<std::uint32_t> ids;
    ids.reserve(spells_.size());
    for (const Spell& s : spells_) ids.push_back(s.id);
    return ids;
}

std::size_t SpellDatabase::resolveIcons(
    const std::function<std::optional<ResolvedIcon>(const std::string&)>& resolver) {
    std::size_t resolved = 0;
    for (Spell& s : spells_) {
        // Records without an icon name are skipped, and an icon the resolver does not know keeps
        // its current texture, rectangle and iconResolved flag.
        if (s.iconName.empty()) continue;
        if (std::optional<ResolvedIcon> icon = resolver(s.iconName)) {
            s.iconTexture = icon->texture;
            s.iconRect = icon->rect;
            s.iconResolved = true;
            ++resolved;
        }
    }
    return resolved;
}

int spellTypeFromName(std::string_view name, int& out) {
    if (name == "IceSpell")
        out = static_cast<int>(SpellFlag::Cold);
    else if (name == "FireSpell")
        out = static_cast<int>(SpellFlag::Fire);
    else if (name == "ShockSpell")
        out = static_cast<int>(SpellFlag::Shock);
    // The result is out itself, so for unknown text the caller gets back whatever value it passed
    // in.
    return out;
}

}  // namespace drav
