// Hostile and damaged input given to the real program in a logged batch run:
// photos, file names, preferences files, templates and command lines. For
// every row the run must end (no hang), tell the user what it refused, write
// what it could, and never touch the photos themselves.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "i18n/TextCase.h"
#include "imaging/JPEGImage.h"
#include "support/ExifSamples.h"
#include "support/JpegBuilder.h"
#include "support/JpegFixture.h"
#include "support/PhotoFiles.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/TestLog.h"
#include "support/TiffBuilder.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::readFile;
using test::TempDir;
using test::writeFile;

// A folder with one sound photo beside the input under test, run through
// `kavel --logfile LOG -q FOLDER`.
class HostileInput : public testing::Test {
protected:
    // The constructor puts good.jpg in the folder before the test body adds its own file, so
    // good.jpg's outputs can show that the run went past the bad input.
    HostileInput() { test::writePhoto(photos.file("good.jpg"), 400, 300); }

    test::ProgramOutcome runBatch(std::vector<std::string> options = {}) {
        // The folder goes last, behind the caller's options and the log settings. The vector is
        // taken by value, so appending here leaves the caller's list alone.
        options.insert(options.end(), {"--logfile", home.file("run.log"), "-q", photos.path().string()});
        // The limit turns a hang into an outcome with TimedOut set, so one stuck row fails by
        // itself instead of blocking the rest of the tests.
        return test::ProgramRun(home.path().string()).Limit(30s).Run(options);
    }

    // The log is read from disk again on each call, so this and logHas make sense only after
    // runBatch has returned.
    std::vector<std::string> logLines() { return test::CrLfLines(readFile(home.file("run.log"))); }

    bool logHas(const std::string& text) {
        const std::vector<std::string> lines = logLines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // The path assumes the output directory is named gallery. A run whose preferences choose
    // another one, such as the "web" row below, has to look for its files itself.
    bool inGallery(const std::string& name) { return fs::exists(photos.file("gallery/" + name)); }

    // The run went through to the end and wrote the sound photo's files.
    void expectCompletedRun(const test::ProgramOutcome& outcome) {
        EXPECT_FALSE(outcome.TimedOut);
        // A refused photo is no failure of the run: the status must be 0 even when the log names a
        // file that could not be loaded.
        EXPECT_EQ(outcome.ExitStatus, 0) << outcome.Errors;
        EXPECT_TRUE(logHas("Work done."));
        EXPECT_TRUE(inGallery("good.jpg") && inGallery("good_th.jpg") && inGallery("index.html"));
    }

    // Logs, preferences files and templates go into home, apart from the photos, so they never
    // become part of the folder under test.
    TempDir home;
    TempDir photos;
};

// ---- Photos ---------------------------------------------------------------

struct PhotoCase {
    std::string label;
    std::function<std::string()> bytes;
    bool loaded;  // listed and written, or refused with "could not be loaded"
};

std::string cameraPhoto() { return test::CameraJpeg(test::MakeCameraExif(), "comment", 64, 48); }

// Builds the payload of a JPEG frame header: 8-bit precision, height before width with the high
// byte first, then three components. 60000 is 0xEA60 and becomes the bytes EA 60. The component
// table is given an explicit length of 10 because it contains a zero byte that would otherwise end
// the string early.
std::string frameOf(int width, int height) {
    std::string sof("\x08", 1);
    sof += static_cast<char>(height >> 8);
    sof += static_cast<char>(height & 0xFF);
    sof += static_cast<char>(width >> 8);
    sof += static_cast<char>(width & 0xFF);
    sof += std::string("\x03\x01\x11\x00\x02\x11\x01\x03\x11\x01", 10);
    return sof;
}

// Builds a valid Exif block first and damages it afterwards. Byte 10 comes after the six-byte Exif
// marker and the first four bytes of the TIFF header, so the first value overwritten is the offset
// of the first directory. The new value lies far outside the block in either byte order:
// 0x7FFFFFF0 read low byte first, 0xF0FFFF7F read high byte first. The loop bound keeps the
// replacement from making the payload longer.
std::string exifPointingOutside() {
    test::TiffBuilder tiff(false);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif).Ascii(exif, 0x9003, "2004:12:31 23:59:59");
    std::string payload = test::ExifPayload(tiff.Build());
    // Every directory offset of the block now points far past its end.
    for (std::size_t i = 10; i + 4 <= payload.size(); i += 12) payload.replace(i, 4, "\xF0\xFF\xFF\x7F", 4);
    return test::JpegBuilder().Segment(0xE1, payload).Body(test::EncodeJpeg(32, 24)).Build();
}

