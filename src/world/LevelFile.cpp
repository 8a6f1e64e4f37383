/*
 * Reads and writes the binary level format in two forms. Level files come from the pack and carry
 * a two-int header and item spawns but no explored bits; state files carry explored bits. Reader
 * wraps the stream, so a short read or a bad count throws LevelFileError naming the file.
 * readLevelOrVersion goes through the sections in file order (version, size, name, bitmaps,
 * palette and cells, every group slot, spawns, ground items, custom data, tags) and accepts older
 * versions by their number. writeLevel runs limitPassed before writing the current version, and
 * Level::writeState builds the bytes in memory before writeFileAtomically puts them on disk.
 */
#include "world/LevelFile.h"
#include "world/LevelFileLimits.h"

#include <algorithm>
#include <iostream>
#include <set>
#include <sstream>

#include "core/AtomicFile.h"
#include "core/BinIO.h"
#include "core/Datapack.h"
#include "core/ReadFile.h"
#include "world/Level.h"
#include "world/LevelTables.h"

namespace drav {

namespace {

constexpr std::uint32_t kGroundItemMagic = 0xF9BFA0D5u;
// Bounds on what one file may ask for; far above anything the game writes, far
// below what would exhaust memory. (The limits the writer checks too are in
// LevelFileLimits.h; these two it never comes near: it stores at most kMaxMembers
// members, and the bitmap size it computes.)
constexpr std::int32_t kMaxStoredMembers = 0xFFFF;
// How many bytes a stored bitmap may exceed the cells' need. The writer pads only to the next
// multiple of 8 (levelBitmapSize).
constexpr std::int32_t kMaxBitmapSlack = 4096;

// Reads values and turns every failure into one error naming the file.
class Reader {
public:
    // Both the stream and the file name are held by reference, so they must outlive the Reader.
    Reader(std::istream& in, const std::string& file) : in_(in), file_(file) {}

