/*
 * Exercises WriteThumbnail and WriteOriginal on JPEG files in temporary directories and judges
 * them by what then lies on disk. A test typically writes a photo, loads it into a TThumb entry,
 * changes the shared preferences, calls one or both writers, and reads the outputs back for frame
 * size, Exif, comment and coded image data. Both ways of scaling are covered: the built-in code
 * and an external programme, whose recorded arguments are read back from a file named in the
 * environment. Other tests cover failures, symbolic links, rewriting a photo in place, turning by
 * Exif orientation and removing the location. Entries read the fixture's preferences by reference,
 * so a setting must be changed before the call it is meant to affect.
 */
#include "imaging/Writer.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "base/LogMessage.h"
#include "i18n/VersionText.h"
#include "imaging/DecodedRows.h"
#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"
#include "imaging/SizeRules.h"
#include "metadata/TImageInfo.h"


#include "metadata/TimgData.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"
#include "support/ExifSamples.h"
#include "support/JpegFixture.h"
#include "support/Jpegtran.h"
#include "support/PhotoFiles.h"
#include "support/TempDir.h"
#include "support/TestLog.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using Starts = std::vector<std::vector<std::string>>;

// A Colour keeps red in its lowest byte, while the preference texts put red first: "#FF0000" is
// this 0x0000FF, and "0000FF" is the blue 0xFF0000 below. Mixing up the two orders swaps red and
// blue.
constexpr Colour red = 0x0000FF;
constexpr Colour blue = 0xFF0000;

// A camera-like file: the encoder's JFIF header, an Exif block stating the
// frame size, a comment, then the photo-like image.
void writeCameraPhoto(const std::string& path, int width, int height, const std::string& comment) {
    test::CameraExifOptions exif;
    exif.width = width;
    exif.height = height;
    std::vector<test::Segment> segments{{0xE1, test::MakeCameraExif(exif).payload}};
    // An empty text leaves the segment out altogether instead of writing an empty one, so tests
    // can start from a photo that has no comment segment.
    if (!comment.empty()) segments.push_back({0xFE, comment});
    test::writePhoto(path, width, height, segments);
}

// The frame size of a file and the size its Exif block states (0 x 0
// without one).
struct Sizes {
    int width = 0;
    int height = 0;
    int exifWidth = 0;
    int exifHeight = 0;
    bool operator==(const Sizes&) const = default;
};

// GoogleTest picks this operator up to print both values when an EXPECT_EQ on Sizes fails; without
// it the message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Sizes& sizes) {
    return out << sizes.width << " x " << sizes.height << ", Exif " << sizes.exifWidth << " x " << sizes.exifHeight;
}

// The presence of a comment segment is kept apart from its text, because an absent comment and an
// empty one both read back as "".
struct WrittenFile {
    Sizes sizes;
    bool hasExif = false;
    bool hasComment = false;
    std::string comment;
};

// Takes the frame size from the decoded picture and the Exif size from the metadata, two
// independent readings, so a test can notice an Exif block that still states the size before
// scaling. Without Exif data the Exif sizes stay 0 x 0, which some tests expect outright.
WrittenFile inspect(const std::string& path) {
    WrittenFile file;
    TJPEGImage image;
    image.LoadJpegFile(path);
    file.sizes.width = image.Width();
    file.sizes.height = image.Height();
    TimgData metadata;
    metadata.ReadMetadata(path);
    file.hasExif = metadata.HasExifBlock();
    if (metadata.ExifData) {
        file.sizes.exifWidth = metadata.ExifData->PixelWidth;
        file.sizes.exifHeight = metadata.ExifData->PixelHeight;
    }
    file.hasComment = metadata.HasCommentBlock();
    file.comment = metadata.GetCommentText();
    return file;
}

// Everything from the first segment that is neither SOI, APPn nor COM: the
// tables, the frame and the entropy-coded data.
std::string imageData(const std::string& jpeg) {
    for (const test::SegmentAt& segment : test::listSegments(jpeg)) {
        const bool header = segment.marker == 0xD8 || (segment.marker >= 0xE0 && segment.marker <= 0xEF) ||
                            segment.marker == 0xFE;
        // The segment's offset is that of its payload, so going back 4 bytes takes in the two
        // marker bytes and the two length bytes. Two files then compare equal when tables, frame
        // and coded data agree, however much their Exif and comment segments differ.
        if (!header) return jpeg.substr(segment.offset - 4);
    }
    return {};
}

// directory_iterator gives names in no fixed order, so they are sorted to compare with a literal
// list. Names starting with a dot are included, which lets the same comparison catch temporary
// files left behind.
std::vector<std::string> namesIn(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(directory)) names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool hasHiddenFiles(const fs::path& directory) {
    const std::vector<std::string> names = namesIn(directory);
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.starts_with("."); });
}

// The arguments of every start the test programme recorded.
Starts recordedStarts(const std::string& record) {
    // A "---" line closes a start and opens the next, so one list is open at any time and the last
    // one is dropped at the end. The lines arg=a, arg=b, --- give {{a, b}, {}} and, after the pop,
    // {{a, b}}. A record that does not exist reads as no lines and yields no starts, which is how
    // tests see that the programme never ran.
    Starts starts(1);
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);) {
        if (line == "---") starts.emplace_back();
        else if (line.starts_with("arg=")) starts.back().push_back(line.substr(4));
    }
    starts.pop_back();
    return starts;
}

// Gives each test its own directory for settings, log and record, and another for photos. The
// record path reaches the programme through the environment of this process, which a started
// programme inherits.
class WriterTest : public testing::Test {
protected:
    WriterTest() {
        preferences.CommandLineOverride = true;
        setenv("KAVEL_TEST_RECORD", record.c_str(), 1);
    }
    // Environment variables outlive the fixture, so they are cleared here even when a test stopped
    // at a failed assertion; otherwise the next test in the process would inherit a failing
    // programme. The log is closed in the body because the members, and with them the directory
    // holding the log, are destroyed only afterwards.
    ~WriterTest() override {
        CloseActiveLog();
        unsetenv("KAVEL_TEST_RECORD");
        unsetenv("KAVEL_TEST_EXIT");
        unsetenv("KAVEL_TEST_SPOIL");
    }

    // An entry loaded as the list loads it, told to write into `saveTo`.
    std::unique_ptr<TThumb> load(const std::string& name, const std::string& saveTo = "gallery") {
        // The entry gets a function returning the fixture's preferences, not a copy, so changes
        // made after loading are seen by it too. The entry must therefore not outlive the fixture.
        auto entry = std::make_unique<TThumb>([this]() -> TPreferences& { return preferences; });
        entry->SetDirName(photos.path().string());
        entry->MaxWidth = 150;
        entry->MaxHeight = 0;
        // The directory and the size limits have to be in place first, because naming the file is
        // what loads it. A test that changes MaxWidth or MaxHeight later has to call SetFilename
        // again.
        entry->SetFilename(name);
        entry->SetSaveToDirName(saveTo);
        // An empty saveTo means the outputs go beside the photo, so there is no directory to make.
        // Otherwise it is created here, because the writers are given a directory that exists,
        // except where a test wants them to fail.
        if (!saveTo.empty()) fs::create_directories(entry->SaveToDirName());
        return entry;
    }

