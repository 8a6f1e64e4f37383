/*
 * Checks the drav::binio writers and readers. Values are written little-endian, and a string is
 * written as a four-byte length followed by its raw bytes. The tests check that bytes written read
 * back as the same values of each type, and that a read that runs short or exceeds a length limit
 * returns false, sets the stream's fail bit and leaves the caller's variable untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "core/BinIO.h"

namespace {

namespace binio = drav::binio;

// Each value is truncated to a char, so 0xFF stands for the byte with all bits set.
std::string bytes(std::initializer_list<unsigned> list) {
    std::string s;
    for (unsigned b : list) s.push_back(static_cast<char>(b));
    return s;
}

TEST(BinIO, ByteLayout) {
    std::ostringstream out(std::ios::binary);
    binio::writeInt32(out, -2);
    // -2 in two's complement, lowest byte first.
    EXPECT_EQ(out.str(), bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    // str("") empties the buffer so each check sees only the bytes just written.
    out.str("");
    // A vector is written as x then y, each as a 32-bit integer.
    binio::writeIntVector2(out, {1, -1});
    EXPECT_EQ(out.str(), bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    out.str("");
    binio::writeString(out, "");
    EXPECT_EQ(out.str(), bytes({0, 0, 0, 0}));
    out.str("");
    binio::writeInt16(out, 0x1234);
    binio::writeInt8(out, -1);
    binio::writeInt64(out, 0x0102030405060708);
    binio::writeDouble(out, 1.0);  // 0x3FF0000000000000
    binio::writeString(out, "ab");
    // 0x1234 gives 34 12, the int8 -1 gives FF, and the int64 gives its eight bytes lowest first.
    // The double follows, then the length 2 and the letters of "ab".
    EXPECT_EQ(out.str(), bytes({0x34, 0x12, 0xFF, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 2, 0, 0, 0, 'a', 'b'}));
}

TEST(BinIO, RoundTripOfEveryType) {
    // The embedded NULs show that strings are bounded by their length, not by a terminator.
    const std::string withNuls("a\0b\0", 4);
    // One stream is written whole and then read from the start, since its read position is
    // independent of its write position.
    std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
    for (std::int8_t v : {std::int8_t(-128), std::int8_t(0), std::int8_t(127)}) binio::writeInt8(s, v);
    for (std::int16_t v : {std::int16_t(-32768), std::int16_t(-2), std::int16_t(32767)}) binio::writeInt16(s, v);
    for (std::int32_t v : {INT32_MIN, -2, 0, INT32_MAX}) binio::writeInt32(s, v);
    // This value has its top bit set and is read back into a uint32 at 554, so a 32-bit read must
    // also fill an unsigned target.
    binio::writeInt32(s, static_cast<std::int32_t>(0xAA2DA9BCu));
    for (std::int64_t v : {INT64_MIN, std::int64_t(-2), INT64_MAX}) binio::writeInt64(s, v);
    // Negative zero, infinity and a subnormal must all survive with their exact bits.
    for (double v : {-0.0, 3.141592653589793, std::numeric_limits<double>::infinity(), 1e-310}) binio::writeDouble(s, v);
    binio::writeIntVector2(s, {36, -27});
    binio::writeString(s, "");
    binio::writeString(s, withNuls);
    // This trailing byte shows that reading the empty string consumed only its length.
    binio::writeInt8(s, 0x5A);

    std::int8_t i8 = 0;
    for (std::int8_t v : {std::int8_t(-128), std::int8_t(0), std::int8_t(127)}) {
        ASSERT_TRUE(binio::readInt8(s, i8));
        EXPECT_EQ(i8, v);
    }
    std::int16_t i16 = 0;
    for (std::int16_t v : {std::int16_t(-32768), std::int16_t(-2), std::int16_t(32767)}) {
        ASSERT_TRUE(binio::readInt16(s, i16));
        EXPECT_EQ(i16, v);
    }
    std::int32_t i32 = 0;
    for (std::int32_t v : {INT32_MIN, -2, 0, INT32_MAX}) {
        ASSERT_TRUE(binio::readInt32(s, i32));
        EXPECT_EQ(i32, v);
    }
    std::uint32_t u32 = 0;
    ASSERT_TRUE(binio::readInt32(s, u32));
    EXPECT_EQ(u32, 0xAA2DA9BCu);
    std::int64_t i64 = 0;
    for (std::int64_t v : {INT64_MIN, std::int64_t(-2), INT64_MAX}) {
        ASSERT_TRUE(binio::readInt64(s, i64));
        EXPECT_EQ(i64, v);
    }
    double d = 0;
    ASSERT_TRUE(binio::readDouble(s, d));
    // EXPECT_EQ cannot tell -0.0 from 0.0, so the sign bit is checked separately.
    EXPECT_TRUE(d == 0.0 && std::signbit(d));
    for (double v : {3.141592653589793, std::numeric_limits<double>::infinity(), 1e-310}) {
        ASSERT_TRUE(binio::readDouble(s, d));
        EXPECT_EQ(d, v);
    }
    drav::IntVector2 cell;
    ASSERT_TRUE(binio::readIntVector2(s, cell));
    EXPECT_EQ(cell, drav::IntVector2(36, -27));
    // Starting from "old" shows that reading an empty string replaces the old contents.
    std::string str = "old";
    ASSERT_TRUE(binio::readString(s, str));
    EXPECT_EQ(str, "");
    ASSERT_TRUE(binio::readString(s, str));
    EXPECT_EQ(str, withNuls);
    std::uint8_t u8 = 0;
    ASSERT_TRUE(binio::readInt8(s, u8));  // the empty string consumed nothing more
    EXPECT_EQ(u8, 0x5A);
    // The stream is now exhausted, so one more byte cannot be read.
    EXPECT_FALSE(binio::readInt8(s, u8));
}

// Every reader reports a stream that ends too early and leaves its variable alone.
TEST(BinIO, ReadingPastTheEndFails) {
    // Gives each case a fresh binary input stream over the given bytes.
    auto in = [](std::string b) { return std::istringstream(std::move(b), std::ios::binary); };
    {
        auto s = in("");
        std::int8_t v = 9;
        EXPECT_FALSE(binio::readInt8(s, v));
        EXPECT_EQ(v, 9);
        EXPECT_TRUE(s.fail());
    }
    {
        auto s = in("\x01");
        std::int16_t v = 9;
        EXPECT_FALSE(binio::readInt16(s, v));
        EXPECT_EQ(v, 9);
    }
    {
        auto s = in("\x01\x02\x03");
        std::int32_t v = 9;
        EXPECT_FALSE(binio::readInt32(s, v));
        EXPECT_EQ(v, 9);
    }
    {
        // Seven bytes are one short of both an int64 and a double.
        auto s = in("1234567");
        std::int64_t v = 9;
        double d = 9;
        EXPECT_FALSE(binio::readInt64(s, v));
        EXPECT_EQ(v, 9);
        auto t = in("1234567");
        EXPECT_FALSE(binio::readDouble(t, d));
        EXPECT_EQ(d, 9);
    }
    {
        // x is complete but y has only two bytes, and v stays (5, 5), so the x just read is not
        // stored either.
        auto s = in(bytes({1, 0, 0, 0, 2, 0}));
        drav::IntVector2 v{5, 5};
        EXPECT_FALSE(binio::readIntVector2(s, v));
        EXPECT_EQ(v, drav::IntVector2(5, 5));
    }
    // The negative length is -2 as an int32. The last case's length exceeds the default limit, and
    // only three bytes follow it.
    const struct {
        const char* what;
        std::string data;
    } strings[] = {
        {"no length", bytes({3, 0})},
        {"short text", bytes({5, 0, 0, 0, 'a', 'b'})},
        {"negative length", bytes({0xFE, 0xFF, 0xFF, 0xFF, 'a'})},
        {"length beyond the limit", bytes({0xFF, 0xFF, 0xFF, 0x7F}) + "abc"},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(c.what);
        auto s = in(c.data);
        std::string v = "kept";
        EXPECT_FALSE(binio::readString(s, v));
        EXPECT_EQ(v, "kept");
        EXPECT_TRUE(s.fail());
    }
    auto s = in(bytes({4, 0, 0, 0}) + "abcd");
    std::string v;
    // The limit is inclusive: a length of 4 fails against a limit of 3 but is read against a limit
    // of 4.
    EXPECT_FALSE(binio::readString(s, v, 3));  // the caller's own limit
    auto ok = in(bytes({4, 0, 0, 0}) + "abcd");
    EXPECT_TRUE(binio::readString(ok, v, 4));
    EXPECT_EQ(v, "abcd");
}

}  // namespace