    [[noreturn]] void fail(const std::string& what) const {
        throw LevelFileError("Level file \"" + file_ + "\" is damaged: " + what + ".");
    }
    void check(const char* what) const {
        // Tests the stream after a read: any earlier failure leaves the stream failed, so the next
        // check also reports it.
        if (!in_) fail(std::string("it ends in the middle of ") + what);
    }
    std::int32_t i32(const char* what) {
        std::int32_t v = 0;
        binio::readInt32(in_, v);
        check(what);
        return v;
    }
    std::int16_t i16(const char* what) {
        std::int16_t v = 0;
        binio::readInt16(in_, v);
        check(what);
        return v;
    }
    // Members are stored as 16 bits and read unsigned, giving 0 to 0xFFFF.
    std::uint16_t u16(const char* what) {
        std::uint16_t v = 0;
        binio::readInt16(in_, v);
        check(what);
        return v;
    }
    std::uint8_t u8(const char* what) {
        std::uint8_t v = 0;
        binio::readInt8(in_, v);
        check(what);
        return v;
    }
    double f64(const char* what) {
        double v = 0;
        binio::readDouble(in_, v);
        check(what);
        return v;
    }
    std::string text(const char* what) {
        std::string s;
        if (!binio::readString(in_, s, kMaxLevelTextLength)) {
            // readString fails both at the end of the file and on a length above
            // kMaxLevelTextLength; eof tells the two apart.
            if (in_.eof()) fail(std::string("it ends in the middle of ") + what);
            fail(std::string("the length of ") + what + " is out of range");
        }
        return s;
    }
    std::int32_t count(const char* what, std::int32_t most) {
        const std::int32_t n = i32(what);
        // The count is refused before any loop uses it, so a value of -1 or most + 1 never drives
        // an allocation or a long loop.
        if (n < 0 || n > most) fail(std::string("the count of ") + what + " (" + std::to_string(n) + ") is out of range");
        return n;
    }
    void bytes(std::vector<std::uint8_t>& out, std::size_t n, const char* what) {
        // The vector is resized first, so the same vector can be reused across rows.
        out.resize(n);
        if (n) in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(n));
        check(what);
    }
    std::istream& stream() { return in_; }
    const std::string& file() const { return file_; }

private:
    std::istream& in_;
    const std::string& file_;
};

std::string cellText(std::int32_t x, std::int32_t y) {
    return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
}

// One creature-group record of any record version into a fresh group.
void readGroup(Reader& r, CreatureGroup& g, std::int32_t w, std::int32_t h) {
    g = CreatureGroup();
    const std::int32_t rv = r.i32("a creature group");
    if (rv < 1 || rv > CreatureGroup::kRecordVersion)
        r.fail("a creature group has the record version " + std::to_string(rv));
    if (rv >= 7) {
        g.moveTo = r.u8("a creature group") != 0;
        g.moveTarget.x = r.i32("a creature group");
        g.moveTarget.y = r.i32("a creature group");
    }
    if (rv >= 8) g.sleeping = r.u8("a creature group") != 0;
    if (rv > 4) g.id = static_cast<std::uint32_t>(r.i32("a creature group"));
    g.aware = r.i32("a creature group");
    const std::int32_t stored = r.count("creature group members", kMaxStoredMembers);
    // These fields of old records are read only to stay aligned with the stream, and their values
    // are dropped.
    if (rv <= 2) r.i32("a creature group");
    if (rv <= 5) {
        r.i32("a creature group");
        r.i32("a creature group");
    }
    g.hostility = r.i32("a creature group");
    g.tag = r.i32("a creature group");
    g.representativeType = r.i32("a creature group");
    if (rv >= 9)
        for (auto& b : g.state) b = r.u8("a creature group");
    g.x = r.i32("a creature group");
    g.y = r.i32("a creature group");
    g.setName(r.text("a creature group's name"));
    // The group holds 50 members; further ones in a file are read past and dropped.
    for (std::int32_t i = 0; i < stored; ++i) g.addMember(r.u16("a creature group's members"));
    const std::int32_t items = r.count("a creature group's items", kMaxLevelGroupItems);
    for (std::int32_t i = 0; i < items; ++i) {
        Item item;
        try {
            item.read(r.stream());
        } catch (const std::exception& e) {
            // Item errors are rewrapped so that the message names the file.
            r.fail(std::string("a creature group's item: ") + e.what());
        }
        g.items.push_back(std::move(item));
    }
    // Only used groups must stand on the map; free slots may hold any cell.
    if (g.used() && (g.x < 0 || g.y < 0 || g.x >= w || g.y >= h))
        r.fail("a creature group stands outside the map at " + cellText(g.x, g.y));
}

std::string quoted(const std::string& text) {
    constexpr std::size_t kShown = 40;
    // Names above 40 bytes are cut to 40 plus "..." for messages.
    return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

// What keeps the group's record from being read back, apart from where it stands
// (the record alone does not know its level's size); empty when nothing does.
std::string groupLimitPassed(const CreatureGroup& g) {
    const std::string group = "a creature group" + (g.name().empty() ? std::string() : ", " + quoted(g.name()) + ",");
    if (g.memberCount < 0 || g.memberCount > CreatureGroup::kMaxMembers)
        return group + " of " + std::to_string(g.memberCount) + " members, while a group holds 0 to " +
               std::to_string(CreatureGroup::kMaxMembers);
    for (std::int32_t i = 0; i < g.memberCount; ++i) {
        const std::int32_t m = g.members[static_cast<std::size_t>(i)];
        if (m < 0 || m > 0xFFFF) return group + " with the member type " + std::to_string(m) + ", which is no creature type";
    }
    if (g.name().size() > kMaxLevelTextLength)
        return group + " whose name is " + std::to_string(g.name().size()) + " bytes long, more than the " +
               std::to_string(kMaxLevelTextLength) + " a name can be";
    if (g.items.size() > static_cast<std::size_t>(kMaxLevelGroupItems))
        return group + " carrying " + std::to_string(g.items.size()) + " items, more than the " +
               std::to_string(kMaxLevelGroupItems) + " a group can carry";
    return {};
}

void writeGroup(std::ostream& out, const CreatureGroup& g, const std::string& file) {
    if (const std::string why = groupLimitPassed(g); !why.empty())
        throw LevelLimitError("Cannot write \"" + file + "\": it has " + why + ".", why);
    // The current record version is always written, with every optional field, so reading back
    // takes all the rv >= 7, 8 and 9 branches.
    binio::writeInt32(out, CreatureGroup::kRecordVersion);
    binio::writeInt8(out, static_cast<std::int8_t>(g.moveTo ? 1 : 0));
    binio::writeInt32(out, g.moveTarget.x);
    binio::writeInt32(out, g.moveTarget.y);
    binio::writeInt8(out, static_cast<std::int8_t>(g.sleeping ? 1 : 0));
    binio::writeInt32(out, static_cast<std::int32_t>(g.id));
    binio::writeInt32(out, g.aware);
    binio::writeInt32(out, g.memberCount);
    binio::writeInt32(out, g.hostility);
    binio::writeInt32(out, g.tag);
    binio::writeInt32(out, g.representativeType);
    for (std::uint8_t b : g.state) binio::writeInt8(out, static_cast<std::int8_t>(b));
    binio::writeInt32(out, g.x);
    binio::writeInt32(out, g.y);
    binio::writeString(out, g.name());
    for (std::int32_t i = 0; i < g.memberCount; ++i) {
        const std::int32_t m = g.members[static_cast<std::size_t>(i)];
        // The member is narrowed to 16 bits; groupLimitPassed has already refused values outside 0
        // to 0xFFFF.
        binio::writeInt16(out, static_cast<std::int16_t>(static_cast<std::uint16_t>(m)));
    }
    binio::writeInt32(out, static_cast<std::int32_t>(g.items.size()));
    for (const Item& item : g.items) item.write(out);
}

// Least significant bit first. For example, i = 10 tests bit 2 of byte 1.
bool bitAt(const std::vector<std::uint8_t>& bits, std::size_t i) { return (bits[i / 8] >> (i % 8)) & 1u; }

}  // namespace

void CreatureGroup::write(std::ostream& out) const { writeGroup(out, *this, "a creature group record"); }

void CreatureGroup::read(std::istream& in, std::int32_t w, std::int32_t h) {
    const std::string file = "a creature group record";
    Reader r(in, file);
    // The group is built in a local, so a throwing read leaves *this untouched.
    CreatureGroup g;
    readGroup(r, g, w, h);
    *this = std::move(g);
}

namespace {

// The bytes from the stream's position to its end; -1 when the stream cannot say.
std::int64_t bytesLeft(std::istream& in) {
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1)) return -1;
    // Seeks to the end to measure the rest, then returns to the old position.
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    if (end == std::streampos(-1) || !in) {
        // A stream that cannot seek has its error cleared and its position restored, and reports
        // -1 so the size check is skipped.
        in.clear();
        in.seekg(here);
        return -1;
    }
    return static_cast<std::int64_t>(end - here);
}

}  // namespace

