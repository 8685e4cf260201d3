// The input format of the maker-note fuzz target, shared with the seed
// generator: a camera chosen by the first byte, flags, the note's position
// in the Exif segment, the segment's length, then the segment and the note.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace kavel::fuzz {

struct MakerNoteCase {
    std::string make;
    std::string model;
    std::string exifVersion;
    bool bigEndian = false;
    bool fromTiff = false;
    std::int32_t notePos = 0;
    std::string segment;
    std::string note;
};

inline constexpr const char* kMakes[] = {
    "NIKON CORPORATION", "OLYMPUS OPTICAL CO.,LTD", "CASIO COMPUTER CO.,LTD.", "FUJIFILM", "Canon",
    "SEIKO EPSON CORP.", "SANYO Electric Co.,Ltd.", "Minolta Co., Ltd.", "PENTAX",
};
inline constexpr const char* kModels[] = {"NIKON D1", "E990", "D100", "Camera"};
inline constexpr const char* kVersions[] = {"0220", "0210", "", "0100"};

inline constexpr std::size_t kHeaderLength = 6;

inline std::optional<MakerNoteCase> DecodeMakerNoteCase(std::string_view input) {
    if (input.size() < kHeaderLength) return std::nullopt;
    const auto byte = [input](std::size_t i) { return static_cast<std::uint8_t>(input[i]); };
    MakerNoteCase c;
    c.make = kMakes[byte(0) % std::size(kMakes)];
    const std::uint8_t flags = byte(1);
    c.bigEndian = flags & 1;
    c.fromTiff = flags & 2;
    c.exifVersion = kVersions[(flags >> 2) % std::size(kVersions)];
    c.model = kModels[(flags >> 4) % std::size(kModels)];
    c.notePos = static_cast<std::int16_t>(byte(2) << 8 | byte(3));
    const std::size_t segmentLength = std::min<std::size_t>(byte(4) << 8 | byte(5), input.size() - kHeaderLength);
    c.segment = std::string(input.substr(kHeaderLength, segmentLength));
    c.note = std::string(input.substr(kHeaderLength + segmentLength));
    return c;
}

// The input that decodes to the given choices; `make`, `model` and `version`
// index the tables above.
inline std::string EncodeMakerNoteCase(std::size_t make, std::size_t model, std::size_t version, bool bigEndian,
                                       bool fromTiff, std::int16_t notePos, const std::string& segment,
                                       const std::string& note) {
    std::string input;
    input += static_cast<char>(make);
    input += static_cast<char>((bigEndian ? 1 : 0) | (fromTiff ? 2 : 0) | version << 2 | model << 4);
    input += static_cast<char>(static_cast<std::uint16_t>(notePos) >> 8);
    input += static_cast<char>(notePos & 0xFF);
    input += static_cast<char>(segment.size() >> 8);
    input += static_cast<char>(segment.size() & 0xFF);
    return input + segment + note;
}

}  // namespace kavel::fuzz
