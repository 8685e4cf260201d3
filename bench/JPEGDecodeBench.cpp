/*
 * Times JPEG decoding and a lossless quarter turn through TJPEGImage, beside the same work done by
 * direct TurboJPEG calls. Every benchmark draws on one synthetic photo, encoded on first use and
 * shared for the rest of the process. The TJPEGImage runs copy that image in each iteration, while
 * the TurboJPEG runs take its encoded bytes once before their loop. Each gets its input before
 * timing starts, so the benchmarks can run in any order or alone.
 */
#include <cmath>
#include <cstdint>
#include <sstream>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include "imaging/JPEGImage.h"

namespace {

using kavel::Picture;
using kavel::TJPEGImage;

// Soft colour gradients with sensor-like noise, so the entropy-coded data is
// about as dense as a camera's.
Picture photoLikePicture(int width, int height) {
    Picture picture(width, height);
    // The fixed seed repeats the same noise, so separate runs time the same data.
    std::minstd_rand random(7);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(width);
            const float v = static_cast<float>(y) / static_cast<float>(height);
            const float light = 70.0f * std::sin(9.0f * u + 3.0f * v) * std::cos(5.0f * v);
            const float rgb[3] = {110.0f + 100.0f * u + light, 90.0f + 120.0f * v + 0.6f * light,
                                  160.0f - 90.0f * u * v - 0.4f * light};
            // The clamp comes before the narrowing, since noise can push a channel outside what a
            // byte holds. At x = 0, y = 0 light is 0, so the channels are 110, 90 and 160 before
            // noise.
            for (float channel : rgb)
                *p++ = static_cast<std::uint8_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, channel + noise(random)))));
        }
    }
    return picture;
}

// One 3000 × 2000 file, encoded once and held in memory from then on.
const TJPEGImage& photo() {
    // If the lambda throws, the static stays unset and the next call tries again.
    static const TJPEGImage loaded = [] {
        std::string path = (std::filesystem::temp_directory_path() / "kavel-bench-XXXXXX.jpg").string();
        // mkstemps replaces the six X in place, and 4 is the length of the .jpg suffix it must
        // keep.
        const int fd = mkstemps(path.data(), 4);
        if (fd < 0) throw std::runtime_error("cannot create a temporary file");
        close(fd);
        TJPEGImage encoder;
        encoder.TakePicture(photoLikePicture(3000, 2000));
        encoder.SaveJpegFile(path, kavel::LinkAtTarget::Replace);
        TJPEGImage image;
        image.LoadJpegFile(path);
        std::filesystem::remove(path);
        return image;
    }();
    return loaded;
}

std::string photoBytes() {
    std::ostringstream stream;
    TJPEGImage source = photo();
    source.SaveJpegStream(stream);
    return stream.str();
}

void decode(benchmark::State& state, bool fast) {
    const TJPEGImage& source = photo();
    for (auto _ : state) {
        // The copy is made inside the timed loop, so its cost is part of the result.
        TJPEGImage image = source;
        image.SetFastDecode(fast);
        image.DecodePixels();
        benchmark::DoNotOptimize(image.Pixels().data());
    }
    // Items are pixels, 6,000,000 an iteration, so the reported rate is pixels per second.
    state.SetItemsProcessed(state.iterations() * 3000 * 2000);
}

void BM_FastDecode(benchmark::State& state) { decode(state, true); }
void BM_DefaultDecode(benchmark::State& state) { decode(state, false); }

// The library through its own high-level interface, as the floor to compare
// the two above with.
void turboDecode(benchmark::State& state, int flags) {
    const std::string jpeg = photoBytes();
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        // A fresh buffer each time, as every decode of an image makes a new picture.
        std::vector<unsigned char> rgb(3000u * 2000u * 3u);
        // A pitch of 0 means tightly packed rows, here 9,000 bytes each, so 2000 of them fill the
        // buffer exactly.
        tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), rgb.data(), 3000, 0,
                      2000, TJPF_RGB, flags);
        benchmark::DoNotOptimize(rgb.data());
    }
    tjDestroy(handle);
    state.SetItemsProcessed(state.iterations() * 3000 * 2000);
}

void BM_LibraryFastDecode(benchmark::State& state) { turboDecode(state, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE); }
void BM_LibraryDefaultDecode(benchmark::State& state) { turboDecode(state, 0); }

void BM_RotateRight(benchmark::State& state) {
    const TJPEGImage& source = photo();
    for (auto _ : state) {
        // Rotating one image again and again would turn the previous result, so each iteration
        // starts from the unrotated photo.
        TJPEGImage image = source;
        image.TransformLossless(TJPEGImage::Rotate90Clockwise);
        benchmark::DoNotOptimize(image.Width());
    }
}

void BM_LibraryRotateRight(benchmark::State& state) {
    const std::string jpeg = photoBytes();
    tjhandle handle = tjInitTransform();
    tjtransform transform{};
    transform.op = TJXOP_ROT90;
    transform.options = TJXOPT_TRIM;
    for (auto _ : state) {
        // A null pointer makes tjTransform allocate the output itself, which is why each iteration
        // ends with tjFree.
        unsigned char* output = nullptr;
        unsigned long size = 0;
        tjTransform(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), 1, &output, &size,
                    &transform, 0);
        tjFree(output);
    }
    tjDestroy(handle);
}

BENCHMARK(BM_FastDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryFastDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryDefaultDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotateRight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryRotateRight)->Unit(benchmark::kMillisecond);

}  // namespace