    std::unique_ptr<TThumb> camera(const std::string& name, int width, int height, const std::string& comment = "",
                                   const std::string& saveTo = "gallery") {
        // The photo has to exist before load() names it. Calling this again with the same name
        // overwrites the photo, which loops use to start each pass from a fresh file.
        writeCameraPhoto(photos.file(name), width, height, comment);
        return load(name, saveTo);
    }

    // Method 2 hands the scaling to the external programme and method 1 keeps it built in,
    // separately for thumbnails and originals. The command is set either way and has no effect
    // while both methods are 1.
    void useTestProgramme(bool forThumbnails, bool forOriginals) {
        preferences.ResampleCommand = KAVEL_TEST_PROGRAMME;
        preferences.ThumbsQuality = forThumbnails ? 2 : 1;
        preferences.OriginalQuality = forOriginals ? 2 : 1;
    }

    std::string gallery(const std::string& name) const { return (photos.path() / "gallery" / name).string(); }

    // The external method gives up a thumbnail it cannot copy alone: the
    // programme does not start, and the log says which file and why.
    void expectThumbnailGivenUpAndLogged(TThumb& entry, const std::string& target) {
        // Closing the log before reading it makes sure the line has reached the file. The record
        // gathers the starts of the whole test, so this helper suits only tests in which the
        // programme has not run before. A failed ASSERT here leaves this helper, not the calling
        // test.
        test::OpenTestLog(home.file("writer.log"), 4);
        EXPECT_NO_THROW(WriteThumbnail(entry, preferences));
        CloseActiveLog();
        const std::vector<std::string> lines = test::CrLfLines(readFile(home.file("writer.log")));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("[Error  ] ", 0), 0u);
        EXPECT_NE(lines[0].find(target), std::string::npos) << lines[0];
        EXPECT_TRUE(recordedStarts(record).empty());
    }

    // Members are initialised in the order they are declared, and both record and preferences take
    // their paths from home, so home must stay above them.
    TempDir home;
    TempDir photos;
    std::string record = home.file("record.txt");
    TPreferences preferences{home.file("Kavel.ini")};
};

// Checks the names the two name functions return and then that the writers really use them.
// Lower-casing covers the suffix as well ("_TH" becomes "_th") and letters beyond ASCII ("ÉTÉ"
// becomes "été"). Only the last dot starts the extension, so "IMG.1.JPG" gives "img.1_th.jpg".
// With UseSuffix off the same setting is put in front of the name.
TEST_F(WriterTest, TargetNamesFollowTheSuffixAndLowerCaseSettings) {
    struct Case {
        std::string file;
        bool lowerCase;
        bool useSuffix;
        std::string suffix;
        std::string thumbnail;
        std::string original;
    };
    const Case cases[] = {
        {"IMG_0042.JPG", true, true, "_th", "img_0042_th.jpg", "img_0042.jpg"},
        {"IMG_0042.JPG", false, true, "_th", "IMG_0042_th.JPG", "IMG_0042.JPG"},
        {"IMG.1.JPG", true, true, "_TH", "img.1_th.jpg", "img.1.jpg"},
        {"Beach.jpeg", true, false, "th_", "th_beach.jpeg", "beach.jpeg"},
        {"ÉTÉ.JPG", true, true, "_th", "été_th.jpg", "été.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.lowerCase ? " lower-cased" : " as it is"));
        preferences.LowerCaseSaving = c.lowerCase;
        preferences.UseSuffix = c.useSuffix;
        preferences.Suffix = c.suffix;
        // A new directory for each case keeps the listing below down to that case's two outputs.
        TempDir photosOfCase;
        test::writePhoto((photosOfCase.path() / c.file).string(), 40, 30);
        TThumb entry([this]() -> TPreferences& { return preferences; });
        entry.SetDirName(photosOfCase.path().string());
        entry.SetFilename(c.file);
        entry.SetSaveToDirName("Gallery");
        fs::create_directory(photosOfCase.path() / "Gallery");

        EXPECT_EQ(ThumbnailFileName(entry, preferences), c.thumbnail);
        EXPECT_EQ(OriginalFileName(entry, preferences), c.original);
        WriteThumbnail(entry, preferences);
        WriteOriginal(entry, preferences);
        // The original comes first because namesIn sorts by byte value: '.' sorts before '_', so
        // "img_0042.jpg" precedes "img_0042_th.jpg", and "beach.jpeg" precedes "th_beach.jpeg".
        EXPECT_EQ(namesIn(photosOfCase.path() / "Gallery"), (std::vector<std::string>{c.original, c.thumbnail}));
    }
}

TEST_F(WriterTest, ThumbnailIsThePreviewWithTheCreatedWithCommentAndItsOwnSizeInTheExif) {
    auto entry = camera("IMG_0042.JPG", 1000, 750, "Beach");
    WriteThumbnail(*entry, preferences);

    const WrittenFile thumbnail = inspect(gallery("img_0042_th.jpg"));
    // The width limit is 150 and a height limit of 0 means none, so 1000 x 750 gives 150 x 112.5,
    // rounded up to 113. The Exif block must state the new size and not the camera's.
    EXPECT_EQ(thumbnail.sizes, (Sizes{150, 113, 150, 113}));
    EXPECT_EQ(thumbnail.comment, "Beach\r\ncreated with Kavel " + VersionText());

    // The preview is written as it was made, at the image's quality of 90.
    TJPEGImage preview;
    // No encode quality is set here, unlike for originals, so the expected bytes use the image's
    // own default. Only the image data is compared, since the written file also carries Exif and
    // comment segments.
    preview.TakePicture(entry->ExactPreview());
    std::ostringstream expected;
    preview.SaveJpegStream(expected);
    EXPECT_EQ(imageData(readFile(gallery("img_0042_th.jpg"))), imageData(expected.str()));
}

// The entry keeps its preview encoded; a canvas needs its pixels as they
// were made, not the encoded ones decoded again.
TEST_F(WriterTest, ThumbnailOnACanvasHoldsThePreviewAsItWasMade) {
    preferences.ThumbFixSizeActive = true;
    preferences.ThumbConstrWidth = 200;
    preferences.ThumbConstrHeight = 200;
    preferences.ThumbFixSizeColour = "#FF0000";
    auto entry = camera("c.jpg", 1000, 750);
    WriteThumbnail(*entry, preferences);

    // Builds the expected thumbnail from the photo itself: scale to 150 x 113, put that on a 200 x
    // 200 canvas, encode once. Had the writer decoded the stored preview and encoded it again, the
    // extra lossy step would show as different bytes.
    DecodedRows rows(photos.file("c.jpg"), true);
    const TThumbLoad::Request request = TThumbLoad::RequestFor(photos.file("c.jpg"), 150, 0, preferences);
    TJPEGImage expected;
    expected.TakePicture(PlaceOnCanvas(TThumbLoad::ScalePreview(rows, {150, 113}, request), {200, 200},
                                       HexToColour("#FF0000")));
    std::ostringstream bytes;
    expected.SaveJpegStream(bytes);
    EXPECT_EQ(imageData(readFile(gallery("c_th.jpg"))), imageData(bytes.str()));
}

TEST_F(WriterTest, ThumbnailOfAnImageWithoutCommentCarriesOnlyTheCreatedWithText) {
    auto entry = camera("a.jpg", 200, 100);
    WriteThumbnail(*entry, preferences);
    // With no comment to put in front, the text must not begin with the line break that separates
    // the two parts in a photo that has one.
    EXPECT_EQ(inspect(gallery("a_th.jpg")).comment, "created with Kavel " + VersionText());
}

TEST_F(WriterTest, ExifSwitchesGovernTheOutputsTheirDialogTextsName) {
    // ExifToOriginals governs thumbnails and ExifToThumbs the originals.
    struct Case {
        bool exifToOriginals;
        bool exifToThumbs;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "ExifToOriginals " << c.exifToOriginals << ", ExifToThumbs "
                                        << c.exifToThumbs);
        preferences.ExifToOriginals = c.exifToOriginals;
        preferences.ExifToThumbs = c.exifToThumbs;
        auto entry = camera("b.jpg", 400, 300, "Beach");
        // A limit below the photo's 400 pixels makes the original go through scaling and encoding,
        // so its header segments are put together anew and not copied along with the file.
        entry->MaxOrigWidth = 200;
        WriteThumbnail(*entry, preferences);
        WriteOriginal(*entry, preferences);

        // The Exif block takes the place of the JFIF header; either way a
        // comment segment follows.
        const std::pair<std::string, bool> outputs[] = {{gallery("b_th.jpg"), c.exifToOriginals},
                                                        {gallery("b.jpg"), c.exifToThumbs}};
        for (const auto& [path, exif] : outputs) {
            SCOPED_TRACE(path);
            EXPECT_EQ(inspect(path).hasExif, exif);
            const auto segments = test::listSegments(readFile(path));
            // The list counts SOI as its first entry, so index 1 is the first real segment and
            // index 2 the one after it. The count is asserted because the next lines index into
            // the list.
            ASSERT_GE(segments.size(), 3u);
            EXPECT_EQ(segments[1].marker, exif ? 0xE1 : 0xE0);
            EXPECT_EQ(segments[2].marker, 0xFE);
        }
    }
}

