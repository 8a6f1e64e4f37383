#pragma once
// One item as the game holds it: a descriptor of ids into the item tables, status bits,
// its two names, whether the player knows what it is, two caches and a tag.
#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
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
    // A potion holding the spell: unidentified, with an appearance word of the potion
    // list drawn with the C library's rand(); spell 0 gives an identified empty potion.
    static Item makePotion(std::uint32_t spellId);
    // The same with the draw for the appearance word given (word = draw modulo count).
    static Item makePotion(std::uint32_t spellId, std::uint32_t appearanceDraw);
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

    // Properties computed from the item tables (ItemQueries.cpp). An adjective whose
    // id is 0 adds nothing; without a base record the base adds nothing either.
    //
    // The weapon kind of a weapon; 0 for anything else (0 is also Sword: test the type).
    std::int32_t weaponKind() const;
    bool requiresTwoHands() const;
    bool isThrowable() const;
    // The base item's PossibleActions hold the action (ItemAction).
    bool allowsAction(int action) const;
    bool canBeZapped() const { return allowsAction(kActionZap); }
    // The base item's Tags or the ProvidesTags of any adjective hold the tag.
    bool hasTag(std::uint32_t tagId) const;
    bool hasStunningAttack() const;
    // What a blow does to the item: 0 nothing, 1 it may break (equipment), 2 it is
    // fragile (potions, elixirs).
    int damageableKind() const;
    // bonus + the Bonus of the base and of the pre-attribute, race and material;
    // 5 less when broken.
    std::int32_t goodness() const;
    std::int32_t weaponDamage() const;
    std::int32_t throwDamage() const;
    std::int32_t rangedAttackRange() const;
    std::int32_t throwRange() const;
    std::int32_t knockback() const;
    // Factor on the damage of the wearer's spells of a kind (3 ice, 4 fire, 5 shock).
    float spellDamageMultiplier(int spellKind) const;
    std::int32_t armourClass() const;
    std::int32_t defensiveBonus() const;
    // Resistance bonus of a kind: 0 Fire, 1 Cold, 2 Magic, 3 Shock, 4 Poison, 5 Fear.
    std::int32_t resistBonus(int kind) const;
    // Gold for recharging a wand of the spell it holds; never negative.
    std::int32_t rechargeCost() const;
    // Worth in gold pieces, worked out from the tables; never throws.
    std::int32_t baseValue() const;
    // baseValue() kept per full name and tag for as long as the item tables live.
    std::int32_t cachedValue() const;
    // A container item is worth its contents; every other item its cached value.
    std::int32_t value() const;

    static const Item* findMatching(const std::vector<Item>& items, const Item& pattern);
    static Item* findMatching(std::vector<Item>& items, const Item& pattern);
    static bool containsMatching(const std::vector<Item>& items, const Item& pattern);

    // The text shown when the player examines the item: one fact a line, from its
    // name, weight and value down to its enchantments (ItemDescription.cpp). The
    // empty item gives the empty text.
    std::string describe() const;

    // The save record (SaveRecords.cpp); the names are rebuilt from the descriptor. The
    // reader throws std::runtime_error on a bad record and then leaves the item as it was.
    void write(std::ostream& out) const;
    std::istream& read(std::istream& in);
};

// The item of a base id with a count; identified, no unidentified name.
// Throws std::runtime_error for an id the table lacks.
Item makeItemByBase(std::uint32_t baseId, std::int32_t count);

// One random piece of food (goodness 0 to 5, never cursed or unique), from the item
// generator (ItemGenerator.cpp).
Item makeRandomFood();

}  // namespace drav
