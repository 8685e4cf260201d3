/*
 * Checks a reader over a block of five bytes, in both byte orders. Positions count from one, so 6
 * is the place just past the end, where an empty read is still allowed. Reads outside the block
 * throw EByteRange with the position asked for, while upTo gives what is there.
 */
#include "metadata/ByteReader.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "metadata/EByteRange.h"

namespace kavel {
namespace {

const std::string kBlock("\x01\x02\x03\x04\x05", 5);

TEST(ByteReader, ReadsInEitherByteOrderAtOneBasedPositions) {
    const ByteReader motorola(kBlock, true), intel(kBlock, false);
    EXPECT_EQ(motorola.u8(1), 0x01);
    EXPECT_EQ(motorola.u16(1), 0x0102);
    EXPECT_EQ(intel.u16(1), 0x0201);
    EXPECT_EQ(motorola.u32(2), 0x02030405u);
    EXPECT_EQ(intel.u32(2), 0x05040302u);
    EXPECT_EQ(intel.bytes(5, 1), "\x05");
    EXPECT_EQ(intel.bytes(6, 0), "");
}

TEST(ByteReader, EveryAccessOutsideTheBlockIsAnError) {
    const ByteReader reader(kBlock, false);
    constexpr std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // The huge values would overflow a plain pos + count, and 4294967297 turns into 1 when cut to
    // 32 bits.
    const std::pair<std::int64_t, std::int64_t> outside[] = {
        {0, 1}, {-1, 2}, {5, 2}, {6, 1}, {1, 6}, {2, -1}, {huge, 4}, {2, huge}, {-huge, huge}, {4294967296 + 1, 1}};
    for (const auto& [pos, count] : outside) {
        EXPECT_FALSE(reader.contains(pos, count)) << pos << " " << count;
        try {
            reader.bytes(pos, count);
            ADD_FAILURE() << "no error at " << pos << " " << count;
        } catch (const EByteRange& e) {
            EXPECT_EQ(e.position(), pos);
        }
    }
    // Starts inside the block but needs bytes 3 to 6.
    EXPECT_THROW(reader.u32(3), EByteRange);
    EXPECT_THROW(reader.u16(5), EByteRange);
}

TEST(ByteReader, UpToStopsAtTheEndOfTheBlock) {
    const ByteReader reader(kBlock, false);
    EXPECT_EQ(reader.upTo(4, 19), "\x04\x05");
    EXPECT_EQ(reader.upTo(6, 19), "");
    EXPECT_EQ(reader.upTo(-3, 19), "");
}

}  // namespace
}  // namespace kavel