TEST_F(WriterTest, ScaledOriginalHasTheFittedSizeInFileAndExifAndSetsTheEntrySize) {
    auto entry = camera("IMG_0042.JPG", 1000, 750, "Beach");
    entry->MaxOrigWidth = 800;
    WriteOriginal(*entry, preferences);

    const WrittenFile original = inspect(gallery("img_0042.jpg"));
    EXPECT_EQ(original.sizes, (Sizes{800, 600, 800, 600}));
    EXPECT_EQ(original.comment, "Beach");
    EXPECT_EQ(entry->DimensionX, 800);
    EXPECT_EQ(entry->DimensionY, 600);
    // The entry's size is in units of 1024 bytes, rounded down, and belongs to the file just
    // written, not to the source photo.
    EXPECT_EQ(entry->Size, static_cast<std::int64_t>(fs::file_size(gallery("img_0042.jpg")) / 1024));
    // The decoded source must be let go once the original is written; keeping it would hold a
    // full-size picture in memory for each entry.
    EXPECT_EQ(entry->SourceImage(), nullptr);
}

// Recreates each expected original from the decoded photo and compares image data, which tells the
// methods apart where sizes alone could not. One entry is written four times, so each write has to
// start again from the 640 x 480 photo and not from the 200 x 150 an earlier write left in the
// entry. Method 1 with a filter name that is not found falls back to the plain stretch of method
// 0.
TEST_F(WriterTest, ScaledOriginalIsMadeByTheChosenMethod) {
    struct Case {
        int quality;
        std::string algorithm;
        bool filtered;  // else the plain stretch
    };
    const Case cases[] = {
        {1, "Lanczos3", true},
        {1, "Box", true},
        {1, "lanczos3", false},  // filter names are matched exactly
        {0, "Lanczos3", false},
    };
    auto entry = camera("c.jpg", 640, 480);
    entry->MaxOrigWidth = 200;
    TJPEGImage source;
    source.LoadJpegFile(photos.file("c.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.algorithm + " with method " + std::to_string(c.quality));
        preferences.OriginalQuality = c.quality;
        preferences.OriginalAlgorithm = c.algorithm;
        WriteOriginal(*entry, preferences);

        Picture picture(200, 150);
        if (c.filtered) {
            const ResampleFilter& filter = FilterTable[static_cast<std::size_t>(FindFilter(c.algorithm))];
            ResampleBitmap(source.Pixels(), picture, filter.function, filter.support);
        } else {
            source.DrawScaled(picture, Rect{0, 0, 200, 150});
        }
        TJPEGImage expected;
        // The original is encoded at the quality in the preferences, whereas a thumbnail uses the
        // image's default, so this has to be set before encoding for the bytes to match.
        expected.SetEncodeQuality(preferences.JPEGQuality);
        expected.TakePicture(std::move(picture));
        std::ostringstream bytes;
        expected.SaveJpegStream(bytes);
        EXPECT_EQ(imageData(readFile(gallery("c.jpg"))), imageData(bytes.str()));
    }
}

// Reads the quality back from the quantisation tables, since a JPEG does not store the number
// itself. At quality 1 the standard tables are multiplied by 50, so even their smallest entry, 10,
// becomes 500 and is capped at 255; at quality 100 the factor is zero and entries are raised to 1.
// The values 300, 0 and -5 must match the nearest end of the range.
TEST_F(WriterTest, EncoderQualityIsClampedToOneThroughHundred) {
    // Baseline tables at quality 100 hold only ones, at quality 1 only 255s.
    struct Case {
        int jpegQuality;
        int tableValue;
    };
    auto entry = camera("d.jpg", 100, 80);
    // The photo is 100 wide, so this limit forces a new encoding. An unscaled original would keep
    // the photo's own tables, and the quality would have no effect.
    entry->MaxOrigWidth = 50;
    for (const Case c : {Case{300, 1}, Case{100, 1}, Case{1, 255}, Case{0, 255}, Case{-5, 255}}) {
        SCOPED_TRACE(c.jpegQuality);
        preferences.JPEGQuality = c.jpegQuality;
        WriteOriginal(*entry, preferences);
        int tables = 0;
        for (const test::SegmentAt& segment : test::listSegments(readFile(gallery("d.jpg")))) {
            if (segment.marker != 0xDB) continue;
            // A table takes 65 bytes: one for precision and number, then 64 values, hence the
            // inner loop starts at 1. One segment may hold several tables, so the loop counts
            // tables and not segments; luminance and chrominance make two.
            for (std::size_t at = 0; at + 65 <= segment.payload.size(); at += 65, ++tables) {
                for (std::size_t i = 1; i < 65; ++i)
                    ASSERT_EQ(static_cast<unsigned char>(segment.payload[at + i]), c.tableValue);
            }
        }
        EXPECT_EQ(tables, 2);
    }
}

// Whether the pixel at (x, y) shows the colour, within what JPEG coding
// changes of a flat area.
bool shows(const Picture& picture, int x, int y, Colour colour) {
    // Pixels are three bytes each with red first, the same order as the bytes of a Colour from the
    // lowest up, so channel 0 of red is 0xFF and channels 1 and 2 are 0. The position is not
    // checked, so callers must stay inside the picture.
    const std::uint8_t* pixel = picture.row(y) + x * 3;
    for (int channel = 0; channel < 3; ++channel) {
        const int expected = static_cast<int>(colour >> (8 * channel) & 0xFF);
        if (std::abs(pixel[channel] - expected) > 12) return false;
    }
    return true;
}

// Covers the canvas for both outputs and accepts the colour with or without a leading '#'. A photo
// smaller than the thumbnail limit is not enlarged, so the 100 x 60 preview keeps its size and the
// canvas supplies the rest.
TEST_F(WriterTest, FixedCanvasesAreFilledAndTheImageCentred) {
    preferences.ThumbFixSizeActive = true;
    preferences.ThumbConstrWidth = 150;
    preferences.ThumbConstrHeight = 100;
    preferences.ThumbFixSizeColour = "#FF0000";
    preferences.ImgFixSizeActive = true;
    preferences.OrigConstrWidth = 800;
    preferences.OrigConstrHeight = 800;
    preferences.ImgFixSizeColour = "0000FF";

    // A preview of 100 x 60 sits at left 25, top 20 of its canvas.
    auto small = camera("s.jpg", 100, 60);
    WriteThumbnail(*small, preferences);
    const WrittenFile thumbnail = inspect(gallery("s_th.jpg"));
    EXPECT_EQ(thumbnail.sizes, (Sizes{150, 100, 150, 100}));
    TJPEGImage thumb;
    thumb.LoadJpegFile(gallery("s_th.jpg"));
    const Picture& canvas = thumb.Pixels();
    // One point in each strip: left covers columns 0 to 24, right 125 to 149, top rows 0 to 19 and
    // bottom 80 to 99. They keep some distance from the picture's edge, where JPEG coding mixes
    // the colours; the centre point must show the picture instead.
    for (const auto& [x, y] : {std::pair{10, 50}, {140, 50}, {75, 8}, {75, 92}}) {
        SCOPED_TRACE(testing::Message() << x << ", " << y);
        EXPECT_TRUE(shows(canvas, x, y, red));
    }
    EXPECT_FALSE(shows(canvas, 75, 50, red));

    // An original of 800 x 600 gets strips of 100 rows above and below.
    auto large = camera("l.jpg", 1000, 750);
    large->MaxOrigWidth = 800;
    WriteOriginal(*large, preferences);
    const WrittenFile original = inspect(gallery("l.jpg"));
    EXPECT_EQ(original.sizes, (Sizes{800, 800, 800, 800}));
    // The file measures 800 x 800, but the entry records the picture inside it, 800 x 600, without
    // the strips.
    EXPECT_EQ(large->DimensionX, 800);
    EXPECT_EQ(large->DimensionY, 600);
    TJPEGImage written;
    written.LoadJpegFile(gallery("l.jpg"));
    EXPECT_TRUE(shows(written.Pixels(), 400, 50, blue));
    EXPECT_TRUE(shows(written.Pixels(), 400, 750, blue));
    EXPECT_FALSE(shows(written.Pixels(), 400, 400, blue));
}

// Three ways for an original to need no scaling: no limit (0), a photo narrower than the limit,
// and one exactly as wide. The image data must then be copied, because encoding it again would
// lose quality, while the comment is still replaced by the entry's.
TEST_F(WriterTest, UnchangedOriginalKeepsItsImageDataByteForByte) {
    struct Case {
        int width;
        int height;
        int maxOrigWidth;
    };
    for (const Case c : {Case{1000, 750, 0}, Case{600, 400, 800}, Case{800, 600, 800}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " with limit " << c.maxOrigWidth);
        auto entry = camera("g.jpg", c.width, c.height, "Old comment");
        entry->MaxOrigWidth = c.maxOrigWidth;
        entry->SetComment("New comment");
        WriteOriginal(*entry, preferences);

        const std::string source = readFile(photos.file("g.jpg"));
        const std::string written = readFile(gallery("g.jpg"));
        EXPECT_EQ(imageData(written), imageData(source));
        const WrittenFile file = inspect(gallery("g.jpg"));
        EXPECT_EQ(file.comment, "New comment");
        EXPECT_EQ(file.sizes.exifWidth, c.width);
    }
}

// The photo has no comment segment, yet the written original must have one. The text is "" either
// way, so hasComment is what proves it.
TEST_F(WriterTest, OriginalWithEmptyCommentGetsAnEmptyCommentSegment) {
    auto entry = camera("h.jpg", 300, 200);
    WriteOriginal(*entry, preferences);
    const WrittenFile file = inspect(gallery("h.jpg"));
    EXPECT_TRUE(file.hasComment);
    EXPECT_EQ(file.comment, "");
}

// With no separate output directory the original is written over the photo. The thumbnail's name
// is lower-cased, but the photo must keep its own: writing "img_0042.jpg" would leave a second
// file beside "IMG_0042.JPG" where case matters. The exact listing also shows that neither method
// leaves temporary files.
TEST_F(WriterTest, OriginalRewrittenInPlaceKeepsItsNameAndLeavesNothingBehind) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method == 2 ? "external programme" : "built-in");
        useTestProgramme(false, method == 2);
        auto entry = camera("IMG_0042.JPG", 1000, 750, "Beach", "");
        entry->MaxOrigWidth = 800;
        WriteThumbnail(*entry, preferences);
        WriteOriginal(*entry, preferences);

        EXPECT_EQ(namesIn(photos.path()), (std::vector<std::string>{"IMG_0042.JPG", "img_0042_th.jpg"}));
        const WrittenFile original = inspect(photos.file("IMG_0042.JPG"));
        EXPECT_EQ(original.sizes.width, 800);
        EXPECT_EQ(original.sizes.height, 600);
        EXPECT_EQ(entry->Size, static_cast<std::int64_t>(fs::file_size(photos.file("IMG_0042.JPG")) / 1024));
        // Removed so that the listing in the second pass can only be satisfied by a thumbnail that
        // pass has written.
        fs::remove(photos.file("img_0042_th.jpg"));
    }
}