std::int32_t levelBitmapSize(std::int32_t w, std::int32_t h) {
    const std::int64_t cells = std::int64_t{w} * h;
    // The count is taken in 64 bits so that w * h cannot overflow. For example, 96 x 96 gives 9216
    // cells, 1152 bytes and a padded size of 1152; 10 x 10 gives 100 cells, 13 bytes and a padded
    // size of 16.
    const std::int64_t bytes = (cells + 7) / 8;
    return static_cast<std::int32_t>((bytes + 7) / 8 * 8);
}

namespace {

// A version below the oldest readable one returns null with oldVersion set instead of throwing, so
// loadLevelFile can word the reason. Every other problem throws.
std::unique_ptr<Level> readLevelOrVersion(std::istream& in, LevelFileForm form, const std::string& file,
                                          std::int32_t& oldVersion) {
    Reader r(in, file);
    const bool levelFile = form == LevelFileForm::LevelFile;
    // An empty file or one cut before its version is damaged, not an old level.
    if (in.peek() == std::char_traits<char>::eof()) r.fail("it is empty");
    if (levelFile) {
        std::int32_t ignored = 0;
        // The two leading ints of a level file (the writer's magic and header revision) are
        // skipped without being checked.
        binio::readInt32(in, ignored);
        binio::readInt32(in, ignored);
    }
    std::int32_t v = 0;
    if (!binio::readInt32(in, v)) r.fail("it ends before its version");
    if (v < kOldestLevelFormatVersion) {
        oldVersion = v;
        return nullptr;
    }
    if (v > kLevelFormatVersion) r.fail("its version " + std::to_string(v) + " is newer than the game reads");

    // Versions before 12 store no size, so their levels are 96 x 96.
    std::int32_t w = 96, h = 96;
    if (v >= 12) {
        w = r.i32("the level size");
        h = r.i32("the level size");
    }
    if (w < 1 || h < 1 || w > kMaxLevelSide || h > kMaxLevelSide)
        r.fail("the level size " + std::to_string(w) + " x " + std::to_string(h) + " is out of range");
    // A level stores at least one byte per cell: a size the rest of the file cannot
    // hold is refused before anything is made for it.
    if (const std::int64_t left = bytesLeft(in); left >= 0 && left < std::int64_t{w} * h)
        r.fail("the level size " + std::to_string(w) + " x " + std::to_string(h) + " needs more than the " +
               std::to_string(left) + " bytes left in the file");
    auto level = std::make_unique<Level>(w, h);
    level->data.version = v;
    level->name = r.text("the level name");
    // Versions up to 13 carry a second text, which is read and dropped.
    if (v <= 13) r.text("the level header");

    const std::size_t cellCount = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // The bytes the cells need without padding. A 10 x 10 level needs 13, so a stored size from 13
    // to 13 + kMaxBitmapSlack passes.
    const std::int32_t needed = static_cast<std::int32_t>((cellCount + 7) / 8);
    std::int32_t n = levelBitmapSize(w, h);
    if (v >= 13) {
        n = r.i32("the bitmap size");
        if (n < needed || n > needed + kMaxBitmapSlack)
            r.fail("the bitmap size " + std::to_string(n) + " does not fit a " + std::to_string(w) + " x " +
                   std::to_string(h) + " level");
    }
    std::vector<std::uint8_t> bits;
    if (!levelFile) {
        // Explored bits exist only in state files; level files start unexplored.
        r.bytes(bits, static_cast<std::size_t>(n), "the explored cells");
        for (std::size_t i = 0; i < cellCount; ++i) level->data.explored[i] = bitAt(bits, i) ? 1 : 0;
    }
    r.bytes(bits, static_cast<std::size_t>(n), "the outdoor cells");
    for (std::size_t i = 0; i < cellCount; ++i)
        if (bitAt(bits, i)) level->cells[i].flags |= LevelCell::kOutdoor;

    const std::int32_t paletteCount = r.count("palette entries", static_cast<std::int32_t>(kMaxLevelPaletteSize));
    // Indices that no entry names map to block 0. A repeated index takes the last value given.
    std::vector<std::int32_t> palette(kMaxLevelPaletteSize, 0);
    for (std::int32_t i = 0; i < paletteCount; ++i) {
        const std::uint8_t index = r.u8("the palette");
        palette[index] = r.i32("the palette");
    }
    const std::size_t tableSize = blockTableSize();
    std::vector<std::uint8_t> row;
    // Unknown blocks are read as block 0 and counted: one warning per file, however
    // many cells have them.
    std::size_t invalidBlocks = 0;
    std::string firstInvalid;
    for (std::int32_t y = 0; y < h; ++y) {
        r.bytes(row, static_cast<std::size_t>(w), "the cells");
        for (std::int32_t x = 0; x < w; ++x) {
            // Each row is one palette-index byte per cell, in x order.
            std::int32_t block = palette[row[static_cast<std::size_t>(x)]];
            if (block < 0 || static_cast<std::size_t>(block) >= tableSize) {
                // Only the first bad block and its cell are kept for the single warning; every
                // such cell becomes block 0.
                if (invalidBlocks++ == 0) firstInvalid = std::to_string(block) + " at " + cellText(x, y);
                block = 0;
            }
            level->cells[level->indexOf({x, y})].block = block;
        }
    }
    // Runs after all cells are set, so the counts cover the whole map.
    level->recountBlocks();
    if (invalidBlocks > 0)
        std::cout << "Warning: " << file << " has " << invalidBlocks << " cell" << (invalidBlocks == 1 ? "" : "s")
                  << " with an invalid block ID (the first: " << firstInvalid << "); they are read as block 0"
                  << std::endl;

    // Every group slot is stored, used or not, so all of them are read.
    for (CreatureGroup& g : level->data.groups) readGroup(r, g, w, h);
    // Old states stored targets and, below, sleeping places in separate lists after the groups, in
    // slot order.
    if (!levelFile && v < 19)
        for (CreatureGroup& g : level->data.groups) {
            g.moveTo = r.i16("the groups' targets") != 0;
            g.moveTarget.x = r.i16("the groups' targets");
            g.moveTarget.y = r.i16("the groups' targets");
        }
    if (!levelFile && v < 20)
        for (CreatureGroup& g : level->data.groups) {
            const std::int32_t sx = r.i32("the groups' sleeping places");
            const std::int32_t sy = r.i32("the groups' sleeping places");
            // An entry of -1 means the group is awake. Any other entry moves the group onto its
            // sleeping place.
            if (sx != -1) {
                if (g.used() && (sx < 0 || sy < 0 || sx >= w || sy >= h))
                    r.fail("a creature group sleeps outside the map at " + cellText(sx, sy));
                g.x = sx;
                g.y = sy;
                g.sleeping = true;
            } else {
                g.sleeping = false;
            }
        }

    if (levelFile) {
        level->spawns.clear();
        const std::int32_t count = r.count("item spawns", kMaxLevelRecordCount);
        for (std::int32_t i = 0; i < count; ++i) {
            ItemSpawn s;
            // The first int of each spawn is read and dropped; the writer stores 1 there.
            r.i32("an item spawn");
            s.expression = r.text("an item spawn");
            s.x = r.i32("an item spawn");
            s.y = r.i32("an item spawn");
            s.value = r.i32("an item spawn");
            if (!level->contains({s.x, s.y})) r.fail("an item spawn lies outside the map at " + cellText(s.x, s.y));
            level->spawns.push_back(std::move(s));
        }
    }

    const std::int32_t groundCount = r.count("ground items", kMaxLevelRecordCount);
    for (std::int32_t i = 0; i < groundCount; ++i) {
        GroundItem g;
        try {
            g.read(in);
        } catch (const std::exception& e) {
            r.fail(std::string("a ground item: ") + e.what());
        }
        r.check("a ground item");
        // Empty places are dropped on reading, although the writer stores them, so a level read
        // back may hold fewer places than were written.
        if (g.item.empty()) continue;
        if (!level->contains(g.cell)) r.fail("a ground item lies outside the map at " + cellText(g.cell.x, g.cell.y));
        // What Level::addItem does on a level without a script whose places are all
        // taken (free ones are skipped here): the item goes to a new place. Done
        // directly, a level full of items reads in time proportional to them, not to
        // their square.
        level->data.groundItems.emplace_back(g.item, g.cell);
    }

    // Custom data exists from version 23 on. A repeated key keeps the last value.
    if (v >= 23) {
        const std::int32_t count = r.count("custom data entries", kMaxLevelRecordCount);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t key = r.i32("the custom data");
            level->data.customData[key] = r.f64("the custom data");
        }
    }

