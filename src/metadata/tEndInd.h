#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "metadata/ByteReader.h"

namespace kavel {

// Byte order and block shared by the segment container and the Exif reader.
// Positions are 1-based indexes into Buffer. Buffer is a view: it refers to
// bytes owned elsewhere (the container's Exif segment), which stay in place
// while it is set.
class tEndInd {
public:
    bool IsBigEndian = false;
    std::string_view Buffer;

    std::uint16_t ReadU16(std::int64_t pos) const { return reader().u16(pos); }
    std::int32_t ReadU32(std::int64_t pos) const { return static_cast<std::int32_t>(reader().u32(pos)); }

    // Store a number into bytes pos.. of `block` in this byte order; false,
    // with nothing written, when those bytes are not all inside the block.
    bool WriteU16(std::string& block, std::int64_t pos, std::uint16_t value) const;
    bool WriteU32(std::string& block, std::int64_t pos, std::uint32_t value) const;

protected:
    ByteReader reader() const { return ByteReader(Buffer, IsBigEndian); }
};

}  // namespace kavel
