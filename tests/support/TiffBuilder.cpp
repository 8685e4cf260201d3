/*
 * Collects directory entries in memory and works out the byte layout on demand. The layout is an
 * 8-byte header, then the directories, each with a 2-byte count, 12 bytes per entry and a 4-byte
 * end, then the long values in entry order. Build and ValueOffset walk the entries in the same
 * order and must be changed together. Adding an entry moves what lies behind it, so offsets are to
 * be asked for once everything is added.
 */
#include "support/TiffBuilder.h"

#include <stdexcept>

namespace kavel::test {

TiffBuilder::TiffBuilder(bool bigEndian) : bigEndian_(bigEndian), dirs_(1) {}

int TiffBuilder::AddDirectory() {
    dirs_.emplace_back();
    return static_cast<int>(dirs_.size()) - 1;
}

TiffBuilder& TiffBuilder::Entry(int dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                std::string value) {
    // The -1 marks a plain value; Link overwrites it. An unknown directory index makes at() throw.
    dirs_.at(static_cast<std::size_t>(dir)).push_back({tag, type, count, std::move(value), -1});
    return *this;
}

TiffBuilder& TiffBuilder::Ascii(int dir, std::uint16_t tag, const std::string& text) {
    // "abc" has count 4 and fits into the entry; "abcd" has count 5 and goes to the value area.
    return Entry(dir, tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0');
}

TiffBuilder& TiffBuilder::Short(int dir, std::uint16_t tag, std::uint16_t value) {
    return Entry(dir, tag, 3, 1, U16(value));
}

TiffBuilder& TiffBuilder::Long(int dir, std::uint16_t tag, std::uint32_t value) {
    return Entry(dir, tag, 4, 1, U32(value));
}

TiffBuilder& TiffBuilder::Rational(int dir, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator) {
    return Entry(dir, tag, 5, 1, U32(numerator) + U32(denominator));
}

TiffBuilder& TiffBuilder::Undefined(int dir, std::uint16_t tag, const std::string& bytes) {
    return Entry(dir, tag, 7, static_cast<std::uint32_t>(bytes.size()), bytes);
}

TiffBuilder& TiffBuilder::Link(int dir, std::uint16_t tag, int target) {
    // The target's offset can still change while entries are added, so a four-byte zero holds the
    // place and Build writes the real offset.
    Entry(dir, tag, 4, 1, U32(0));
    dirs_.at(static_cast<std::size_t>(dir)).back().link = target;
    return *this;
}

std::string TiffBuilder::U16(std::uint16_t value) const {
    const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    return bigEndian_ ? std::string{high, low} : std::string{low, high};
}

std::string TiffBuilder::U32(std::uint32_t value) const {
    const std::string high = U16(static_cast<std::uint16_t>(value >> 16));
    const std::string low = U16(static_cast<std::uint16_t>(value & 0xFFFF));
    // 0x01020304 becomes 01 02 03 04 in big-endian order and 04 03 02 01 in little-endian order.
    return bigEndian_ ? high + low : low + high;
}

std::uint32_t TiffBuilder::DirectoryOffset(int dir) const {
    std::uint32_t offset = 8;
    // With three entries in directory 0, directory 1 starts at 8 + 2 + 36 + 4 = 50.
    for (int i = 0; i < dir; ++i) offset += static_cast<std::uint32_t>(2 + 12 * dirs_[static_cast<std::size_t>(i)].size() + 4);
    return offset;
}

// An index one past the last directory gives the end of them all.
std::uint32_t TiffBuilder::dataAreaStart() const { return DirectoryOffset(static_cast<int>(dirs_.size())); }

// Finds the first entry with the tag, so a later duplicate in the same directory cannot be asked
// for. `index` may be null.
std::uint32_t TiffBuilder::entryOffset(int dir, std::uint16_t tag, int* index) const {
    const auto& items = dirs_.at(static_cast<std::size_t>(dir));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].tag == tag) {
            if (index) *index = static_cast<int>(i);
            return DirectoryOffset(dir) + 2 + static_cast<std::uint32_t>(12 * i);
        }
    }
    throw std::invalid_argument("no such entry");
}

// The value field follows the tag (2 bytes), type (2) and count (4).
std::uint32_t TiffBuilder::FieldOffset(int dir, std::uint16_t tag) const { return entryOffset(dir, tag, nullptr) + 8; }

std::uint32_t TiffBuilder::ValueOffset(int dir, std::uint16_t tag) const {
    int index = 0;
    const std::uint32_t field = entryOffset(dir, tag, &index) + 8;
    std::uint32_t data = dataAreaStart();
    for (std::size_t d = 0; d < dirs_.size(); ++d) {
        for (std::size_t i = 0; i < dirs_[d].size(); ++i) {
            const Item& item = dirs_[d][i];
            const bool outside = item.value.size() > 4;
            // By now `data` has moved past the outside values of all earlier entries, those of
            // earlier directories included.
            if (static_cast<int>(d) == dir && static_cast<int>(i) == index) return outside ? data : field;
            if (outside) data += static_cast<std::uint32_t>(item.value.size());
        }
    }
    return field;
}

std::string TiffBuilder::Build() const {
    std::string tiff = bigEndian_ ? "MM" : "II";
    tiff += U16(42) + U32(8);
    std::string data;
    std::uint32_t dataOffset = dataAreaStart();
    for (const auto& items : dirs_) {
        // Entries are written in the order they were added; nothing sorts them by tag.
        tiff += U16(static_cast<std::uint16_t>(items.size()));
        for (const Item& item : items) {
            std::string value = item.link >= 0 ? U32(DirectoryOffset(item.link)) : item.value;
            tiff += U16(item.tag) + U16(item.type) + U32(item.count);
            if (value.size() > 4) {
                tiff += U32(dataOffset);
                data += value;
                dataOffset += static_cast<std::uint32_t>(value.size());
            } else {
                // Short values sit at the start of the field in both byte orders, so a big-endian
                // SHORT 1 is written as 00 01 00 00.
                tiff += value + std::string(4 - value.size(), '\0');
            }
        }
        // No directory follows in the chain; the added ones are reached through Link entries.
        tiff += U32(0);
    }
    return tiff + data;
}

// The length is given because a plain conversion of the literal would stop at its first zero byte.
std::string ExifPayload(const std::string& tiff) { return std::string("Exif\0\0", 6) + tiff; }

}  // namespace kavel::test
