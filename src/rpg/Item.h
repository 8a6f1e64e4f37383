#pragma once
// One item as the game holds it: a descriptor of ids into the item tables, status bits,
// its two names, whether the player knows what it is, two caches and a tag.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.h"
#include "rpg/ItemDescriptor.h"

namespace drav {

// A rectangle of a texture: the same five numbers as the renderer's sprite value
// (texture index, x, y, w, h). Texture -1 means no picture.
struct ItemSpriteDef {
    std::int32_t texture = -1;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ItemSpriteDef& o) const {
        return texture == o.texture && x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

// The picture of an item as the data gives it: a sprite name ("Items/<frame>") or a
// rectangle of a named atlas, kept with the rectangle it resolves to.
struct ItemGraphics {
    std::string spriteName;  // set when the data names a sprite
    std::string atlasName;   // "SpriteAtlas" of a rectangle given in place
    ItemSpriteDef def;       // the resolved rectangle; texture -1 until resolved
};

// The picture of an item without one of its own.
inline constexpr ItemSpriteDef kDefaultItemSprite{0, 192, 192, 16, 16};

class Item {
public:
    static constexpr int kStatusBytes = 10;

    std::array<std::uint8_t, kStatusBytes> status{};  // bit K in byte K/8 at K mod 8
    ItemDescriptor descriptor;
    const char* identifiedName = "";    // full name; lives as long as the process
    const char* unidentifiedName = "";  // name shown while not identified
    bool identified = false;
    mutable float cachedWeight = -1.0f;         // -1 = not computed
    mutable std::int32_t cachedBaseIndex = -1;  // -1 = not looked up, -2 = not found
    std::int16_t tag = 0;  // container id of a container item, charges of a wand, else free

    // The empty item.
    Item();
    // The item a full name names; identified.
    explicit Item(const std::string& fullName);
    // The item of a full name as seen through a visible name (an unidentified item
    // shows its appearance), with a tag.
    Item(const std::string& fullName, const std::string& visibleName, std::int16_t tagValue = 0);

    // A text is a full name; an object has "Name", "Unidentified", optional "Tag" and
    // "Attributes" (status names). A value of another shape throws std::runtime_error.
    static Item fromJson(const nlohmann::json& value);
    // The plain item of a base id. Throws std::runtime_error for an id the table lacks.
    static Item fromBaseId(std::uint32_t baseId);
    // An identified potion holding the spell (spell 0: an identified empty potion).
    static Item makePotion(std::uint32_t spellId);
    // An identified scroll holding the spell.
    static Item makeScroll(std::uint32_t spellId);

    // Empties the item; `identified` is left as it was.
    void clear();
    // Becomes what the texts name; a text that cannot be read gives the fallback item.
    void setFromText(const std::string& fullName, const std::string& visibleName, std::int16_t tagValue);
    // Takes the descriptor and the names built for it; status, tag and `identified` stay.
    void setDescriptor(const ItemDescriptor& d);
    // Temporary weapon enchantments wear off: each survives a second with p = 0.9988454.
    void wearOffStatus(float elapsedSeconds);

    bool empty() const { return descriptor.baseId == ItemDescriptor::kNoBase; }
    bool hasStatus(int bit) const;
    void setStatus(int bit, bool on);
    bool isContainer() const { return hasStatus(kStatusContainer); }

    // Generic for the empty item and the placeholder base, else the descriptor's type.
    std::int32_t type() const;
    const char* name() const { return identifiedName; }
    // The container's name for a container item, else the name the player may see.
    std::string displayName() const;
    // Tells apart items that differ in name, status, tag or identification.
    std::uint32_t identityHash() const;
    Color32 nameColor() const;
    std::string nameWithColorCoding() const;
    // Same base, bonus, adjectives, content and curse (count, type, appearance, status,
    // tag, names and identification are not compared).
    bool matches(const Item& other) const;

    // Weight in pounds: the base weight, times the count of a countable item, times
    // the adjectives' weight factors; cached. A container item weighs its contents.
    float weight() const;
    // The picture: the post-attribute's override, else the base item's, else the default.
    ItemSpriteDef spriteDef() const;

    static const Item* findMatching(const std::vector<Item>& items, const Item& pattern);
    static Item* findMatching(std::vector<Item>& items, const Item& pattern);
    static bool containsMatching(const std::vector<Item>& items, const Item& pattern);
};

// The item of a base id with a count; identified, no unidentified name.
// Throws std::runtime_error for an id the table lacks.
Item makeItemByBase(std::uint32_t baseId, std::int32_t count);

}  // namespace drav
