#pragma once

#include <cstdint>
#include <string_view>

namespace kavel {

// Reads numbers and byte runs out of a block at 1-based positions in a given
// byte order. Every access is checked against the block's end; positions and
// counts are taken as 64-bit values so that offsets read from untrusted data
// cannot wrap around. A failed check raises EByteRange.
class ByteReader {
public:
    ByteReader(std::string_view block, bool bigEndian) : block_(block), bigEndian_(bigEndian) {}

    std::int64_t size() const { return static_cast<std::int64_t>(block_.size()); }
    bool contains(std::int64_t pos, std::int64_t count) const;

    std::uint8_t u8(std::int64_t pos) const;
    std::uint16_t u16(std::int64_t pos) const;
    std::uint32_t u32(std::int64_t pos) const;
    std::string_view bytes(std::int64_t pos, std::int64_t count) const;

    // At most `count` bytes from `pos` on, fewer where the block ends first;
    // empty when `pos` lies outside the block.
    std::string_view upTo(std::int64_t pos, std::int64_t count) const;

private:
    std::uint32_t number(std::int64_t pos, int width) const;

    std::string_view block_;
    bool bigEndian_;
};

}  // namespace kavel
