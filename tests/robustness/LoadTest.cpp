// Many photos and large photos through the real program: every entry listed,
// every file written, and the memory a run needs bounded by the size of one
// photo rather than of the folder.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/JpegFixture.h"
#include "support/PhotoFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::readFile;
using test::TempDir;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class LoadTest : public testing::Test {
protected:
    void SetUp() override {
        if (kSanitized) GTEST_SKIP() << "memory and load figures mean nothing under a sanitizer";
    }

    test::ProgramOutcome run(const fs::path& photos, const std::string& threads) {
        return test::ProgramRun(home.path().string())
            .Environment("KAVEL_THREADS", threads)
            .Limit(600s)
            .Run({"--logfile", home.file("run-" + threads + ".log"), "--slideshow", "-q", photos.string()});
    }

    // Writes the photos once and runs the batch with one thread and with
    // all cores, keeping each gallery.
    void runBoth() {
        for (const char* threads : {"1", "0"}) {
            const test::ProgramOutcome outcome = run(photos, threads);
            ASSERT_EQ(outcome.ExitStatus, 0) << outcome.Errors;
            peakKilobytes[threads[0] == '1' ? 0 : 1] = outcome.PeakKilobytes;
            fs::rename(photos / "gallery", home.path() / (std::string("gallery-") + threads));
        }
    }

    // The two galleries hold the same files, byte for byte.
    void expectSameGalleries(std::size_t expectedFiles) {
        std::vector<std::string> files;
        for (const auto& file : fs::directory_iterator(home.path() / "gallery-1"))
            files.push_back(file.path().filename().string());
        EXPECT_EQ(files.size(), expectedFiles);
        for (const std::string& file : files)
            EXPECT_TRUE(readFile((home.path() / "gallery-1" / file).string()) ==
                        readFile((home.path() / "gallery-0" / file).string()))
                << file;
    }

    // The figures are about the program, not about the disk: thousands of
    // files synced to a slow disk would take minutes.
    TempDir home{fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()};
    const fs::path photos = home.path() / "photos";
    long peakKilobytes[2] = {0, 0};
};

TEST_F(LoadTest, TwoThousandSmallPhotos) {
    fs::create_directories(photos);
    std::vector<std::string> names;
    const std::string bytes = test::encodeJpeg(test::photoLike(64, 48));
    for (int i = 0; i < 2000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
        names.push_back(name);
        test::writeFile((photos / name).string(), bytes);
    }
    runBoth();
    // A thumbnail, a copy and a slide per photo, and the index page: every
    // photo was listed and saved.
    expectSameGalleries(3 * names.size() + 1);
    EXPECT_LT(peakKilobytes[0], 200 * 1024);
    RecordProperty("PeakKilobytesOneThread", std::to_string(peakKilobytes[0]));
    RecordProperty("PeakKilobytesAllCores", std::to_string(peakKilobytes[1]));
}

TEST_F(LoadTest, TwentyLargePhotos) {
    fs::create_directories(photos);
    std::vector<std::string> names;
    test::JpegOptions progressive;
    progressive.progressive = true;
    const test::Samples pixels = test::photoLike(4000, 3000);
    const std::string kinds[] = {test::encodeJpeg(pixels), test::encodeJpeg(pixels, progressive)};
    for (int i = 0; i < 20; ++i) {
        const std::string name = "large" + std::to_string(10 + i) + ".jpg";
        names.push_back(name);
        test::writeFile((photos / name).string(), kinds[i % 4 == 0 ? 1 : 0]);
    }
    runBoth();
    expectSameGalleries(3 * names.size() + 1);
    // One full 12-megapixel picture is 36 MB; a progressive file's
    // coefficients as much again. Twenty of them would be over a gigabyte.
    EXPECT_LT(peakKilobytes[0], 200 * 1024);
    RecordProperty("PeakKilobytesOneThread", std::to_string(peakKilobytes[0]));
    RecordProperty("PeakKilobytesAllCores", std::to_string(peakKilobytes[1]));
}

}  // namespace
}  // namespace kavel