TEST_F(WriterTest, ExternalProgrammeConvertsACopyOfThePhotoWrittenInPlace) {
    useTestProgramme(false, true);
    auto entry = camera("IMG_7.JPG", 1000, 750, "", "");
    entry->MaxOrigWidth = 800;
    WriteOriginal(*entry, preferences);

    // The photo is replaced as a whole: the programme worked on a copy of the
    // same name in a hidden directory beside it.
    const auto starts = recordedStarts(record);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(starts[0].size(), 4u);
    const fs::path converted = starts[0][0];
    // The recorded path has the form photos/.something/IMG_7.JPG, so two steps up is the photo's
    // directory. Keeping the copy below it also keeps it near the file it replaces, and the
    // listing at the end shows the hidden directory is gone.
    EXPECT_EQ(converted.parent_path().parent_path(), photos.path());
    EXPECT_TRUE(converted.parent_path().filename().string().starts_with("."));
    EXPECT_EQ(converted.filename(), "IMG_7.JPG");
    EXPECT_EQ(starts[0][1], "/resize=(800,600)");
    EXPECT_EQ(starts[0][3], "/convert=" + converted.string());
    EXPECT_EQ(inspect(photos.file("IMG_7.JPG")).sizes.width, 800);
    EXPECT_EQ(namesIn(photos.path()), std::vector<std::string>{"IMG_7.JPG"});
}

