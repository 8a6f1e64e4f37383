// The save records: every record written and read back equal, older record versions
// filled in as they should be, the tamper check, and damaged or hostile files refused
// with one clear error that leaves the object being read into untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ItemTestSupport.h"
#include "SaveRecordsTestSupport.h"
#include "core/BinIO.h"
#include "core/Crc32.h"
#include "render/RenderIds.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/GroundItem.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/SaveRecords.h"

namespace {

using namespace drav;
using namespace saverectest;

class SaveRecordsTest : public SaveRecordsFixture {};

// ---------------------------------------------------------------------------------
// Round trips

TEST_F(SaveRecordsTest, EveryKindOfItemComesBackEqual) {
    // everyKindOfItem must supply at least 25 items. Each record is a fixed 59 bytes, and the EOF
    // peek proves that read consumed exactly those bytes.
    const std::vector<Item> items = everyKindOfItem();
    ASSERT_GE(items.size(), 25u);
    for (const Item& item : items) {
        SCOPED_TRACE(item.name());
        std::stringstream s;
        item.write(s);
        EXPECT_EQ(s.str().size(), 59u);  // the record's fixed size
        Item back;
        back.read(s);
        expectSameItem(back, item);
        EXPECT_EQ(s.peek(), EOF);
    }
}

// The empty Item() in the middle of the backpack is skipped, so only two backpack records are
// written. The 20-byte header holds five int32s: magic, arrows, bolts, darts and the backpack
// count.
TEST_F(SaveRecordsTest, InventoryWritesOnlyFilledBackpackEntries) {
    Inventory inv;
    inv.backpack = {Item("Long sword"), Item(), Item("Short sword")};
    inv.equipment[kSlotHead] = Item("Leather cap");
    inv.arrows = 40;
    inv.bolts = 7;
    inv.darts = 3;
    std::stringstream s;
    inv.write(s);
    // Every equipment slot is written, filled or not, which gives 12 item records at 59 bytes
    // each.
    EXPECT_EQ(s.str().size(), 20u + 12u * 59u);  // magic, counters, count; 2 + 10 items
    Inventory back;
    back.backpack.resize(5);  // replaced, not added to
    back.read(s);
    ASSERT_EQ(back.backpack.size(), 2u);
    expectSameItem(back.backpack[0], inv.backpack[0]);
    expectSameItem(back.backpack[1], inv.backpack[2]);
    for (int k = 0; k < kEquipmentSlotCount; ++k) expectSameItem(back.equipment[k], inv.equipment[k]);
    EXPECT_EQ(back.arrows, 40);
    EXPECT_EQ(back.bolts, 7);
    EXPECT_EQ(back.darts, 3);
}

TEST_F(SaveRecordsTest, GroundItemKeepsItsCellAndTakesTheItemsPicture) {
    // Reading restores the cell and the item, and recomputes the sprite from the item. pixelOffset
    // is preset to 5,6 so the test can confirm the read leaves it alone.
    const GroundItem g(Item("Long sword"), {12, 40});
    std::stringstream s;
    g.write(s);
    GroundItem back;
    back.pixelOffset = {5, 6};
    back.read(s);
    EXPECT_EQ(back.cell, IntVector2(12, 40));
    expectSameItem(back.item, g.item);
    EXPECT_EQ(back.sprite, g.item.spriteDef());
    EXPECT_EQ(back.pixelOffset, IntVector2(5, 6));
}

// The full character must read back field by field and consume the whole stream.
TEST_F(SaveRecordsTest, FullCharacterComesBackEqualFieldByField) {
    const Character c = fullCharacter();
    std::stringstream s;
    c.write(s);
    Character back;
    back.read(s);
    expectSameRecord(back, c);
    EXPECT_EQ(s.peek(), EOF);

    // The fields the record does not hold keep what the character read into had.
    EXPECT_EQ(back.size, Character().size);
    EXPECT_EQ(back.bloodColor, Character().bloodColor);
    EXPECT_EQ(back.entityId, 0u);
    EXPECT_EQ(back.aiScript, "");
}

// Sprites are saved by their texture's name, not by its run-specific index. Reading looks that
// name up in the save sprite index currently set, so a different numbering still finds the same
// sheet. Texture 0 stays 0.
TEST_F(SaveRecordsTest, SpritesKeepTheirTextureThroughItsNameInAnotherRun) {
    Character c;
    c.defaultSprite = {textureB, 1, 2, 3, 4};
    c.mapSprite = {textureA, 5, 6, 7, 8};
    c.activeSprite = {0, 9, 10, 11, 12};
    std::stringstream s;
    c.write(s);

    // Another run numbers the same textures differently.
    SpriteIndex other(nullptr);
    // An unrelated texture is added first so that the two named textures get different indices
    // than in the writing run.
    other.addTexture(crc32("Unrelated.png"));
    const std::uint32_t b2 = other.addTexture(crc32("Figures.png"));
    const std::uint32_t a2 = other.addTexture(crc32("Portraits.png"));
    setSaveSpriteIndex(&other);
    Character back;
    back.read(s);
    EXPECT_EQ(back.defaultSprite, (SpriteDef{b2, 1, 2, 3, 4}));
    EXPECT_EQ(back.mapSprite, (SpriteDef{a2, 5, 6, 7, 8}));
    EXPECT_EQ(back.activeSprite, (SpriteDef{0, 9, 10, 11, 12}));

    // A texture that run does not know reads as the atlas.
    SpriteIndex bare(nullptr);
    setSaveSpriteIndex(&bare);
    // Clears any end-of-stream state left by the first read before rewinding, so the same bytes
    // can be read again.
    s.clear();
    s.seekg(0);
    back.read(s);
    EXPECT_EQ(back.defaultSprite.textureIndex, 0u);
}

// Each reader replaces its container's old contents: the preset 99, key 5 and "old" must all
// vanish. The string with an embedded NUL survives, so strings carry their length.
TEST_F(SaveRecordsTest, ContainersComeBackEqual) {
    std::stringstream s;
    const std::set<std::uint32_t> ints{0u, 7u, 0x80000000u, 0xFFFFFFFFu};
    const std::map<std::int32_t, IntVector2> cells{{-3, {1, 2}}, {39, {36, 27}}};
    const std::set<std::string> texts{"", "Find the warden", std::string("nul\0inside", 10)};
    writeIntSet(s, ints);
    writeCellMap(s, cells);
    writeStringSet(s, texts);
    std::set<std::uint32_t> ints2{99};
    std::map<std::int32_t, IntVector2> cells2{{5, {5, 5}}};
    std::set<std::string> texts2{"old"};
    readIntSet(s, ints2);
    readCellMap(s, cells2);
    readStringSet(s, texts2);
    EXPECT_EQ(ints2, ints);
    EXPECT_EQ(cells2, cells);
    EXPECT_EQ(texts2, texts);
    // The int-set is written in ascending order of the unsigned keys.
    std::stringstream one;
    // Writes a count followed by little-endian values in ascending unsigned order. Here that is 2,
    // then 1, then 0xFFFFFFFF: 02 00 00 00, 01 00 00 00, FF FF FF FF.
    writeIntSet(one, {0xFFFFFFFFu, 1u});
    EXPECT_EQ(one.str(), std::string("\x02\0\0\0\x01\0\0\0\xFF\xFF\xFF\xFF", 12));
}

// ---------------------------------------------------------------------------------
// Older versions

TEST_F(SaveRecordsTest, OlderCharacterVersionsAreFilledIn) {
    // Reads records of every version from 1 up to the current one. Fields a version lacks take
    // fixed fallbacks: hurt voice 0 before 5, map sprite equal to the default before 6, equipment
    // powers 0 before 7, and the active sprite one height below the default before 10. Flags
    // before 8 and alignment before 9 keep the target's values.
    Character source = fullCharacter();
    source.inventory.backpack = {Item("Long sword"), everyKindOfItem()[3]};
    source.flags = 0x5;
    source.alignment = 0;
    for (std::int32_t version = 1; version <= kCharacterRecordVersion; ++version) {
        SCOPED_TRACE("version " + std::to_string(version));
        const std::string bytes = oldCharacterRecord(source, version);
        Character back;
        // These presets are neither the source values nor the defaults, so keeping them proves the
        // reader left them alone.
        back.flags = 0x30;   // kept by versions without flags
        back.alignment = 2;  // kept by versions without the alignment
        std::istringstream in(bytes);
        back.read(in);
        EXPECT_EQ(in.peek(), EOF);

        EXPECT_EQ(back.name, source.name);
        EXPECT_EQ(back.attributes, source.attributes);
        EXPECT_EQ(back.skills, source.skills);
        EXPECT_EQ(back.knownSpells, source.knownSpells);
        EXPECT_EQ(back.inventory.darts, 0);  // the old inventory record has no darts
        ASSERT_EQ(back.inventory.backpack.size(), 2u);
        expectSameItem(back.inventory.backpack[1], source.inventory.backpack[1]);

        EXPECT_EQ(back.hurtVoice, version >= 5 ? source.hurtVoice : 0u);
        // Version 1 stores the texture index itself.
        EXPECT_EQ(back.defaultSprite, source.defaultSprite);
        EXPECT_EQ(back.mapSprite, version >= 6 ? source.mapSprite : source.defaultSprite);
        // Shows the pre-10 rule with numbers: a default at y with height h gives an active sprite
        // at y + h.
        SpriteDef below = source.defaultSprite;
        below.y += below.h;
        EXPECT_EQ(back.activeSprite, version >= 10 ? source.activeSprite : below);
        EXPECT_EQ(back.equipmentSpecialPowers, version >= 7 ? source.equipmentSpecialPowers : 0u);
        EXPECT_EQ(back.flags, version >= 8 ? source.flags : 0x30u);
        EXPECT_EQ(back.alignment, version >= 9 ? source.alignment : 2);
    }
}

// Tries version 2 and version 9.
TEST_F(SaveRecordsTest, OldRecordWithAFigureAtTheSheetsEndSurvivesItsOwnWrite) {
    // Before version 10 the active figure was taken to lie right below the default
    // one; for a default figure at the far end of the range that is off any sheet.
    Character source = fullCharacter();
    // With y at the limit minus 10 and h 32, the derived active sprite would start 22 past the
    // limit. The reader must fall back to the default itself, and writing the result must then be
    // readable again.
    source.defaultSprite = SpriteDef{0, 4, kMaxSavedSpriteCoordinate - 10, 32, 32};
    for (std::int32_t version : {2, 9}) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::istringstream in(oldCharacterRecord(source, version));
        Character back;
        back.read(in);
        EXPECT_EQ(back.activeSprite, back.defaultSprite);
        std::istringstream written(recordOf(back));
        Character again;
        EXPECT_NO_THROW(again.read(written));
        EXPECT_EQ(again.activeSprite, back.activeSprite);
    }
}

