/*
 * Assembles JPEG files from chosen segments, takes them apart again and decodes them. Splitting
 * and skipping share one helper that measures a segment, so both step from marker to marker in the
 * same way. Neither looks past a scan header for further markers.
 */
#include "support/JpegBuilder.h"

#include <stdexcept>

#include <turbojpeg.h>

#include "support/JpegFixture.h"

namespace kavel::test {

namespace {

int byteAt(const std::string& s, std::size_t i) { return static_cast<unsigned char>(s[i]); }

// The length field is big-endian and counts itself but not the marker: FF E0 00 10 gives 2 + 16 =
// 18, the distance to the next marker.
std::size_t segmentLength(const std::string& jpeg, std::size_t p) {
    return 2 + static_cast<std::size_t>(byteAt(jpeg, p + 2) * 256 + byteAt(jpeg, p + 3));
}

}  // namespace

JpegBuilder& JpegBuilder::Segment(std::uint8_t marker, const std::string& payload) {
    const std::size_t length = payload.size() + 2;
    // The length includes its own two bytes, so the longest payload is 65533 bytes.
    if (length > 0xFFFF) throw std::invalid_argument("segment payload too long");
    bytes_ += {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    bytes_ += payload;
    return *this;
}

JpegBuilder& JpegBuilder::Raw(const std::string& bytes) {
    bytes_ += bytes;
    return *this;
}

JpegBuilder& JpegBuilder::Body(const std::string& encodedJpeg) {
    // Bytes 0 to 2 are SOI and the 0xFF of the first marker, so byte 3 holds that marker's code.
    const bool app0 = byteAt(encodedJpeg, 3) == 0xE0;
    bytes_ += BodyAfter(encodedJpeg, app0 ? 1 : 0);
    return *this;
}

std::vector<SegmentView> SegmentsOf(const std::string& jpeg) {
    std::vector<SegmentView> segments;
    std::size_t p = 2;
    while (p + 4 <= jpeg.size() && byteAt(jpeg, p) == 0xFF) {
        const int marker = byteAt(jpeg, p + 1);
        const std::size_t length = segmentLength(jpeg, p);
        // substr stops at the end of the string, so a cut-off last segment comes back shorter than
        // its length field says.
        segments.push_back({marker, jpeg.substr(p, length)});
        if (marker == 0xDA) break;
        p += length;
    }
    return segments;
}

std::string BodyAfter(const std::string& jpeg, std::size_t segmentsToSkip) {
    std::size_t p = 2;
    for (std::size_t i = 0; i < segmentsToSkip; ++i) p += segmentLength(jpeg, p);
    return jpeg.substr(p);
}

std::string EncodeJpeg(int width, int height) { return encodeJpeg(photoLike(width, height)); }

PixelSize DecodeJpeg(const std::string& jpeg) {
    tjhandle handle = tjInitDecompress();
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    PixelSize size{-1, -1};
    if (tjDecompressHeader3(handle, data, jpeg.size(), &width, &height, &subsampling, &colourspace) == 0) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
        // tjDecompress2 reports warnings as failure too, so damaged data can yield {-1, -1} even
        // if some pixels were decoded.
        if (tjDecompress2(handle, data, jpeg.size(), pixels.data(), width, 0, height, TJPF_RGB, 0) == 0)
            size = {width, height};
    }
    tjDestroy(handle);
    return size;
}

}  // namespace kavel::test