// In place, a link stands for the user's photo, so the write must go through to the file it names.
// Replacing the link itself would leave a regular file in the list's directory and the real photo
// unchanged. Both directories are listed afterwards, since a temporary file could be left on
// either side.
TEST_F(WriterTest, PhotoRewrittenInPlaceThroughALinkKeepsTheLinkAndChangesTheFileItLeadsTo) {
    struct Case {
        std::string method;
        int originalQuality;
        int maxOrigWidth;
        int width;  // of the file written
    };
    const Case cases[] = {
        {"unchanged copy", 1, 0, 1000},
        {"built-in scaler", 1, 800, 800},
        {"external programme", 2, 800, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        useTestProgramme(false, c.originalQuality == 2);
        TempDir elsewhere;
        const std::string file = elsewhere.file("IMG_1.JPG");
        writeCameraPhoto(file, 1000, 750, "");
        fs::create_symlink(file, photos.file("IMG_1.JPG"));
        auto entry = load("IMG_1.JPG", "");
        entry->MaxOrigWidth = c.maxOrigWidth;
        entry->SetComment("Beach");
        WriteOriginal(*entry, preferences);

        ASSERT_TRUE(fs::is_symlink(photos.file("IMG_1.JPG")));
        EXPECT_EQ(fs::read_symlink(photos.file("IMG_1.JPG")), file);
        EXPECT_EQ(inspect(file).sizes.width, c.width);
        if (c.originalQuality == 1) {
            EXPECT_EQ(inspect(file).comment, "Beach");
        }
        EXPECT_EQ(namesIn(elsewhere.path()), std::vector<std::string>{"IMG_1.JPG"});
        EXPECT_EQ(namesIn(photos.path()), std::vector<std::string>{"IMG_1.JPG"});
        // create_symlink fails on a name that exists, so the link has to go before the next pass.
        // It would dangle anyway, as its target is deleted with the directory made for this pass.
        fs::remove(photos.file("IMG_1.JPG"));
    }
}

// The counterpart of rewriting through a link: at an output name in a separate directory, a link
// must be replaced by a regular file and not followed. The external method needs this as well,
// because it first copies the photo to that name and then has the programme work on it.
TEST_F(WriterTest, LinkPlantedAtAnOutputNameIsReplacedAndWhatItLeadsToStays) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method == 2 ? "external programme" : "built-in");
        useTestProgramme(method == 2, method == 2);
        TempDir elsewhere;
        writeFile(elsewhere.file("victim.jpg"), "someone else's file");
        auto entry = camera("o.jpg", 1000, 750, "Beach");
        entry->MaxOrigWidth = 800;
        // The links can be made only after camera(), which creates the gallery directory they are
        // put in.
        for (const char* name : {"o_th.jpg", "o.jpg"}) fs::create_symlink(elsewhere.file("victim.jpg"), gallery(name));
        WriteThumbnail(*entry, preferences);
        WriteOriginal(*entry, preferences);

        EXPECT_EQ(readFile(elsewhere.file("victim.jpg")), "someone else's file");
        for (const char* name : {"o_th.jpg", "o.jpg"}) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(fs::is_symlink(gallery(name)));
            // The linked file holds plain text, so a frame width above zero shows that a real JPEG
            // now stands at the output name.
            EXPECT_GT(inspect(gallery(name)).sizes.width, 0);
        }
        fs::remove_all(photos.path() / "gallery");
    }
}

// The thumbnail goes into the photo's own directory, where an empty suffix would give both the
// name "beach.jpg". Spaces and tabs count as blank too, and the default "_th" or "th_" takes their
// place. The photo is written once and compared after each of the eight writes, so a single
// overwrite fails the test.
TEST_F(WriterTest, BlankSuffixNeverLetsTheThumbnailReplaceItsOriginal) {
    struct Case {
        bool useSuffix;
        std::string suffix;
        std::string thumbnail;
    };
    const Case cases[] = {
        {true, "", "beach_th.jpg"},
        {true, "  ", "beach_th.jpg"},
        {false, "", "th_beach.jpg"},
        {false, "\t", "th_beach.jpg"},
    };
    writeCameraPhoto(photos.file("beach.jpg"), 400, 300, "");
    const std::string photo = readFile(photos.file("beach.jpg"));
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.suffix + "\"");
        preferences.UseSuffix = c.useSuffix;
        preferences.Suffix = c.suffix;
        for (const int method : {1, 2}) {
            useTestProgramme(method == 2, false);
            auto entry = load("beach.jpg", "");
            WriteThumbnail(*entry, preferences);
            EXPECT_EQ(readFile(photos.file("beach.jpg")), photo);
            EXPECT_EQ(inspect(photos.file(c.thumbnail)).sizes.width, 150);
            fs::remove(photos.file(c.thumbnail));
        }
    }
}

