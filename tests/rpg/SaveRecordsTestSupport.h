/*
 * Sets up and checks what the save-record tests need. SaveRecordsFixture installs the sample item
 * tables and a sprite index with two textures, and hands that index to the save code through
 * setSaveSpriteIndex for the length of each test. fullCharacter and everyKindOfItem build a source
 * value that fills every field expectSameRecord compares, so a write followed by a read can be
 * checked field by field. expectSameRecord works down through expectSameInventory to
 * expectSameItem. characterOffsets finds fields in the written bytes, and oldCharacterRecord
 * produces earlier record versions; oldCharacterRecord needs the sprite index that SetUp installs.
 */
#pragma once
// Helpers for the save-record tests: the sample item tables and a sprite index
// installed for one test, a character with every record field set, items of every
// kind, field-by-field comparisons, byte offsets inside a character record, and a
// writer of the older character record versions.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "ItemTestSupport.h"
#include "core/BinIO.h"
#include "core/Crc32.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/SaveRecords.h"

namespace saverectest {

using namespace drav;

class SaveRecordsFixture : public itemtest::ItemTablesTest {
protected:
    // The base fixture is made ready before installSample runs. The save code gets the sprite
    // index only after both textures have been added.
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
        textureA = sprites.addTexture(crc32("Portraits.png"));
        textureB = sprites.addTexture(crc32("Figures.png"));
        setSaveSpriteIndex(&sprites);
    }
    // The save code's pointer is cleared before the base teardown. sprites is destroyed with the
    // fixture, so a later test would otherwise find a pointer to it.
    void TearDown() override {
        setSaveSpriteIndex(nullptr);
        ItemTablesTest::TearDown();
    }

    // oldCharacterRecord looks sprite textures up in this index by each sprite's texture index.
    // textureA and textureB hold the ids that addTexture returned.
    SpriteIndex sprites{nullptr};
    std::uint32_t textureA = 0;
    std::uint32_t textureB = 0;

    // The sample tables' first base item of each type, and items with everything an
    // item can carry: adjectives, bonus, curse, spells, charges, a count, statuses, an
    // appearance while unidentified, and a world container dropped as one item.
    static std::vector<Item> everyKindOfItem() {
        const ItemDatabase& db = ItemDatabase::instance();
        std::vector<Item> items;
        // Only the first base item of each type in the table is taken. A type with no base item
        // adds nothing.
        for (std::int32_t type = 0; type < kItemTypeCount; ++type) {
            for (const BaseItem& base : db.baseItems()) {
                if (base.ItemType != type) continue;
                items.push_back(Item::fromBaseId(crc32OfString(base.Name)));
                break;
            }
        }
        // Starts from the base's own descriptor and lets change edit both the descriptor and the
        // item. The descriptor is set last, so the item carries the edited one.
        auto with = [](std::uint32_t base, auto change) {
            ItemDescriptor d = Item::fromBaseId(base).descriptor;
            Item item;
            change(d, item);
            item.setDescriptor(d);
            return item;
        };
        const auto id = [](const std::string& name) { return crc32OfString(name); };
        items.push_back(with(crc32("Long sword"), [&](ItemDescriptor& d, Item& item) {
            d.bonus = 3;
            d.material = id(db.materials().front().Name);
            d.race = id(db.races().front().Name);
            d.preAttribute = id(db.preAttributes().front().Name);
            d.postAttribute = id(db.postAttributes().back().Name);
            item.identified = true;
            item.setStatus(kStatusFireWeapon, true);
            item.setStatus(kStatusFromLevelEnemy, true);
        }));
        items.push_back(with(crc32("Short sword"), [&](ItemDescriptor& d, Item& item) {
            d.bonus = -2;
            d.cursed = 1;
            d.appearance = crc32("Murky");
            item.identified = false;
            item.setStatus(kStatusBroken, true);
            item.setStatus(kStatusPoison, true);
        }));
        // The potion, the scroll and every wand all use this one spell.
        const std::uint32_t spell = db.spells().at(1).id;
        items.push_back(Item::makePotion(spell, 3));
        items.push_back(Item::makeScroll(spell));
        // Unlike the first loop, every wand base and every arrow base is added, each as its own
        // item.
        for (const BaseItem& base : db.baseItems()) {
            if (base.ItemType == kItemTypeWand) {
                items.push_back(with(id(base.Name), [&](ItemDescriptor& d, Item& item) {
                    d.content = spell;
                    item.tag = 9;  // charges
                    item.identified = true;
                }));
            }
            if (base.ItemType == kItemTypeArrows) {
                items.push_back(with(id(base.Name), [&](ItemDescriptor& d, Item& item) {
                    d.count = 40;
                    item.identified = true;
                }));
            }
        }
        // A placeholder base with the container status, and its tag holding a container id, rather
        // than any base item from the tables.
        Item heap;
        heap.descriptor.baseId = kGenericPlaceholderBase;
        heap.setStatus(kStatusContainer, true);
        heap.tag = 12;  // the world container's id
        items.push_back(heap);
        return items;
    }

