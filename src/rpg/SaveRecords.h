#pragma once
// The binary records saves and level states are made of: characters, items with their
// descriptors, inventories, ground items and the party, plus the encodings of the sets
// and maps inside them. The record writers and readers are members of the records'
// own classes (Character::write and Character::read, ...); they are defined in
// SaveRecords.cpp together with the container encodings declared here.
//
// Every value is little-endian with no padding; a string is its int32 length and its
// bytes. Records carry magic numbers and versions; the readers still take the older
// versions and fill in what those lack.
//
// A save file comes from outside the program, so the readers trust nothing in it:
// magic numbers and versions are tested, every count and length is checked against
// the limits below before anything is allocated for it, race, class and alignment
// values must be ones the game has, and the numbers the rules compute with must be
// finite. A bad record throws SaveRecordError (the character's check values throw
// "Tampered save game file"), and the object being read into is left exactly as it
// was: readers fill a copy and put it in place only once the whole record was good.
// Writers throw SaveRecordError for what the readers would refuse (the save writer
// then keeps the old file), so a save the game wrote can always be read back.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "core/Geometry.h"
#include "spells/EffectState.h"

namespace drav {

class SpriteIndex;

// Magic numbers and versions of the records.
inline constexpr std::uint32_t kCharacterRecordMagic = 0x98CD7E53u;
inline constexpr std::int32_t kCharacterRecordVersion = 10;
inline constexpr std::uint32_t kItemRecordMagic = 0xBF298A20u;  // the CRC-32 of "Item"
inline constexpr std::int32_t kItemRecordVersion = 5;
inline constexpr std::int16_t kDescriptorRecordVersion = 3;
inline constexpr std::uint32_t kInventoryRecordMagic = 0x656FEF16u;
inline constexpr std::uint32_t kOldInventoryRecordMagic = 0x1268DF80u;  // no darts counter
inline constexpr std::uint32_t kGroundItemRecordMagic = 0xF9BFA0D5u;
inline constexpr std::int32_t kGroundItemRecordVersion = 1;
inline constexpr std::int32_t kPartyRecordVersion = 4;  // the party record has no magic
// The mark the character record writes before its flags.
inline constexpr std::int32_t kCharacterBlockMark = 6;

// Limits of what a record may hold. They are far above anything a game produces and
// keep a damaged or hostile file from asking for gigabytes.
inline constexpr std::size_t kMaxSavedStringLength = 64u * 1024u;
inline constexpr std::int32_t kMaxSavedEntries = 1 << 20;          // per set or map
inline constexpr std::int32_t kMaxSavedBackpackItems = 100000;
inline constexpr std::int32_t kMaxSavedHiredCharacters = 1000;
// The ranges the character reader holds its numbers in: wide enough for anything play
// can reach, narrow enough that the rules' sums cannot overflow.
inline constexpr std::int32_t kMaxSavedCharacterLevel = 1000;
inline constexpr std::int64_t kMaxSavedExperience = std::int64_t{1} << 50;
inline constexpr std::int32_t kMaxSavedNumber = 100000;  // skills, resistances, weight and the like
inline constexpr double kMaxSavedFood = 1e6;
inline constexpr std::int32_t kMaxSavedSpriteCoordinate = 1 << 16;

// The message of a character record whose check values do not match its name and
// attributes.
inline constexpr const char* kTamperedSaveMessage = "Tampered save game file";

// What a reader or writer throws for a record it refuses. Messages start with
// "Corrupt save game file: " and say what was wrong, except for the tamper check,
// whose message is kTamperedSaveMessage alone. The save loader adds the file name.
class SaveRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A record the writer refuses because its reader would refuse it (a count or length
// past the reader's limit); reason() says which, without the error's prefix.
class SaveRecordLimitError : public SaveRecordError {
public:
    explicit SaveRecordLimitError(const std::string& reason)
        : SaveRecordError("Corrupt save game file: cannot be saved: " + reason), reason_(reason) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The sprite index whose texture name ids sprites are saved under (a texture index is
// only a position in one run's list). Unset, every sprite is saved with texture id 0
// and read back with texture index 0. The index must outlive its use here.
void setSaveSpriteIndex(SpriteIndex* index);
SpriteIndex* saveSpriteIndex();

// The character record's two check values: one of the name, and one of the eight
// attributes (as the 32 little-endian bytes the record holds) that continues the
// first. An anti-cheat mark, not a protection: anyone can compute them.
std::uint32_t nameCheckValue(const std::string& name);
std::uint32_t attributeCheckValue(const std::array<std::int32_t, 8>& attributes, std::uint32_t nameCheck);

// Container encodings. Each writer writes an int32 count and the entries in key order;
// each reader replaces the whole container, or throws and leaves it as it was.
// int-set: the keys as int32.
void writeIntSet(std::ostream& out, const std::set<std::uint32_t>& set);
std::istream& readIntSet(std::istream& in, std::set<std::uint32_t>& set);
// effect map: int32 id, int16 strength, int32 seconds, int32 flags.
void writeEffectMap(std::ostream& out, const EffectMap& effects);
std::istream& readEffectMap(std::istream& in, EffectMap& effects);
// property map: int32 id, double value.
void writeIntDoubleMap(std::ostream& out, const std::map<std::uint32_t, double>& map);
std::istream& readIntDoubleMap(std::istream& in, std::map<std::uint32_t, double>& map);
// int-map: int32 key, int32 value.
void writeIntIntMap(std::ostream& out, const std::map<std::int32_t, std::int32_t>& map);
std::istream& readIntIntMap(std::istream& in, std::map<std::int32_t, std::int32_t>& map);
// cell map: int32 level id, int32 x, int32 y.
void writeCellMap(std::ostream& out, const std::map<std::int32_t, IntVector2>& map);
std::istream& readCellMap(std::istream& in, std::map<std::int32_t, IntVector2>& map);
// string-set: the strings.
void writeStringSet(std::ostream& out, const std::set<std::string>& set);
std::istream& readStringSet(std::istream& in, std::set<std::string>& set);

}  // namespace drav
