#include "imaging/Resampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <immintrin.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kavel {

namespace {

using Extended = long double;

float single(Extended value) { return static_cast<float>(value); }

struct Tap {
    int index;  // source pixel, already brought into range
    float weight;
};

// The non-zero taps of every destination pixel along one axis, in the order in
// which they were found; each pixel's sum adds them in exactly this order.
class WeightTable {
public:
    WeightTable(int destinationLength, int sourceLength, FilterFunction filter, float support);

    int length() const { return static_cast<int>(first_.size()) - 1; }
    const Tap* begin(int i) const { return taps_.data() + first_[static_cast<std::size_t>(i)]; }
    const Tap* end(int i) const { return taps_.data() + first_[static_cast<std::size_t>(i) + 1]; }

    // The same taps with every source index taken modulo `slots`.
    WeightTable inSlots(int slots) const;

private:
    WeightTable() = default;

    std::vector<Tap> taps_;
    std::vector<std::size_t> first_;
};

// Maps the first and last pixel centres onto each other. A single destination
// pixel from a longer source spans the whole source instead of dividing by 0.
float scaleFactor(int destinationLength, int sourceLength) {
    if (sourceLength == 1) return static_cast<float>(destinationLength);
    if (destinationLength == 1) return single(1.0L / sourceLength);
    return single(static_cast<Extended>(destinationLength - 1) / (sourceLength - 1));
}

// A single destination pixel from a longer source sits over the middle of it.
float centreOf(int i, float scale, int destinationLength, int sourceLength) {
    if (destinationLength == 1 && sourceLength > 1) return single((sourceLength - 1) / 2.0L);
    return single(i / Extended{scale});
}

// Mirrors once at each edge; a wide filter on a short side can reach past the
// mirror image too, and that is clamped to the edge pixel.
int sourceIndex(long long j, int length) {
    const long long mirrored = j < 0 ? -j : (j >= length ? 2LL * length - j - 1 : j);
    return static_cast<int>(std::clamp<long long>(mirrored, 0, length - 1));
}

WeightTable::WeightTable(int destinationLength, int sourceLength, FilterFunction filter, float support) {
    const float scale = scaleFactor(destinationLength, sourceLength);
    const bool shrinking = scale < 1.0f;
    const float reach = shrinking ? single(support / Extended{scale}) : support;
    const float filterScale = shrinking ? single(1.0L / scale) : 1.0f;

    first_.reserve(static_cast<std::size_t>(destinationLength) + 1);
    taps_.reserve(static_cast<std::size_t>(destinationLength) * static_cast<std::size_t>(2.0f * reach + 2.0f));
    first_.push_back(0);
    for (int i = 0; i < destinationLength; ++i) {
        const float centre = centreOf(i, scale, destinationLength, sourceLength);
        const auto left = static_cast<long long>(std::floor(Extended{centre} - reach));
        const auto right = static_cast<long long>(std::ceil(Extended{centre} + reach));
        for (long long j = left; j <= right; ++j) {
            const float weight = shrinking
                ? single(filter(single((Extended{centre} - j) / filterScale)) / Extended{filterScale})
                : filter(single(Extended{centre} - j));
            if (weight != 0.0f) taps_.push_back(Tap{sourceIndex(j, sourceLength), weight});
        }
        first_.push_back(taps_.size());
    }
}

WeightTable WeightTable::inSlots(int slots) const {
    WeightTable table;
    table.first_ = first_;
    table.taps_ = taps_;
    for (Tap& tap : table.taps_) tap.index %= slots;
    return table;
}

// Weight tables depend only on the two lengths and the filter, and a run over
// the photos of one camera asks for the same few again and again; their
// Lanczos3 sines are the dearest part of a small thumbnail. Eight tables cover
// thumbnails and originals of landscape and portrait photos alike.
const WeightTable& cachedWeights(int destinationLength, int sourceLength, FilterFunction filter, float support) {
    struct Entry {
        int destinationLength;
        int sourceLength;
        FilterFunction filter;
        float support;
        std::unique_ptr<const WeightTable> table;
    };
    constexpr std::size_t kKept = 8;
    thread_local std::deque<Entry> recent;
    const auto found = std::find_if(recent.begin(), recent.end(), [&](const Entry& entry) {
        return entry.destinationLength == destinationLength && entry.sourceLength == sourceLength &&
               entry.filter == filter && entry.support == support;
    });
    // The most recently used table goes last, so the horizontal table of a call
    // is still kept while the vertical one is looked up.
    if (found != recent.end()) {
        std::rotate(found, found + 1, recent.end());
        return *recent.back().table;
    }
    if (recent.size() == kKept) recent.pop_front();
    recent.push_back(Entry{destinationLength, sourceLength, filter, support,
                           std::make_unique<const WeightTable>(destinationLength, sourceLength, filter, support)});
    return *recent.back().table;
}

// Both passes run one kernel over up to kLanes channel values at a time: a run
// of 16 pixels of one row in the vertical pass, one pixel of a block of 16
// rows in the horizontal pass. Every lane is one pixel channel with its own
// sum, so the taps of a pixel are added in list order while the lanes proceed
// side by side without branches.
constexpr int kLanes = 48;
constexpr int kRowsPerBlock = kLanes / 3;

// A sum stored as a channel value: clamped to 0..255 and rounded in the
// default rounding mode, to nearest with ties to even.
float channelValue(float sum) {
    if (sum > 255.0f) return 255.0f;
    if (sum < 0.0f) return 0.0f;
    return std::nearbyint(sum);
}

// Lane l of the result is the channel value of the sum over the taps of
// samples[tap.index * stride + l]. The product of a channel value and a
// single-precision weight is exact in double; the sum is rounded to single
// precision after every addition.
void accumulateLanes(const float* samples, std::ptrdiff_t stride, const Tap* tap, const Tap* end, int lanes,
                     float* result) {
    float sums[kLanes] = {};
    for (; tap != end; ++tap) {
        const float* values = samples + tap->index * stride;
        const double weight = tap->weight;
        for (int l = 0; l < lanes; ++l) sums[l] = static_cast<float>(sums[l] + values[l] * weight);
    }
    for (int l = 0; l < lanes; ++l) result[l] = channelValue(sums[l]);
}

// The same arithmetic as accumulateLanes, four lanes to an instruction, for
// a full run of kLanes.
[[gnu::target("avx2")]] void accumulateLanesAvx2(const float* samples, std::ptrdiff_t stride, const Tap* tap,
                                                 const Tap* end, float* result) {
    constexpr int kVectors = kLanes / 4;
    __m256d sums[kVectors];
#pragma GCC unroll 12
    for (int v = 0; v < kVectors; ++v) sums[v] = _mm256_setzero_pd();
    for (; tap != end; ++tap) {
        const float* values = samples + tap->index * stride;
        const __m256d weight = _mm256_set1_pd(tap->weight);
#pragma GCC unroll 12
        for (int v = 0; v < kVectors; ++v) {
            const __m256d value = _mm256_cvtps_pd(_mm_loadu_ps(values + 4 * v));
            const __m256d added = _mm256_add_pd(sums[v], _mm256_mul_pd(value, weight));
            sums[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(added));
        }
    }
    const __m128 zero = _mm_setzero_ps();
    const __m128 full = _mm_set1_ps(255.0f);
#pragma GCC unroll 12
    for (int v = 0; v < kVectors; ++v) {
        const __m128 clamped = _mm_min_ps(_mm_max_ps(_mm256_cvtpd_ps(sums[v]), zero), full);
        _mm_storeu_ps(result + 4 * v, _mm_round_ps(clamped, _MM_FROUND_CUR_DIRECTION));
    }
}

// Picks the vector kernel for full runs where the processor has it.
void accumulate(const float* samples, std::ptrdiff_t stride, const Tap* tap, const Tap* end, int lanes,
                float* result) {
    static const bool vector = __builtin_cpu_supports("avx2");
    if (vector && lanes == kLanes)
        accumulateLanesAvx2(samples, stride, tap, end, result);
    else
        accumulateLanes(samples, stride, tap, end, lanes, result);
}

// The rows of the horizontal result that the vertical pass still needs, in a
// window that slides down the picture: source row n lives in slot n % slots
// until a later row takes the slot. Values are whole numbers 0..255 kept as
// floats, which the vertical pass converts more cheaply than bytes.
class RowWindow {
public:
    RowWindow(int width, int slots)
        : slots_(slots),
          stride_(static_cast<std::size_t>(width) * 3),
          values_(std::make_unique_for_overwrite<float[]>(stride_ * static_cast<std::size_t>(slots))) {}

