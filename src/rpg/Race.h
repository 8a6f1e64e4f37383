#pragma once
// The fifteen races: what a race gives its members (resistances, innate special
// powers, sight, voices, food needs, age and weight ranges, attributes and skills,
// portrait choices, the party-creation description and picture, the classes it may
// not take and whether players may pick it). Read once from "Configs/Races.json".
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "render/Sprite.h"
#include "render/SpriteIndex.h"

namespace drav {

inline constexpr int kRaceCount = 15;
inline constexpr std::int32_t kGenericRace = 9;
inline constexpr int kAttributeCount = 8;    // Strength .. Learning
inline constexpr int kSkillSlotCount = 80;   // a character's skill array
inline constexpr int kResistKindCount = 6;   // Fire, Cold, Magic, Shock, Poison, Fear

// A set of up to 64 special powers (bit n = power n). In saves it is written as
// eight bytes, bit n in byte n / 8 at bit n % 8, which is this number little-endian.
using BitSet64 = std::uint64_t;
constexpr bool testBit64(BitSet64 set, std::int32_t n) { return n >= 0 && n < 64 && ((set >> n) & 1u) != 0; }
// Numbers outside 0 to 63 have no bit and are ignored.
constexpr void setBit64(BitSet64& set, std::int32_t n) {
    if (n >= 0 && n < 64) set |= BitSet64(1) << n;
}
constexpr void clearBitSet64(BitSet64& set) { set = 0; }

// Reads a sprite value from data: a sprite name, or an object {"SpriteAtlas", "X",
// "Y", "W", "H"} whose missing fields keep the given default. Loaders take one so
// tests and tools can run without a sprite index.
using SpriteReader = std::function<SpriteDef(const SpriteDef& def, const nlohmann::json& value)>;
// The game's reader: through the sprite index installed with setTableSpriteIndex,
// or, when none is installed, through one of its own over the game's packs (made on
// first need from "Configs/resources.json", so texture indices come out as the game
// numbers them).
SpriteDef readGameSprite(const SpriteDef& def, const nlohmann::json& value);
// The frames of a sprite animation (by the CRC-32 of its name) through the same
// sprite index, or null when there is none.
const std::vector<SpriteDef>* gameSpriteAnimation(std::uint32_t id);
// The sprite index the tables read sprite names through (not owned; null to stop
// using it). Start-up installs the game's before the loader tasks run.
void setTableSpriteIndex(SpriteIndex* index);
// The sprite index the tables read through: the installed one, else their own.
SpriteIndex& tableSpriteIndex();

// One portrait choice.
struct RaceSprite {
    SpriteDef defaultSprite;
    SpriteDef activeSprite;
    SpriteDef mapSprite;
};

struct Race {
    std::array<std::int32_t, kResistKindCount> resists{};  // by resist kind
    BitSet64 specialPowers = 0;
    std::int32_t weightExpectedValue = 60;
    std::int32_t weightStdDev = 3;
    std::string name;
    std::string typeName;
    std::array<std::int32_t, kAttributeCount> attributes{};
    std::array<std::int32_t, kSkillSlotCount> skills{};
    std::int32_t visibilityRadius = 0;
    std::uint32_t deathVoiceId = 0;     // CRC-32 of an audio bank name
    std::uint32_t hurtVoiceId = 0;
    std::uint32_t meleeHitSoundId = 0;
    std::int32_t maxFood = 0;
    std::int32_t ageMin = 0;
    std::int32_t ageMax = 0;
    std::vector<RaceSprite> sprites;  // portrait choices
    std::string description;
    std::uint16_t disabledClasses = 0;  // bit n = class n may not be taken
    bool allowPC = false;
    SpriteDef partyGenGfx;
    float foodConsumeMul = 1.0f;

    bool hasSpecialPower(std::int32_t n) const { return testBit64(specialPowers, n); }
    bool classDisabled(std::int32_t classValue) const {
        return classValue >= 0 && classValue < 16 && ((disabledClasses >> classValue) & 1u) != 0;
    }
};

class RaceDatabase {
public:
    static constexpr const char* kFileName = "Configs/Races.json";

    // The process-wide table, read from the game's packs on the first call (from any
    // thread). A fault throws std::runtime_error naming the file and the race; the
    // next call tries again.
    static RaceDatabase& instance();

    // A table read from the text of a races file; errors name `fileName`. Names that
    // a vocabulary lacks take the table's answer for a missing name (as the file
    // format says); each such case is described in `notices` when given.
    RaceDatabase(const std::string& jsonText, const std::string& fileName, const SpriteReader& readSprite,
                 std::vector<std::string>* notices = nullptr);
    // The table with every race at its defaults.
    RaceDatabase() = default;

    // Race value r (0 to 14) indexes the table directly.
    std::array<Race, kRaceCount> races;

    static constexpr bool isRace(std::int64_t r) { return r >= 0 && r < kRaceCount; }
    // The record of race r; a value outside 0 to 14 (a damaged save, a script) reads
    // Generic's record rather than memory beyond the table.
    const Race& race(std::int32_t r) const { return races[isRace(r) ? r : kGenericRace]; }
};

}  // namespace drav