    const std::int32_t tagCount = r.count("position tags", kMaxLevelRecordCount);
    for (std::int32_t i = 0; i < tagCount; ++i) {
        const std::streampos at = in.tellg();
        PositionTag t;
        std::uint32_t mark = 0;
        // Tags have two layouts. The first four bytes are read, and when they are not
        // kPositionTagMagic the stream is rewound to read the older form.
        binio::readInt32(in, mark);
        r.check("a position tag");
        if (mark == kPositionTagMagic) {
            r.i32("a position tag");
            t.text = r.text("a position tag");
            t.position.x = r.i32("a position tag");
            t.position.y = r.i32("a position tag");
        } else {
            // The older tag: a length byte, the text and one-byte coordinates.
            in.clear();
            in.seekg(at);
            // The older form's length is one byte, so its text holds at most 255 bytes, and its
            // coordinates 0 to 255.
            const std::uint8_t length = r.u8("a position tag");
            std::vector<std::uint8_t> text;
            r.bytes(text, length, "a position tag");
            t.text.assign(text.begin(), text.end());
            t.position.x = r.u8("a position tag");
            t.position.y = r.u8("a position tag");
        }
        if (!level->contains(t.position))
            r.fail("a position tag lies outside the map at " + cellText(t.position.x, t.position.y));
        level->tags.push_back(std::move(t));
    }