// The Exif directory links to itself, and its interoperability link leads back to directory 0. A
// reader that follows links without a stop would circle until the time limit of the run.
std::string loopingExif() {
    test::TiffBuilder tiff(true);
    const int exif = tiff.AddDirectory();
    tiff.Link(0, 0x8769, exif).Link(exif, 0x8769, exif).Link(exif, 0xA005, 0);
    return test::JpegBuilder()
        .Segment(0xE1, test::ExifPayload(tiff.Build()))
        .Body(test::EncodeJpeg(32, 24))
        .Build();
}

// Puts the Exif segment behind 25 APP2 segments, so a reader must get past them to reach it. The
// row using this checks that the photo is loaded and written, not that its Exif data was found.
std::string manySegments() {
    test::JpegBuilder builder;
    for (int i = 0; i < 25; ++i) builder.Segment(0xE2, "ICC_PROFILE chunk " + std::to_string(i));
    builder.Segment(0xE1, test::MakeCameraExif().payload);
    return builder.Body(test::EncodeJpeg(32, 24)).Build();
}

std::string xmpFirst() {
    // XMP and Exif share the marker 0xE1, so a reader that takes the first such segment for Exif
    // gets this one. The length 29 counts the 28 characters of the identifier and the zero byte
    // that ends it.
    const std::string xmp = std::string("http://ns.adobe.com/xap/1.0/\0", 29) + "<x:xmpmeta/>";
    return test::JpegBuilder()
        .Segment(0xE1, xmp)
        .Segment(0xE1, test::MakeCameraExif().payload)
        .Body(test::EncodeJpeg(32, 24))
        .Build();
}

// The number of colour components comes with the samples, 4 in the Cmyk row and 1 in the Grey row,
// so only the progressive mode has to be set as an option.
std::string encoded(const test::Samples& samples, bool progressive) {
    test::JpegOptions options;
    options.progressive = progressive;
    return test::encodeJpeg(samples, options);
}

// The rows hold functions, so a photo is built only when its test asks for the bytes.
// SegmentLengthBeyondTheFile declares 0xFFF0, or 65520 bytes, with only six bytes of content
// behind it. SegmentLengthBelowTwo inserts its segment after the two-byte start marker and joins
// pieces of two cameraPhoto() calls, so that function must give the same bytes both times.
const std::vector<PhotoCase>& photoCases() {
    static const std::vector<PhotoCase> cases = {
        {"ZeroBytes", [] { return std::string(); }, false},
        {"Text", [] { return std::string("not a photograph\n"); }, false},
        {"OnlyStartOfImage", [] { return std::string("\xFF\xD8", 2); }, false},
        {"HugeDeclaredFrame",
         [] { return test::JpegBuilder().Segment(0xC0, frameOf(60000, 60000)).Raw("\xFF\xD9").Build(); }, false},
        {"SegmentLengthBeyondTheFile",
         [] { return test::JpegBuilder().Raw(std::string("\xFF\xE1\xFF\xF0" "Exif\0\0", 10)).Build(); }, false},
        // The decoder skips a segment too short to hold its own length.
        {"SegmentLengthBelowTwo",
         [] { return cameraPhoto().substr(0, 2) + std::string("\xFF\xFE\x00\x01", 4) + cameraPhoto().substr(2); },
         true},
        {"ExifOffsetsOutside", exifPointingOutside, true},
        {"ExifDirectoryLoop", loopingExif, true},
        {"TwentyFiveSegments", manySegments, true},
        {"XmpBeforeExif", xmpFirst, true},
        {"Cmyk", [] { return encoded(test::photoLike(48, 32, 4), false); }, true},
        {"Grey", [] { return encoded(test::photoLike(48, 32, 1), false); }, true},
        {"Progressive", [] { return encoded(test::photoLike(480, 320), true); }, true},
    };
    return cases;
}

