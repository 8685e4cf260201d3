/*
 * Encodes one tag directory in either byte order, with its long values behind it, and wraps it in
 * an Exif block. The typed methods turn their values into bytes and pass them to Entry, which
 * keeps them in call order until Build lays them out. MakerNoteExif builds the block twice, since
 * a note may need its own position and that is known only after a first layout.
 */
#include "support/MakerNoteBuilder.h"

#include "support/TiffBuilder.h"

namespace kavel::test {

// value must already be in the note's byte order, because Build copies it unchanged; count is
// written as given.
MakerNoteBuilder& MakerNoteBuilder::Entry(std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                                          std::string value) {
    items_.push_back({tag, type, count, std::move(value)});
    return *this;
}

MakerNoteBuilder& MakerNoteBuilder::Ascii(std::uint16_t tag, const std::string& text) {
    return Entry(tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0');
}

MakerNoteBuilder& MakerNoteBuilder::Shorts(std::uint16_t tag, const std::vector<std::uint16_t>& values) {
    std::string value;
    for (const std::uint16_t v : values) value += U16(v);
    return Entry(tag, 3, static_cast<std::uint32_t>(values.size()), value);
}

MakerNoteBuilder& MakerNoteBuilder::Rationals(std::uint16_t tag, const std::vector<std::uint32_t>& terms) {
    std::string value;
    for (const std::uint32_t term : terms) value += U32(term);
    // Two terms make one rational: {1, 250} gives count 1 and eight bytes.
    return Entry(tag, 5, static_cast<std::uint32_t>(terms.size() / 2), value);
}

MakerNoteBuilder& MakerNoteBuilder::Undefined(std::uint16_t tag, const std::string& bytes) {
    return Entry(tag, 7, static_cast<std::uint32_t>(bytes.size()), bytes);
}

std::string MakerNoteBuilder::U16(std::uint16_t value) const {
    const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    return bigEndian_ ? std::string{high, low} : std::string{low, high};
}

std::string MakerNoteBuilder::U32(std::uint32_t value) const {
    const std::string high = U16(static_cast<std::uint16_t>(value >> 16));
    const std::string low = U16(static_cast<std::uint16_t>(value & 0xFFFF));
    // 0x12345678 becomes 12 34 56 78 in big-endian order and 78 56 34 12 in little-endian.
    return bigEndian_ ? high + low : low + high;
}

std::string MakerNoteBuilder::Build(const std::string& header, std::int64_t offsetShift) const {
    std::string note = header + U16(static_cast<std::uint16_t>(items_.size()));
    std::string data;
    // Values start after the header, the two-byte entry count, twelve bytes per entry and the
    // four-byte link: a 10-byte header and 2 entries give 10 + 2 + 24 + 4 = 40.
    std::int64_t dataAt = static_cast<std::int64_t>(header.size() + 2 + 12 * items_.size() + 4);
    for (const Item& item : items_) {
        note += U16(item.tag) + U16(item.type) + U32(item.count);
        // Up to four bytes fit in the entry itself, padded with zeros at the end in both byte
        // orders.
        if (item.value.size() > 4) {
            note += U32(static_cast<std::uint32_t>(dataAt + offsetShift));
            data += item.value;
            dataAt += static_cast<std::int64_t>(item.value.size());
        } else {
            note += item.value + std::string(4 - item.value.size(), '\0');
        }
    }
    return note + U32(0) + data;
}

std::string MakerNoteExif(const MakerNoteCamera& camera, const std::function<std::string(std::uint32_t)>& note) {
    const auto build = [&](std::uint32_t noteOffset, std::uint32_t* offsetFound) {
        TiffBuilder tiff(camera.bigEndian);
        const int exif = tiff.AddDirectory();
        tiff.Ascii(0, 0x010F, camera.make).Ascii(0, 0x0110, camera.model).Link(0, 0x8769, exif);
        if (!camera.exifVersion.empty()) tiff.Undefined(exif, 0x9000, camera.exifVersion);
        tiff.Undefined(exif, 0x927C, note(noteOffset));
        tiff.Undefined(exif, 0x9286, std::string("ASCII\0\0\0after the note\0", 23));
        if (offsetFound) *offsetFound = tiff.ValueOffset(exif, 0x927C);
        return tiff.Build();
    };
    std::uint32_t noteOffset = 0;
    // Only the offset is kept from this pass.
    build(0, &noteOffset);
    return ExifPayload(build(noteOffset, nullptr));
}

}  // namespace kavel::test
