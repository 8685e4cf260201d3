/*
 * Covers the way of a photo comment from the file into the editor and back. CommentForEditing
 * turns the stored bytes into UTF-8 text with CR LF breaks, and FinishCommentEdit takes the
 * dialog's answer, sets the entry's comment, writes the file if asked and stores the check box.
 * The fixture works on one real JPEG file, so the tests can compare the entry in memory, the bytes
 * on disk and the preference separately.
 */
#include "model/CommentEdit.h"

#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "metadata/TimgData.h"
#include "support/ExifSamples.h"
#include "support/GalleryFixture.h"
#include "support/JpegBuilder.h"

namespace kavel {
namespace {

using test::readFile;

// Only CR followed by LF counts as one break; LF followed by CR is two, as in "a\n\rb". Bytes that
// are valid UTF-8 pass unchanged, others are taken as Latin-1, so \xe9 becomes a two-byte
// character. Rows with a zero byte pass their length, since a plain literal would end there.
TEST(CommentForEditing, LineBreaksBecomeCrLfAndAZeroByteEndsTheText) {
    struct Row {
        std::string stored;
        std::string shown;
    };
    const Row rows[] = {
        {"one line", "one line"},
        {"a\r\nb", "a\r\nb"},
        {"a\nb\rc", "a\r\nb\r\nc"},
        {"a\n\rb", "a\r\n\r\nb"},
        {"a\r\r\nb\n", "a\r\n\r\nb\r\n"},
        {std::string("ends with zero\0", 15), "ends with zero"},
        {std::string("cut\0here", 8), "cut"},
        {std::string("\0", 1), ""},
        {"", ""},
        {"Caf\xe9 \xa9 2004", "Caf\u00e9 \u00a9 2004"},
        {"a\xe9\nb", "a\u00e9\r\nb"},
        {std::string("ok\0\xe9", 4), "ok"},
        {"caf\xc3\xa9", "caf\u00e9"},
    };
    for (const Row& row : rows) EXPECT_EQ(CommentForEditing(row.stored), row.shown);
}

TEST(CommentEditorNote, SaysSoOnlyForACommentShownAsLatin1) {
    EXPECT_EQ(CommentEditorNote("plain"), "");
    EXPECT_EQ(CommentEditorNote("caf\xc3\xa9"), "");
    // The byte that is not UTF-8 lies behind the zero, so it is never shown and needs no note.
    EXPECT_EQ(CommentEditorNote(std::string("ok\0\xe9", 4)), "");
    EXPECT_EQ(CommentEditorNote("Caf\xe9 \xa9 2004"),
              "This comment is not UTF-8 text and is shown as Latin-1. Left unchanged, it is kept byte for byte; a "
              "changed comment is saved as UTF-8.");
}

TEST(CommentEditorTitle, NamesTheFile) { EXPECT_EQ(CommentEditorTitle("beach.jpg"), "Edit comment for beach.jpg"); }

class CommentEditTest : public test::GalleryFixture {
protected:
    // Writes p.jpg anew with the Exif segment first and the comment second, then adds it to the
    // list. A caller that uses it more than once has to remove the earlier entry.
    TThumb& photo(const std::string& comment) {
        const std::string file = test::JpegBuilder()
                                     .Segment(0xE1, test::MakeCameraExif().payload)
                                     .Segment(0xFE, comment)
                                     .Body(test::EncodeJpeg(16, 16))
                                     .Build();
        test::writeFile(photos.file("p.jpg"), file);
        return list.AddFile("p.jpg");
    }
    // Reads the file afresh, so the answer does not depend on what the entry holds in memory.
    std::string storedComment() const {
        TimgData read;
        read.ReadMetadata(photos.file("p.jpg"));
        return read.GetCommentText();
    }
    ino_t inode() const {
        struct stat status {};
        stat(photos.file("p.jpg").c_str(), &status);
        return status.st_ino;
    }
};

TEST_F(CommentEditTest, CancelKeepsTheCommentAndStoresTheCheckBox) {
    TThumb& entry = photo("old");
    const std::string bytes = readFile(photos.file("p.jpg"));
    // The answer holds OK or Cancel, the text and the check box, in that order. Cancel drops the
    // text but still stores the box.
    FinishCommentEdit(entry, preferences, {false, "changed", true});
    EXPECT_EQ(entry.Comment(), "old");
    EXPECT_TRUE(preferences.CommentsToOriginal);
    EXPECT_EQ(readFile(photos.file("p.jpg")), bytes);
}

// With the box clear the new text reaches the entry only, and the file keeps "old" even though the
// preference was set before: the box of this answer decides, not the stored preference.
TEST_F(CommentEditTest, OkSetsTheCommentAndStoresItOnlyWhenAsked) {
    TThumb& entry = photo("old");
    preferences.CommentsToOriginal = true;
    FinishCommentEdit(entry, preferences, {true, "first\r\nsecond", false});
    EXPECT_EQ(entry.Comment(), "first\r\nsecond");
    EXPECT_EQ(storedComment(), "old");
    EXPECT_FALSE(preferences.CommentsToOriginal);

    FinishCommentEdit(entry, preferences, {true, "first\r\nsecond", true});
    EXPECT_EQ(storedComment(), "first\r\nsecond");
    EXPECT_TRUE(preferences.CommentsToOriginal);
}

TEST_F(CommentEditTest, AnUnchangedCommentIsWrittenAllTheSame) {
    TThumb& entry = photo("same");
    // The contents would be equal with or without a write, so the inode number is what reveals the
    // replacement.
    const ino_t before = inode();
    FinishCommentEdit(entry, preferences, {true, "same", true});
    EXPECT_NE(inode(), before);  // a new file took the photo's place
    EXPECT_EQ(storedComment(), "same");
}

TEST_F(CommentEditTest, RoundTripsOfEmptyMultiLineAndZeroByteComments) {
    struct Row {
        std::string stored;
        std::optional<std::string> typed;  // none: OK on the text as the editor shows it
        std::string written;
    };
    const Row rows[] = {
        {"old", "", ""},
        {"old", "line one\r\nline two", "line one\r\nline two"},
        {std::string("trailing zero\0", 14), std::nullopt, "trailing zero"},
        {std::string("cut\0here", 8), std::nullopt, "cut"},
        {"a\nb", std::nullopt, "a\nb"},
        {"a\r\nb", std::nullopt, "a\r\nb"},
        {"a\rb\n\r\n", std::nullopt, "a\rb\n\r\n"},
        {"a\nb", "a\r\nb\r\nc", "a\r\nb\r\nc"},
        {"Caf\xe9 \xa9 2004", std::nullopt, "Caf\xe9 \xa9 2004"},
        {std::string("Caf\xe9\nzero\0tail", 15), std::nullopt, "Caf\xe9\nzero"},
        {"Caf\xe9", "Caf\u00e9!", "Caf\xc3\xa9!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.written);
        TThumb& entry = photo(row.stored);
        EXPECT_EQ(entry.Comment(), row.stored);
        // Without typed text the editor's own version is handed back. It counts as unchanged, so
        // "a\nb" keeps its bare LF although the editor showed CR LF. A real change is stored as
        // typed, in UTF-8.
        FinishCommentEdit(entry, preferences, {true, row.typed.value_or(CommentForEditing(entry.Comment())), true});
        const auto segments = test::SegmentsOf(readFile(photos.file("p.jpg")));
        ASSERT_GE(segments.size(), 2u);
        EXPECT_EQ(segments[1].marker, 0xFE);
        // The length field counts itself and the payload; no zero byte ends it.
        EXPECT_EQ(segments[1].bytes.size(), 4 + row.written.size());
        EXPECT_EQ(segments[1].payload(), row.written);
        list.Remove(entry);
    }
}

// The date shift rewrites the photo once more and must not bring back the comment that was read
// when the entry was added.
TEST_F(CommentEditTest, AStoredCommentSurvivesALaterDateShift) {
    TThumb& entry = photo("old");
    FinishCommentEdit(entry, preferences, {true, "new", true});
    entry.ShiftShotDate(1);
    EXPECT_EQ(storedComment(), "new");
}

TEST_F(CommentEditTest, AFailedStoreKeepsTheNewCommentAndTheOldPreference) {
    TThumb& entry = photo("old");
    std::filesystem::remove(photos.file("p.jpg"));
    preferences.CommentsToOriginal = false;
    // The order of steps shows here: the entry's comment is set before the write, and the
    // preference only after it succeeded.
    EXPECT_ANY_THROW(FinishCommentEdit(entry, preferences, {true, "new", true}));
    EXPECT_EQ(entry.Comment(), "new");
    EXPECT_FALSE(preferences.CommentsToOriginal);
    EXPECT_FALSE(std::filesystem::exists(photos.file("p.jpg")));
}

}  // namespace
}  // namespace kavel