    // Applied once the tags are all in.
    applyBlockFriendlyTags(*level);
    return level;
}

}  // namespace

// A too-old version gives null here with no reason attached.
std::unique_ptr<Level> readLevel(std::istream& in, LevelFileForm form, const std::string& file) {
    std::int32_t oldVersion = 0;
    return readLevelOrVersion(in, form, file, oldVersion);
}

std::unique_ptr<Level> loadLevelFile(const std::string& path, bool fromPack, LevelFileForm form, std::string* whyNot) {
    std::string ignored;
    // Reasons go to a local when the caller wants none, so the code below can always assign to
    // why.
    std::string& why = whyNot ? *whyNot : ignored;
    std::unique_ptr<std::istream> in;
    if (fromPack) {
        const auto pack = gamePack();
        // A missing pack or a missing entry is reported as null with a reason, not thrown.
        if (!pack || !pack->contains(path)) {
            why = "it is missing";
            return nullptr;
        }
        in = openPackFileStream(path);
        if (!in || !in->good()) {
            why = "it cannot be opened";
            return nullptr;
        }
    } else {
        // Only a regular file is read: a named pipe would hang the game, a device
        // never ends.
        std::string bytes;
        // The whole file is read into memory with a size cap before parsing; any failure other
        // than a missing file throws.
        const FileRead read = readRegularFile(path, kMaxLevelFileBytes, bytes);
        if (read.status == FileRead::Status::Missing) {
            why = "it is missing";
            return nullptr;
        }
        if (!read.ok()) throw LevelFileError("Level file \"" + path + "\" cannot be read: " + read.reason + ".");
        in = std::make_unique<std::istringstream>(std::move(bytes), std::ios::binary);
    }
    std::int32_t oldVersion = 0;
    std::unique_ptr<Level> level = readLevelOrVersion(*in, form, path, oldVersion);
    if (!level)
        why = "its format version " + std::to_string(oldVersion) + " is older than the oldest this game reads (" +
              std::to_string(kOldestLevelFormatVersion) + ")";
    return level;
}

