// The character record of saves: the whole input is one record, read into a
// character that already holds values. The reader either refuses the bytes and
// changes nothing, or reads a record that writes back and reads again as the same
// bytes.
#include <cstdint>
#include <string>

#include "rpg/Character.h"
#include "support/SaveRecordsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    drav::fuzz::setUpSaveRecords();
    static const drav::Character start = [] {
        drav::Character c;
        c.name = "Start";
        c.inventory.backpack = {drav::Item("Long sword")};
        c.knownSpells = {1, 2};
        c.flags = 0x30;  // kept by old records without flags
        c.alignment = 2;
        return c;
    }();
    drav::fuzz::checkRecordReader(std::string(drav::fuzz::asText(data, size)), start);
    return 0;
}