// ---------------------------------------------------------------------------------
// The tamper check

TEST_F(SaveRecordsTest, ChangedNameOrAttributeIsTamperingButAChangedSkillIsNot) {
    // Flips the low bit of single bytes. Name and attribute bytes are covered by the tamper check,
    // but skill bytes and the following text are not.
    const Character c = fullCharacter();
    const std::string bytes = recordOf(c);
    const CharacterOffsets at = characterOffsets(c);
    ASSERT_EQ(bytes.substr(at.name, c.name.size()), c.name);

    struct Case {
        const char* what;
        std::size_t offset;
        bool tampered;
    };
    const Case cases[] = {
        {"first name byte", at.name, true},
        {"last name byte", at.name + c.name.size() - 1, true},
        {"strength, low byte", at.attributes, true},
        {"learning, high byte", at.attributes + 31, true},
        {"lowest byte of a skill", at.skills + 8 * 3, false},
        {"second text", at.name + c.name.size() + 4, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string changed = bytes;
        changed[k.offset] = static_cast<char>(changed[k.offset] ^ 0x01);
        Character target = untouchedTarget();
        std::istringstream in(changed);
        if (k.tampered) {
            try {
                target.read(in);
                ADD_FAILURE() << "no error";
            } catch (const SaveRecordError& e) {
                EXPECT_STREQ(e.what(), "Tampered save game file");
            }
            // A refused read must leave the target exactly as it was; nothing partial may be
            // assigned.
            expectSameRecord(target, untouchedTarget());
        } else {
            EXPECT_NO_THROW(target.read(in));
        }
    }
}

// ---------------------------------------------------------------------------------
// Damaged and hostile files

TEST_F(SaveRecordsTest, EveryTruncationOfACharacterFailsCleanly) {
    // Every proper prefix of a full record, including the empty one, must fail with the
    // end-of-file message.
    const std::string bytes = recordOf(fullCharacter());
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Character target = untouchedTarget();
        std::istringstream in(bytes.substr(0, n));
        try {
            target.read(in);
            ADD_FAILURE() << "a record cut at " << n << " bytes was read";
        } catch (const SaveRecordError& e) {
            if (std::string(e.what()).find("the file ends inside") == std::string::npos)
                ADD_FAILURE() << n << ": " << e.what();
        }
        // Comparing whole records is slower, so only cuts at multiples of 97, including 0, check
        // that the target is untouched.
        if (n % 97 == 0) expectSameRecord(target, untouchedTarget());
    }
}