    float* row(int y) { return values_.get() + static_cast<std::size_t>(y % slots_) * stride_; }
    const float* slots() const { return values_.get(); }
    std::ptrdiff_t stride() const { return static_cast<std::ptrdiff_t>(stride_); }

private:
    int slots_;
    std::size_t stride_;
    std::unique_ptr<float[]> values_;
};

// Destination rows are made in order, each once the horizontal pass has made,
// block by block, every source row it reads; the window must then still hold
// the lowest of those rows, and always a whole block.
struct WindowPlan {
    std::vector<int> rowsBefore;  // source rows needed before each destination row
    int slots = 0;
};

WindowPlan planWindow(const WeightTable& down, int sourceHeight) {
    WindowPlan plan;
    plan.slots = std::min(kRowsPerBlock, sourceHeight);
    int made = 0;
    for (int i = 0; i < down.length(); ++i) {
        int lowest = sourceHeight;
        int highest = -1;
        for (const Tap* tap = down.begin(i); tap != down.end(i); ++tap) {
            lowest = std::min(lowest, tap->index);
            highest = std::max(highest, tap->index);
        }
        plan.rowsBefore.push_back(highest + 1);
        while (made <= highest) made = std::min(made + kRowsPerBlock, sourceHeight);
        plan.slots = std::max(plan.slots, made - lowest);
    }
    return plan;
}

// Lays out rows top .. top + rows - 1 column by column: the values of one
// source column sit side by side, three channels for each row of the block.
void gatherColumns(const Picture& source, int top, int rows, std::vector<float>& columns) {
    const std::uint8_t* from[kRowsPerBlock];
    for (int r = 0; r < rows; ++r) from[r] = source.row(top + r);
    const __m128i zero = _mm_setzero_si128();
    float* to = columns.data();
    // Each pixel is widened four bytes at a time; the fourth value lands in the
    // next slot, which the next row or column overwrites. The last pixel of a
    // row has no fourth byte behind it and is copied on its own.
    const int last = source.width() - 1;
    for (int x = 0; x < last; ++x, to += kLanes)
        for (int r = 0; r < rows; ++r) {
            std::int32_t bytes;
            std::memcpy(&bytes, from[r] + static_cast<std::ptrdiff_t>(x) * 3, sizeof bytes);
            const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
            _mm_storeu_ps(to + r * 3, _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
        }
    for (int r = 0; r < rows; ++r) std::copy_n(from[r] + static_cast<std::ptrdiff_t>(last) * 3, 3, to + r * 3);
}

// The horizontal pass, one block of source rows at a time.
class RowResampler {
public:
    RowResampler(const Picture& source, const WeightTable& across)
        : source_(source), across_(across), columns_(static_cast<std::size_t>(source.width()) * kLanes) {}

    int rowsMade() const { return made_; }

    void makeBlock(RowWindow& window) {
        const int top = made_;
        const int rows = std::min(kRowsPerBlock, source_.height() - top);
        gatherColumns(source_, top, rows, columns_);
        float result[kLanes];
        for (int i = 0; i < across_.length(); ++i) {
            accumulate(columns_.data(), kLanes, across_.begin(i), across_.end(i), rows * 3, result);
            for (int r = 0; r < rows; ++r) std::copy_n(result + r * 3, 3, window.row(top + r) + i * 3);
        }
        made_ += rows;
    }

private:
    const Picture& source_;
    const WeightTable& across_;
    std::vector<float> columns_;
    int made_ = 0;
};

void resampleColumnsOfRow(const RowWindow& window, const WeightTable& downInSlots, int i, Picture& destination) {
    const auto rowValues = static_cast<std::ptrdiff_t>(destination.rowBytes());
    std::uint8_t* to = destination.row(i);
    float result[kLanes];
    for (std::ptrdiff_t x = 0; x < rowValues; x += kLanes) {
        const int lanes = static_cast<int>(std::min<std::ptrdiff_t>(kLanes, rowValues - x));
        accumulate(window.slots() + x, window.stride(), downInSlots.begin(i), downInSlots.end(i), lanes, result);
        std::transform(result, result + lanes, to + x, [](float value) { return static_cast<std::uint8_t>(value); });
    }
}

}  // namespace

ScaleChoice SelectScaleMethod(int quality, std::string_view algorithm) {
    const int filter = FindFilter(algorithm);
    auto method = static_cast<ScaleMethod>(quality);
    if (method == ScaleMethod::Resample && filter < 0) method = ScaleMethod::Poor;
    return ScaleChoice{method, filter};
}

void ResampleBitmap(const Picture& source, Picture& destination, FilterFunction filter, float support) {
    if (source.width() < 1 || source.height() < 1) throw std::runtime_error("Source bitmap too small");
    if (destination.empty()) return;
    const WeightTable& across = cachedWeights(destination.width(), source.width(), filter, support);
    const WeightTable& down = cachedWeights(destination.height(), source.height(), filter, support);
    const WindowPlan plan = planWindow(down, source.height());
    const WeightTable downInSlots = down.inSlots(plan.slots);
    RowWindow window(destination.width(), plan.slots);
    RowResampler rows(source, across);
    for (int i = 0; i < destination.height(); ++i) {
        while (rows.rowsMade() < plan.rowsBefore[static_cast<std::size_t>(i)]) rows.makeBlock(window);
        resampleColumnsOfRow(window, downInSlots, i, destination);
    }
}

}  // namespace kavel
