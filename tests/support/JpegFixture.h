#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kavel::test {

// Interleaved 8-bit samples with 1 (grey), 2 (unnamed), 3 (RGB) or 4 (CMYK)
// components per pixel.
struct Samples {
    int width = 0;
    int height = 0;
    int components = 3;
    std::vector<std::uint8_t> bytes;
};

// Smooth gradients, a bright patch near the top-left corner and a little
// noise: compresses like a photograph and shows which way it was turned.
Samples photoLike(int width, int height, int components = 3);
// Every pixel has the same component values.
Samples uniform(int width, int height, const std::vector<std::uint8_t>& value);

struct Segment {
    int marker;           // the byte after 0xFF, e.g. 0xE1 for APP1
    std::string payload;  // without the length field
    bool operator==(const Segment&) const = default;
};

struct JpegOptions {
    int quality = 90;
    std::vector<std::pair<int, int>> sampling;  // (h, v) per component; empty keeps the library's
    bool ycck = false;                          // four components stored as YCCK rather than CMYK
    bool progressive = false;
    bool jfif = true;               // the library's JFIF APP0 segment, where the colour space has one
    std::vector<Segment> segments;  // written in order after the library's own header segments
};

// An ICC profile of `size` bytes (at least its 128-byte header) for pixels
// of `colourSpace` ("RGB ", "CMYK", "GRAY"), its header well formed and its
// other bytes made up, split over `count` ICC_PROFILE APP2 segments as
// cameras and editors store it: "ICC_PROFILE", a zero byte, the sequence
// number from 1, the count, then the segment's share of the profile.
std::vector<Segment> iccProfileSegments(const std::string& colourSpace, std::size_t size, int count);

// A JPEG file made by libjpeg from the samples.
std::string encodeJpeg(const Samples& samples, const JpegOptions& options = {});

struct SegmentAt {
    int marker;
    std::size_t offset;  // where the payload starts in the file
    std::string payload;
};

// Every marker of the file in order, entropy-coded data skipped. Markers that
// carry no length (SOI, EOI) have an empty payload.
std::vector<SegmentAt> listSegments(const std::string& jpeg);

// A progressive JPEG file with `count` more scans before its end: each a
// 14-byte refinement scan of the first component's AC coefficients with no
// real data, as a crafted file would hold thousands of.
std::string withEmptyScans(const std::string& progressiveJpeg, int count);

}  // namespace kavel::test