// The writer copies the photo to the target name and has the programme change that file in place,
// so the path is passed both as input and as output. The size passed on is the one the built-in
// method would give, 150 x 113.
TEST_F(WriterTest, ExternalProgrammeResamplesTheCopiedThumbnail) {
    useTestProgramme(true, false);
    auto entry = camera("IMG_0042.JPG", 1000, 750, "Beach");
    WriteThumbnail(*entry, preferences);

    const std::string target = gallery("img_0042_th.jpg");
    EXPECT_EQ(recordedStarts(record), (Starts{{target, "/resize=(150,113)", "/resample", "/convert=" + target}}));
    const WrittenFile thumbnail = inspect(target);
    EXPECT_EQ(thumbnail.sizes, (Sizes{150, 113, 0, 0}));
    // The file is what the programme made of it: no comment, no Exif.
    EXPECT_FALSE(thumbnail.hasComment);
    EXPECT_FALSE(thumbnail.hasExif);

    // A fixed canvas asks the programme for the canvas size.
    preferences.ThumbFixSizeActive = true;
    preferences.ThumbConstrWidth = 120;
    preferences.ThumbConstrHeight = 90;
    WriteThumbnail(*entry, preferences);
    EXPECT_EQ(inspect(target).sizes, (Sizes{120, 90, 0, 0}));
}

// The quotes would end an argument early if the name were filled in before the parameter text is
// split: "victim.jpg", a real file in the gallery, would then become an argument of its own.
// Splitting has to come first, so each start gets three arguments with the whole path as the
// third.
TEST_F(WriterTest, QuotesInAFileNameNeverMakeMoreArguments) {
    const std::string name = "evil\" \"victim.jpg\" \"z.jpg";
    useTestProgramme(true, true);
    preferences.ResampleParam = "-resize $$WIDTH$$x$$HEIGHT$$ \"$$NAME$$\"";
    auto entry = camera(name, 1000, 750);
    writeFile(gallery("victim.jpg"), "someone else's photo");
    entry->MaxOrigWidth = 800;
    WriteThumbnail(*entry, preferences);
    WriteOriginal(*entry, preferences);
    EXPECT_EQ(recordedStarts(record), (Starts{{"-resize", "150x113", gallery("evil\" \"victim.jpg\" \"z_th.jpg")},
                                              {"-resize", "800x600", gallery(name)}}));
    EXPECT_EQ(readFile(gallery("victim.jpg")), "someone else's photo");
}

// The programme's output has no comment, as the thumbnail test shows, so the comment has to be
// added after it has run; stored earlier, it would be lost. The entry's size is compared with the
// finished file, comment included.
TEST_F(WriterTest, ExternalProgrammeResamplesTheCopiedOriginalThenTheCommentIsStored) {
    useTestProgramme(false, true);
    auto entry = camera("IMG_0042.JPG", 1000, 750, "Beach");
    entry->MaxOrigWidth = 800;
    WriteOriginal(*entry, preferences);

    const std::string target = gallery("img_0042.jpg");
    EXPECT_EQ(recordedStarts(record), (Starts{{target, "/resize=(800,600)", "/resample", "/convert=" + target}}));
    const WrittenFile original = inspect(target);
    EXPECT_EQ(original.sizes, (Sizes{800, 600, 0, 0}));
    EXPECT_EQ(original.comment, "Beach");
    EXPECT_EQ(entry->Size, static_cast<std::int64_t>(fs::file_size(target) / 1024));
}

TEST_F(WriterTest, MissingOrFailingProgrammeLeavesACopyAndNeverTheSpoiltPhoto) {
    struct Case {
        std::string name;
        std::string command;
        bool spoils;
    };
    const Case cases[] = {
        {"missing", "/nonexistent/programme", false},
        {"failing", KAVEL_TEST_PROGRAMME, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useTestProgramme(true, true);
        preferences.ResampleCommand = c.command;
        // The programme reads these from the environment it inherits: it damages the file it is
        // given and then reports failure through its exit code.
        if (c.spoils) {
            setenv("KAVEL_TEST_SPOIL", "1", 1);
            setenv("KAVEL_TEST_EXIT", "1", 1);
        }
        auto entry = camera("IMG.JPG", 1000, 750, "", "");
        entry->MaxOrigWidth = 800;
        const std::string photo = readFile(photos.file("IMG.JPG"));
        WriteOriginal(*entry, preferences);
        // In place, the programme only ever sees the hidden copy, so a failure means dropping that
        // copy, and the photo stays the same byte for byte.
        EXPECT_EQ(readFile(photos.file("IMG.JPG")), photo);
        EXPECT_FALSE(hasHiddenFiles(photos.path()));

        auto copied = camera("j.jpg", 1000, 750);
        copied->MaxOrigWidth = 800;
        WriteThumbnail(*copied, preferences);
        WriteOriginal(*copied, preferences);
        // A command that cannot start leaves the copies untouched, so their content can be
        // predicted. The thumbnail is then the whole photo, byte for byte, but the original gets a
        // comment segment of its own, so only its image data is compared.
        if (!c.spoils) {
            EXPECT_EQ(readFile(gallery("j_th.jpg")), readFile(photos.file("j.jpg")));
            EXPECT_EQ(imageData(readFile(gallery("j.jpg"))), imageData(readFile(photos.file("j.jpg"))));
        }
        unsetenv("KAVEL_TEST_SPOIL");
        unsetenv("KAVEL_TEST_EXIT");
    }
}

// Two reasons a target cannot be written: a directory already has its name, or the output
// directory would lie below a regular file. The outcome depends on the method for thumbnails,
// where the built-in one throws and the external one logs the failure and returns, while an
// original throws with either.
TEST_F(WriterTest, UnwritableTargetsAreErrorsAndLeaveTheOriginalAlone) {
    writeFile(photos.file("plain.txt"), "not a directory");
    struct Case {
        std::string name;
        std::string saveTo;
        bool targetsAreDirectories;
    };
    const Case cases[] = {
        {"target is a directory", "gallery", true},
        {"directory below a regular file", photos.file("plain.txt") + "/gallery", false},
    };
    for (const Case& c : cases) {
        for (const int method : {1, 2}) {
            SCOPED_TRACE(c.name + (method == 2 ? ", external programme" : ", built-in"));
            useTestProgramme(method == 2, method == 2);
            writeCameraPhoto(photos.file("k.jpg"), 400, 300, "");
            const std::string photo = readFile(photos.file("k.jpg"));
            auto entry = load("k.jpg", "");
            // Set only after loading, because load() would otherwise try to create the directory
            // and, below a regular file, throw before the writers are reached.
            entry->SetSaveToDirName(c.saveTo);
            entry->MaxOrigWidth = 200;
            if (c.targetsAreDirectories) {
                fs::create_directories(gallery("k_th.jpg"));
                fs::create_directories(gallery("k.jpg"));
            }
            if (method == 2) {
                expectThumbnailGivenUpAndLogged(*entry, entry->SaveToDirName() + "k_th.jpg");
            } else {
                EXPECT_THROW(WriteThumbnail(*entry, preferences), std::system_error);
            }
            EXPECT_THROW(WriteOriginal(*entry, preferences), std::system_error);
            EXPECT_EQ(readFile(photos.file("k.jpg")), photo);
            if (c.targetsAreDirectories) {
                EXPECT_TRUE(fs::is_directory(gallery("k_th.jpg")));
                EXPECT_TRUE(fs::is_directory(gallery("k.jpg")));
                // A file moved onto a directory's name could end up inside it, so the directory
                // must still be empty.
                EXPECT_TRUE(fs::is_empty(gallery("k.jpg")));
                EXPECT_EQ(namesIn(photos.path() / "gallery"), (std::vector<std::string>{"k.jpg", "k_th.jpg"}));
            }
            // The programme works on the copy at the target name, so when that copy cannot be made
            // it must not be started at all.
            EXPECT_TRUE(recordedStarts(record).empty());
        }
    }
}

// Existing outputs must survive a source that has disappeared, so the writer may not empty or
// remove the target before the new content is ready. The entry is loaded first and the photo
// deleted afterwards, as when files vanish while the list is open.
TEST_F(WriterTest, VanishedSourceFailsAndLeavesEarlierOutputsAsTheyWere) {
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method == 2 ? "external programme" : "built-in");
        useTestProgramme(method == 2, method == 2);
        auto entry = camera("m.jpg", 400, 300);
        entry->MaxOrigWidth = 200;
        writeFile(gallery("m.jpg"), "earlier original");
        writeFile(gallery("m_th.jpg"), "earlier thumbnail");
        fs::remove(photos.file("m.jpg"));

        EXPECT_THROW(WriteOriginal(*entry, preferences), std::system_error);
        EXPECT_EQ(readFile(gallery("m.jpg")), "earlier original");
        EXPECT_EQ(entry->SourceImage(), nullptr);
        // The external method begins with a copy of the photo, so for it the thumbnail fails as
        // well, and the log names the photo that is missing instead of the target.
        if (method == 2) {
            expectThumbnailGivenUpAndLogged(*entry, photos.file("m.jpg"));
            EXPECT_EQ(readFile(gallery("m_th.jpg")), "earlier thumbnail");
        }
        EXPECT_EQ(namesIn(photos.path() / "gallery"), (std::vector<std::string>{"m.jpg", "m_th.jpg"}));
    }
}

