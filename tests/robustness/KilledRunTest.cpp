// A batch run that rewrites the photos in place, killed with SIGKILL at
// moments spread over its length. Whatever moment it dies at, every photo is
// whole: its old bytes, or the complete new version; and the next run lists
// exactly the photos, nothing the killed run left behind.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/JPEGImage.h"
#include "support/PhotoFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::readFile;
using test::TempDir;

// Long enough that the batch has many rewrites for a kill to fall between or into, and two-digit
// numbers appear in the names.
constexpr int kPhotos = 12;

std::string photoName(int i) { return "photo" + std::to_string(i) + ".jpg"; }

// The end-of-image marker is checked before decoding, since a JPEG decoder may accept a file whose
// tail is missing. The size then tells a new version from an original: 1600 by 1200 before the
// run, 800 by 600 after it. A std::exception while decoding gives false, so a damaged photo fails
// its expectation and the remaining photos are still checked.
bool isNewVersion(const std::string& path) {
    const std::string bytes = readFile(path);
    if (bytes.size() < 4 || bytes.substr(bytes.size() - 2) != "\xFF\xD9") return false;
    try {
        TJPEGImage image;
        image.LoadJpegFile(path);
        image.DecodePixels();
        return image.Width() == 800 && image.Height() == 600;
    } catch (const std::exception&) {
        return false;
    }
}

class KilledRun : public testing::Test {
protected:
    KilledRun() {
        test::writeFile(home.file("k.ini"), "[GENERAL]\r\nCreateDir=0\r\n");
        for (int i = 0; i < kPhotos; ++i) {
            test::writePhoto(source.file(photoName(i)), 1600, 1200);
            originals.push_back(readFile(source.file(photoName(i))));
        }
    }

    // Removing the whole folder also clears whatever the killed run before it left there, so each
    // round starts from the untouched photos in source.
    void freshCopy() {
        fs::remove_all(photos);
        fs::create_directories(photos);
        for (int i = 0; i < kPhotos; ++i) fs::copy_file(source.file(photoName(i)), photos / photoName(i));
    }

    test::ProgramOutcome run(std::chrono::milliseconds limit, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> arguments{"--ini-file", home.file("k.ini"), "--logfile", home.file("run.log"),
                                           "--no-create-output-dir"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"-q", photos.string()});
        return test::ProgramRun(home.path().string()).Limit(limit).Run(arguments);
    }

    TempDir home;
    TempDir source;
    // Built from home, so it has to be declared after it: members are initialised in declaration
    // order.
    const fs::path photos = home.path() / "photos";
    std::vector<std::string> originals;
};

TEST_F(KilledRun, LeavesEveryPhotoWholeAndNothingTheNextScanTakes) {
    freshCopy();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run(60s).ExitStatus, 0);
    const auto length = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    for (int k = 1; k <= 8; ++k) {
        freshCopy();
        // Multiplying before dividing loses less to rounding: a full run of 1000 ms gives 111, 222
        // and so on up to 888, so each limit falls inside the measured length.
        const std::chrono::milliseconds moment = length * k / 9;
        const test::ProgramOutcome killed = run(moment);
        SCOPED_TRACE("killed after " + std::to_string(moment.count()) + " ms");
        for (int i = 0; i < kPhotos; ++i) {
            const std::string path = (photos / photoName(i)).string();
            EXPECT_TRUE(readFile(path) == originals[static_cast<std::size_t>(i)] || isNewVersion(path)) << path;
        }
        // The next run lists the photos and nothing else.
        ASSERT_EQ(run(60s, {"--loglevel", "4", "-x"}).ExitStatus, 0);
        std::vector<std::string> listed;
        // The text searched for is 12 characters long with its two spaces, so a line ending in "
        // Processing photo3.jpg" yields photo3.jpg.
        for (const std::string& line : test::CrLfLines(readFile(home.file("run.log"))))
            if (const std::size_t at = line.find(" Processing "); at != std::string::npos)
                listed.push_back(line.substr(at + 12));
        std::vector<std::string> expected;
        for (int i = 0; i < kPhotos; ++i) expected.push_back(photoName(i));
        // Sorting both lists as text, with photo10.jpg before photo2.jpg, makes the order of
        // processing irrelevant, while a missing name, a repeated one or a leftover file still
        // shows as a difference.
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listed, expected);
    }
}

}  // namespace
}  // namespace kavel