// Goes on to the pixels after loading, so a file with a good header but undecodable image data
// counts as a failure too.
bool decodes(const std::string& path) {
    try {
        TJPEGImage image;
        image.LoadJpegFile(path);
        image.DecodePixels();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Google Test finds this through the namespace of the row type, so it must stay beside PhotoCase.
// Failure messages then show the label.
void PrintTo(const PhotoCase& row, std::ostream* out) { *out << row.label; }

// HostileInput already derives from testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class DamagedPhoto : public HostileInput, public testing::WithParamInterface<PhotoCase> {};

TEST_P(DamagedPhoto, IsListedOrRefusedAndTheRunGoesOnWithoutTouchingIt) {
    const std::string bytes = GetParam().bytes();
    writeFile(photos.file("x.jpg"), bytes);
    const test::ProgramOutcome outcome = runBatch();
    expectCompletedRun(outcome);
    EXPECT_EQ(readFile(photos.file("x.jpg")), bytes);
    // Compared as an equality to cover both directions: a refused photo must be named in the log,
    // and a loaded one must not be.
    EXPECT_EQ(logHas("File x.jpg could not be loaded."), !GetParam().loaded);
    EXPECT_EQ(inGallery("x.jpg"), GetParam().loaded);
    EXPECT_EQ(inGallery("x_th.jpg"), GetParam().loaded);
    if (GetParam().loaded) {
        EXPECT_TRUE(decodes(photos.file("gallery/x.jpg")));
        EXPECT_TRUE(decodes(photos.file("gallery/x_th.jpg")));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DamagedPhoto, testing::ValuesIn(photoCases()),
                         [](const auto& info) { return info.param.label; });

// A photo cut short at every segment boundary, and inside its image data:
// cut before the image data it is refused; cut inside them, the decoder
// fills in what is missing, as viewers do.
TEST_F(HostileInput, PhotoCutAtEverySegmentBoundary) {
    const std::string whole = cameraPhoto();
    std::vector<std::size_t> cuts;
    std::size_t scanData = 0;
    for (const test::SegmentAt& segment : test::listSegments(whole)) {
        cuts.push_back(segment.offset - 2);  // just before the marker
        if (segment.marker == 0xDA) scanData = segment.offset + segment.payload.size();
    }
    // Without this check, a sample in which no scan was found would leave scanData at 0, and the
    // cuts past the start of the file would wrongly be expected to load.
    ASSERT_GT(scanData, 0u);
    // Adds the one cut inside the image data, halfway through what follows the scan header: with
    // scanData at 600 and a file of 1000 bytes it falls at 800.
    cuts.push_back(scanData + (whole.size() - scanData) / 2);
    // The cut files share one folder and one run, so the refusals must not keep later files from
    // being handled. The index in the name ties a file to its cut in the checking loop below.
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const std::string name = "cut" + std::to_string(i) + ".jpg";
        writeFile(photos.file(name), whole.substr(0, cuts[i]));
    }
    expectCompletedRun(runBatch());
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const std::string name = "cut" + std::to_string(i) + ".jpg";
        const bool hasImageData = cuts[i] > scanData;
        EXPECT_EQ(logHas("File " + name + " could not be loaded."), !hasImageData) << "cut at " << cuts[i];
        EXPECT_EQ(inGallery(name), hasImageData) << "cut at " << cuts[i];
        EXPECT_EQ(readFile(photos.file(name)), whole.substr(0, cuts[i]));
    }
}

// ---- File names -------------------------------------------------------------

struct NameCase {
    // Kept apart from the name because Google Test allows only letters, digits and underscores in
    // test names.
    std::string label;
    std::string name;
};

void PrintTo(const NameCase& row, std::ostream* out) { *out << row.label; }

class HostileName : public HostileInput, public testing::WithParamInterface<NameCase> {};

TEST_P(HostileName, IsAPhotoLikeAnyOther) {
    const std::string& name = GetParam().name;
    test::writePhoto(photos.file(name), 120, 90);
    const std::string before = readFile(photos.file(name));
    // At level 4 every name is logged.
    const test::ProgramOutcome outcome = runBatch({"--slideshow", "--loglevel", "4"});
    expectCompletedRun(outcome);
    EXPECT_EQ(readFile(photos.file(name)), before);
    // Outputs are expected in lower case. The rows' names end in ".jpg", so dropping four
    // characters gives the stem: "my  holiday photo.jpg" leads to "my  holiday photo_th.jpg".
    const std::string written = LowerCase(name);
    EXPECT_TRUE(inGallery(written)) << written;
    EXPECT_TRUE(inGallery(written.substr(0, written.size() - 4) + "_th.jpg"));
    // Every log line is one line of the program's, whatever the name holds.
    for (const std::string& line : logLines()) {
        // Checks the shape of a time stamp such as "2004-12-31 23:59:59 ". The size is tested
        // first so that the indexing stays in range. A name that broke the line would leave a
        // remainder without a stamp, and the next check finds a bare CR or LF left inside a line.
        EXPECT_EQ(line.size() >= 20 && line[4] == '-' && line[7] == '-' && line[13] == ':', true) << line;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    }
    // Pages never carry the raw markup characters of a name.
    if (written.find_first_of("<>\"") != std::string::npos) {
        // Applies to the Quotes and Markup rows. The stem must not appear unescaped in the index
        // or in either slide; there are two slides because good.jpg is in the folder as well.
        const std::string stem = written.substr(0, written.size() - 4);
        for (const char* page : {"gallery/index.html", "gallery/slide001.html", "gallery/slide002.html"})
            EXPECT_EQ(readFile(photos.file(page)).find(stem), std::string::npos) << page;
    }
}

// Markup has a backslash where a closing tag has a slash, since a file name cannot contain one.
// LongestLegal is 250 bytes long, so its thumbnail name with "_th" takes 253 of the 255 bytes that
// common Linux file systems allow.
INSTANTIATE_TEST_SUITE_P(Rows, HostileName,
                         testing::Values(NameCase{"Blanks", "my  holiday photo.jpg"},
                                         NameCase{"Quotes", "say \"cheese\" 'now'.jpg"},
                                         NameCase{"Markup", "<b>bold<\\b>&amp;.jpg"},
                                         NameCase{"ShellCharacters", "$(touch pwned) `id` ;|*?.jpg"},
                                         NameCase{"LineFeed", "two\nlines.jpg"},
                                         NameCase{"CarriageReturn", "back\rwards.jpg"},
                                         NameCase{"NotUtf8", "caf\xE9 \xFF.jpg"},
                                         NameCase{"LeadingDash", "--help.jpg"},
                                         NameCase{"LongestLegal", std::string(246, 'n') + ".jpg"}),
                         [](const auto& info) { return info.param.label; });

// ---- Preferences files ---------------------------------------------------------

struct IniCase {
    std::string label;
    std::function<std::string()> text;
    std::string expectedOutputDirectory;  // relative to the photos
};

void PrintTo(const IniCase& row, std::ostream* out) { *out << row.label; }

class HandEditedPreferences : public HostileInput, public testing::WithParamInterface<IniCase> {};

TEST_P(HandEditedPreferences, NeverStopTheRun) {
    const std::string ini = home.file("k.ini");
    writeFile(ini, GetParam().text());
    const test::ProgramOutcome outcome = runBatch({"--ini-file", ini});
    EXPECT_FALSE(outcome.TimedOut);
    EXPECT_EQ(outcome.ExitStatus, 0) << outcome.Errors;
    // The directory comes from the row, so expectCompletedRun, which looks in gallery, cannot be
    // used here.
    EXPECT_TRUE(fs::exists(photos.file(GetParam().expectedOutputDirectory + "/good_th.jpg")));
}

// The bytes are the same on each run, starting 0D FC EB. As 7919 is odd, 256 bytes in a row
// contain each value once, so NUL, CR and LF all occur. The largest product, 4095 * 7919, is about
// 32 million and fits an int.
std::string binaryGarbage() {
    std::string bytes;
    for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919 + 13) & 0xFF);
    return bytes;
}

