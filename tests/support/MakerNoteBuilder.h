#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kavel::test {

// Builds a maker note: a header, one directory, and the values longer than
// four bytes after it. A value at note byte p (counted from 0) is given the
// offset p + offsetShift, so the shift says what the offsets count from: the
// note's own TIFF header, the note's start, or the Exif block's TIFF header
// (then it is the note's TIFF offset in the block).
class MakerNoteBuilder {
public:
    explicit MakerNoteBuilder(bool bigEndian) : bigEndian_(bigEndian) {}

    MakerNoteBuilder& Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::string value);
    MakerNoteBuilder& Ascii(std::uint16_t tag, const std::string& text);  // count includes the zero byte
    MakerNoteBuilder& Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values);
    MakerNoteBuilder& Rationals(std::uint16_t tag, const std::vector<std::uint32_t>& terms);  // n, d, n, d, ...
    MakerNoteBuilder& Undefined(std::uint16_t tag, const std::string& bytes);

    std::string Build(const std::string& header, std::int64_t offsetShift) const;

    std::string U16(std::uint16_t value) const;
    std::string U32(std::uint32_t value) const;

private:
    struct Item {
        std::uint16_t tag, type;
        std::uint32_t count;
        std::string value;
    };
    bool bigEndian_;
    std::vector<Item> items_;
};

// What a camera's Exif block around a maker note says.
struct MakerNoteCamera {
    bool bigEndian = false;
    std::string make;
    std::string model = "Camera";
    std::string exifVersion = "0220";  // empty: no ExifVersion entry
};

// An Exif APP1 payload: IFD0 with Make and Model, an Exif directory with
// ExifVersion, the MakerNote and a UserComment after it. `note` is given the
// note's TIFF offset in the block and returns the note; its size must not
// depend on that offset.
std::string MakerNoteExif(const MakerNoteCamera& camera, const std::function<std::string(std::uint32_t)>& note);

}  // namespace kavel::test