namespace {

// The level's distinct block ids in ascending order: its file's palette. Taken from
// the cells, not from the level's counts: the writer is what keeps a file its reader
// refuses from being written, whatever wrote the cells, and it passes over every cell
// anyway.
std::vector<std::int32_t> distinctBlocks(const Level& level) {
    // The set yields ascending ids, which the writer's lower_bound lookup relies on.
    std::set<std::int32_t> distinct;
    for (const LevelCell& c : level.cells) distinct.insert(c.block);
    return {distinct.begin(), distinct.end()};
}

// levelLimitPassed with the level's palette made already (the writer needs it too).
std::string limitPassed(const Level& level, LevelFileForm form, const std::vector<std::int32_t>& palette) {
    // Builds texts such as "300 item spawns, more than the 200 a level can hold".
    const auto more = [](std::size_t n, const char* what, std::size_t most, const char* holder) {
        return std::to_string(n) + " " + what + ", more than the " + std::to_string(most) + " " + holder;
    };
    const auto outside = [&level](const std::string& what, IntVector2 c) {
        return what + " at " + cellText(c.x, c.y) + ", outside its " + std::to_string(level.width) + " x " +
               std::to_string(level.height) + " cells";
    };
    const std::size_t records = static_cast<std::size_t>(kMaxLevelRecordCount);

    // In the order the reader meets them.
    if (level.width < 1 || level.height < 1 || level.width > kMaxLevelSide || level.height > kMaxLevelSide)
        return "a size of " + std::to_string(level.width) + " x " + std::to_string(level.height) +
               " cells, while a level has 1 to " + std::to_string(kMaxLevelSide) + " cells a side";
    const std::size_t cellCount = static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height);
    // Explored bits must match the size too, because the state writer reads one per cell.
    if (level.cells.size() != cellCount || level.data.explored.size() != cellCount)
        return "cells that do not match its size of " + std::to_string(level.width) + " x " + std::to_string(level.height);
    if (level.name.size() > kMaxLevelTextLength)
        return "a name of " + more(level.name.size(), "bytes", kMaxLevelTextLength, "a name can be");
    if (palette.size() > kMaxLevelPaletteSize)
        return more(palette.size(), "distinct blocks", kMaxLevelPaletteSize, "a level can hold");
    // The reader reads exactly kGroupSlots records, so any other slot count would misalign the
    // file.
    if (level.data.groups.size() != LevelData::kGroupSlots)
        return std::to_string(level.data.groups.size()) + " creature group slots, not the " +
               std::to_string(LevelData::kGroupSlots) + " of every level";
    for (const CreatureGroup& g : level.data.groups) {
        if (std::string why = groupLimitPassed(g); !why.empty()) return why;
        // Checked here because groupLimitPassed does not know the level's size.
        if (g.used() && !level.contains(g.cell()))
            return outside("a creature group" + (g.name().empty() ? std::string() : ", " + quoted(g.name()) + ","), g.cell());
    }
    if (form == LevelFileForm::LevelFile) {
        if (level.spawns.size() > records) return more(level.spawns.size(), "item spawns", records, "a level can hold");
        for (const ItemSpawn& sp : level.spawns) {
            if (sp.expression.size() > kMaxLevelTextLength)
                return "an item spawn whose expression is " +
                       more(sp.expression.size(), "bytes long", kMaxLevelTextLength, "it can be");
            if (!level.contains({sp.x, sp.y})) return outside("an item spawn", {sp.x, sp.y});
        }
    }
    // Free places are written too, and count.
    if (level.data.groundItems.size() > records)
        return more(level.data.groundItems.size(), "places for items on the ground", records, "a level can hold");
    for (const GroundItem& g : level.data.groundItems)
        if (!g.item.empty() && !level.contains(g.cell)) return outside("an item on the ground", g.cell);
    if (level.data.customData.size() > records)
        return more(level.data.customData.size(), "custom data entries", records, "a level can hold");
    if (level.tags.size() > records) return more(level.tags.size(), "position tags", records, "a level can hold");
    for (const PositionTag& t : level.tags) {
        if (t.text.size() > kMaxLevelTextLength)
            return "a position tag whose text is " + more(t.text.size(), "bytes long", kMaxLevelTextLength, "it can be");
        if (!level.contains(t.position)) return outside("a position tag, " + quoted(t.text) + ",", t.position);
    }
    return {};
}

}  // namespace

