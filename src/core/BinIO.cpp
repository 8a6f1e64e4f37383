/*
 * Writes each integer as N little-endian bytes (putLE) and reads them back the same way (getLE),
 * narrowing the result to the caller's type (readValue). Signed values go out as the unsigned type
 * of the same width, so their bit pattern is written unchanged. Doubles are copied bit for bit
 * through a 64-bit integer. Strings are an int32 length followed by raw bytes, and reading one
 * checks the length before reading any data.
 */
#include "core/BinIO.h"

#include <cstring>

namespace drav::binio {

namespace {

template <int N>
void putLE(std::ostream& out, std::uint64_t v) {
    // Byte i holds bits 8i to 8i+7: with N = 2, 0x1234 is written as 0x34, then 0x12.
    char b[N];
    for (int i = 0; i < N; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFFu);
    out.write(b, N);
}

template <int N>
bool getLE(std::istream& in, std::uint64_t& v) {
    unsigned char b[N];
    // A short read returns false before v is touched, so the caller's variable keeps its old
    // value.
    if (!in.read(reinterpret_cast<char*>(b), N)) return false;
    v = 0;
    for (int i = 0; i < N; ++i) v |= std::uint64_t(b[i]) << (8 * i);
    return true;
}

template <int N, class T>
bool readValue(std::istream& in, T& value) {
    std::uint64_t v = 0;
    if (!getLE<N>(in, v)) return false;
    // With N = 2, the bytes FF FF give v = 0xFFFF, which becomes -1 as an int16 and 65535 as a
    // uint16.
    value = static_cast<T>(v);  // two's complement: the low N bytes are the value
    return true;
}

}  // namespace

// The cast to unsigned keeps the bits: an int8 of -1 is written as the single byte 0xFF.
void writeInt8(std::ostream& out, std::int8_t value) { putLE<1>(out, static_cast<std::uint8_t>(value)); }
void writeInt16(std::ostream& out, std::int16_t value) { putLE<2>(out, static_cast<std::uint16_t>(value)); }
void writeInt32(std::ostream& out, std::int32_t value) { putLE<4>(out, static_cast<std::uint32_t>(value)); }
void writeInt64(std::ostream& out, std::int64_t value) { putLE<8>(out, static_cast<std::uint64_t>(value)); }

void writeDouble(std::ostream& out, double value) {
    std::uint64_t bits = 0;
    // memcpy moves the bit pattern without any numeric conversion, so NaNs and negative zero
    // survive the round trip.
    std::memcpy(&bits, &value, sizeof bits);
    putLE<8>(out, bits);
}

void writeIntVector2(std::ostream& out, const IntVector2& value) {
    writeInt32(out, value.x);
    writeInt32(out, value.y);
}

void writeString(std::ostream& out, const std::string& value) {
    // A length the int32 field cannot hold would write a file nobody can read back.
    if (value.size() > 0x7FFFFFFFu) {
        out.setstate(std::ios::failbit);
        return;
    }
    writeInt32(out, static_cast<std::int32_t>(value.size()));
    out.write(value.data(), static_cast<std::streamsize>(value.size()));
}

bool readInt8(std::istream& in, std::int8_t& value) { return readValue<1>(in, value); }
bool readInt8(std::istream& in, std::uint8_t& value) { return readValue<1>(in, value); }
bool readInt16(std::istream& in, std::int16_t& value) { return readValue<2>(in, value); }
bool readInt16(std::istream& in, std::uint16_t& value) { return readValue<2>(in, value); }
bool readInt32(std::istream& in, std::int32_t& value) { return readValue<4>(in, value); }
bool readInt32(std::istream& in, std::uint32_t& value) { return readValue<4>(in, value); }
bool readInt64(std::istream& in, std::int64_t& value) { return readValue<8>(in, value); }

bool readDouble(std::istream& in, double& value) {
    std::uint64_t bits = 0;
    if (!getLE<8>(in, bits)) return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool readIntVector2(std::istream& in, IntVector2& value) {
    IntVector2 v;
    // Both halves go into a local first, so a failure on y leaves value as it was.
    if (!readInt32(in, v.x) || !readInt32(in, v.y)) return false;
    value = v;
    return true;
}

bool readString(std::istream& in, std::string& value, std::size_t maxLength) {
    std::int32_t length = 0;
    if (!readInt32(in, length)) return false;
    // Negative lengths are tested before the cast to size_t, so one is refused even when maxLength
    // is huge.
    if (length < 0 || static_cast<std::size_t>(length) > maxLength) {
        in.setstate(std::ios::failbit);
        return false;
    }
    // Read in pieces, so a length that the stream cannot back does not cost its
    // whole size in memory before the short read shows.
    std::string s;
    std::size_t left = static_cast<std::size_t>(length);
    // A length of 100000 is read as 65536 bytes, then 34464.
    char chunk[65536];
    while (left > 0) {
        const std::size_t n = left < sizeof chunk ? left : sizeof chunk;
        if (!in.read(chunk, static_cast<std::streamsize>(n))) return false;
        s.append(chunk, n);
        left -= n;
    }
    // value changes only once every byte has arrived.
    value = std::move(s);
    return true;
}

}  // namespace drav::binio