// The expected directory tells whether DirectoryName was taken: "web" shows that a lone CR ends a
// line, while NulBytes stays with gallery. Its length of 31 carries the text past both zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, HandEditedPreferences,
    testing::Values(IniCase{"BinaryGarbage", binaryGarbage, "gallery"},
                    IniCase{"CarriageReturnsOnly", [] { return std::string("[GENERAL]\rDirectoryName=web\rX=1\r"); },
                            "web"},
                    IniCase{"MegabyteValue",
                            [] { return "[GENERAL]\r\nViewCommand=" + std::string(1 << 20, 'v') + "\r\n"; },
                            "gallery"},
                    IniCase{"BadNumbersAndColours",
                            [] {
                                // Combines a word for a number, a quality above 100, a colour that
                                // is not hexadecimal and a negative width. None of them may keep
                                // the thumbnail from being written.
                                return std::string("[GENERAL]\r\nThumbsQuality=lots\r\nJPEGQuality=999\r\n"
                                                   "ThumbFixSizeColour=#zz\r\nThumbConstrWidth=-5\r\n");
                            },
                            "gallery"},
                    IniCase{"NulBytes", [] { return std::string("[GENERAL]\0\r\nDirectoryName=a\0b\r\n", 31); },
                            "gallery"}),
    [](const auto& info) { return info.param.label; });

