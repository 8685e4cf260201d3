/*
 * Checks that RegularFile reads regular files only, and no further than the length found at
 * opening. Each test lays out its own files in a temporary directory and reads them back as text.
 * A refusal must come as a std::system_error, whose full message is compared.
 */
#include "base/RegularFile.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(RegularFile, ReadsTheWholeFileAndStopsAtTheSizeItHadWhenOpened) {
    TempDir dir;
    const std::string path = dir.file("a.jpg");
    writeFile(path, "first part");
    EXPECT_EQ(text(RegularFile::readWhole(path)), "first part");

    RegularFile file(path);
    // The longer text begins with the same ten bytes, so the result expected below depends on the
    // length alone.
    writeFile(path, "first part and more that came later");
    EXPECT_EQ(text(file.readAll()), "first part");
}

TEST(RegularFile, AnythingButARegularFileIsRefusedAtOnce) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.file("fifo.jpg").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.file("zero.jpg"));
    fs::create_directory(dir.file("folder.jpg"));
    writeFile(dir.file("photo.jpg"), "bytes");
    // What a link leads to decides: this one ends at a regular file and is read, while zero.jpg,
    // also a link, ends at a device and is refused.
    fs::create_symlink(dir.file("photo.jpg"), dir.file("link.jpg"));
    struct Case {
        std::string name;
        std::string reason;  // empty: read like any file
    };
    const Case cases[] = {
        {"fifo.jpg", "not a regular file"},     // an open that waited would never end
        {"zero.jpg", "not a regular file"},     // a read that went on would never end
        {"folder.jpg", "not a regular file"},
        {"missing.jpg", "No such file or directory"},
        {"link.jpg", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        if (c.reason.empty()) {
            EXPECT_EQ(text(RegularFile::readWhole(path)), "bytes");
            continue;
        }
        try {
            RegularFile::readWhole(path);
            // FAIL returns from the test, so the cases after a file wrongly read are not run.
            FAIL() << "read " << path;
        } catch (const std::system_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open " + path + ": " + c.reason);
        }
    }
}

}  // namespace
}  // namespace kavel
