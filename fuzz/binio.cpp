// The binary stream readers. The input is a program and its data in one stream: an
// opcode byte names the reader to call next, the bytes after it are what that
// reader gets. Every value read must write back as exactly the bytes it came from;
// a failed read must leave the variable as it was and fail the stream.
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "core/BinIO.h"
#include "support/FuzzSupport.h"

namespace {

namespace binio = drav::binio;

// Reads one value with read, checks the failure contract, and on success checks
// that write gives back the consumed bytes.
template <class T, class Read, class Write>
bool roundTrip(std::istringstream& in, const std::string& bytes, T sentinel, Read read, Write write) {
    const std::streamoff start = in.tellg();
    T value = sentinel;
    if (!read(in, value)) {
        DRAV_FUZZ_CHECK(in.fail());
        DRAV_FUZZ_CHECK(std::memcmp(&value, &sentinel, sizeof(T)) == 0);
        return false;
    }
    const std::streamoff end = in.tellg();
    DRAV_FUZZ_CHECK(start >= 0 && end > start);
    std::ostringstream out;
    write(out, value);
    DRAV_FUZZ_CHECK(out.str() == bytes.substr(std::size_t(start), std::size_t(end - start)));
    return true;
}

bool readStringChecked(std::istringstream& in, const std::string& bytes, std::size_t maxLength, bool defaultLimit) {
    const std::streamoff start = in.tellg();
    std::string value = "unchanged";
    const bool ok = defaultLimit ? binio::readString(in, value) : binio::readString(in, value, maxLength);
    if (!ok) {
        DRAV_FUZZ_CHECK(in.fail());
        DRAV_FUZZ_CHECK(value == "unchanged");
        return false;
    }
    DRAV_FUZZ_CHECK(value.size() <= maxLength);
    const std::streamoff end = in.tellg();
    std::ostringstream out;
    binio::writeString(out, value);
    DRAV_FUZZ_CHECK(out.good());
    DRAV_FUZZ_CHECK(out.str() == bytes.substr(std::size_t(start), std::size_t(end - start)));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(drav::fuzz::asText(data, size));
    std::istringstream in(bytes, std::ios::in | std::ios::binary);
    for (;;) {
        std::uint8_t op = 0;
        if (!binio::readInt8(in, op)) break;
        bool ok = false;
        switch (op % 12) {
            case 0:
                ok = roundTrip<std::int8_t>(in, bytes, 0x5A, [](auto& i, auto& v) { return binio::readInt8(i, v); },
                                            [](auto& o, auto v) { binio::writeInt8(o, v); });
                break;
            case 1:
                ok = roundTrip<std::uint8_t>(in, bytes, 0xA5, [](auto& i, auto& v) { return binio::readInt8(i, v); },
                                             [](auto& o, auto v) { binio::writeInt8(o, std::int8_t(v)); });
                break;
            case 2:
                ok = roundTrip<std::int16_t>(in, bytes, 0x1234, [](auto& i, auto& v) { return binio::readInt16(i, v); },
                                             [](auto& o, auto v) { binio::writeInt16(o, v); });
                break;
            case 3:
                ok = roundTrip<std::uint16_t>(in, bytes, 0xFEDC, [](auto& i, auto& v) { return binio::readInt16(i, v); },
                                              [](auto& o, auto v) { binio::writeInt16(o, std::int16_t(v)); });
                break;
            case 4:
                ok = roundTrip<std::int32_t>(in, bytes, 0x12345678, [](auto& i, auto& v) { return binio::readInt32(i, v); },
                                             [](auto& o, auto v) { binio::writeInt32(o, v); });
                break;
            case 5:
                ok = roundTrip<std::uint32_t>(in, bytes, 0xFEDCBA98u, [](auto& i, auto& v) { return binio::readInt32(i, v); },
                                              [](auto& o, auto v) { binio::writeInt32(o, std::int32_t(v)); });
                break;
            case 6:
                ok = roundTrip<std::int64_t>(in, bytes, 0x0123456789ABCDEFll,
                                             [](auto& i, auto& v) { return binio::readInt64(i, v); },
                                             [](auto& o, auto v) { binio::writeInt64(o, v); });
                break;
            case 7:
                // Compared by bit pattern, so NaNs of every payload must survive too.
                ok = roundTrip<double>(in, bytes, -2.5, [](auto& i, auto& v) { return binio::readDouble(i, v); },
                                       [](auto& o, auto v) { binio::writeDouble(o, v); });
                break;
            case 8:
                ok = roundTrip<drav::IntVector2>(in, bytes, drav::IntVector2(-7, 9),
                                                 [](auto& i, auto& v) { return binio::readIntVector2(i, v); },
                                                 [](auto& o, const auto& v) { binio::writeIntVector2(o, v); });
                break;
            case 9:
                ok = readStringChecked(in, bytes, binio::kDefaultMaxStringLength, true);
                break;
            default: {
                // A caller's own limit, taken from the next byte.
                std::uint8_t limit = 0;
                if (!binio::readInt8(in, limit)) break;
                ok = readStringChecked(in, bytes, limit * std::size_t(op % 12 == 10 ? 1 : 257), false);
                break;
            }
        }
        if (!ok) break;
    }
    return 0;
}