// ---- Slide templates -------------------------------------------------------------

TEST_F(HostileInput, HugeTemplateWithoutFinalLineBreakGivesWholeSlides) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<p>$$NAME$$ line " + std::to_string(i) + "</p>\n";
    text += "<!-- KAVEL_IMG -->\n<p>last line, no line break</p>";
    const std::string templatePath = home.file("big.html");
    writeFile(templatePath, text);
    const std::string ini = home.file("k.ini");
    writeFile(ini, "[profile_default]\r\nSlideshowTemplate=" + templatePath + "\r\n");
    expectCompletedRun(runBatch({"--ini-file", ini, "--slideshow"}));
    const std::vector<std::string> slide = test::CrLfLines(readFile(photos.file("gallery/slide001.html")));
    // The 100000 numbered lines, the marker line and the unterminated last line make 100002. Index
    // 99999 is therefore the last numbered line, with $$NAME$$ replaced by the only photo's name.
    ASSERT_EQ(slide.size(), 100002u);
    EXPECT_EQ(slide[99999], "<p>good.jpg line 99999</p>");
    EXPECT_EQ(slide.back(), "<p>last line, no line break</p>");
}

// ---- Command lines ---------------------------------------------------------------

class OptionWithoutArgument : public HostileInput, public testing::WithParamInterface<std::string> {};

TEST_P(OptionWithoutArgument, IsReportedAndStartsNoRun) {
    // Calls the program directly because the option must be the last word. Through runBatch it
    // would be followed by "--logfile" and could take that as its argument.
    const test::ProgramOutcome outcome = test::ProgramRun(home.path().string()).Limit(30s).Run({GetParam()});
    EXPECT_EQ(outcome.ExitStatus, 1);
    // Messages name an option without its dashes: "-o" is reported as "o" and "--logfile+" as
    // "logfile+".
    const std::string name = GetParam().substr(GetParam().find_first_not_of('-'));
    EXPECT_NE(outcome.Errors.find("option: " + name), std::string::npos) << outcome.Errors;
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionWithoutArgument,
                         testing::Values("-o", "-h", "-p", "-s", "--output-directory", "--html-profile",
                                         "--prefix", "--suffix", "--ini-file", "--logfile", "--logfile+",
                                         "--loglevel", "--jpeg-quality", "--thumb-quality", "--orig-quality",
                                         "--thumb-algorithm", "--orig-algorithm", "--thumb-max-width",
                                         "--thumb-max-height", "--orig-max-width", "--orig-max-height",
                                         "--thumb-fixed-size-colour", "--orig-fixed-size-colour"),
                         [](const auto& info) {
                             std::string label;
                             for (const char c : info.param)
                                 if (std::isalnum(static_cast<unsigned char>(c))) label += c;
                             // Dropping the punctuation would give "--logfile" and "--logfile+"
                             // the same label, and test names must be unique, so the second
                             // becomes "logfileAppend".
                             return label + (info.param.back() == '+' ? "Append" : "");
                         });

class MalformedNumber : public HostileInput, public testing::WithParamInterface<std::string> {};

TEST_P(MalformedNumber, IsReportedNamingTheOptionAndTouchesNothing) {
    // "12abc" starts with digits, so a conversion that stopped at the first letter would accept it
    // as 12. The whole text has to be a number.
    const test::ProgramOutcome outcome = runBatch({"--" + GetParam(), "12abc"});
    EXPECT_EQ(outcome.ExitStatus, 1);
    EXPECT_NE(outcome.Errors.find("'12abc' is not a valid integer value\r\noption: " + GetParam()), std::string::npos)
        << outcome.Errors;
    // The absent output directory shows that the value was rejected before any writing began,
    // although a folder with a sound photo was given.
    EXPECT_FALSE(fs::exists(photos.file("gallery")));
}

INSTANTIATE_TEST_SUITE_P(Rows, MalformedNumber,
                         testing::Values("loglevel", "jpeg-quality", "thumb-quality", "orig-quality",
                                         "thumb-max-width", "thumb-max-height", "orig-max-width",
                                         "orig-max-height"),
                         [](const auto& info) {
                             std::string label;
                             for (const char c : info.param)
                                 if (c != '-') label += c;
                             return label;
                         });

}  // namespace
}  // namespace kavel
