#include "imaging/Resampler.h"

#include "imaging/PictureRows.h"
#include "imaging/WeightTable.h"
#include "imaging/WeightedSums.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <immintrin.h>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace kavel {

namespace {

// Weight tables depend only on the two lengths and the filter, and a run over
// a folder asks for the same few again and again; a Lanczos3 table takes two
// sines for each of its weights, some 20000 for a thumbnail of a large photo.
// The tables are shared by all threads, so each is made once however many
// workers scale photos of that size. Thumbnails and originals of landscape and
// portrait photos take four tables for each size of photo; the cache holds
// those of eight sizes, a few megabytes.
std::shared_ptr<const WeightTable> cachedWeights(int destinationLength, int sourceLength, FilterFunction filter,
                                                 float support) {
    struct Entry {
        int destinationLength;
        int sourceLength;
        FilterFunction filter;
        float support;
        std::shared_ptr<const WeightTable> table;
    };
    constexpr std::size_t kKept = 32;
    static std::mutex mutex;
    static std::deque<Entry> recent;
    const auto matches = [&](const Entry& entry) {
        return entry.destinationLength == destinationLength && entry.sourceLength == sourceLength &&
               entry.filter == filter && entry.support == support;
    };
    {
        const std::lock_guard lock(mutex);
        const auto found = std::find_if(recent.begin(), recent.end(), matches);
        // The most recently used table goes last.
        if (found != recent.end()) {
            std::rotate(found, found + 1, recent.end());
            return recent.back().table;
        }
    }
    // Made outside the lock: two threads may make the same table at once,
    // which costs less than making every other thread wait.
    auto table = std::make_shared<const WeightTable>(destinationLength, sourceLength, filter, support);
    const std::lock_guard lock(mutex);
    if (std::find_if(recent.begin(), recent.end(), matches) == recent.end()) {
        if (recent.size() == kKept) recent.pop_front();
        recent.push_back(Entry{destinationLength, sourceLength, filter, support, table});
    }
    return table;
}

// Both passes run one kernel over kSumLanes channel values at a time: a run
// of 16 pixels of one row in the vertical pass, one pixel of a block of 16
// rows in the horizontal pass. Every lane is one pixel channel with its own
// sum, so the taps of a pixel are added in list order while the lanes proceed
// side by side without branches.
constexpr int kLanes = kSumLanes;
constexpr int kRowsPerBlock = kLanes / 3;
static_assert(kRowsPerBlock <= RowSource::kMostRows);

// The rows of the horizontal result that the vertical pass still needs, in a
// window that slides down the picture: source row n lives in slot n % slots
// until a later row takes the slot. Values are whole numbers 0..255 kept as
// floats, which the vertical pass converts more cheaply than bytes. Behind the
// last slot lie a run of lanes of zeros, so the kernel may read whole runs of
// lanes from the end of any row.
class RowWindow {
public:
    RowWindow(int width, int slots)
        : slots_(slots),
          stride_(static_cast<std::size_t>(width) * 3),
          values_(std::make_unique_for_overwrite<float[]>(stride_ * static_cast<std::size_t>(slots) + kLanes)) {
        std::fill_n(values_.get() + stride_ * static_cast<std::size_t>(slots), kLanes, 0.0f);
    }

    float* row(int y) { return values_.get() + static_cast<std::size_t>(y % slots_) * stride_; }
    const float* slots() const { return values_.get(); }
    std::ptrdiff_t stride() const { return static_cast<std::ptrdiff_t>(stride_); }

private:
    int slots_;
    std::size_t stride_;
    std::unique_ptr<float[]> values_;
};

// Both passes make their source lines (rows of the horizontal result for the
// vertical pass, columns of a block of rows for the horizontal one) in order,
// `step` at a time, into slots that they reuse; destination pixels are made
// in order, `group` at a time, each group once every source line it reads
// has been made. The slots must then still hold the lowest of those lines,
// and always a whole step.
struct WindowPlan {
    std::vector<int> linesBefore;  // source lines needed before each group of destination pixels
    int slots = 0;
};

WindowPlan planWindow(const WeightTable& table, int sourceLength, int step, int group) {
    WindowPlan plan;
    plan.slots = std::min(step, sourceLength);
    int made = 0;
    for (int first = 0; first < table.length(); first += group) {
        int lowest = sourceLength;
        int highest = -1;
        for (int i = first; i < std::min(first + group, table.length()); ++i)
            for (const Tap* tap = table.begin(i); tap != table.end(i); ++tap) {
                lowest = std::min(lowest, tap->index);
                highest = std::max(highest, tap->index);
            }
        plan.linesBefore.push_back(highest + 1);
        while (made <= highest) made = std::min(made + step, sourceLength);
        plan.slots = std::max(plan.slots, made - lowest);
    }
    return plan;
}

// Lays out columns first .. last - 1 of the rows of a block column by column,
// into consecutive slots: the values of one source column sit side by side,
// three channels for each row of the block. Each pixel is widened four bytes
// at a time; the fourth value lands in the next slot, which the next row or
// column overwrites. The last column has no such neighbour (nor, at the end
// of a row, a fourth byte) and is copied on its own.
void gatherColumnsPlain(const std::uint8_t* const* from, int first, int last, int rows, float* to) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = first; x < last - 1; ++x, to += kLanes)
        for (int r = 0; r < rows; ++r) {
            std::int32_t bytes;
            std::memcpy(&bytes, from[r] + static_cast<std::ptrdiff_t>(x) * 3, sizeof bytes);
            const __m128i words = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
            _mm_storeu_ps(to + r * 3, _mm_cvtepi32_ps(_mm_unpacklo_epi16(words, zero)));
        }
    for (int r = 0; r < rows; ++r) std::copy_n(from[r] + static_cast<std::ptrdiff_t>(last - 1) * 3, 3, to + r * 3);
}

