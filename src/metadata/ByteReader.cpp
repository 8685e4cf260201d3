/*
 * Turns 1-based positions into checked slices of the block. The numeric reads go through number(),
 * which fetches its bytes with the throwing bytes(), while upTo() shortens the run instead of
 * throwing.
 */
#include "metadata/ByteReader.h"

#include <algorithm>

#include "metadata/EByteRange.h"

namespace kavel {

bool ByteReader::contains(std::int64_t pos, std::int64_t count) const {
    // Subtracts instead of adding because pos + count could overflow, and tests count against
    // size() first so that the difference cannot be negative. In a 10-byte block, pos 9 with count
    // 2 passes (8 <= 8) and pos 10 does not.
    return pos >= 1 && count >= 0 && count <= size() && pos - 1 <= size() - count;
}

std::uint8_t ByteReader::u8(std::int64_t pos) const {
    return static_cast<std::uint8_t>(number(pos, 1));
}

std::uint16_t ByteReader::u16(std::int64_t pos) const {
    return static_cast<std::uint16_t>(number(pos, 2));
}

std::uint32_t ByteReader::u32(std::int64_t pos) const { return number(pos, 4); }

std::string_view ByteReader::bytes(std::int64_t pos, std::int64_t count) const {
    if (!contains(pos, count)) throw EByteRange(pos, count);
    return block_.substr(static_cast<std::size_t>(pos - 1), static_cast<std::size_t>(count));
}

std::string_view ByteReader::upTo(std::int64_t pos, std::int64_t count) const {
    if (pos < 1 || pos > size() || count <= 0) return {};
    return block_.substr(static_cast<std::size_t>(pos - 1),
                         static_cast<std::size_t>(std::min(count, size() - pos + 1)));
}

std::uint32_t ByteReader::number(std::int64_t pos, int width) const {
    const std::string_view run = bytes(pos, width);
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        // Takes the most significant byte first: little-endian bytes 34 12 are read from index 1
        // down, giving 0x1234.
        const auto byte = static_cast<std::uint8_t>(run[static_cast<std::size_t>(bigEndian_ ? i : width - 1 - i)]);
        value = (value << 8) | byte;
    }
    return value;
}

}  // namespace kavel
