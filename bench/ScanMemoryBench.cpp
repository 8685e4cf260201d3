// Peak memory of a scan of 200 photographs of 12 megapixels. A loaded entry
// keeps its preview only, so the scan may grow by the previews plus one full
// image (its file's bytes and its decoded picture), not by anything per photo
// of picture size.
//
// BM_WindowScanMemory scans 3 000 and 10 000 small photos in the main window
// (offscreen), each count in a process of its own, and reports that
// process's peak resident size: what a user's desktop sees.
//
// The photographs are generated once into a cache directory outside the
// source tree: $KAVEL_BENCH_CACHE, else $XDG_CACHE_HOME/kavel-bench, else
// ~/.cache/kavel-bench. Run with --benchmark_filter=ScanMemory.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include "app/ConsoleUserInterface.h"
#include "model/Session.h"
#include "imaging/JPEGImage.h"
#include "model/DirectoryScan.h"
#include "ui/TFormMain.h"
#include "WindowBench.h"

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

constexpr int kSmallWidth = 800;
constexpr int kSmallHeight = 600;

// A small photo: a gradient with noise and a square of the index's colour.
Picture smallPhoto(int index) {
    Picture picture(kSmallWidth, kSmallHeight);
    std::uint32_t noise = 777u + static_cast<std::uint32_t>(index);
    for (int y = 0; y < kSmallHeight; ++y) {
        std::uint8_t* p = picture.row(y);
        for (int x = 0; x < kSmallWidth; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int jitter = static_cast<int>(noise >> 27) - 16;
            const bool square = x > 200 && x < 400 && y > 150 && y < 350;
            const int r = square ? (index * 37) % 256 : 40 + 180 * x / kSmallWidth + jitter;
            const int g = square ? (index * 91) % 256 : 30 + 200 * y / kSmallHeight + jitter;
            const int b = square ? (index * 53) % 256 : 200 - 150 * (x + y) / (kSmallWidth + kSmallHeight) + jitter;
            *p++ = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
            *p++ = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            *p++ = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        }
    }
    return picture;
}

// Runs work in a child process and hands back the numbers it wrote, so that
// nothing the child allocates counts towards this process, and the child's
// peak is its own.
std::vector<double> inChild(const std::function<std::vector<double>()>& work) {
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(channel[0]);
        const std::vector<double> numbers = work();
        const auto bytes = static_cast<ssize_t>(numbers.size() * sizeof(double));
        const bool written = write(channel[1], numbers.data(), static_cast<std::size_t>(bytes)) == bytes;
        _exit(written ? 0 : 1);
    }
    close(channel[1]);
    std::vector<double> numbers;
    double number = 0;
    while (read(channel[0], &number, sizeof number) == sizeof number) numbers.push_back(number);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("the child process failed");
    return numbers;
}

// count small photos, made once; a smaller set links to the first files of
// the largest.
std::filesystem::path smallPhotos(int count) {
    const std::filesystem::path all = cacheDirectory() / "small-10000";
    if (!std::filesystem::exists(all / "complete")) {
        inChild([&] {
            std::filesystem::create_directories(all);
            for (int i = 0; i < 10000; ++i) {
                const auto path = all / ("small" + std::to_string(10000 + i) + ".jpg");
                if (std::filesystem::exists(path)) continue;
                TJPEGImage image;
                image.TakePicture(smallPhoto(i));
                image.SaveJpegFile(path.string() + ".part", kavel::LinkAtTarget::Replace);
                std::filesystem::rename(path.string() + ".part", path);
            }
            std::ofstream(all / "complete");
            return std::vector<double>{};
        });
    }
    if (count == 10000) return all;
    const std::filesystem::path some = cacheDirectory() / ("small-" + std::to_string(count));
    if (std::filesystem::exists(some / "complete")) return some;
    std::filesystem::create_directories(some);
    for (int i = 0; i < count; ++i) {
        const std::string name = "small" + std::to_string(10000 + i) + ".jpg";
        if (!std::filesystem::exists(some / name)) std::filesystem::create_hard_link(all / name, some / name);
    }
    std::ofstream(some / "complete");
    return some;
}

long peakResidentOfProcessKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
    return 0;
}

}  // namespace

// The main window over a scratch home, as the program makes it; used by the
// window benchmarks.
namespace kavel::bench {

std::unique_ptr<TFormMain> ScannedWindow(const std::filesystem::path& photos) {
    const std::filesystem::path home = cacheDirectory() / "window-home";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    auto window = std::make_unique<TFormMain>(std::make_unique<TPreferences>((home / "Kavel.ini").string()));
    window->show();
    window->EditDir->setText(QString::fromStdString(photos.string()));
    window->ActionGenerate->trigger();
    QApplication::processEvents();
    return window;
}

std::filesystem::path SmallPhotos(int count) { return smallPhotos(count); }

std::vector<double> InChild(const std::function<std::vector<double>()>& work) { return inChild(work); }

}  // namespace kavel::bench

namespace {

// The window's peak and retained resident size after scanning the photos.
std::vector<double> windowScanMemory(const std::filesystem::path& photos) {
    return inChild([&] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char name[] = "kavel_bench";
        char* argv[] = {name, nullptr};
        QApplication application(argc, argv);
        const auto window = kavel::bench::ScannedWindow(photos);
        const double entries = window->session().List.Count();
        return std::vector<double>{entries, static_cast<double>(peakResidentOfProcessKilobytes()),
                                   static_cast<double>(residentKilobytes())};
    });
}

void reportWindowScanMemory(benchmark::State& state, const std::vector<double>& measured) {
    const double entries = measured.at(0);
    state.counters["entries"] = entries;
    state.counters["peak_rss_MB"] = measured.at(1) * 1024.0 / kMegabyte;
    state.counters["retained_rss_MB"] = measured.at(2) * 1024.0 / kMegabyte;
    state.counters["per_entry_KB"] = entries > 0 ? measured.at(2) / entries : 0;
}

void BM_WindowScanMemory(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path photos = smallPhotos(count);
    for (auto _ : state) {
        const std::vector<double> measured = windowScanMemory(photos);
        reportWindowScanMemory(state, measured);
        if (measured.at(0) != count) state.SkipWithError("not every photo was loaded");
    }
}

BENCHMARK(BM_WindowScanMemory)->Arg(3000)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

// The same over a folder of the user's choice ($KAVEL_BENCH_FOLDER), such as
// photos that carry a camera's metadata, which the generated ones lack.
void BM_WindowScanMemoryOfFolder(benchmark::State& state) {
    const char* folder = std::getenv("KAVEL_BENCH_FOLDER");
    if (!folder || !*folder) {
        state.SkipWithError("KAVEL_BENCH_FOLDER names no folder");
        return;
    }
    for (auto _ : state) reportWindowScanMemory(state, windowScanMemory(folder));
}

BENCHMARK(BM_WindowScanMemoryOfFolder)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
