/*
 * Checks the text listing of a photo's metadata, first from the function and then from the command
 * line tool that prints it. A JPEG with a Canon maker note is written to a temporary directory,
 * read into TimgData and listed. The tool tests run the real program through the shell and compare
 * its output with the function's, so the two must stay the same to the byte.
 */
#include "metadata/ExifListing.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "metadata/TimgData.h"
#include "support/JpegBuilder.h"
#include "support/MakerNoteBuilder.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

using test::MakerNoteBuilder;

// A JPEG file whose Exif block carries a Canon maker note.
std::string canonPhoto(const test::TempDir& dir) {
    test::MakerNoteCamera camera;
    camera.make = "Canon";
    camera.model = "Canon EOS 300D";
    // The note is built in a callback because its builder needs the offset at which the note will
    // stand in the block.
    const std::string exif = test::MakerNoteExif(camera, [](std::uint32_t offset) {
        MakerNoteBuilder note(false);
        note.Ascii(0x0006, "IMG:EOS 300D JPEG").Shorts(0x000F, {4, 257, 0});
        return note.Build("", offset);
    });
    const std::string path = dir.file("canon.jpg");
    test::writeFile(path, test::JpegBuilder().Segment(0xE1, exif).Build());
    return path;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ExifListing, ShowsTheTagListAndBothTraces) {
    test::TempDir dir;
    TimgData data;
    data.ReadMetadata(canonPhoto(dir));
    const std::string listing = ExifListing(data);
    EXPECT_TRUE(contains(listing, "Status: <none>\n")) << listing;
    EXPECT_TRUE(contains(listing, "Make: Canon\nModel: Canon EOS 300D\n")) << listing;
    EXPECT_TRUE(contains(listing, "known layout\n")) << listing;
    EXPECT_TRUE(contains(listing, "\nTag list (9 entries):\n  0x010F Make (ASCII) = Canon\n")) << listing;
    EXPECT_TRUE(contains(listing, "  0xFFFF maker Noise Reduction (ASCII) = On\n")) << listing;
    EXPECT_TRUE(contains(listing, "  0x000F maker CustomFunctions (SHORT) = 4, 257, 0\n")) << listing;
    EXPECT_TRUE(contains(listing, "\nTrace:\n  Make = Canon\n  Model = Canon EOS 300D\n")) << listing;
    EXPECT_TRUE(contains(listing, "\nMaker trace:\n  ImageType = \"IMG:EOS 300D JPEG\"\n  Noise Reduction = On\n"))
        << listing;
    // The trace texts separate their lines with "\r\n", so the listing has to drop each carriage
    // return.
    EXPECT_FALSE(contains(listing, "\r")) << listing;
}

TEST(ExifListing, SaysWhenThereIsNoExifBlock) {
    test::TempDir dir;
    const std::string path = dir.file("plain.jpg");
    test::writeFile(path, test::JpegBuilder().Segment(0xFE, "just a comment").Build());
    TimgData data;
    data.ReadMetadata(path);
    EXPECT_EQ(ExifListing(data), "Status: <none>\nNo Exif block\n");
}

// Runs the tool and catches its output in two files of the test's own directory. Each run
// overwrites them, so out() and err() tell about the latest run only.
class KavelExifTool : public ::testing::Test {
protected:
    int run(const std::string& arguments) {
        // KAVEL_EXIF_TOOL must be a string literal, as it is joined to its neighbours when
        // compiled. The single quotes let paths hold blanks, but not a single quote.
        const std::string command = "'" KAVEL_EXIF_TOOL "' " + arguments + " >'" + dir.file("out.txt") + "' 2>'" +
                                    dir.file("err.txt") + "'";
        const int status = std::system(command.c_str());
        // The exit code is valid only after a normal exit; -1 marks a program that was ended by a
        // signal or never started.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return test::readFile(dir.file("out.txt")); }
    std::string err() const { return test::readFile(dir.file("err.txt")); }

    test::TempDir dir;
};

TEST_F(KavelExifTool, PrintsTheListingOfAFile) {
    const std::string path = canonPhoto(dir);
    ASSERT_EQ(run("'" + path + "'"), 0) << err();
    TimgData data;
    data.ReadMetadata(path);
    EXPECT_EQ(out(), ExifListing(data));
}

TEST_F(KavelExifTool, NamesEachOfSeveralFilesAndFailsOnAMissingOne) {
    const std::string path = canonPhoto(dir);
    // The missing file gives exit code 1 but does not keep the first one from being listed.
    EXPECT_EQ(run("'" + path + "' '" + dir.file("missing.jpg") + "'"), 1);
    // Searching backwards from position 0 can only match at the start. With several files a
    // heading line names the photo.
    EXPECT_EQ(out().rfind("== " + path + "\nStatus: <none>\n", 0), 0u) << out();
    EXPECT_TRUE(contains(err(), "missing.jpg: no such file")) << err();
    // Calling the tool without a file is a usage error and has an exit code of its own, 2.
    EXPECT_EQ(run(""), 2);
    EXPECT_TRUE(contains(err(), "usage: kavel-exif FILE...")) << err();
}

}  // namespace
}  // namespace kavel