std::string levelLimitPassed(const Level& level, LevelFileForm form) {
    // Checks without writing anything. The result is empty when the level would write and read
    // back.
    return limitPassed(level, form, distinctBlocks(level));
}

void writeLevel(std::ostream& out, const Level& level, LevelFileForm form, const std::string& file) {
    auto refuse = [&](const std::string& why) { throw LevelFileError("Cannot write \"" + file + "\": " + why + "."); };
    // Every limit the reader holds a file to is checked before the first byte: a level
    // the game writes always reads back, and a refused one leaves the stream empty.
    // The palette is made once, for the check and for the cells.
    const std::vector<std::int32_t> palette = distinctBlocks(level);
    if (const std::string why = limitPassed(level, form, palette); !why.empty())
        throw LevelLimitError("Cannot write \"" + file + "\": the level has " + why + ".", why);
    const bool levelFile = form == LevelFileForm::LevelFile;
    const std::size_t cellCount = level.cells.size();
    // The start position, used at the end to measure what this call wrote.
    const std::streampos begin = out.tellp();

    if (levelFile) {
        binio::writeInt32(out, kLevelFileMagic);
        binio::writeInt32(out, kLevelFileHeaderRevision);
    }
    binio::writeInt32(out, kLevelFormatVersion);
    binio::writeInt32(out, level.width);
    binio::writeInt32(out, level.height);
    binio::writeString(out, level.name);
    // Always the padded size, which the reader accepts since it lies within needed + 7.
    const std::int32_t n = levelBitmapSize(level.width, level.height);
    binio::writeInt32(out, n);
    auto writeBits = [&](auto&& isSet) {
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(n), 0);
        for (std::size_t i = 0; i < cellCount; ++i)
            if (isSet(i)) bits[i / 8] |= static_cast<std::uint8_t>(1u << (i % 8));
        out.write(reinterpret_cast<const char*>(bits.data()), static_cast<std::streamsize>(bits.size()));
    };
    if (!levelFile) writeBits([&](std::size_t i) { return level.data.explored[i] != 0; });
    writeBits([&](std::size_t i) { return level.cells[i].outdoor(); });

    binio::writeInt32(out, static_cast<std::int32_t>(palette.size()));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // The index fits in a byte because limitPassed caps the palette at kMaxLevelPaletteSize.
        binio::writeInt8(out, static_cast<std::int8_t>(static_cast<std::uint8_t>(i)));
        binio::writeInt32(out, palette[i]);
    }
    std::vector<char> row(static_cast<std::size_t>(level.width));
    for (std::int32_t y = 0; y < level.height; ++y) {
        for (std::int32_t x = 0; x < level.width; ++x) {
            const std::int32_t block = level.cells[level.indexOf({x, y})].block;
            // Every block appears in the palette, so lower_bound returns its exact position.
            const auto at = std::lower_bound(palette.begin(), palette.end(), block) - palette.begin();
            row[static_cast<std::size_t>(x)] = static_cast<char>(static_cast<std::uint8_t>(at));
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    for (const CreatureGroup& g : level.data.groups) writeGroup(out, g, file);

    if (levelFile) {
        binio::writeInt32(out, static_cast<std::int32_t>(level.spawns.size()));
        for (const ItemSpawn& s : level.spawns) {
            // The slot the reader reads and ignores.
            binio::writeInt32(out, 1);
            binio::writeString(out, s.expression);
            binio::writeInt32(out, s.x);
            binio::writeInt32(out, s.y);
            binio::writeInt32(out, s.value);
        }
    }
    binio::writeInt32(out, static_cast<std::int32_t>(level.data.groundItems.size()));
    // Free places are written too, and the reader skips them.
    for (const GroundItem& g : level.data.groundItems) g.write(out);
    binio::writeInt32(out, static_cast<std::int32_t>(level.data.customData.size()));
    for (const auto& [key, value] : level.data.customData) {
        binio::writeInt32(out, key);
        binio::writeDouble(out, value);
    }
    binio::writeInt32(out, static_cast<std::int32_t>(level.tags.size()));
    for (const PositionTag& t : level.tags) {
        binio::writeInt32(out, static_cast<std::int32_t>(kPositionTagMagic));
        binio::writeInt32(out, 1);
        binio::writeString(out, t.text);
        binio::writeInt32(out, t.position.x);
        binio::writeInt32(out, t.position.y);
    }
    // Checks the stream only once, after the last byte, since a failed stream stays failed.
    if (!out) refuse("the stream failed");
    // The reader takes no file above this size. (A stream that cannot tell its
    // position is not measured; the game writes into memory, which can.)
    if (const std::streampos end = out.tellp(); begin != std::streampos(-1) && end != std::streampos(-1)) {
        // The size counts from where this call began, which is the whole file when the stream was
        // empty.
        const auto size = static_cast<std::uintmax_t>(end - begin);
        if (size > kMaxLevelFileBytes) {
            const std::string why = "more than a level file can hold: its file would be " + std::to_string(size) +
                                    " bytes long, and a level file can be " + std::to_string(kMaxLevelFileBytes);
            throw LevelLimitError("Cannot write \"" + file + "\": the level has " + why + ".", why);
        }
    }
}

void Level::writeState(const std::string& path, LevelFileForm form) const {
    // Builds the level in memory, so any limit or stream error throws before the file on disk is
    // touched; writeFileAtomically then stores the bytes, and its failure message becomes a
    // LevelFileError.
    std::ostringstream out(std::ios::binary);
    writeLevel(out, *this, form, path);
    std::string error;
    if (!writeFileAtomically(path, out.str(), &error)) throw LevelFileError(error);
}

}  // namespace drav