// The same with one widening load a pixel.
[[gnu::target("avx2"), gnu::always_inline]] inline void widenPixel(const std::uint8_t* pixel, float* to) {
    _mm_storeu_ps(to, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_loadu_si32(pixel))));
}

// Four columns of four rows at once: four pixels of each row are spread to a
// pixel a 32-bit word, the 4 × 4 words transposed, and each column's twelve
// bytes closed up and widened into its lanes, with two stores instead of four.
// Each row's load reaches into the sixth pixel from x.
[[gnu::target("avx2"), gnu::always_inline]] inline void widenFourColumns(const std::uint8_t* const* rows,
                                                                        std::ptrdiff_t offset, float* to) {
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i close = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    __m128i words[4];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q)
        words[q] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[q] + offset)), spread);
    const __m128i low01 = _mm_unpacklo_epi32(words[0], words[1]);
    const __m128i low23 = _mm_unpacklo_epi32(words[2], words[3]);
    const __m128i high01 = _mm_unpackhi_epi32(words[0], words[1]);
    const __m128i high23 = _mm_unpackhi_epi32(words[2], words[3]);
    const __m128i columns[4] = {_mm_unpacklo_epi64(low01, low23), _mm_unpackhi_epi64(low01, low23),
                                _mm_unpacklo_epi64(high01, high23), _mm_unpackhi_epi64(high01, high23)};
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_shuffle_epi8(columns[k], close);
        _mm256_storeu_ps(to + k * kLanes, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
        _mm_storeu_ps(to + k * kLanes + 8, _mm_cvtepi32_ps(_mm_cvtepu8_epi32(_mm_srli_si128(bytes, 8))));
    }
}

// A whole block, the usual case, goes four columns at a time as far as the
// loads stay within the step's pixels, the rest and a short block one pixel
// at a time.
[[gnu::target("avx2")]] void gatherColumnsAvx2(const std::uint8_t* const* from, int first, int last, int rows,
                                               float* to) {
    int x = first;
    if (rows == kRowsPerBlock) {
        for (; x + 5 < last; x += 4, to += 4 * kLanes) {
            const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(x) * 3;
#pragma GCC unroll 4
            for (int g = 0; g < kRowsPerBlock / 4; ++g) widenFourColumns(from + 4 * g, offset, to + 12 * g);
        }
    }
    for (; x < last - 1; ++x, to += kLanes) {
        const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(x) * 3;
        for (int r = 0; r < rows; ++r) widenPixel(from[r] + offset, to + r * 3);
    }
    for (int r = 0; r < rows; ++r) std::copy_n(from[r] + static_cast<std::ptrdiff_t>(last - 1) * 3, 3, to + r * 3);
}

void gatherColumns(const std::uint8_t* const* from, int first, int last, int rows, float* to) {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    (avx2 ? gatherColumnsAvx2 : gatherColumnsPlain)(from, first, last, rows, to);
}

// The horizontal pass, one block of source rows at a time. The columns of a
// block are laid out a few at a time into a ring of slots small enough to
// stay in the cache, just before the first destination pixel that needs
// them. The channel values of a block go, pixel after pixel, into a buffer of
// their own first and from there row by row into the window, so that no
// value is read back while its store is still on its way.
class RowResampler {
public:
    static constexpr int kColumnsPerStep = 64;
    static constexpr int kPixelsAtOnce = 2;

    RowResampler(RowSource& source, const WeightTable& across)
        : source_(source),
          plan_(planRing(across, source.Width())),
          across_(across.inSlots(plan_.slots)),
          columns_(static_cast<std::size_t>(plan_.slots) * kLanes),
          values_(static_cast<std::size_t>(across.length()) * kLanes) {}

    int rowsMade() const { return made_; }

    // A whole number of steps, so that a step never runs across the end of
    // the ring and the columns are made in the steps planned.
    static WindowPlan planRing(const WeightTable& across, int sourceWidth) {
        WindowPlan plan = planWindow(across, sourceWidth, kColumnsPerStep, kPixelsAtOnce);
        plan.slots = (plan.slots + kColumnsPerStep - 1) / kColumnsPerStep * kColumnsPerStep;
        return plan;
    }