TEST_F(SaveRecordsTest, HostileValuesAreRefusedWithOneClearError) {
    const Character c = fullCharacter();
    const std::string bytes = recordOf(c);
    const CharacterOffsets at = characterOffsets(c);
    // Encodes an int32 as four little-endian bytes. For example, -1 gives FF FF FF FF.
    auto int32At = [](std::int32_t v) {
        std::string s(4, '\0');
        for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * k));
        return s;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string nanBytes(8, '\0');
    std::memcpy(nanBytes.data(), &nan, 8);

    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
        const char* message;
    };
    // Each case overwrites bytes at an offset worked out from the record's known layout. Class,
    // race and alignment out of range, a version of 11 or a negative one, counts or lengths out of
    // range, a wrong magic and a non-finite skill must each raise one "Corrupt save game file: "
    // error.
    const Case cases[] = {
        {"character magic", 0, int32At(0x12345678), "a character record was expected"},
        {"character version", 4, int32At(11), "has the version 11"},
        {"negative version", 4, int32At(-1), "has the version -1"},
        {"inventory magic", at.inventory, int32At(0x0BADF00D), "an inventory record was expected"},
        {"huge backpack count", at.inventory + 16, int32At(0x7FFFFFFF), "backpack count 2147483647 is out of range"},
        {"negative backpack count", at.inventory + 16, int32At(-1), "backpack count -1 is out of range"},
        {"item magic", at.inventory + 20, int32At(0x11111111), "an item record was expected"},
        {"item type", at.inventory + 20 + 9 + 36, std::string(1, '\x1E'), "an item has the type 30"},
        {"huge name length", at.name - 4, int32At(0x7FFFFFFF), "length 2147483647 of a character's name"},
        {"negative name length", at.name - 4, int32At(-5), "length -5 of a character's name"},
        {"class", at.attributes - 68, int32At(11), "the class 11"},
        {"race", at.attributes - 4, int32At(15), "the race 15"},
        {"negative race", at.attributes - 4, int32At(-1), "the race -1"},
        {"skill", at.skills, nanBytes, "a skill is not a finite number"},
        {"spell count", at.spells, int32At(0x7FFFFFFF), "set count 2147483647 is out of range"},
        {"effect count", at.spells + 4 + 4 * c.knownSpells.size(), int32At(-2), "effect count -2 is out of range"},
        {"alignment", bytes.size() - 1, std::string(1, '\x03'), "the alignment 3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string changed = bytes;
        changed.replace(k.offset, k.bytes.size(), k.bytes);
        Character target = untouchedTarget();
        std::istringstream in(changed);
        try {
            target.read(in);
            ADD_FAILURE() << "no error";
        } catch (const SaveRecordError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("Corrupt save game file: ", 0), 0u) << message;
            EXPECT_NE(message.find(k.message), std::string::npos) << message;
        }
        // Every refusal, whatever its position in the record, leaves the target unchanged.
        expectSameRecord(target, untouchedTarget());
    }
}

