/*
 * Times resampling of whole pictures with Lanczos3, and separately the building of one axis's
 * weight table for a range of filters. The resampling runs share generated sources, kept by size
 * for the life of the process, and write into one destination per run. Generating and allocating
 * these pictures happens before the timed loop.
 */
#include "imaging/FilterTable.h"
#include "imaging/Resampler.h"
#include "imaging/WeightTable.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>

namespace {

// Smooth colour gradients with a little grain, the way a photograph looks to
// a resampling filter: mostly low frequencies, noise in every channel.
kavel::Picture photoLikePicture(int width, int height) {
    kavel::Picture picture(width, height);
    std::mt19937 random(20240601);
    std::normal_distribution<float> grain(0.0f, 6.0f);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const float u = static_cast<float>(x) / width;
            const float v = static_cast<float>(y) / height;
            // At x = 0, y = 0 the bases are 120, 190 and about 133.6; grain is added per channel,
            // and the cast below drops the fraction.
            const float base[3] = {120 + 90 * std::sin(3.1f * u + 1.3f * v), 110 + 80 * std::cos(2.3f * v - 1.7f * u),
                                   100 + 70 * std::sin(5.0f * u * v + 0.5f)};
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(base[c] + grain(random), 0.0f, 255.0f));
        }
    }
    return picture;
}

void resampleLanczos3(benchmark::State& state, int sourceWidth, int sourceHeight) {
    // The library may call this function several times per size while it settles on an iteration
    // count, so the source is kept between calls. Map nodes do not move, so the reference taken
    // below stays valid.
    static std::map<std::pair<int, int>, kavel::Picture> sources;
    auto made = sources.find({sourceWidth, sourceHeight});
    if (made == sources.end())
        made = sources.emplace(std::pair{sourceWidth, sourceHeight}, photoLikePicture(sourceWidth, sourceHeight)).first;
    const kavel::Picture& source = made->second;
    const int width = static_cast<int>(state.range(0));
    // Multiplying before dividing keeps the aspect ratio in integers: 150 gives 150 * 2000 / 3000
    // = 100 rows, and 800 gives 533, rounded down.
    kavel::Picture destination(width, width * sourceHeight / sourceWidth);
    const kavel::ResampleFilter& lanczos3 = kavel::FilterTable[kavel::FindFilter("Lanczos3")];
    for (auto _ : state) {
        kavel::ResampleBitmap(source, destination, lanczos3.function, lanczos3.support);
        benchmark::DoNotOptimize(destination.data());
    }
}
BENCHMARK_CAPTURE(resampleLanczos3, 3000x2000, 3000, 2000)
    ->Name("ResampleBitmap/Lanczos3/3000x2000")
    ->Arg(150)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);
// The lists of a thumbnail of a 24-megapixel photo are twice as long.
BENCHMARK_CAPTURE(resampleLanczos3, 6000x4000, 6000, 4000)
    ->Name("ResampleBitmap/Lanczos3/6000x4000")
    ->Arg(150)
    ->Arg(800)
    ->Unit(benchmark::kMillisecond);

// The weights of one axis, as a photo of a size not seen before needs them.
void weightTable(benchmark::State& state) {
    const kavel::ResampleFilter& filter = kavel::FilterTable[static_cast<std::size_t>(state.range(0))];
    const int destination = static_cast<int>(state.range(1));
    for (auto _ : state) {
        // Built anew in each iteration, so the time covers construction and destruction of the
        // table.
        const kavel::WeightTable table(destination, 3000, filter.function, filter.support);
        benchmark::DoNotOptimize(table.begin(0));
    }
}
// The product of the lists gives 14 runs; the first number indexes FilterTable, so each must be a
// valid position there.
BENCHMARK(weightTable)
    ->Name("WeightTable/3000")
    ->ArgNames({"filter", "to"})
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {150, 800}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
