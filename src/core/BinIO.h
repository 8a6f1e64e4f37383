#pragma once
// The little-endian primitives every binary file of the game (saves, level states,
// level files) is written and read with. There is no header, tag or padding: a file
// is the plain sequence of its writer's values.
//
// Readers return false when the stream ends or fails before the value is complete;
// the variable is then left as it was and the stream's failbit is set, so a caller
// may also read a whole record and check the stream once.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

#include "core/Geometry.h"

namespace drav::binio {

// Strings longer than this are refused unless the caller allows more.
inline constexpr std::size_t kDefaultMaxStringLength = 16u * 1024u * 1024u;

void writeInt8(std::ostream& out, std::int8_t value);
void writeInt16(std::ostream& out, std::int16_t value);
void writeInt32(std::ostream& out, std::int32_t value);  // unsigned values: cast, same bytes
void writeInt64(std::ostream& out, std::int64_t value);
void writeDouble(std::ostream& out, double value);  // IEEE-754 binary64 bit pattern
void writeIntVector2(std::ostream& out, const IntVector2& value);
// Its length as int32, then its bytes (NUL bytes included); "" is four zero bytes.
// A string too long for the length field fails the stream and writes nothing.
void writeString(std::ostream& out, const std::string& value);

bool readInt8(std::istream& in, std::int8_t& value);
bool readInt8(std::istream& in, std::uint8_t& value);
bool readInt16(std::istream& in, std::int16_t& value);
bool readInt16(std::istream& in, std::uint16_t& value);
bool readInt32(std::istream& in, std::int32_t& value);
bool readInt32(std::istream& in, std::uint32_t& value);
bool readInt64(std::istream& in, std::int64_t& value);
bool readDouble(std::istream& in, double& value);
bool readIntVector2(std::istream& in, IntVector2& value);
// Fails without allocating when the stored length is negative or above maxLength.
bool readString(std::istream& in, std::string& value, std::size_t maxLength = kDefaultMaxStringLength);

}  // namespace drav::binio