// A phone's portrait photo: a landscape frame whose Exif asks for a turn.
class UprightWriterTest : public WriterTest {
protected:
    UprightWriterTest() { preferences.HonourOrientation = true; }

    std::unique_ptr<TThumb> phone(const std::string& name, int width, int height, int orientation) {
        test::CameraExifOptions exif;
        exif.width = width;
        exif.height = height;
        exif.orientation = orientation;
        test::JpegOptions options;
        // Halving the colour in both directions makes the coded blocks 16 x 16 pixels, which
        // decides which frame sizes can be turned without loss.
        options.sampling = {{2, 2}, {1, 1}, {1, 1}};
        options.segments = {{0xE1, test::MakeCameraExif(exif).payload}};
        writeFile(photos.file(name), test::encodeJpeg(test::photoLike(width, height), options));
        return load(name);
    }

    static int orientationOf(const std::string& path) {
        TimgData metadata;
        metadata.ReadMetadata(path);
        // Orientations run from 1 to 8, so -1 sets a file without Exif data apart from one that
        // says it is upright.
        return metadata.ExifData ? metadata.ExifData->Orientation : -1;
    }
};

TEST_F(UprightWriterTest, ThumbnailAndScaledCopyAreUprightAndSayOrientationOne) {
    auto entry = phone("p.jpg", 400, 300, 6);
    const std::string photo = readFile(photos.file("p.jpg"));
    entry->MaxWidth = 150;
    entry->MaxHeight = 150;
    // Loaded again so that the preview follows the limits just set; phone() loaded it with a width
    // of 150 and no limit on the height.
    entry->SetFilename("p.jpg");
    entry->MaxOrigWidth = 200;
    WriteThumbnail(*entry, preferences);
    WriteOriginal(*entry, preferences);

    // The size rules see the upright frame, 300 x 400.
    const PixelSize fitted = FitThumbSize({300, 400}, 150, 150);
    EXPECT_EQ((PixelSize{entry->Width(), entry->Height()}), fitted);
    EXPECT_EQ(inspect(gallery("p_th.jpg")).sizes, (Sizes{fitted.width, 150, fitted.width, 150}));
    // The limit of 200 applies to the upright width: 400 * 200 / 300 is 266.7, rounded to 267.
    // Orientation must become 1 along with the turned pixels, or a viewer would turn the picture a
    // second time.
    EXPECT_EQ(inspect(gallery("p.jpg")).sizes, (Sizes{200, 267, 200, 267}));
    EXPECT_EQ((PixelSize{entry->DimensionX, entry->DimensionY}), (PixelSize{200, 267}));
    EXPECT_EQ(orientationOf(gallery("p_th.jpg")), 1);
    EXPECT_EQ(orientationOf(gallery("p.jpg")), 1);
    EXPECT_EQ(readFile(photos.file("p.jpg")), photo);
}

TEST_F(UprightWriterTest, WithTheOptionOffTheStoredFrameAndItsOrientationGoOut) {
    // Switched off before loading, since the preview is made then and would otherwise already be
    // upright. The pixels stay as stored and orientation 6 goes along, leaving the turn to the
    // viewer.
    preferences.HonourOrientation = false;
    auto entry = phone("p.jpg", 400, 300, 6);
    WriteThumbnail(*entry, preferences);
    const PixelSize fitted = FitThumbSize({400, 300}, 150, 0);
    EXPECT_EQ(inspect(gallery("p_th.jpg")).sizes, (Sizes{150, fitted.height, 150, fitted.height}));
    EXPECT_EQ(orientationOf(gallery("p_th.jpg")), 6);
}