    static Character fullCharacter() {
        Character c;
        const std::vector<Item> items = everyKindOfItem();
        c.inventory.backpack = items;
        // The hole is inserted after the copy, so it sits at backpack index 2 while items keeps
        // its indices for the equipment lines below. expectSameRecord drops it from the expected
        // side.
        c.inventory.backpack.insert(c.inventory.backpack.begin() + 2, Item());  // a hole, not saved
        c.inventory.equipment[kSlotBody] = Item("Long sword");
        // This counts from the end of items, so which item it picks depends on how many wand and
        // arrow bases the sample tables hold.
        c.inventory.equipment[kSlotRightHand] = items[items.size() - 6];
        c.inventory.equipment[kSlotBoots] = items.front();
        c.inventory.arrows = 60;
        c.inventory.bolts = 20;
        c.inventory.darts = 5;
        c.name = "Aldric Vane";
        c.text2 = "Aldric";
        c.text1 = "Aldric the Bold";
        c.deathVoice = 0xA1B2C3D4u;
        c.hurtVoice = 0x01020304u;
        c.level = 7;
        c.experience = 5000000123LL;  // beyond 32 bits
        c.deadOrAbsent = 0;
        c.hitPointFraction = 40000;
        c.manaFraction = 123;
        c.characterClass = 3;
        c.defaultSprite = {2, 32, 64, 32, 48};
        c.mapSprite = {1, 0, 16, 16, 16};
        c.activeSprite = {2, 32, 112, 32, 48};
        c.race = 4;
        c.attributes = {12, 15, 9, 18, 7, 11, 14, -3};
        c.flags = 0x5;
        // The top bit is set, so the int64 cast in oldCharacterRecord writes a negative number.
        c.specialPowers = 0x8000000000000021ull;
        c.equipmentSpecialPowers = 0x0000000100000400ull;
        c.resistBonus = {5, -10, 0, 25, 3, 100};
        for (std::size_t i = 0; i < c.skills.size(); ++i) c.skills[i] = double(i) * 1.25 + 0.1;
        c.kills = 17;
        c.combatTactic = -4;
        c.weight = 80;
        c.deathCause = 3;
        c.heightOffset = 18;
        c.food = 55.5;
        c.maxFood = 120.25;
        // 0xFFFFFFFF lies above the int32 range, so the set covers the full 32 bits of a spell id.
        c.knownSpells = {crc32("Fire Dart"), crc32("Heal Minor Wounds"), 0xFFFFFFFFu};
        c.effects[crc32("Bless")] = {1, 600, 0};
        c.effects[crc32("Poison")] = {3, 0, kEffectPermanent};
        c.effects[0x9000000u] = {-2, -5, kEffectFromEquipment | kEffectPermanent};
        c.properties = {{0x9D6D19F2u, 42.0}, {0x55989FC3u, 4000000000.0}, {7u, -0.5}};
        c.killedBy = "a cave bear";
        // A negative key sits alongside a positive one.
        c.killCounts = {{1001, 3}, {-7, 1}};
        c.alignment = 2;
        // Not in the record.
        c.size = 3;
        // expectSameRecord compares none of these fields, so they may differ after a read.
        c.bloodColor = 0xFF00FF00u;
        c.entityId = 77;
        c.aiScript = "Scripts/Creatures/Mercenary.lua";
        return c;
    }

    // A character with its own distinct values, to show a failed read changed nothing.
    static Character untouchedTarget() {
        Character c;
        c.name = "Untouched";
        c.level = 3;
        c.inventory.backpack = {Item("Short sword")};
        c.knownSpells = {1};
        c.properties = {{2, 2.0}};
        c.flags = 0x30;
        c.alignment = 0;
        return c;
    }

    // The names are C strings, so EXPECT_STREQ compares their text rather than their pointers. A
    // descriptor mismatch prints both descriptors.
    static void expectSameItem(const Item& a, const Item& b) {
        EXPECT_EQ(a.descriptor, b.descriptor) << describeDescriptor(a.descriptor) << " / " << describeDescriptor(b.descriptor);
        EXPECT_EQ(a.status, b.status);
        EXPECT_EQ(a.identified, b.identified);
        EXPECT_EQ(a.tag, b.tag);
        EXPECT_STREQ(a.identifiedName, b.identifiedName);
        EXPECT_STREQ(a.unidentifiedName, b.unidentifiedName);
    }

