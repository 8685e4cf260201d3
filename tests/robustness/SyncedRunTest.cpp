// Which files a batch run syncs to disk: a photo rewritten in place before
// its rename, the generated outputs only once, with the whole file system,
// when the run is done.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/PhotoFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr int kPhotos = 3;

class SyncedRun : public testing::Test {
protected:
    SyncedRun() {
        fs::create_directories(photos);
        for (int i = 0; i < kPhotos; ++i) test::writePhoto((photos / ("photo" + std::to_string(i) + ".jpg")).string(), 1600, 1200);
    }

    // The calls the run made, "fsync PATH" and the like.
    std::vector<std::string> syncCalls(const std::string& preferences, const std::vector<std::string>& extra) {
        test::writeFile(home.file("k.ini"), preferences);
        std::vector<std::string> arguments{"--ini-file", home.file("k.ini"), "--logfile", home.file("run.log")};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.insert(arguments.end(), {"-q", photos.string()});
        // getenv gives null when the variable is unset, and a std::string must not be made from
        // null, so an empty text takes its place. Options already set are kept, with the new one
        // appended after a colon.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const test::ProgramOutcome outcome =
            test::ProgramRun(home.path().string())
                .Environment("LD_PRELOAD", KAVEL_SYNC_CALLS)
                .Environment("KAVEL_SYNC_LOG", home.file("sync.log"))
                // The preloaded library comes before the sanitizer's.
                .Environment("ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0")
                .Run(arguments);
        EXPECT_EQ(outcome.ExitStatus, 0) << outcome.Errors;
        // Each line of the log becomes one call, in the order written, which lets the tests ask
        // which call came last.
        std::istringstream log(test::readFile(home.file("sync.log")));
        std::vector<std::string> calls;
        for (std::string line; std::getline(log, line);) calls.push_back(line);
        return calls;
    }

    // Matches by prefix, so a folder's path also counts calls on everything below it, and a
    // temporary file's name need only be given up to the part that varies.
    static int countStartingWith(const std::vector<std::string>& calls, const std::string& start) {
        int count = 0;
        for (const std::string& call : calls) count += call.starts_with(start);
        return count;
    }

    TempDir home;
    // The tests compare paths as text, so symbolic links in the temporary folder's path are
    // resolved first. canonical needs an existing path, which is why it is applied to home and not
    // to photos, which the constructor has yet to create.
    const fs::path photos = fs::canonical(home.path()) / "photos";
};

TEST_F(SyncedRun, PhotosRewrittenInPlaceAreSyncedOneByOneAndTheirThumbnailsAtTheEnd) {
    const std::vector<std::string> calls = syncCalls("[GENERAL]\r\nCreateDir=0\r\n", {"--no-create-output-dir"});
    EXPECT_EQ(countStartingWith(calls, "fsync " + photos.string() + "/.kavel-temp-"), kPhotos);
    EXPECT_EQ(countStartingWith(calls, "syncfs " + photos.string()), 1);
    // back() on an empty vector is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "syncfs " + photos.string());
}

TEST_F(SyncedRun, OutputsAreSyncedOnlyOnceWhenTheRunIsDone) {
    const std::vector<std::string> calls = syncCalls("", {"--slideshow"});
    const std::string gallery = (photos / "gallery").string();
    // Without this check the zero counts below would also hold for a run that wrote nothing.
    ASSERT_TRUE(fs::exists(gallery + "/photo0_th.jpg"));
    // The gallery lies under photos, so this prefix covers the outputs as well as the photos.
    EXPECT_EQ(countStartingWith(calls, "fsync " + photos.string()), 0);
    EXPECT_EQ(countStartingWith(calls, "fdatasync " + photos.string()), 0);
    EXPECT_EQ(countStartingWith(calls, "syncfs " + gallery), 1);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "syncfs " + gallery);
}

}  // namespace
}  // namespace kavel
