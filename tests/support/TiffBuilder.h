#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavel::test {

// Builds a TIFF structure (header, directories, value area) in either byte
// order. Directory 0 is IFD0; directories are laid out one after the other
// behind the header, in the order they were added, and values longer than
// four bytes follow all directories. Offsets are TIFF offsets (0 = header).
class TiffBuilder {
public:
    explicit TiffBuilder(bool bigEndian);

    int AddDirectory();

    // `value` holds the value bytes in this byte order; the count is written
    // as given, so it may disagree with them.
    TiffBuilder& Entry(int dir, std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::string value);
    TiffBuilder& Ascii(int dir, std::uint16_t tag, const std::string& text);  // count includes the zero byte
    TiffBuilder& Short(int dir, std::uint16_t tag, std::uint16_t value);
    TiffBuilder& Long(int dir, std::uint16_t tag, std::uint32_t value);
    TiffBuilder& Rational(int dir, std::uint16_t tag, std::uint32_t numerator, std::uint32_t denominator);
    TiffBuilder& Undefined(int dir, std::uint16_t tag, const std::string& bytes);
    // A LONG entry holding the offset of directory `target`.
    TiffBuilder& Link(int dir, std::uint16_t tag, int target);

    std::string Build() const;

    std::uint32_t DirectoryOffset(int dir) const;
    // Offset of the value of the entry with that tag (inline or in the value area).
    std::uint32_t ValueOffset(int dir, std::uint16_t tag) const;
    // Offset of the entry's 4-byte value field.
    std::uint32_t FieldOffset(int dir, std::uint16_t tag) const;

    std::string U16(std::uint16_t value) const;
    std::string U32(std::uint32_t value) const;

private:
    struct Item {
        std::uint16_t tag;
        std::uint16_t type;
        std::uint32_t count;
        std::string value;
        int link;  // directory index, or -1
    };
    std::uint32_t dataAreaStart() const;
    std::uint32_t entryOffset(int dir, std::uint16_t tag, int* index) const;

    bool bigEndian_;
    std::vector<std::vector<Item>> dirs_;
};

// Exif APP1 payload: "Exif", two zero bytes, the TIFF structure. A TIFF
// offset X is then at 1-based position X + 9 of the segment's bytes
// (length field included), as the reader counts.
std::string ExifPayload(const std::string& tiff);
constexpr int SegmentPosition(std::uint32_t tiffOffset) { return static_cast<int>(tiffOffset) + 9; }

}  // namespace kavel::test
