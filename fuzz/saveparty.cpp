// The party record of saves and the container encodings inside the records: the
// first byte chooses the reader (party, int-set, effect map, property map, int-map,
// cell map, string-set), the rest is the record. A reader either refuses the bytes
// and changes nothing, or reads a record that writes back and reads again as the
// same bytes.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "rpg/Party.h"
#include "support/SaveRecordsFuzz.h"

namespace {

using namespace drav;

// The party cannot be copied: each check reads into a party made the same way.
std::unique_ptr<PartyData> startingParty() {
    auto p = std::make_unique<PartyData>();
    p->seed = 1;
    p->time = 36000;
    p->money = 400;
    p->setPartyName("Start");
    p->levelVisits[1] = {true, 1, 2};
    p->partyCells[1] = {36, 27};
    p->members->questNames = {"Kept"};
    return p;
}

std::string form(const PartyData& p) {
    std::ostringstream out;
    p.write(out);
    return out.str();
}

void checkParty(const std::string& bytes) {
    auto party = startingParty();
    const std::string before = form(*party);
    std::istringstream in(bytes);
    try {
        party->read(in);
    } catch (const SaveRecordError&) {
        DRAV_FUZZ_CHECK(form(*party) == before);
        return;
    }
    const std::string once = form(*party);
    auto again = startingParty();
    again->levelVisits.clear();  // read visits are added to what the party has
    again->members->hired.clear();
    std::istringstream in2(once);
    again->read(in2);
    DRAV_FUZZ_CHECK(in2.peek() == std::char_traits<char>::eof());
    DRAV_FUZZ_CHECK(form(*again) == once);
}

template <class Container, class Read, class Write>
void checkContainer(const std::string& bytes, Container start, Read read, Write write) {
    fuzz::checkRecordReader(
        bytes, start, [&](std::istream& in, Container& c) { read(in, c); },
        [&](std::ostream& out, const Container& c) { write(out, c); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUpSaveRecords();
    if (size == 0) return 0;
    const std::string bytes(fuzz::asText(data + 1, size - 1));
    switch (data[0] % 7) {
        case 0:
            checkParty(bytes);
            break;
        case 1:
            checkContainer(bytes, std::set<std::uint32_t>{5, 6}, readIntSet, writeIntSet);
            break;
        case 2:
            checkContainer(bytes, EffectMap{{1, {1, 2, 3}}}, readEffectMap, writeEffectMap);
            break;
        case 3:
            checkContainer(bytes, std::map<std::uint32_t, double>{{1, 0.5}}, readIntDoubleMap, writeIntDoubleMap);
            break;
        case 4:
            checkContainer(bytes, std::map<std::int32_t, std::int32_t>{{-1, 1}}, readIntIntMap, writeIntIntMap);
            break;
        case 5:
            checkContainer(bytes, std::map<std::int32_t, IntVector2>{{1, {2, 3}}}, readCellMap, writeCellMap);
            break;
        default:
            checkContainer(bytes, std::set<std::string>{"Kept"}, readStringSet, writeStringSet);
            break;
    }
    return 0;
}
