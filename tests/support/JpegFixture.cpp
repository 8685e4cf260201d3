/*
 * Makes JPEG files with libjpeg from synthetic pixels, and reads or extends the bytes of finished
 * files. encodeJpeg owns the job and installs the error handler; compress then makes the encoding
 * calls and returns false when the handler jumps back. The error text is taken from the same job
 * before its destructor releases it. listSegments walks a file marker by marker, and
 * withEmptyScans uses it to find the frame header.
 */
#include "support/JpegFixture.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

#include <jpeglib.h>

namespace kavel::test {

namespace {

// libjpeg passes the handler only a pointer to its jpeg_error_mgr. That pointer can be cast back
// to the whole struct because manager is the first member, so it has to stay first.
struct FixtureErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// libjpeg does not expect error_exit to return, and its default version ends the process; the jump
// turns an error into a false result from compress.
[[noreturn]] void failFixture(j_common_ptr info) {
    std::longjmp(reinterpret_cast<FixtureErrors*>(info->err)->jump, 1);
}

// Lives in the caller of compress, so a jump out of libjpeg skips no destructor and cleanup runs
// on success and failure alike. jpeg_mem_dest allocates the buffer with malloc, hence std::free.
struct CompressJob {
    FixtureErrors errors{};
    jpeg_compress_struct info{};
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    ~CompressJob() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
};

J_COLOR_SPACE inputSpace(int components) {
    switch (components) {
        case 1: return JCS_GRAYSCALE;
        case 3: return JCS_RGB;
        case 4: return JCS_CMYK;
        // Two-component samples end up here; libjpeg stores them without colour conversion.
        default: return JCS_UNKNOWN;
    }
}

// Every library call happens here, where nothing needs a destructor when the
// error handler jumps back.
bool compress(CompressJob& job, const Samples& samples, const JpegOptions& options) {
    if (setjmp(job.errors.jump) != 0) return false;
    jpeg_create_compress(&job.info);
    jpeg_mem_dest(&job.info, &job.buffer, &job.size);
    job.info.image_width = static_cast<JDIMENSION>(samples.width);
    job.info.image_height = static_cast<JDIMENSION>(samples.height);
    job.info.input_components = samples.components;
    job.info.in_color_space = inputSpace(samples.components);
    // Reads the input colour space and component count, so those come first; it also resets the
    // encoding parameters, so every option has to follow it.
    jpeg_set_defaults(&job.info);
    if (options.ycck) jpeg_set_colorspace(&job.info, JCS_YCCK);
    jpeg_set_quality(&job.info, options.quality, TRUE);
    // Comes after jpeg_set_colorspace, which would overwrite the sampling factors.
    for (std::size_t i = 0; i < options.sampling.size(); ++i) {
        job.info.comp_info[i].h_samp_factor = options.sampling[i].first;
        job.info.comp_info[i].v_samp_factor = options.sampling[i].second;
    }
    if (options.progressive) jpeg_simple_progression(&job.info);
    if (!options.jfif) job.info.write_JFIF_header = FALSE;
    jpeg_start_compress(&job.info, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline.
    for (const Segment& segment : options.segments)
        jpeg_write_marker(&job.info, segment.marker, reinterpret_cast<const JOCTET*>(segment.payload.data()),
                          static_cast<unsigned int>(segment.payload.size()));
    const std::size_t rowBytes = static_cast<std::size_t>(samples.width) * samples.components;
    while (job.info.next_scanline < job.info.image_height) {
        // The library advances next_scanline itself. The cast is needed because its row type is
        // not const, although the samples are only read.
        JSAMPROW row = const_cast<JSAMPROW>(samples.bytes.data() + job.info.next_scanline * rowBytes);
        jpeg_write_scanlines(&job.info, &row, 1);
    }
    jpeg_finish_compress(&job.info);
    return true;
}

// Clamps before rounding so that the cast cannot wrap: 258.4 becomes 255 rather than 2.
std::uint8_t clampSample(double value) {
    return static_cast<std::uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

}  // namespace

Samples photoLike(int width, int height, int components) {
    Samples samples{width, height, components, {}};
    samples.bytes.reserve(static_cast<std::size_t>(width) * height * components);
    // The fixed seed makes repeated calls with the same arguments return the same samples.
    std::minstd_rand noise(12345);
    std::uniform_real_distribution<double> jitter(-6.0, 6.0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            // At 40x30 this covers x 0 to 9 and y 0 to 8, one corner only, so a turned or mirrored
            // picture can be told apart.
            const bool patch = u < 0.25 && v < 0.3;
            for (int c = 0; c < components; ++c) {
                const double wave = 60.0 * std::sin(6.0 * u + 2.5 * c) * std::cos(4.0 * v - c);
                const double base = 40.0 + 150.0 * u * (c % 2 == 0 ? 1.0 : 0.4) + 90.0 * v * (c == 1 ? 1.0 : 0.3);
                samples.bytes.push_back(clampSample((patch ? 235.0 : base + wave) + jitter(noise)));
            }
        }
    }
    return samples;
}

Samples uniform(int width, int height, const std::vector<std::uint8_t>& value) {
    Samples samples{width, height, static_cast<int>(value.size()), {}};
    for (int i = 0; i < width * height; ++i) samples.bytes.insert(samples.bytes.end(), value.begin(), value.end());
    return samples;
}

std::vector<Segment> iccProfileSegments(const std::string& colourSpace, std::size_t size, int count) {
    std::string profile(std::max<std::size_t>(size, 128), '\0');
    // A running pattern from byte 128 on, which starts with 128 * 7 + 3 = 899, stored as 131.
    for (std::size_t i = 128; i < profile.size(); ++i) profile[i] = static_cast<char>(i * 7 + 3);
    // Writes the profile size big-endian into bytes 0 to 3: 70000 becomes 00 01 11 70.
    for (int shift = 24, i = 0; shift >= 0; shift -= 8, ++i)
        profile[static_cast<std::size_t>(i)] = static_cast<char>(profile.size() >> shift);
    profile.replace(8, 4, std::string("\x04\x30\0\0", 4));  // version 4.3
    profile.replace(12, 4, "mntr");
    // colourSpace must have exactly four characters, or the fields after it would shift.
    profile.replace(16, 4, colourSpace);
    profile.replace(20, 4, "XYZ ");
    profile.replace(36, 4, "acsp");
    std::vector<Segment> segments;
    // Rounded up so that no byte is left over: 1000 bytes over 3 segments give 334, 334 and 332.
    // With the 14 bytes put before it, a share above 65519 bytes is too long for one marker and
    // encoding fails.
    const std::size_t share = (profile.size() + static_cast<std::size_t>(count) - 1) / static_cast<std::size_t>(count);
    for (int i = 0; i < count; ++i) {
        // The explicit length keeps the zero byte at the end of the identifier.
        std::string payload("ICC_PROFILE\0", 12);
        payload += static_cast<char>(i + 1);
        payload += static_cast<char>(count);
        payload += profile.substr(static_cast<std::size_t>(i) * share, share);
        segments.push_back({0xE2, payload});
    }
    return segments;
}

std::string encodeJpeg(const Samples& samples, const JpegOptions& options) {
    CompressJob job;
    // Has to be set before jpeg_create_compress, which can already report errors through it.
    job.info.err = jpeg_std_error(&job.errors.manager);
    job.errors.manager.error_exit = failFixture;
    if (!compress(job, samples, options)) {
        char message[JMSG_LENGTH_MAX];
        job.errors.manager.format_message(reinterpret_cast<j_common_ptr>(&job.info), message);
        throw std::runtime_error(std::string("fixture encoding failed: ") + message);
    }
    return std::string(reinterpret_cast<const char*>(job.buffer), job.size);
}

std::vector<SegmentAt> listSegments(const std::string& jpeg) {
    std::vector<SegmentAt> segments;
    // at() makes a file that ends inside a length field throw instead of being read past its end.
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(jpeg.at(i)); };
    std::size_t pos = 0;
    while (pos + 1 < jpeg.size()) {
        if (byteAt(pos) != 0xFF) throw std::runtime_error("no marker at " + std::to_string(pos));
        const int marker = byteAt(pos + 1);
        if (marker == 0xD8 || marker == 0xD9) {
            segments.push_back({marker, pos + 2, {}});
            pos += 2;
            continue;
        }
        const std::size_t length = byteAt(pos + 2) * 256u + byteAt(pos + 3);
        // The length counts its own two bytes: a segment at 2 with length 16 has its 14 payload
        // bytes from 6 on, and the next marker is at 20.
        segments.push_back({marker, pos + 4, jpeg.substr(pos + 4, length - 2)});
        pos += 2 + length;
        if (marker != 0xDA) continue;
        // Entropy-coded data ends at the first marker that is neither a
        // stuffed zero nor a restart marker.
        while (pos + 1 < jpeg.size()) {
            const int next = byteAt(pos + 1);
            if (byteAt(pos) == 0xFF && next != 0 && (next < 0xD0 || next > 0xD7)) break;
            ++pos;
        }
    }
    return segments;
}

std::string withEmptyScans(const std::string& progressiveJpeg, int count) {
    int firstComponent = -1;
    for (const SegmentAt& segment : listSegments(progressiveJpeg))
        if (segment.marker == 0xC2) firstComponent = static_cast<unsigned char>(segment.payload.at(6));
    if (firstComponent < 0 || !progressiveJpeg.ends_with("\xFF\xD9"))
        throw std::runtime_error("not a progressive JPEG file");
    // One component, its tables 0 and 0, coefficients 1 to 63, bit 1 then 0.
    std::string scan("\xFF\xDA\x00\x08\x01\x00\x00\x01\x3F\x10\x00\x00\x00\x00", 14);
    // Byte 5 names the component, after the marker, the length and the component count.
    scan[5] = static_cast<char>(firstComponent);
    // Drops the two EOI bytes, which go back on after the added scans.
    std::string result = progressiveJpeg.substr(0, progressiveJpeg.size() - 2);
    result.reserve(progressiveJpeg.size() + scan.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) result += scan;
    return result + "\xFF\xD9";
}

}  // namespace kavel::test
