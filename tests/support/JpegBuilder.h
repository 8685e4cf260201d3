#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kavel::test {

// Builds a JPEG file from SOI, segments with chosen payloads (the length field
// is computed), raw bytes for damaged layouts, and an encoded image's body.
class JpegBuilder {
public:
    JpegBuilder& Segment(std::uint8_t marker, const std::string& payload);
    JpegBuilder& Raw(const std::string& bytes);
    // The stream of an encoded JPEG from its first segment after SOI and a
    // leading APP0 on: tables, frame, scan, EOI.
    JpegBuilder& Body(const std::string& encodedJpeg);
    std::string Build() const { return "\xFF\xD8" + bytes_; }

private:
    std::string bytes_;
};

struct SegmentView {
    int marker;
    std::string bytes;  // marker, length field and payload
    std::string payload() const { return bytes.substr(4); }
};

// The segments after SOI up to and including SOS, as they stand.
std::vector<SegmentView> SegmentsOf(const std::string& jpeg);

// Everything after SOI and the first `segmentsToSkip` segments; `jpeg` must
// be well formed.
std::string BodyAfter(const std::string& jpeg, std::size_t segmentsToSkip);

// A real baseline JPEG made by libjpeg-turbo (SOI, JFIF APP0, tables, scan).
std::string EncodeJpeg(int width, int height);

// Decodes the whole file; the pixel size, or {-1, -1} when it cannot be decoded.
struct PixelSize {
    int width;
    int height;
    bool operator==(const PixelSize&) const = default;
};
PixelSize DecodeJpeg(const std::string& jpeg);

}  // namespace kavel::test