    static void expectSameInventory(const Inventory& a, const Inventory& b) {
        // ASSERT ends this helper on a size mismatch, so the loop never indexes past the shorter
        // backpack.
        ASSERT_EQ(a.backpack.size(), b.backpack.size());
        for (std::size_t i = 0; i < a.backpack.size(); ++i) expectSameItem(a.backpack[i], b.backpack[i]);
        for (int k = 0; k < kEquipmentSlotCount; ++k) expectSameItem(a.equipment[k], b.equipment[k]);
        EXPECT_EQ(a.arrows, b.arrows);
        EXPECT_EQ(a.bolts, b.bolts);
        EXPECT_EQ(a.darts, b.darts);
    }

    // Every field the character record holds; `b`'s backpack without its holes.
    static void expectSameRecord(const Character& a, const Character& b) {
        // This is a copy, so the caller's character keeps its holes.
        Inventory filled = b.inventory;
        Inventory::removeEmptyItems(filled.backpack);
        expectSameInventory(a.inventory, filled);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.text2, b.text2);
        EXPECT_EQ(a.text1, b.text1);
        EXPECT_EQ(a.deathVoice, b.deathVoice);
        EXPECT_EQ(a.hurtVoice, b.hurtVoice);
        EXPECT_EQ(a.level, b.level);
        EXPECT_EQ(a.experience, b.experience);
        EXPECT_EQ(a.deadOrAbsent, b.deadOrAbsent);
        EXPECT_EQ(a.hitPointFraction, b.hitPointFraction);
        EXPECT_EQ(a.manaFraction, b.manaFraction);
        EXPECT_EQ(a.characterClass, b.characterClass);
        EXPECT_EQ(a.defaultSprite, b.defaultSprite);
        EXPECT_EQ(a.mapSprite, b.mapSprite);
        EXPECT_EQ(a.activeSprite, b.activeSprite);
        EXPECT_EQ(a.race, b.race);
        EXPECT_EQ(a.attributes, b.attributes);
        EXPECT_EQ(a.flags, b.flags);
        EXPECT_EQ(a.specialPowers, b.specialPowers);
        EXPECT_EQ(a.equipmentSpecialPowers, b.equipmentSpecialPowers);
        EXPECT_EQ(a.resistBonus, b.resistBonus);
        EXPECT_EQ(a.skills, b.skills);
        EXPECT_EQ(a.kills, b.kills);
        EXPECT_EQ(a.combatTactic, b.combatTactic);
        EXPECT_EQ(a.weight, b.weight);
        EXPECT_EQ(a.deathCause, b.deathCause);
        EXPECT_EQ(a.heightOffset, b.heightOffset);
        EXPECT_EQ(a.food, b.food);
        EXPECT_EQ(a.maxFood, b.maxFood);
        EXPECT_EQ(a.knownSpells, b.knownSpells);
        EXPECT_EQ(a.effects, b.effects);
        EXPECT_EQ(a.properties, b.properties);
        EXPECT_EQ(a.killedBy, b.killedBy);
        EXPECT_EQ(a.killCounts, b.killCounts);
        EXPECT_EQ(a.alignment, b.alignment);
    }

    // Serialises any value that has a write(std::ostream&) member and returns the bytes.
    // characterOffsets uses it to measure the inventory part.
    template <class Record>
    static std::string recordOf(const Record& r) {
        std::ostringstream out;
        r.write(out);
        return out.str();
    }

    // Where fields start inside a character's record.
    struct CharacterOffsets {
        // The inventory follows the 4-byte magic and the 4-byte version, in the order
        // oldCharacterRecord writes them.
        std::size_t inventory = 8;
        std::size_t name = 0;        // the name's bytes (its length is 4 bytes before)
        std::size_t attributes = 0;  // the first of the eight attributes
        std::size_t skills = 0;      // the first skill
        std::size_t spells = 0;      // the count of the known-spell set
    };
    static CharacterOffsets characterOffsets(const Character& c) {
        CharacterOffsets at;
        const std::size_t inventorySize = recordOf(c.inventory).size();
        // The name's bytes follow its 4-byte length, which comes right after the inventory.
        at.name = 8 + inventorySize + 4;
        // There are three strings, each a 4-byte length followed by its bytes: 12 plus the three
        // lengths. For fullCharacter's name, text2 and text1 of 11, 6 and 15 bytes, that gives 44
        // bytes after the inventory.
        const std::size_t stringsEnd = 8 + inventorySize + 12 + c.name.size() + c.text2.size() + c.text1.size();
        // In the version-10 layout that oldCharacterRecord writes, these 100 bytes are: name
        // check, two voices and level (16), experience (8), the dead flag (4), two 16-bit
        // fractions (4), class (4), three 20-byte sprites (60) and race (4).
        at.attributes = stringsEnd + 100;
        // 84 = eight attributes (32), their check value (4), the block mark and flags (8), both
        // 64-bit power masks (16) and six resist bonuses (24).
        at.skills = at.attributes + 84;
        // 640 bytes of skill doubles come first. Then five int32 values from kills to heightOffset
        // (20), then food and maxFood as doubles (16).
        at.spells = at.skills + 640 + 20 + 16;
        return at;
    }

    // A character record of an older version, laid out as that version was, with an
    // old-style inventory (no darts) holding old-style item records.
    static std::string oldCharacterRecord(const Character& c, std::int32_t version) {
        using namespace binio;
        std::ostringstream out;
        // Writes an unsigned value through the signed writer; the cast keeps all 32 bits.
        auto u32 = [&](std::uint32_t v) { writeInt32(out, static_cast<std::int32_t>(v)); };
        // Old item layout: magic, the literal 4, the identified flag, a one-byte name length and
        // the name, the descriptor, a fixed three-byte text with its length byte, a 16-bit tag,
        // and the raw status bytes.
        auto oldItem = [&](const Item& item) {
            u32(kItemRecordMagic);
            writeInt32(out, 4);
            writeInt8(out, item.identified ? 1 : 0);
            const std::string text = item.identifiedName;
            writeInt8(out, static_cast<std::int8_t>(text.size()));
            out << text;
            item.descriptor.write(out);
            writeInt8(out, 3);
            out << "old";
            writeInt16(out, item.tag);
            out.write(reinterpret_cast<const char*>(item.status.data()), Item::kStatusBytes);
        };
        // With byName set, it writes the texture's name id from the installed sprite index, or 0
        // when the index gives none. Otherwise it writes the raw texture index.
        auto sprite = [&](const SpriteDef& s, bool byName) {
            u32(byName ? saveSpriteIndex()->textureNameId(s.textureIndex).value_or(0) : s.textureIndex);
            for (std::int32_t v : {s.x, s.y, s.w, s.h}) writeInt32(out, v);
        };

        u32(kCharacterRecordMagic);
        writeInt32(out, version);
        // Old inventory: arrows and bolts but no darts, then the backpack count and its items with
        // holes included. After that comes every equipment slot, with no count before them.
        u32(kOldInventoryRecordMagic);
        writeInt32(out, c.inventory.arrows);
        writeInt32(out, c.inventory.bolts);
        writeInt32(out, static_cast<std::int32_t>(c.inventory.backpack.size()));
        for (const Item& item : c.inventory.backpack) oldItem(item);
        for (const Item& item : c.inventory.equipment) oldItem(item);
        writeString(out, c.name);
        writeString(out, c.text2);
        writeString(out, c.text1);
        // The name check is computed once and fed into the attribute check below, so both values
        // depend on the name.
        const std::uint32_t nameCheck = nameCheckValue(c.name);
        u32(nameCheck);
        u32(c.deathVoice);
        // Later fields are gated by version: hurt voice from 5, map sprite from 6, equipment
        // powers from 7, block mark and flags from 8, alignment from 9, active sprite from 10. A
        // version-6 record, for example, gets the hurt voice and the map sprite but nothing from 7
        // on.
        if (version >= 5) u32(c.hurtVoice);
        writeInt32(out, c.level);
        writeInt64(out, c.experience);
        writeInt32(out, c.deadOrAbsent);
        writeInt16(out, static_cast<std::int16_t>(c.hitPointFraction));
        writeInt16(out, static_cast<std::int16_t>(c.manaFraction));
        writeInt32(out, c.characterClass);
        // Only version 1 writes the default sprite's raw texture index; every later version writes
        // its name id.
        sprite(c.defaultSprite, version > 1);
        if (version >= 6) sprite(c.mapSprite, true);
        if (version >= 10) sprite(c.activeSprite, true);
        writeInt32(out, c.race);
        for (std::int32_t a : c.attributes) writeInt32(out, a);
        u32(attributeCheckValue(c.attributes, nameCheck));
        if (version >= 8) {
            writeInt32(out, kCharacterBlockMark);
            u32(c.flags);
        }
        writeInt64(out, static_cast<std::int64_t>(c.specialPowers));
        if (version >= 7) writeInt64(out, static_cast<std::int64_t>(c.equipmentSpecialPowers));
        for (std::int32_t b : c.resistBonus) writeInt32(out, b);
        for (double s : c.skills) writeDouble(out, s);
        for (std::int32_t v : {c.kills, c.combatTactic, c.weight, c.deathCause, c.heightOffset}) writeInt32(out, v);
        writeDouble(out, c.food);
        writeDouble(out, c.maxFood);
        writeIntSet(out, c.knownSpells);
        writeEffectMap(out, c.effects);
        writeIntDoubleMap(out, c.properties);
        writeString(out, c.killedBy);
        writeIntIntMap(out, c.killCounts);
        if (version >= 9) writeInt8(out, static_cast<std::int8_t>(c.alignment));
        return out.str();
    }
};

}  // namespace saverectest
