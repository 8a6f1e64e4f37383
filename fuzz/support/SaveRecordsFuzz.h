#pragma once
// What the save-record targets share: the sample world's item tables and a small
// sprite index installed once, and the check every record reader must pass.
//
// The check: a reader either throws drav::SaveRecordError and leaves the object it
// was reading into exactly as it was (its written form is unchanged), or it succeeds;
// then what it read must be writable, and reading and writing that again must give
// the same bytes.
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Crc32.h"
#include "render/SpriteIndex.h"
#include "rpg/ItemDatabase.h"
#include "rpg/SaveRecords.h"
#include "support/FuzzSupport.h"

namespace drav::fuzz {

inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && text.str().empty()) failCheck(__FILE__, __LINE__, ("cannot read " + relative).c_str());
    return text.str();
}

// Installs the item tables and a sprite index with a few textures, once.
inline void setUpSaveRecords() {
    static const bool done = [] {
        ItemDatabase::install(std::make_unique<ItemDatabase>(readSourceFile("content/Configs/Items.json"),
                                                             readSourceFile("content/Configs/ItemGen.json")));
        static SpriteIndex sprites(nullptr);
        sprites.addTexture(crc32("Portraits.png"));
        sprites.addTexture(crc32("Figures.png"));
        sprites.addTexture(crc32("Figures.png"));  // numbered twice: found under the later index
        setSaveSpriteIndex(&sprites);
        return true;
    }();
    (void)done;
}

template <class Record>
std::string writtenForm(const Record& record) {
    std::ostringstream out;
    record.write(out);
    return out.str();
}

// Reads `bytes` into a copy of `start` with `read(stream, record)` and checks the
// contract above; `write(stream, record)` writes it.
template <class Record, class Read, class Write>
void checkRecordReader(const std::string& bytes, const Record& start, Read read, Write write) {
    auto form = [&](const Record& r) {
        std::ostringstream out;
        write(out, r);
        return out.str();
    };
    const std::string before = form(start);
    Record record = start;
    std::istringstream in(bytes);
    try {
        read(in, record);
    } catch (const SaveRecordError&) {
        DRAV_FUZZ_CHECK(form(record) == before);
        return;
    }
    std::string once;
    try {
        once = form(record);
    } catch (const SaveRecordError&) {
        DRAV_FUZZ_CHECK(!"a record that was read cannot be written");
    }
    Record again = start;
    std::istringstream in2(once);
    read(in2, again);
    DRAV_FUZZ_CHECK(in2.peek() == std::char_traits<char>::eof());
    DRAV_FUZZ_CHECK(form(again) == once);
}

// The same for records with write and read members.
template <class Record>
void checkRecordReader(const std::string& bytes, const Record& start) {
    checkRecordReader(
        bytes, start, [](std::istream& in, Record& r) { r.read(in); },
        [](std::ostream& out, const Record& r) { r.write(out); });
}

}  // namespace drav::fuzz
