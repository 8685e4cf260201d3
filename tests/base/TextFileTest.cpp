/*
 * Checks the writing of lines and the reading of whole files, byte for byte. Reading has two ways
 * to fail: a missing file gives an empty optional, whereas a directory, a fifo or a device throws.
 */
#include "base/TextFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

TEST(TextFile, WriteLinesEndsEveryLineWithCrLfAndReplacesTheFile) {
    TempDir dir;
    const std::string path = dir.file("index.html");
    writeFile(path, "a much longer text that was there before\n");
    WriteLinesFile(path, {"<html>", "", "</html>"});
    // The empty string in the middle becomes a bare CR LF, and nothing of the longer old text
    // remains.
    EXPECT_EQ(readFile(path), "<html>\r\n\r\n</html>\r\n");
    // No lines at all give an empty file, not a single line end.
    WriteLinesFile(path, {});
    EXPECT_EQ(readFile(path), "");
}

TEST(TextFile, WriteLinesIntoADirectoryIsAnError) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "index.html");
    EXPECT_THROW(WriteLinesFile(dir.file("index.html"), {"x"}), std::system_error);
    EXPECT_THROW(WriteLinesFile(dir.file("no/such/dir/index.html"), {"x"}), std::system_error);
}

TEST(TextFile, ReadWholeFile) {
    TempDir dir;
    // The length is given because a string made from the bare literal would end at the zero byte,
    // after one character instead of five.
    writeFile(dir.file("t"), std::string("a\0b\r\n", 5));
    EXPECT_EQ(ReadWholeFile(dir.file("t")), std::string("a\0b\r\n", 5));
    EXPECT_EQ(ReadWholeFile(dir.file("missing")), std::nullopt);
    EXPECT_THROW(ReadWholeFile(dir.path().string()), std::system_error);
    // Neither waits for a writer nor reads without end.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_THROW(ReadWholeFile(dir.file("fifo")), std::system_error);
    EXPECT_THROW(ReadWholeFile("/dev/zero"), std::system_error);
}

}  // namespace
}  // namespace kavel
