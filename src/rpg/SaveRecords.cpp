#include "rpg/SaveRecords.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <istream>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "core/BinIO.h"
#include "core/Crc32.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/GroundItem.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "rpg/ItemDescriptor.h"
#include "rpg/Race.h"

namespace drav {

namespace {

std::atomic<SpriteIndex*> gSaveSprites{nullptr};

std::string hex8(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

[[noreturn]] void corrupt(const std::string& what) { throw SaveRecordError("Corrupt save game file: " + what); }

// The writers' counterpart: what they refuse to write, because it could not be read.
[[noreturn]] void unsaveable(const std::string& what) { throw SaveRecordLimitError(what); }

// Reads the values of one record and turns every failure into one clear error: the
// stream's end inside the record, or a value outside what the record may hold.
class RecordIn {
public:
    RecordIn(std::istream& in, const char* record) : in_(in), record_(record) {}

    std::istream& stream() { return in_; }

    std::int32_t i32() {
        std::int32_t v = 0;
        if (!binio::readInt32(in_, v)) ended();
        return v;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(i32()); }
    std::int16_t i16() {
        std::int16_t v = 0;
        if (!binio::readInt16(in_, v)) ended();
        return v;
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(i16()); }
    std::uint8_t u8() {
        std::uint8_t v = 0;
        if (!binio::readInt8(in_, v)) ended();
        return v;
    }
    std::int64_t i64() {
        std::int64_t v = 0;
        if (!binio::readInt64(in_, v)) ended();
        return v;
    }
    // Eight bytes, byte 0 lowest.
    std::uint64_t bits64() { return static_cast<std::uint64_t>(i64()); }
    double finite(const char* what) {
        double v = 0;
        if (!binio::readDouble(in_, v)) ended();
        if (!std::isfinite(v)) corrupt(std::string(what) + " is not a finite number");
        return v;
    }
    double anyDouble() {
        double v = 0;
        if (!binio::readDouble(in_, v)) ended();
        return v;
    }
    // A string; its length is checked before anything is allocated for it.
    std::string str(const char* what) {
        const std::int32_t length = i32();
        if (length < 0 || static_cast<std::size_t>(length) > kMaxSavedStringLength)
            corrupt("the length " + std::to_string(length) + " of " + what + " is out of range");
        std::string s(static_cast<std::size_t>(length), '\0');
        if (length > 0 && !in_.read(s.data(), length)) ended();
        return s;
    }
    // A number the game computes with: held inside the range play can reach, as the
    // record's combat tactic is, so that an odd but readable record still loads.
    std::int32_t i32Clamped(std::int32_t lo, std::int32_t hi) { return std::clamp(i32(), lo, hi); }
    std::int64_t i64Clamped(std::int64_t lo, std::int64_t hi) { return std::clamp(i64(), lo, hi); }
    // A number that is not finite cannot be computed with at all: refused.
    double finiteClamped(double lo, double hi, const char* what) { return std::clamp(finite(what), lo, hi); }
    std::int32_t count(const char* what, std::int32_t max) {
        const std::int32_t n = i32();
        if (n < 0 || n > max) corrupt("the " + std::string(what) + " count " + std::to_string(n) + " is out of range");
        return n;
    }
    void skip(std::size_t n) {
        char buf[256];
        if (n > sizeof buf || !in_.read(buf, static_cast<std::streamsize>(n))) ended();
    }
    // The record's magic number, which must be the one expected.
    void magic(std::uint32_t expected) {
        const std::uint32_t m = u32();
        if (m != expected) corrupt(std::string(record_) + " was expected, but the magic number is " + hex8(m));
    }
    // A version from 0 to the current one.
    std::int32_t version(std::int32_t current) { return checkVersion(i32(), current); }
    std::int32_t checkVersion(std::int32_t v, std::int32_t current) {
        if (v < 0 || v > current)
            corrupt(std::string(record_) + " has the version " + std::to_string(v) + ", which this game cannot read");
        return v;
    }

    [[noreturn]] void ended() { corrupt(std::string("the file ends inside ") + record_); }

private:
    std::istream& in_;
    const char* record_;
};

void writeU32(std::ostream& out, std::uint32_t v) { binio::writeInt32(out, static_cast<std::int32_t>(v)); }

void writeCount(std::ostream& out, std::size_t n, std::int32_t max, const char* what) {
    if (n > static_cast<std::size_t>(max))
        unsaveable(std::to_string(n) + " " + what + " are more than the " + std::to_string(max) + " a record holds");
    binio::writeInt32(out, static_cast<std::int32_t>(n));
}

void writeText(std::ostream& out, const std::string& s, const char* what) {
    if (s.size() > kMaxSavedStringLength) unsaveable(std::string(what) + " is longer than a record holds");
    binio::writeString(out, s);
}

void writeFinite(std::ostream& out, double v, const char* what) {
    if (!std::isfinite(v)) unsaveable(std::string(what) + " is not a finite number");
    binio::writeDouble(out, v);
}

// Sprites are saved with their texture's name id; an index the sprite index does not
// know (or no sprite index at all) is saved as id 0.
void writeSavedSprite(std::ostream& out, const SpriteDef& s) {
    const SpriteIndex* index = gSaveSprites.load();
    const std::uint32_t nameId = index ? index->textureNameId(s.textureIndex).value_or(0) : 0;
    writeU32(out, nameId);
    binio::writeInt32(out, s.x);
    binio::writeInt32(out, s.y);
    binio::writeInt32(out, s.w);
    binio::writeInt32(out, s.h);
}

// byName: the first value is a texture name id (the retired atlas id stands for the
// atlas); else it is the texture index itself, as the first record versions stored it.
// A texture the sprite index does not know gives index 0.
SpriteDef readSavedSprite(RecordIn& r, bool byName) {
    const std::uint32_t first = r.u32();
    SpriteDef s;
    // Positions and sizes on a sprite sheet: held between 0 and beyond any texture, so
    // that no sum of them overflows when the figure is drawn.
    s.x = r.i32Clamped(0, kMaxSavedSpriteCoordinate);
    s.y = r.i32Clamped(0, kMaxSavedSpriteCoordinate);
    s.w = r.i32Clamped(0, kMaxSavedSpriteCoordinate);
    s.h = r.i32Clamped(0, kMaxSavedSpriteCoordinate);
    const SpriteIndex* index = gSaveSprites.load();
    if (!index) s.textureIndex = 0;
    else if (byName) s.textureIndex = index->findTextureId(first).value_or(0);
    else s.textureIndex = first < index->textureCount() ? first : 0;
    return s;
}

bool isCharacterClass(std::int64_t c) { return c >= 0 && c <= kGenericClass; }
bool isAlignment(std::int64_t a) { return a >= 0 && a <= 2; }

std::array<std::uint8_t, 32> attributeBytes(const std::array<std::int32_t, 8>& attributes) {
    std::array<std::uint8_t, 32> bytes{};
    for (std::size_t i = 0; i < 8; ++i) {
        const auto v = static_cast<std::uint32_t>(attributes[i]);
        for (std::size_t k = 0; k < 4; ++k) bytes[i * 4 + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    return bytes;
}

// Reads `count` entries with `readEntry` into a fresh container; the caller's one is
// replaced only once all of them were read.
template <class Container, class ReadEntry>
void readContainer(std::istream& in, Container& target, const char* record, const char* what, ReadEntry readEntry) {
    RecordIn r(in, record);
    const std::int32_t n = r.count(what, kMaxSavedEntries);
    Container fresh;
    for (std::int32_t i = 0; i < n; ++i) readEntry(r, fresh);
    target = std::move(fresh);
}

}  // namespace

void setSaveSpriteIndex(SpriteIndex* index) { gSaveSprites.store(index); }
SpriteIndex* saveSpriteIndex() { return gSaveSprites.load(); }

std::uint32_t nameCheckValue(const std::string& name) {
    // Started from a fixed text, so that the value is not simply the name's id.
    constexpr std::uint32_t kStart = crc32("Dravimoor character record");
    return crc32Update(kStart, name);
}

std::uint32_t attributeCheckValue(const std::array<std::int32_t, 8>& attributes, std::uint32_t nameCheck) {
    const auto bytes = attributeBytes(attributes);
    return crc32Update(nameCheck, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// ---------------------------------------------------------------------------------
// Containers

void writeIntSet(std::ostream& out, const std::set<std::uint32_t>& set) {
    writeCount(out, set.size(), kMaxSavedEntries, "set entries");
    for (std::uint32_t key : set) writeU32(out, key);
}

std::istream& readIntSet(std::istream& in, std::set<std::uint32_t>& set) {
    readContainer(in, set, "a set", "set", [](RecordIn& r, std::set<std::uint32_t>& s) { s.insert(r.u32()); });
    return in;
}

void writeEffectMap(std::ostream& out, const EffectMap& effects) {
    writeCount(out, effects.size(), kMaxSavedEntries, "effects");
    for (const auto& [id, e] : effects) {
        writeU32(out, id);
        binio::writeInt16(out, e.strength);
        binio::writeInt32(out, e.seconds);
        binio::writeInt32(out, e.flags);
    }
}

std::istream& readEffectMap(std::istream& in, EffectMap& effects) {
    readContainer(in, effects, "an effect map", "effect", [](RecordIn& r, EffectMap& m) {
        const std::uint32_t id = r.u32();
        EffectState e;
        e.strength = r.i16();
        e.seconds = r.i32();
        e.flags = r.i32();
        m[id] = e;
    });
    return in;
}

void writeIntDoubleMap(std::ostream& out, const std::map<std::uint32_t, double>& map) {
    writeCount(out, map.size(), kMaxSavedEntries, "properties");
    for (const auto& [id, value] : map) {
        writeU32(out, id);
        binio::writeDouble(out, value);
    }
}

std::istream& readIntDoubleMap(std::istream& in, std::map<std::uint32_t, double>& map) {
    // Property values are kept as stored: the character's accessors answer safely for
    // any value, and scripts may have stored any number.
    readContainer(in, map, "a property map", "property", [](RecordIn& r, std::map<std::uint32_t, double>& m) {
        const std::uint32_t id = r.u32();
        m[id] = r.anyDouble();
    });
    return in;
}

void writeIntIntMap(std::ostream& out, const std::map<std::int32_t, std::int32_t>& map) {
    writeCount(out, map.size(), kMaxSavedEntries, "map entries");
    for (const auto& [key, value] : map) {
        binio::writeInt32(out, key);
        binio::writeInt32(out, value);
    }
}

std::istream& readIntIntMap(std::istream& in, std::map<std::int32_t, std::int32_t>& map) {
    readContainer(in, map, "a map", "map", [](RecordIn& r, std::map<std::int32_t, std::int32_t>& m) {
        const std::int32_t key = r.i32();
        m[key] = r.i32();
    });
    return in;
}

void writeCellMap(std::ostream& out, const std::map<std::int32_t, IntVector2>& map) {
    writeCount(out, map.size(), kMaxSavedEntries, "cells");
    for (const auto& [level, cell] : map) {
        binio::writeInt32(out, level);
        binio::writeInt32(out, cell.x);
        binio::writeInt32(out, cell.y);
    }
}

std::istream& readCellMap(std::istream& in, std::map<std::int32_t, IntVector2>& map) {
    readContainer(in, map, "a cell map", "cell", [](RecordIn& r, std::map<std::int32_t, IntVector2>& m) {
        const std::int32_t level = r.i32();
        const std::int32_t x = r.i32();
        const std::int32_t y = r.i32();
        m[level] = IntVector2(x, y);
    });
    return in;
}

void writeStringSet(std::ostream& out, const std::set<std::string>& set) {
    writeCount(out, set.size(), kMaxSavedEntries, "texts");
    for (const std::string& s : set) writeText(out, s, "a text of a set");
}

std::istream& readStringSet(std::istream& in, std::set<std::string>& set) {
    readContainer(in, set, "a set of texts", "text",
                  [](RecordIn& r, std::set<std::string>& s) { s.insert(r.str("a text of a set")); });
    return in;
}

// ---------------------------------------------------------------------------------
// Items

void ItemDescriptor::write(std::ostream& out) const {
    if (type < 0 || type >= kItemTypeCount) unsaveable("an item has the type " + std::to_string(type));
    binio::writeInt16(out, kDescriptorRecordVersion);
    writeU32(out, baseId);
    binio::writeInt16(out, bonus);
    writeU32(out, material);
    writeU32(out, preAttribute);
    writeU32(out, postAttribute);
    writeU32(out, race);
    writeU32(out, content);
    binio::writeInt32(out, count);
    writeU32(out, appearance);
    binio::writeInt8(out, static_cast<std::int8_t>(type));
    binio::writeInt8(out, cursed ? 1 : 0);
}

std::istream& ItemDescriptor::read(std::istream& in) {
    RecordIn r(in, "an item descriptor");
    r.checkVersion(r.i16(), kDescriptorRecordVersion);
    ItemDescriptor d;
    d.baseId = r.u32();
    d.bonus = r.i16();
    d.material = r.u32();
    d.preAttribute = r.u32();
    d.postAttribute = r.u32();
    d.race = r.u32();
    d.content = r.u32();
    d.count = r.i32();
    d.appearance = r.u32();
    d.type = static_cast<std::int8_t>(r.u8());
    if (d.type < 0 || d.type >= kItemTypeCount) corrupt("an item has the type " + std::to_string(d.type));
    d.cursed = r.u8() != 0 ? 1 : 0;
    *this = d;
    return in;
}

void Item::write(std::ostream& out) const {
    writeU32(out, kItemRecordMagic);
    binio::writeInt32(out, kItemRecordVersion);
    binio::writeInt8(out, identified ? 1 : 0);
    descriptor.write(out);
    binio::writeInt16(out, tag);
    out.write(reinterpret_cast<const char*>(status.data()), kStatusBytes);
}

std::istream& Item::read(std::istream& in) {
    RecordIn r(in, "an item record");
    r.magic(kItemRecordMagic);
    const std::int32_t v = r.version(kItemRecordVersion);
    const bool isIdentified = r.u8() != 0;
    // Older records kept a name text here and after the descriptor; names are now
    // rebuilt from the descriptor.
    if (v < 5) r.skip(r.u8());
    ItemDescriptor d;
    d.read(in);
    if (v < 5) r.skip(r.u8());
    const std::int16_t tagValue = r.i16();
    std::array<std::uint8_t, kStatusBytes> bits{};
    if (!in.read(reinterpret_cast<char*>(bits.data()), kStatusBytes)) r.ended();

    Item item;
    item.identified = isIdentified;
    if (d.empty()) item.descriptor = d;  // no names to build, no tables needed
    else item.setDescriptor(d);
    item.tag = tagValue;
    item.status = bits;
    *this = item;
    return in;
}

void Inventory::write(std::ostream& out) const {
    std::size_t filled = 0;
    for (const Item& item : backpack)
        if (!item.empty()) ++filled;
    writeU32(out, kInventoryRecordMagic);
    binio::writeInt32(out, arrows);
    binio::writeInt32(out, bolts);
    binio::writeInt32(out, darts);
    writeCount(out, filled, kMaxSavedBackpackItems, "backpack items");
    for (const Item& item : backpack)
        if (!item.empty()) item.write(out);
    for (const Item& item : equipment) item.write(out);
}

std::istream& Inventory::read(std::istream& in) {
    RecordIn r(in, "an inventory record");
    const std::uint32_t magic = r.u32();
    if (magic != kInventoryRecordMagic && magic != kOldInventoryRecordMagic)
        corrupt("an inventory record was expected, but the magic number is " + hex8(magic));
    Inventory inv;
    inv.arrows = r.i32();
    inv.bolts = r.i32();
    inv.darts = magic == kOldInventoryRecordMagic ? 0 : r.i32();
    const std::int32_t n = r.count("backpack", kMaxSavedBackpackItems);
    // Grown as items arrive: a count the file cannot back costs nothing.
    for (std::int32_t i = 0; i < n; ++i) inv.backpack.emplace_back().read(in);
    for (Item& item : inv.equipment) item.read(in);
    *this = std::move(inv);
    return in;
}

void GroundItem::write(std::ostream& out) const {
    writeU32(out, kGroundItemRecordMagic);
    binio::writeInt32(out, kGroundItemRecordVersion);
    binio::writeInt32(out, cell.x);
    binio::writeInt32(out, cell.y);
    item.write(out);
}

std::istream& GroundItem::read(std::istream& in) {
    RecordIn r(in, "a ground item record");
    r.magic(kGroundItemRecordMagic);
    r.version(kGroundItemRecordVersion);
    GroundItem g = *this;
    g.cell.x = r.i32();
    g.cell.y = r.i32();
    g.item.read(in);
    // The record keeps no picture: take the item's own (an empty item keeps the old one).
    if (!g.item.empty()) g.sprite = g.item.spriteDef();
    *this = std::move(g);
    return in;
}

// ---------------------------------------------------------------------------------
// Characters

void Character::write(std::ostream& out) const {
    // What the reader would refuse is refused here, before the record is begun.
    if (!isCharacterClass(characterClass)) unsaveable("a character has the class " + std::to_string(characterClass));
    if (!RaceDatabase::isRace(race)) unsaveable("a character has the race " + std::to_string(race));
    if (!isAlignment(alignment)) unsaveable("a character has the alignment " + std::to_string(alignment));

    writeU32(out, kCharacterRecordMagic);
    binio::writeInt32(out, kCharacterRecordVersion);
    inventory.write(out);
    writeText(out, name, "a character's name");
    writeText(out, text2, "a character's second name");
    writeText(out, text1, "a character's third name");
    const std::uint32_t nameCheck = nameCheckValue(name);
    writeU32(out, nameCheck);
    writeU32(out, deathVoice);
    writeU32(out, hurtVoice);
    binio::writeInt32(out, level);
    binio::writeInt64(out, experience);
    binio::writeInt32(out, deadOrAbsent);
    binio::writeInt16(out, static_cast<std::int16_t>(hitPointFraction));
    binio::writeInt16(out, static_cast<std::int16_t>(manaFraction));
    binio::writeInt32(out, characterClass);
    writeSavedSprite(out, defaultSprite);
    writeSavedSprite(out, mapSprite);
    writeSavedSprite(out, activeSprite);
    binio::writeInt32(out, race);
    for (std::int32_t a : attributes) binio::writeInt32(out, a);
    writeU32(out, attributeCheckValue(attributes, nameCheck));
    binio::writeInt32(out, kCharacterBlockMark);
    writeU32(out, flags);
    binio::writeInt64(out, static_cast<std::int64_t>(specialPowers));
    binio::writeInt64(out, static_cast<std::int64_t>(equipmentSpecialPowers));
    for (std::int32_t b : resistBonus) binio::writeInt32(out, b);
    for (double s : skills) writeFinite(out, s, "a skill");
    binio::writeInt32(out, kills);
    binio::writeInt32(out, combatTactic);
    binio::writeInt32(out, weight);
    binio::writeInt32(out, deathCause);
    binio::writeInt32(out, heightOffset);
    writeFinite(out, food, "a character's food");
    writeFinite(out, maxFood, "a character's maximum food");
    writeIntSet(out, knownSpells);
    writeEffectMap(out, effects);
    writeIntDoubleMap(out, properties);
    writeText(out, killedBy, "a character's killer");
    writeIntIntMap(out, killCounts);
    binio::writeInt8(out, static_cast<std::int8_t>(alignment));
}

std::istream& Character::read(std::istream& in) {
    RecordIn r(in, "a character record");
    r.magic(kCharacterRecordMagic);
    const std::int32_t v = r.version(kCharacterRecordVersion);
    // Filled in a copy: what older versions lack keeps the character's value, and a
    // bad record leaves the character untouched.
    Character c(*this);
    c.inventory.read(in);
    c.name = r.str("a character's name");
    c.text2 = r.str("a character's second name");
    c.text1 = r.str("a character's third name");
    const std::uint32_t nameCheck = r.u32();
    if (nameCheck != nameCheckValue(c.name)) throw SaveRecordError(kTamperedSaveMessage);
    c.deathVoice = r.u32();
    c.hurtVoice = v >= 5 ? r.u32() : 0;
    // Only what cannot be read safely is refused (lengths, counts, ids outside their
    // tables, numbers that are not finite). The numbers the rules compute with are
    // held inside the range play can reach, so an old or hand-edited record loads and
    // writes back a record that reads again.
    c.level = r.i32Clamped(0, kMaxSavedCharacterLevel);
    c.experience = r.i64Clamped(0, kMaxSavedExperience);
    c.deadOrAbsent = r.i32();  // any value other than 0 means dead or absent
    c.hitPointFraction = r.u16();
    c.manaFraction = r.u16();
    c.characterClass = r.i32();
    if (!isCharacterClass(c.characterClass)) corrupt("a character has the class " + std::to_string(c.characterClass));
    c.defaultSprite = readSavedSprite(r, v > 1);
    if (v >= 6) {
        c.mapSprite = readSavedSprite(r, true);
    } else {
        c.mapSprite = c.defaultSprite;
    }
    if (v >= 10) {
        c.activeSprite = readSavedSprite(r, true);
    } else {
        // The active figure sat right below the default one on the same sheet. Where
        // that would lie beyond any sheet, the default figure serves: such a record
        // must still write out a sprite that reads back.
        c.activeSprite = c.defaultSprite;
        const std::int64_t below = std::int64_t{c.defaultSprite.y} + c.defaultSprite.h;
        if (below <= kMaxSavedSpriteCoordinate) c.activeSprite.y = static_cast<std::int32_t>(below);
    }
    c.race = r.i32();
    if (!RaceDatabase::isRace(c.race)) corrupt("a character has the race " + std::to_string(c.race));
    for (std::int32_t& a : c.attributes) a = r.i32();
    const std::uint32_t attributeCheck = r.u32();
    if (attributeCheck != attributeCheckValue(c.attributes, nameCheck)) throw SaveRecordError(kTamperedSaveMessage);
    if (v > 7) {
        r.i32();  // the block mark
        c.flags = r.u32();
    }
    c.specialPowers = r.bits64();
    c.equipmentSpecialPowers = v >= 7 ? r.bits64() : 0;
    for (std::int32_t& b : c.resistBonus) b = r.i32Clamped(-kMaxSavedNumber, kMaxSavedNumber);
    for (double& s : c.skills) s = r.finiteClamped(-kMaxSavedNumber, kMaxSavedNumber, "a skill");
    c.kills = r.i32Clamped(0, std::numeric_limits<std::int32_t>::max());
    c.combatTactic = r.i32Clamped(-10, 10);
    c.weight = r.i32Clamped(0, kMaxSavedNumber);
    c.deathCause = r.i32();  // a cause the game does not know is told as an unknown one
    c.heightOffset = r.i32Clamped(-kMaxSavedNumber, kMaxSavedNumber);
    c.food = r.finiteClamped(-kMaxSavedFood, kMaxSavedFood, "a character's food");
    c.maxFood = r.finiteClamped(0, kMaxSavedFood, "a character's maximum food");
    readIntSet(in, c.knownSpells);
    readEffectMap(in, c.effects);
    readIntDoubleMap(in, c.properties);
    c.killedBy = r.str("a character's killer");
    readIntIntMap(in, c.killCounts);
    if (v >= 9) {
        const std::uint8_t a = r.u8();
        if (!isAlignment(a)) corrupt("a character has the alignment " + std::to_string(a));
        c.alignment = a;
    }
    *this = std::move(c);
    return in;
}

// ---------------------------------------------------------------------------------
// The party

void PartyData::write(std::ostream& out) const {
    std::size_t hiredCount = 0;
    if (members)
        for (const auto& c : members->hired)
            if (c) ++hiredCount;  // a dismissed character's empty entry is not saved

    binio::writeInt32(out, kPartyRecordVersion);
    writeU32(out, seed);
    binio::writeInt32(out, money);
    binio::writeInt16(out, static_cast<std::int16_t>(saveSlot));
    // The name and NULs after it: never what memory held beyond the name.
    std::array<char, kPartyNameSize> name{};
    const std::string text = partyNameText();
    std::copy_n(text.begin(), std::min(text.size(), kPartyNameSize - 1), name.begin());
    out.write(name.data(), static_cast<std::streamsize>(name.size()));
    writeIntSet(out, generatedUniques.ids());
    writeIntSet(out, knownItemKinds);
    writeCount(out, levelVisits.size(), kMaxSavedEntries, "level visits");
    for (const auto& [level, visit] : levelVisits) {
        binio::writeInt32(out, level);
        binio::writeInt8(out, visit.visited ? 1 : 0);
        binio::writeInt32(out, visit.alarm);
        binio::writeInt32(out, visit.lastEntered);
    }
    writeIntIntMap(out, questData);
    writeU32(out, time);
    writeCount(out, hiredCount, kMaxSavedHiredCharacters, "hired characters");
    if (members)
        for (const auto& c : members->hired)
            if (c) c->write(out);
    writeCellMap(out, partyCells);
    writeStringSet(out, members ? members->questNames : std::set<std::string>{});
}

std::istream& PartyData::read(std::istream& in) {
    RecordIn r(in, "the party record");
    const std::int32_t v = r.version(kPartyRecordVersion);
    // Everything is read aside first and put in place at the end, so that a bad record
    // leaves the party as it was.
    const std::uint32_t newSeed = r.u32();
    const std::int32_t newMoney = r.i32();
    const std::uint16_t newSlot = r.u16();
    std::array<char, kPartyNameSize> nameBytes{};
    if (!in.read(nameBytes.data(), static_cast<std::streamsize>(nameBytes.size()))) r.ended();
    // The name ends at its NUL; a name without one is cut to the room there is.
    const std::string newName(nameBytes.data(),
                              std::find(nameBytes.begin(), nameBytes.end(), '\0') - nameBytes.begin());
    std::set<std::uint32_t> uniques, kinds;
    readIntSet(in, uniques);
    readIntSet(in, kinds);
    std::map<std::int32_t, LevelVisit> visits = levelVisits;  // entries are added or overwritten
    const std::int32_t visitCount = r.count("level visit", kMaxSavedEntries);
    for (std::int32_t i = 0; i < visitCount; ++i) {
        const std::int32_t level = r.i32();
        LevelVisit visit;
        visit.visited = r.u8() != 0;
        visit.alarm = r.i32();
        visit.lastEntered = r.i32();
        visits[level] = visit;
    }
    std::map<std::int32_t, std::int32_t> quests;
    readIntIntMap(in, quests);
    const std::uint32_t newTime = r.u32();
    const std::int32_t hiredCount = r.count("hired character", kMaxSavedHiredCharacters);
    std::vector<std::unique_ptr<Character>> newHired;
    for (std::int32_t i = 0; i < hiredCount; ++i) {
        auto c = std::make_unique<Character>();
        c->read(in);
        newHired.push_back(std::move(c));
    }
    std::map<std::int32_t, IntVector2> cells = partyCells;
    if (v > 2) readCellMap(in, cells);
    std::set<std::string> names = members ? members->questNames : std::set<std::string>{};
    if (v > 3) readStringSet(in, names);

    seed = newSeed;
    money = newMoney;
    saveSlot = newSlot;
    setPartyName(newName);
    generatedUniques.assign(std::move(uniques));
    knownItemKinds = std::move(kinds);
    levelVisits = std::move(visits);
    questData = std::move(quests);
    time = newTime;
    if (!members) members = std::make_unique<PartyMembers>();
    for (auto& c : newHired) members->hired.push_back(std::move(c));  // hired characters already there stay
    partyCells = std::move(cells);
    members->questNames = std::move(names);
    return in;
}

}  // namespace drav
