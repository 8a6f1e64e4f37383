#pragma once
// Level files and level states: one binary format in two forms. The level-file form
// (the content's "Levels/*.al3") has a header and the item spawn list; the state form
// (what the game writes to the save folder when the party leaves a level or saves)
// has the explored cells instead. The caller always says which form it means: a file
// name says nothing about it.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>

namespace drav {

class Level;

enum class LevelFileForm { State, LevelFile };

inline constexpr std::int32_t kLevelFileMagic = 0x5A228DC3;
inline constexpr std::int32_t kLevelFileHeaderRevision = 3;
inline constexpr std::int32_t kLevelFormatVersion = 31;
inline constexpr std::int32_t kOldestLevelFormatVersion = 11;
inline constexpr std::uint32_t kPositionTagMagic = 0x87C7A2D1u;
// The most distinct block ids a level can hold: a cell stores a one-byte index.
inline constexpr std::size_t kMaxLevelPaletteSize = 256;
// The largest level the reader accepts, in cells per side.
inline constexpr std::int32_t kMaxLevelSide = 4096;

// A level file or state that cannot be read or written; the message names the file.
class LevelFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a level. fromPack: the path names a data-pack entry, else a file on disk.
// Returns null when the file is missing or its version is older than the format
// reads (the caller decides what then), with which of the two in *whyNot when given;
// throws LevelFileError naming the file when its content is damaged, empty or cut
// short, or when something other than a regular file (a folder, a named pipe, a
// device, a link loop) or one above kMaxLevelFileBytes stands at the path.
std::unique_ptr<Level> loadLevelFile(const std::string& path, bool fromPack, LevelFileForm form,
                                     std::string* whyNot = nullptr);
// No level file or state comes near this size.
inline constexpr std::uintmax_t kMaxLevelFileBytes = 256u * 1024u * 1024u;
// The same from a stream; fileName is for messages only.
std::unique_ptr<Level> readLevel(std::istream& in, LevelFileForm form, const std::string& fileName);
// Writes the level in the form. Throws LevelFileError when the level cannot be
// stored (more than 256 distinct blocks, a value out of the format's range).
void writeLevel(std::ostream& out, const Level& level, LevelFileForm form, const std::string& fileName);

// The bitmap size the writer stores for a level of the size: the bytes the cells
// need, rounded up to a multiple of 8.
std::int32_t levelBitmapSize(std::int32_t width, std::int32_t height);

}  // namespace drav
