#pragma once
// The limits the level reader holds level files and states to, in one place for the
// reader, the writer (which checks each of them before it writes a byte, so that a
// level the game writes always reads back) and the script functions that let a level
// grow (which refuse to grow it past them, so that the game can always be saved).
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "world/LevelFile.h"

namespace drav {

// The most entries of each list a level file or state holds: item spawns, ground
// items (free places included), custom data entries and position tags. Far above
// anything a game needs, far below what would exhaust memory on reading.
inline constexpr std::int32_t kMaxLevelRecordCount = 1 << 20;
// The longest text a level file holds: the level's name, a group's name, an item
// spawn's expression, a position tag's text (in bytes).
inline constexpr std::size_t kMaxLevelTextLength = 64u * 1024u;
// The most items (loot) one creature group record holds.
inline constexpr std::int32_t kMaxLevelGroupItems = 10000;
// The other limits: kMaxLevelSide, kMaxLevelPaletteSize and the file's size,
// kMaxLevelFileBytes (LevelFile.h), and CreatureGroup::kMaxMembers (Level.h).

// A level that cannot be written because it passes a limit its reader holds a file
// to. reason() says which, without the file's name, in words a player reads: what
// the level has ("1200001 custom data entries, more than the 1048576 a level can
// hold").
class LevelLimitError : public LevelFileError {
public:
    LevelLimitError(const std::string& message, std::string reason)
        : LevelFileError(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// What keeps the level from being written in the form: the first limit of the reader
// that it passes (as LevelLimitError::reason says it); empty when every size, count,
// length and position is one the reader takes. Only the file's total size is left to
// writeLevel, which knows it once the bytes are made; writeLevel throws
// LevelLimitError for either, the first before it writes anything.
std::string levelLimitPassed(const Level& level, LevelFileForm form);

}  // namespace drav
