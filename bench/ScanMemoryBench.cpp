// Peak memory of a scan of 200 photographs of 12 megapixels. A loaded entry
// keeps its preview only, so the scan may grow by the previews plus one full
// image (its file's bytes and its decoded picture), not by anything per photo
// of picture size.
//
// The photographs are generated once into a cache directory outside the
// source tree: $KAVEL_BENCH_CACHE, else $XDG_CACHE_HOME/kavel-bench, else
// ~/.cache/kavel-bench. Run with --benchmark_filter=ScanMemory.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "app/ConsoleUserInterface.h"
#include "model/Session.h"
#include "imaging/JPEGImage.h"
#include "model/DirectoryScan.h"

namespace {

using namespace kavel;

constexpr int kPhotoCount = 200;
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kMegabyte = 1024.0 * 1024.0;

std::filesystem::path cacheDirectory() {
    if (const char* cache = std::getenv("KAVEL_BENCH_CACHE"); cache && *cache) return cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "kavel-bench";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".cache" / "kavel-bench";
}

// Gradients with noise, and a square whose colour tells the photographs apart.
Picture photograph(int index) {
    Picture picture(kWidth, kHeight);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(index);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 28) - 8;
            const bool square = x > 400 && x < 1400 && y > 400 && y < 1400;
            const int r = square ? (index * 37) % 256 : 40 + 180 * x / kWidth + jitter;
            const int g = square ? (index * 91) % 256 : 30 + 200 * y / kHeight + jitter;
            const int b = square ? (index * 53) % 256 : 200 - 150 * (x + y) / (kWidth + kHeight) + jitter;
            *p++ = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
            *p++ = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            *p++ = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return picture;
}

void generatePhotographs(const std::filesystem::path& directory) {
    std::filesystem::create_directories(directory);
    for (int i = 0; i < kPhotoCount; ++i) {
        const auto path = directory / ("photo" + std::to_string(1000 + i) + ".jpg");
        if (std::filesystem::exists(path)) continue;
        TJPEGImage image;
        image.TakePicture(photograph(i));
        image.SaveJpegFile(path.string() + ".part", kavel::LinkAtTarget::Replace);
        std::filesystem::rename(path.string() + ".part", path);
    }
    std::ofstream(directory / "complete");
}

// Made in a child process, so that none of the pictures made for the files
// counts towards this process's peak.
std::filesystem::path photographs() {
    const std::filesystem::path directory = cacheDirectory() / "scan-200x12mp";
    if (std::filesystem::exists(directory / "complete")) return directory;
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        generatePhotographs(directory);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("generating the photographs failed");
    return directory;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    return 0;
}

// From here on the peak that getrusage reports starts again at the current size.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long peakResidentKilobytes() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_ScanMemory(benchmark::State& state) {
    const std::filesystem::path directory = photographs();
    const std::filesystem::path home = cacheDirectory() / "scan-home";
    std::filesystem::create_directories(home);
    std::uintmax_t largestFile = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        largestFile = std::max(largestFile, entry.file_size());

    for (auto _ : state) {
        std::istringstream input;
        std::ostringstream output;
        ConsoleUserInterface console(input, output, false, false);
        Session session(console, std::make_unique<TPreferences>((home / "Kavel.ini").string()));
        session.Settings.Directory = directory.string();

        resetPeakResident();
        const long before = residentKilobytes();
        const std::size_t heapBefore = mallinfo2().uordblks;
        Generate(session);
        const long growth = peakResidentKilobytes() - before;
        const long retained = residentKilobytes() - before;
        // What the entries hold, without the pages the allocator keeps free for reuse.
        const double heapRetained = static_cast<double>(mallinfo2().uordblks - heapBefore);

        double previews = 0;
        for (int i = 0; i < session.List.Count(); ++i)
            previews += 3.0 * session.List.Items(i).FittedWidth() * session.List.Items(i).FittedHeight();
        const double fullImage = 3.0 * kWidth * kHeight + static_cast<double>(largestFile);

        state.counters["entries"] = session.List.Count();
        state.counters["peak_growth_MB"] = growth * 1024.0 / kMegabyte;
        state.counters["retained_MB"] = retained * 1024.0 / kMegabyte;
        state.counters["heap_in_use_MB"] = heapRetained / kMegabyte;
        state.counters["previews_MB"] = previews / kMegabyte;
        state.counters["full_image_MB"] = fullImage / kMegabyte;
        state.counters["peak_rss_MB"] = peakResidentKilobytes() * 1024.0 / kMegabyte;
        if (session.List.Count() != kPhotoCount) state.SkipWithError("not every photograph was loaded");
        // A few megabytes of slack for the codec's work areas and the allocator.
        if (growth * 1024.0 > previews + fullImage + 16 * kMegabyte)
            state.SkipWithError("the scan holds more than the previews and one full image");
    }
}

BENCHMARK(BM_ScanMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
