/*
 * Writes 16-bit and 32-bit numbers into a caller's block in the object's byte order, both through
 * one bounds-checked helper; Buffer plays no part.
 */
#include "metadata/tEndInd.h"

namespace kavel {

namespace {

bool storeNumber(std::string& block, std::int64_t pos, std::uint32_t value, int width, bool bigEndian) {
    if (!ByteReader(block, bigEndian).contains(pos, width)) return false;
    for (int i = 0; i < width; ++i) {
        // Big-endian puts the highest byte first: 0x1234 at width 2 takes shift 8, then 0, storing
        // 0x12, 0x34.
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        block[static_cast<std::size_t>(pos - 1 + i)] = static_cast<char>((value >> shift) & 0xFF);
    }
    return true;
}

}  // namespace

bool tEndInd::WriteU16(std::string& block, std::int64_t pos, std::uint16_t value) const {
    return storeNumber(block, pos, value, 2, IsBigEndian);
}

bool tEndInd::WriteU32(std::string& block, std::int64_t pos, std::uint32_t value) const {
    return storeNumber(block, pos, value, 4, IsBigEndian);
}

}  // namespace kavel