    void makeBlock(RowWindow& window) {
        const int top = made_;
        const int rows = std::min(kRowsPerBlock, source_.Height() - top);
        const std::uint8_t* const* from = source_.NextRows(rows);
        int gathered = 0;
        float sums[2][kLanes];
        for (int i = 0; i < across_.length(); i += kPixelsAtOnce) {
            const int pixels = std::min(kPixelsAtOnce, across_.length() - i);
            while (gathered < plan_.linesBefore[static_cast<std::size_t>(i / kPixelsAtOnce)])
                gathered = gatherStep(from, gathered, rows);
            if (pixels == 2)
                PairSums(columns_.data(), columns_.data(), kLanes, across_.list(i), across_.list(i + 1), sums[0],
                         sums[1]);
            else
                ListSums(columns_.data(), kLanes, across_.list(i), sums[0]);
            for (int k = 0; k < pixels; ++k) ChannelValues(sums[k], values_.data() + (i + k) * kLanes);
        }
        for (int r = 0; r < rows; ++r) copyRow(r, window.row(top + r));
        made_ += rows;
    }

private:
    // The columns of the step from `first` on; returns the end of those made.
    int gatherStep(const std::uint8_t* const* from, int first, int rows) {
        const int slot = first % plan_.slots;
        const int last = std::min(first + kColumnsPerStep, source_.Width());
        gatherColumns(from, first, last, rows, columns_.data() + static_cast<std::ptrdiff_t>(slot) * kLanes);
        return last;
    }

    // Four values a pixel, the fourth overwritten by the next pixel; the last
    // pixel of the row has no next one and is copied on its own.
    void copyRow(int r, float* to) const {
        const float* from = values_.data() + r * 3;
        const int last = across_.length() - 1;
        for (int i = 0; i < last; ++i, from += kLanes, to += 3) _mm_storeu_ps(to, _mm_loadu_ps(from));
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }

    RowSource& source_;
    WindowPlan plan_;
    WeightTable across_;
    std::vector<float> columns_;
    std::vector<float> values_;
    int made_ = 0;
};

// Whole numbers 0..255 as bytes, sixteen to an instruction.
void storeBytes(const float* values, int count, std::uint8_t* to) {
    std::uint8_t bytes[kLanes];
    for (int k = 0; k < kLanes; k += 16) {
        const __m128i low = _mm_packs_epi32(_mm_cvtps_epi32(_mm_loadu_ps(values + k)),
                                            _mm_cvtps_epi32(_mm_loadu_ps(values + k + 4)));
        const __m128i high = _mm_packs_epi32(_mm_cvtps_epi32(_mm_loadu_ps(values + k + 8)),
                                             _mm_cvtps_epi32(_mm_loadu_ps(values + k + 12)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + k), _mm_packus_epi16(low, high));
    }
    std::memcpy(to, bytes, static_cast<std::size_t>(count));
}

// A destination row two runs of lanes at a time, over the same list.
void resampleColumnsOfRow(const RowWindow& window, const WeightTable& downInSlots, int i, Picture& destination) {
    const auto rowValues = static_cast<std::ptrdiff_t>(destination.rowBytes());
    std::uint8_t* to = destination.row(i);
    const TapList list = downInSlots.list(i);
    float sums[2][kLanes];
    float result[kLanes];
    for (std::ptrdiff_t x = 0; x < rowValues; x += 2 * kLanes) {
        const float* samples = window.slots() + x;
        const int runs = x + kLanes < rowValues ? 2 : 1;
        if (runs == 2)
            PairSums(samples, samples + kLanes, window.stride(), list, list, sums[0], sums[1]);
        else
            ListSums(samples, window.stride(), list, sums[0]);
        for (int k = 0; k < runs; ++k) {
            const std::ptrdiff_t from = x + k * kLanes;
            ChannelValues(sums[k], result);
            storeBytes(result, static_cast<int>(std::min<std::ptrdiff_t>(kLanes, rowValues - from)), to + from);
        }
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
    PictureRows rows(source);
    ResampleBitmap(rows, destination, filter, support);
}

void ResampleBitmap(RowSource& source, Picture& destination, FilterFunction filter, float support) {
    const int sourceWidth = source.Width();
    const int sourceHeight = source.Height();
    if (sourceWidth < 1 || sourceHeight < 1) throw std::runtime_error("Source bitmap too small");
    if (!destination.empty()) {
        const std::shared_ptr<const WeightTable> acrossTable =
            cachedWeights(destination.width(), sourceWidth, filter, support);
        const std::shared_ptr<const WeightTable> downTable =
            cachedWeights(destination.height(), sourceHeight, filter, support);
        const WeightTable& across = *acrossTable;
        const WeightTable& down = *downTable;
        const WindowPlan plan = planWindow(down, sourceHeight, kRowsPerBlock, 1);
        const WeightTable downInSlots = down.inSlots(plan.slots);
        RowWindow window(destination.width(), plan.slots);
        RowResampler rows(source, across);
        for (int i = 0; i < destination.height(); ++i) {
            while (rows.rowsMade() < plan.linesBefore[static_cast<std::size_t>(i)]) rows.makeBlock(window);
            resampleColumnsOfRow(window, downInSlots, i, destination);
        }
    }
    source.Finish();
}

}  // namespace kavel