TEST_F(UprightWriterTest, AnUnscaledCopyIsTurnedLosslesslyOrEncodedAgainWhereThatWouldCut) {
    struct Row {
        int width, height;
        bool lossless;
    };
    // Orientation 3 mirrors both sides: 100 x 75 has partial blocks on both.
    for (const Row row : {Row{96, 64, true}, Row{100, 75, false}}) {
        SCOPED_TRACE(testing::Message() << row.width << "x" << row.height);
        auto entry = phone("q.jpg", row.width, row.height, 3);
        test::OpenTestLog(home.file("upright.log"), 3);
        WriteOriginal(*entry, preferences);
        CloseActiveLog();
        const std::vector<std::string> lines = test::CrLfLines(readFile(home.file("upright.log")));
        EXPECT_EQ(lines.size(), row.lossless ? 0u : 1u);
        if (!row.lossless) {
            EXPECT_NE(lines[0].find("q.jpg"), std::string::npos) << lines[0];
        }
        EXPECT_EQ(inspect(gallery("q.jpg")).sizes, (Sizes{row.width, row.height, row.width, row.height}));
        EXPECT_EQ(orientationOf(gallery("q.jpg")), 1);

        if (row.lossless) {
            // jpegtran does the same turn as a reference; equal image data shows that the
            // coefficients were moved and not encoded again.
            const std::string turned = test::JpegtranUpright(home.path().string(), readFile(photos.file("q.jpg")), 3);
            EXPECT_EQ(imageData(readFile(gallery("q.jpg"))), imageData(turned));
        }
        // Each pass counts the lines of its own log, so the file must not carry over into the
        // next.
        fs::remove(home.file("upright.log"));
    }
}

TEST_F(UprightWriterTest, APhotoRewrittenInPlaceKeepsItsFrameAndItsOrientation) {
    auto entry = phone("r.jpg", 400, 300, 6);
    entry->SetSaveToDirName("");
    entry->MaxOrigWidth = 200;
    WriteOriginal(*entry, preferences);
    // The limit again applies to the upright width, so the picture seen is 200 x 267. In place the
    // frame stays as stored, lying on its side, which makes it 267 x 200 with orientation 6 kept.
    EXPECT_EQ(inspect(photos.file("r.jpg")).sizes, (Sizes{267, 200, 267, 200}));
    EXPECT_EQ(orientationOf(photos.file("r.jpg")), 6);
}

// What exiftool prints for the file with these arguments, its own file
// name left out.
std::string exiftoolSays(const std::string& arguments, const std::string& path) {
    // Error output is joined to the normal output so that complaints from exiftool take part in
    // the comparisons. The path stands in single quotes and so must not contain one itself.
    FILE* pipe = popen(("exiftool " + arguments + " '" + path + "' 2>&1").c_str(), "r");
    if (!pipe) return {};
    std::string output;
    char buffer[4096];
    while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, count);
    pclose(pipe);
    return output;
}

TEST_F(WriterTest, WithoutTheLocationThumbnailsAndCopiesCarryNoGpsAndThePhotoKeepsIt) {
    // A machine without exiftool skips the test instead of failing it.
    if (std::system("exiftool -ver >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "exiftool is not installed (Debian package libimage-exiftool-perl)";
    const std::string gps = "-gps:all -s";
    const std::string warnings = "-validate -warning -a -s";
    for (const int maxOrigWidth : {0, 200}) {
        SCOPED_TRACE(maxOrigWidth);
        auto entry = camera("b.jpg", 400, 300, "Beach");
        const std::string photo = readFile(photos.file("b.jpg"));
        // Makes sure the photo has a location to begin with; otherwise finding none in the outputs
        // would prove nothing.
        ASSERT_NE(exiftoolSays(gps, photos.file("b.jpg")), "");
        entry->MaxOrigWidth = maxOrigWidth;
        preferences.RemoveLocation = false;
        WriteThumbnail(*entry, preferences);
        WriteOriginal(*entry, preferences);
        const std::string outputs[] = {gallery("b_th.jpg"), gallery("b.jpg")};
        // The outputs may draw warnings for reasons unrelated to the location, so those from a run
        // that keeps it serve as the baseline. Taking the location out must not add any, as a
        // damaged Exif structure would.
        std::vector<std::string> warnedBefore;
        for (const std::string& output : outputs) warnedBefore.push_back(exiftoolSays(warnings, output));

        preferences.RemoveLocation = true;
        WriteThumbnail(*entry, preferences);
        WriteOriginal(*entry, preferences);
        for (std::size_t i = 0; i < std::size(outputs); ++i) {
            SCOPED_TRACE(outputs[i]);
            EXPECT_EQ(exiftoolSays(gps, outputs[i]), "");
            EXPECT_EQ(exiftoolSays(warnings, outputs[i]), warnedBefore[i]);
            // The camera's make must still be readable, which rules out passing by dropping the
            // whole Exif block. The limits 0 and 200 put both a plain copy and a scaled original
            // through this.
            EXPECT_NE(exiftoolSays("-s -Make", outputs[i]), "");
        }
        EXPECT_EQ(readFile(photos.file("b.jpg")), photo);
    }
}

// A programme that keeps what it is given, as converters keep the Exif data.
TEST_F(WriterTest, WithoutTheLocationAProgrammesInputCarriesNoGps) {
    useTestProgramme(true, true);
    // This command succeeds without touching its file, so what lies in the gallery afterwards is
    // just what a programme would have been given. The location therefore has to be gone before
    // the programme starts, not cleaned up after it.
    preferences.ResampleCommand = "/bin/true";
    preferences.RemoveLocation = true;
    auto entry = camera("b.jpg", 400, 300, "Beach");
    const std::string photo = readFile(photos.file("b.jpg"));
    entry->MaxOrigWidth = 200;
    WriteThumbnail(*entry, preferences);
    WriteOriginal(*entry, preferences);
    for (const std::string& output : {gallery("b_th.jpg"), gallery("b.jpg")}) {
        SCOPED_TRACE(output);
        TimgData read;
        read.ReadMetadata(output);
        ASSERT_TRUE(read.ExifData);
        EXPECT_FALSE(read.ExifData->HasLocation);
        EXPECT_EQ(read.ExifData->MakeText, "NIKON CORPORATION");
    }
    EXPECT_EQ(readFile(photos.file("b.jpg")), photo);
}

// The setting concerns copies that are passed on. Rewritten in place, the photo is the user's only
// one, and dropping its location would lose it for good. The limit of 200 makes sure the file is
// really written anew.
TEST_F(WriterTest, WithoutTheLocationAPhotoRewrittenInPlaceKeepsIt) {
    preferences.RemoveLocation = true;
    auto entry = camera("b.jpg", 400, 300, "Beach", "");
    entry->MaxOrigWidth = 200;
    WriteOriginal(*entry, preferences);
    TimgData read;
    read.ReadMetadata(photos.file("b.jpg"));
    ASSERT_TRUE(read.ExifData);
    EXPECT_TRUE(read.ExifData->HasLocation);
}

}  // namespace
}  // namespace kavel