// Numbers a record may hold that play would not make (an old game, a hand-edited
// file): the combat tactic is clamped to -10..10, any non-zero dead mark means dead,
// and the other numbers are held inside the range the rules compute with. Such a
// record loads, and what it writes back reads again as the same character.
TEST_F(SaveRecordsTest, OddNumbersLoadClampedAndSurviveTheirOwnSave) {
    // Fields after the skills sit at fixed offsets from afterSkills: kills at +0, combat tactic at
    // +4, weight at +8, death cause at +12 and food, a double, at +20.
    const Character c = fullCharacter();
    const std::string bytes = recordOf(c);
    const CharacterOffsets at = characterOffsets(c);
    const std::size_t afterSkills = at.skills + 8 * kSkillSlotCount;
    auto int32At = [](std::int32_t v) {
        std::string s(4, '\0');
        for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(static_cast<std::uint32_t>(v) >> (8 * k));
        return s;
    };
    auto int64At = [](std::int64_t v) {
        std::string s(8, '\0');
        for (int k = 0; k < 8; ++k) s[k] = static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * k));
        return s;
    };
    auto doubleAt = [](double v) {
        std::string s(8, '\0');
        std::memcpy(s.data(), &v, 8);
        return s;
    };
    // The field getter returns a double so that int, int64 and double fields can share one
    // comparison.
    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
        std::function<double(const Character&)> field;
        double expected;
    };
    const Case cases[] = {
        {"combat tactic above 10", afterSkills + 4, int32At(25), [](const Character& x) { return x.combatTactic; }, 10},
        {"combat tactic below -10", afterSkills + 4, int32At(-11), [](const Character& x) { return x.combatTactic; }, -10},
        {"dead mark 2", at.attributes - 76, int32At(2), [](const Character& x) { return x.deadOrAbsent; }, 2},
        {"dead mark -1", at.attributes - 76, int32At(-1), [](const Character& x) { return x.deadOrAbsent; }, -1},
        {"cause of death unknown to the game", afterSkills + 12, int32At(4000000),
         [](const Character& x) { return x.deathCause; }, 4000000},
        {"level far above play", at.attributes - 88, int32At(1 << 30), [](const Character& x) { return x.level; }, 1000},
        {"negative experience", at.attributes - 84, int64At(-5), [](const Character& x) { return double(x.experience); }, 0},
        {"negative weight", afterSkills + 8, int32At(-70), [](const Character& x) { return x.weight; }, 0},
        {"negative kill count", afterSkills, int32At(-3), [](const Character& x) { return x.kills; }, 0},
        {"huge skill", at.skills + 8 * 2, doubleAt(1e300), [](const Character& x) { return x.skills[2]; }, 100000},
        {"huge food", afterSkills + 20, doubleAt(5e6), [](const Character& x) { return x.food; }, 1e6},
        {"negative sprite x", at.attributes - 60, int32At(-4), [](const Character& x) { return x.defaultSprite.x; }, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string changed = bytes;
        changed.replace(k.offset, k.bytes.size(), k.bytes);
        Character back;
        std::istringstream in(changed);
        ASSERT_NO_THROW(back.read(in));
        EXPECT_EQ(in.peek(), EOF);
        EXPECT_EQ(k.field(back), k.expected);
        EXPECT_EQ(back.name, c.name);
        EXPECT_EQ(back.skills[0], c.skills[0]);
        EXPECT_EQ(back.knownSpells, c.knownSpells);

        // The adjusted character is written and read again, and must match itself. This shows the
        // writer accepts every value the reader produces.
        std::istringstream written(recordOf(back));
        Character again;
        ASSERT_NO_THROW(again.read(written));
        expectSameRecord(again, back);
    }
}

