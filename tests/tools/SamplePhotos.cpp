// Writes a folder of sample photographs for trying Kavel out: painted
// landscapes at different times of day, each with the Exif block a camera
// writes (make, model, shot date, exposure, focal length, pixel size) and most
// with a comment.
//
//   kavel_sample_photos DIRECTORY
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "support/JpegFixture.h"
#include "support/TiffBuilder.h"

namespace {

using kavel::test::Samples;
using kavel::test::Segment;

// Channels run from 0 to 1 and become bytes only at the end of paint.
struct Rgb {
    float r, g, b;
};

// Blends linearly: t = 0 gives a, t = 1 gives b. t is not clamped here, so callers keep it in that
// range.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Positions are fractions of the picture with y growing downwards: sunX of the width, sunY and
// sunRadius of the height. The seed shapes the ridge, starts the grain and sets several Exif
// values.
struct Scene {
    const char* fileName;
    int width, height;
    Rgb skyTop, skyHorizon, sun, mountain, water;
    float sunX, sunY, sunRadius;
    float horizon;  // fraction of the height
    unsigned seed;
    const char* shotDate;
    const char* comment;
};

// Seeds start at 1 because exifFor uses 50 times the seed as a denominator. An empty comment means
// that the photo gets no comment segment.
const Scene scenes[] = {
    {"IMG_0101.JPG", 1600, 1067, {0.16f, 0.20f, 0.45f}, {0.98f, 0.62f, 0.35f}, {1.0f, 0.90f, 0.65f},
     {0.22f, 0.17f, 0.25f}, {0.20f, 0.22f, 0.38f}, 0.30f, 0.56f, 0.06f, 0.64f, 1, "2026:07:14 05:48:12",
     "Harbour at dawn"},
    {"IMG_0102.JPG", 1600, 1067, {0.20f, 0.45f, 0.85f}, {0.70f, 0.85f, 0.98f}, {1.0f, 1.0f, 0.92f},
     {0.25f, 0.42f, 0.30f}, {0.12f, 0.38f, 0.55f}, 0.72f, 0.16f, 0.05f, 0.70f, 2, "2026:07:14 11:03:40",
     "Green hills at noon"},
    {"IMG_0103.JPG", 1067, 1600, {0.10f, 0.32f, 0.75f}, {0.75f, 0.88f, 0.98f}, {1.0f, 1.0f, 0.95f},
     {0.45f, 0.40f, 0.38f}, {0.10f, 0.30f, 0.45f}, 0.50f, 0.12f, 0.06f, 0.55f, 3, "2026:07:15 09:27:05",
     "The north face <b>before</b> the climb & \"summit\" day"},
    {"IMG_0104.JPG", 1600, 1067, {0.28f, 0.10f, 0.35f}, {1.0f, 0.45f, 0.20f}, {1.0f, 0.78f, 0.40f},
     {0.12f, 0.06f, 0.12f}, {0.30f, 0.12f, 0.20f}, 0.55f, 0.60f, 0.09f, 0.66f, 4, "2026:07:15 21:14:51",
     "Sunset over the bay"},
    {"IMG_0105.JPG", 1600, 1067, {0.02f, 0.03f, 0.10f}, {0.10f, 0.14f, 0.30f}, {0.92f, 0.94f, 1.0f},
     {0.03f, 0.04f, 0.07f}, {0.04f, 0.06f, 0.14f}, 0.78f, 0.22f, 0.04f, 0.68f, 5, "2026:07:15 23:40:00",
     "Moonrise"},
    {"IMG_0106.JPG", 1600, 1067, {0.55f, 0.62f, 0.70f}, {0.86f, 0.88f, 0.90f}, {0.95f, 0.95f, 0.93f},
     {0.40f, 0.45f, 0.48f}, {0.42f, 0.48f, 0.52f}, 0.40f, 0.30f, 0.03f, 0.60f, 6, "2026:07:16 14:22:33", ""},
    {"IMG_0107.JPG", 1067, 1600, {0.30f, 0.55f, 0.90f}, {0.95f, 0.80f, 0.60f}, {1.0f, 0.95f, 0.80f},
     {0.35f, 0.25f, 0.20f}, {0.15f, 0.35f, 0.50f}, 0.35f, 0.40f, 0.07f, 0.72f, 7, "2026:07:16 18:05:19",
     "Red cliffs, late afternoon"},
    {"IMG_0108.JPG", 1600, 1067, {0.45f, 0.70f, 0.95f}, {0.90f, 0.95f, 1.0f}, {1.0f, 1.0f, 1.0f},
     {0.85f, 0.88f, 0.95f}, {0.25f, 0.45f, 0.65f}, 0.20f, 0.18f, 0.04f, 0.58f, 8, "2026:07:17 10:41:02",
     "Snow on the ridge"},
};

// Height of the mountain ridge above the horizon, as a fraction of the height.
float ridge(float x, unsigned seed) {
    const float s = static_cast<float>(seed);
    // The three waves add up to at most 0.125 either way, so the result stays between 0.055 and
    // 0.305. It is thus above zero, which paint needs for a division, and below the smallest
    // horizon in the table, 0.55, so the ridge stays inside the picture.
    return 0.18f + 0.07f * std::sin(x * 6.1f + s) + 0.04f * std::sin(x * 17.3f + 2.0f * s) +
           0.015f * std::sin(x * 53.0f + 3.0f * s);
}

Rgb skyAt(const Scene& scene, float x, float y) {
    // The exponent keeps the upper colour dominant for longer: halfway down to the horizon the
    // blend is about 0.33 instead of 0.5.
    Rgb sky = mix(scene.skyTop, scene.skyHorizon, std::pow(std::clamp(y / scene.horizon, 0.0f, 1.0f), 1.6f));
    const float aspect = static_cast<float>(scene.width) / static_cast<float>(scene.height);
    // Scaling by the aspect ratio, about 1.5 for 1600 by 1067, measures both distances in picture
    // heights; without it the sun would be an ellipse.
    const float dx = (x - scene.sunX) * aspect;
    const float dy = y - scene.sunY;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // The glow is 0.55 at the sun's centre and about 0.30 at a tenth of the height away.
    const float glow = std::exp(-distance * 6.0f) * 0.55f;
    sky = mix(sky, scene.sun, std::min(glow, 1.0f));
    // The factor 200 spreads the edge of the disc over 0.005 of the height, some five pixels at
    // 1067, instead of a hard step.
    if (distance < scene.sunRadius) sky = mix(sky, scene.sun, std::clamp((scene.sunRadius - distance) * 200.0f, 0.0f, 1.0f));
    return sky;
}

Samples paint(const Scene& scene) {
    Samples samples;
    samples.width = scene.width;
    samples.height = scene.height;
    samples.components = 3;
    // Three bytes per pixel, rows without padding, as the index in the loop expects. The cast
    // comes first so that the product is computed in size_t.
    samples.bytes.resize(static_cast<std::size_t>(scene.width) * scene.height * 3);
    // A fixed seed makes the generator start the same sequence for a scene at every run.
    std::mt19937 random(scene.seed);
    std::normal_distribution<float> grain(0.0f, 0.012f);
    for (int row = 0; row < scene.height; ++row) {
        // Half a pixel is added to sample at pixel centres.
        const float y = (static_cast<float>(row) + 0.5f) / static_cast<float>(scene.height);
        for (int column = 0; column < scene.width; ++column) {
            const float x = (static_cast<float>(column) + 0.5f) / static_cast<float>(scene.width);
            // The ridge height is subtracted because y grows downwards.
            const float top = scene.horizon - ridge(x, scene.seed);
            Rgb colour;
            if (y < top) {
                colour = skyAt(scene, x, y);
            } else if (y < scene.horizon) {
                // Goes from 0 at the ridge to 1 at the horizon. The foot of the mountain takes on
                // up to 0.6 * 0.35 = 0.21 of the horizon colour, like haze.
                const float depth = (y - top) / (scene.horizon - top);
                colour = mix(scene.mountain, mix(scene.mountain, scene.skyHorizon, 0.35f), depth * 0.6f);
            } else {
                // Mirrors the row at the horizon: with the horizon at 0.64, row 0.74 shows what is
                // at 0.54.
                const float mirrored = 2.0f * scene.horizon - y;
                const float ripple = 0.006f * std::sin(y * 900.0f + x * 40.0f);
                // Repeats the test against the ridge used above the water, so that the reflection
                // has the same outline. The ripple moves only x, by up to 0.006 of the width, or
                // about ten pixels at 1600.
                const Rgb reflection = mirrored < scene.horizon - ridge(x + ripple, scene.seed)
                                           ? skyAt(scene, x + ripple, mirrored)
                                           : scene.mountain;
                // The water's own colour gains weight towards the viewer: 0.45 at the horizon and
                // about 0.59 at the bottom edge when the horizon is at 0.64.
                colour = mix(reflection, scene.water, 0.45f + 0.4f * (y - scene.horizon));
            }
            std::uint8_t* pixel = &samples.bytes[(static_cast<std::size_t>(row) * scene.width + column) * 3];
            const float channels[3] = {colour.r, colour.g, colour.b};
            // Each channel draws its own grain. Clamping comes after the grain, since a value
            // outside 0 to 1 would not fit the byte; adding 0.5 rounds, and 1.0 gives 255.5, cut
            // to 255.
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<std::uint8_t>(std::clamp(channels[c] + grain(random), 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return samples;
}

// Derives the camera settings from the seed so that the photos differ: seed 4 gives the rationals
// 1/200, 100/10 and 280/10 and the shorts 400 and 42.
std::string exifFor(const Scene& scene) {
    kavel::test::TiffBuilder tiff(false);
    // Directory 0 is IFD0, there from the start.
    const int ifd0 = 0;
    // The directory has to exist before entries can go into it; Link needs only its index, as the
    // offset is filled in by Build.
    const int exif = tiff.AddDirectory();
    tiff.Ascii(ifd0, 0x010F, "Kavel Camera Works")
        .Ascii(ifd0, 0x0110, "KX-1 Landscape")
        .Ascii(ifd0, 0x0132, scene.shotDate)
        .Link(ifd0, 0x8769, exif)
        .Rational(exif, 0x829A, 1, 50u * scene.seed)
        .Rational(exif, 0x829D, 40 + 15 * scene.seed, 10)
        .Short(exif, 0x8827, static_cast<std::uint16_t>(100 * scene.seed))
        .Ascii(exif, 0x9003, scene.shotDate)
        .Ascii(exif, 0x9004, scene.shotDate)
        .Rational(exif, 0x920A, 120 + 40 * scene.seed, 10)
        .Long(exif, 0xA002, static_cast<std::uint32_t>(scene.width))
        .Long(exif, 0xA003, static_cast<std::uint32_t>(scene.height))
        .Short(exif, 0xA405, static_cast<std::uint16_t>(18 + 6 * scene.seed));
    return kavel::test::ExifPayload(tiff.Build());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kavel_sample_photos DIRECTORY\n";
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    // An existing directory is accepted, and files in it with the sample names are overwritten.
    std::filesystem::create_directories(directory);
    for (const Scene& scene : scenes) {
        kavel::test::JpegOptions options;
        options.quality = 88;
        // 0xE1 is the APP1 marker, which carries Exif data, and 0xFE below is the JPEG comment
        // marker.
        options.segments.push_back(Segment{0xE1, exifFor(scene)});
        if (*scene.comment) options.segments.push_back(Segment{0xFE, scene.comment});
        const std::string jpeg = kavel::test::encodeJpeg(paint(scene), options);
        std::ofstream out(directory / scene.fileName, std::ios::binary | std::ios::trunc);
        out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
        // The first failure ends the run with status 1 and leaves the photos already written in
        // place; wrong usage gives 2.
        if (!out) {
            std::cerr << "kavel_sample_photos: cannot write " << (directory / scene.fileName).string() << "\n";
            return 1;
        }
    }
    std::cout << "wrote " << std::size(scenes) << " photos to " << directory.string() << "\n";
    return 0;
}
