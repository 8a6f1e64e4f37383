// The item records of saves and level states: the first byte chooses the reader
// (descriptor, item, ground item or inventory), the rest is the record. A reader
// either refuses the bytes and changes nothing, or reads a record that writes back
// and reads again as the same bytes.
#include <cstdint>
#include <string>

#include "rpg/GroundItem.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "support/SaveRecordsFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    drav::fuzz::setUpSaveRecords();
    if (size == 0) return 0;
    const std::string bytes(drav::fuzz::asText(data + 1, size - 1));
    switch (data[0] % 4) {
        case 0: {
            drav::ItemDescriptor start;
            start.baseId = drav::crc32("Long sword");
            start.bonus = 2;
            drav::fuzz::checkRecordReader(bytes, start);
            break;
        }
        case 1:
            drav::fuzz::checkRecordReader(bytes, drav::Item("Long sword"));
            break;
        case 2:
            drav::fuzz::checkRecordReader(bytes, drav::GroundItem(drav::Item("Short sword"), {3, 4}));
            break;
        default: {
            drav::Inventory start;
            start.backpack = {drav::Item("Long sword"), drav::Item()};
            start.equipment[drav::kSlotHead] = drav::Item("Short sword");
            start.darts = 7;
            drav::fuzz::checkRecordReader(bytes, start);
            break;
        }
    }
    return 0;
}