TEST_F(SaveRecordsTest, CountsTheFileCannotBackCostNothing) {
    // Counts just inside the limits, with nothing behind them: the reader must stop at
    // the end of the file rather than make room for everything first.
    struct Case {
        const char* what;
        std::function<void(std::istream&)> read;
        std::string bytes;
    };
    // Builds an inventory header of magic, three zero ammo counters and a backpack count, with no
    // items after it.
    auto counted = [](std::uint32_t magic, std::int32_t n) {
        std::ostringstream out;
        binio::writeInt32(out, static_cast<std::int32_t>(magic));
        for (int k = 0; k < 3; ++k) binio::writeInt32(out, 0);
        binio::writeInt32(out, n);
        return out.str();
    };
    auto countOnly = [](std::int32_t n) {
        std::ostringstream out;
        binio::writeInt32(out, n);
        return out.str();
    };
    const Case cases[] = {
        {"backpack", [](std::istream& in) { Inventory().read(in); }, counted(kInventoryRecordMagic, kMaxSavedBackpackItems)},
        {"set", [](std::istream& in) { std::set<std::uint32_t> s; readIntSet(in, s); }, countOnly(kMaxSavedEntries)},
        {"texts", [](std::istream& in) { std::set<std::string> s; readStringSet(in, s); }, countOnly(kMaxSavedEntries)},
        {"one text", [](std::istream& in) { std::set<std::string> s; readStringSet(in, s); },
         countOnly(1) + countOnly(static_cast<std::int32_t>(kMaxSavedStringLength))},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::istringstream in(k.bytes);
        try {
            k.read(in);
            ADD_FAILURE() << "no error";
        } catch (const SaveRecordError& e) {
            EXPECT_NE(std::string(e.what()).find("the file ends inside"), std::string::npos) << e.what();
        }
    }
}

// Each case spoils one field with a value the reader would refuse: an unknown race or class, an
// alignment of 7, a non-finite skill or food, an over-long name or an unknown item type. write
// must throw SaveRecordError, so no unreadable file is produced.
TEST_F(SaveRecordsTest, WritersRefuseWhatCouldNotBeReadBack) {
    std::vector<std::pair<const char*, std::function<void(Character&)>>> cases = {
        {"race", [](Character& c) { c.race = 20; }},
        {"class", [](Character& c) { c.characterClass = -1; }},
        {"alignment", [](Character& c) { c.alignment = 7; }},
        {"skill", [](Character& c) { c.skills[4] = std::numeric_limits<double>::infinity(); }},
        {"food", [](Character& c) { c.food = std::numeric_limits<double>::quiet_NaN(); }},
        {"name", [](Character& c) { c.name.assign(kMaxSavedStringLength + 1, 'x'); }},
        {"item type", [](Character& c) { c.inventory.equipment[0].descriptor.type = 40; }},
    };
    for (auto& [what, spoil] : cases) {
        SCOPED_TRACE(what);
        Character c = fullCharacter();
        spoil(c);
        std::ostringstream out;
        EXPECT_THROW(c.write(out), SaveRecordError);
    }
}

}  // namespace
