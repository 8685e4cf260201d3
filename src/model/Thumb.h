#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/FileIdentity.h"
#include "base/InPlacePhoto.h"
#include "metadata/StoredDate.h"
#include "model/ThumbLoad.h"

namespace kavel {

class Picture;
class RowSource;
struct PixelSize;
class TJPEGImage;
class TimgData;
class TPreferences;

// Raised while loading to say that the previous scan's entry for the same,
// unchanged file can be kept instead of the new one.
class EThumbInCacheException : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

// The store is reached through a function because a command-line option can
// replace it after the image list has been created.
using PreferencesSource = std::function<TPreferences&()>;

// One image of the gallery: a JPEG file of the image directory, what is known
// about it, its preview, and its tile in the image list's column.
//
// Loading keeps the full-size image only while it runs; afterwards the entry
// holds the preview and the metadata container, nothing of picture size.
class TThumb {
public:
    explicit TThumb(PreferencesSource preferences);
    ~TThumb();
    TThumb(const TThumb&) = delete;
    TThumb& operator=(const TThumb&) = delete;

    // The file's name without directory, as found in the directory.
    const std::string& Filename() const { return filename_; }
    // Loads the entry from DirName() + name: file data, metadata with comment
    // and shot date, fitted sizes and the preview. Throws
    // EThumbInCacheException when CompareThumb describes the same unchanged
    // file with the same limits, and any error of opening or decoding the file
    // otherwise; the full-size image is released on every path.
    void SetFilename(const std::string& name);
    // The same, taking over what a load made ahead of time read and decoded
    // when the file is still in the state that load read it in; otherwise
    // the file is read and decoded now. prepared may be nullptr.
    void SetFilename(const std::string& name, TThumbLoad* prepared);
    // Reads the file data of name as loading does and tells whether the
    // entry would then compare as cached with CompareThumb; false when the
    // file cannot be read. Nothing else of the entry is loaded.
    bool ReadsAsCached(const std::string& name);
    // Loads the entry again from its own file, e.g. after the file changed.
    // A SourceImage held at the time is used as it is instead of the file's
    // pixels.
    void Reload();

    // Always ends with "/".
    const std::string& DirName() const { return dirName_; }
    void SetDirName(const std::string& directory);

    bool Active() const { return active_; }
    // Notifies OnChange, also when the value stays the same.
    void SetActive(bool active);
    // Active and not LeftOut: the entry's files are written, it has a slide
    // number and the pages show it.
    bool InGallery() const { return active_ && !LeftOut; }

    const std::string& Comment() const { return comment_; }
    // Notifies OnChange when the text differs. The file is not touched.
    void SetComment(const std::string& comment);

    // Where the save run writes this entry's files: an absolute stored value
    // as it is, a relative one below DirName(); always ends with "/".
    std::string SaveToDirName() const;
    void SetSaveToDirName(const std::string& directory);

    // The thumbnail's file name: the mark (Suffix, or its default when blank)
    // after the stem when UseSuffix, in front of the name otherwise.
    std::string ThumbName() const;
    // The double-size thumbnail's: "_2x" after the stem, inside the mark, so
    // the scan takes it for a thumbnail too (IMG_1_2x_th.jpg).
    std::string DoubleThumbName() const;
    // The Exif shot date as a date-time value, -1 without an Exif segment
    // and 0 when none of its date entries is readable.
    double ShotDate() const;
    // Whether ShotDate() is a date read from the file rather than a stand-in.
    bool HasShotDate() const;

    // The preview's size as fitted while loading; the tile has this size.
    int FittedWidth() const { return fittedWidth_; }
    int FittedHeight() const { return fittedHeight_; }
    // The fitted size, or the fixed canvas size (ThumbConstrWidth x
    // ThumbConstrHeight, a side without a limit the fitted one) while
    // ThumbFixSizeActive is set.
    int Width() const;
    int Height() const;

    // The preview, made while loading and held as the JPEG bytes its
    // thumbnail file is written with (quality 90), not as pixels.
    TJPEGImage& Thumb() { return *thumb_; }
    const TJPEGImage& Thumb() const { return *thumb_; }
    // Lets the preview's pixels go when nothing will show or write them
    // again; the fitted size stays.
    void ReleasePreview();
    // True while the preview is not made yet: the load found, by
    // ThumbnailStands, that the thumbnail files written before serve the
    // entry, and took the sizes from the file's header alone.
    bool PreviewPending() const { return previewPending_; }
    // Makes a pending preview from the file as loading makes it.
    void MakePendingPreview();
    // Tells one preview from another, across all entries: a new one is made
    // by every load.
    std::uint64_t PreviewId() const { return previewId_; }
    // The held bytes decoded, for showing; the entry keeps holding bytes only.
    Picture DecodedPreview() const;
    // The preview's pixels as loading made them, made again the same way
    // from the file (the decoding is deterministic); the decoded bytes when
    // the file changed since.
    Picture ExactPreview() const;
    // The file's metadata segments as read while loading, kept for the
    // entry's life.
    TimgData& ImgData() { return *imgData_; }
    const TimgData& ImgData() const { return *imgData_; }

    // What the preview was made from: the file as it stood before the load
    // read it, and the preview's limits and method. Nothing while the
    // preview came from a held image rather than from the file.
    struct PreviewSource {
        FileIdentity File;
        int MaxWidth = 0;
        int MaxHeight = 0;
        int ThumbsQuality = 0;
        std::string ThumbsAlgorithm;
    };
    const std::optional<PreviewSource>& MadeFrom() const { return madeFrom_; }

    // The full-size image of the file, held only while a load, a rotation or
    // the writing of the original needs it; nullptr otherwise.
    TJPEGImage* SourceImage() { return sourceImage_.get(); }
    bool HoldsSourceImage() const { return sourceImage_ != nullptr; }
    // The held full-size image, created empty when there is none.
    TJPEGImage& HoldSourceImage();
    void ReleaseSourceImage();

    // The scaled original made along with the preview for the save run
    // (TThumbLoad::Decode), until the entry loads again or the run takes
    // it; nullptr when there is none.
    const TOriginalRender* KeptOriginal() const { return keptOriginal_ ? &*keptOriginal_ : nullptr; }
    std::optional<TOriginalRender> TakeKeptOriginal();

    // The file's last-write time as loading would read it now, 0 when the
    // file is not found; tells whether the file changed since it was loaded.
    double LastWriteTimeOnDisk() const;
    // Fits the preview size (only while SourceImage is held) and the size of
    // the scaled original from the source size and the entry's limits.
    void FitSizes();

    // Renames the file within DirName(); never replaces an existing file.
    // False, with nothing changed, when the file system refuses or the new
    // name is no file name (empty, or holding a "/"). Active stays as it is.
    bool RenameFile(const std::string& newName);

    // Moves each readable Exif date by bias days from its own value and
    // rewrites the file in place from the entry's own container. The first
    // shift remembers every date entry's stored bytes, and the shot date in
    // OriginalShotDate. False, with the file untouched, for a file without a
    // readable date. File data is read again; OnChange follows.
    bool ShiftShotDate(double bias);
    // Writes the remembered date bytes back the same way and forgets them;
    // nothing when none are remembered.
    void RestoreShotDate();
    // Writes Comment() into the file in place; the entry's own container
    // takes it too. File data is not read again.
    void StoreCommentInFile();
    // The file as the entry read it: a rewrite of the photo in place
    // replaces only that file.
    InPlacePhoto& InPlace() { return inPlace_; }

    // True when other is an entry of the same unchanged file with the same
    // limits.
    bool CompareAsCached(const TThumb* other) const;

    // File data.
    std::int64_t Size = 0;  // kilobytes, rounded down
    // Date-time values in local time at 2-second precision.
    double FileTimestamp = -1;
    double FileCreationTime = 0;  // 0 where the file system keeps no birth time
    double FileLastAccessTime = 0;
    double FileLastWriteTime = 0;

    // The size of the picture as the preview shows it.
    int SourceWidth = 0;
    int SourceHeight = 0;
    // The Exif orientation value by which the preview and the source size
    // show the file's picture: the file's, when HonourOrientation was on as
    // the entry loaded and the value asks for a turn; 1 otherwise.
    int ShownOrientation = 1;
    int DimensionX = 0;  // size of the scaled original the save run writes
    int DimensionY = 0;
    // Limits; 0 or less is no limit.
    int MaxWidth = 160;
    int MaxHeight = 120;
    int MaxOrigWidth = 0;
    int MaxOrigHeight = 0;

    int SlideNumber = -1;
    // Set by the save run for an active entry whose output files would have
    // the names of an entry's before it (Case.jpg after CASE.JPG while names
    // are lower-cased): the run leaves it out rather than overwrite the
    // other's files, and says so.
    bool LeftOut = false;
    double OriginalShotDate = -1;  // before the first date correction; -1 when none
    // What the next save run is expected to ask of the original, set by the
    // list for the scan's load only; nothing when it is not known.
    std::optional<TOriginalRender::Expected> ExpectedOriginal;
    // Whether the thumbnail files standing in the output directory serve the
    // entry as it loads, so that its preview need not be made; set by the
    // list for the scan's load only.
    std::function<bool(const TThumb&)> ThumbnailStands;
    // Takes the name, comment and preview sizes of a load that holds sizes
    // only, for asking ThumbnailStands of this entry before the preview is
    // made; nothing else of the entry is loaded.
    void TakeSizesOf(const std::string& name, const TThumbLoad& sized);
    // The previous scan's entry of the same name, set by the list before loading.
    TThumb* CompareThumb = nullptr;
    std::function<void(TThumb&)> OnChange;

    // The tile's place in the list's column, in column coordinates.
    int Left = 5;
    int Top = 0;
    bool Visible = true;

private:
    std::string thumbNameWith(const std::string& infix) const;
    void notifyChange();
    void readFile();
    void readFileData();
    void loadPreview();
    void takeOver(TThumbLoad& load);
    void applyPreview(TThumbLoad::Preview&& preview);
    void applySizes(const TThumbLoad::Preview& preview);
    void takeEncoded(TJPEGImage&& encoded);
    bool leavesPreview(const TThumbLoad::Request& request, const FileIdentity& file);
    void rememberPreviewSource(const TThumbLoad::Request& request, const FileIdentity& file);
    void fitThumbSize(const TJPEGImage& source);
    std::unique_ptr<RowSource> heldRows(const TThumbLoad::Request& request) const;
    void rememberRecipe(const TThumbLoad::Request& request, bool fastDecode);
    PixelSize reportedSize() const;

    PreferencesSource preferences_;
    std::string filename_;
    std::string dirName_;
    std::string comment_;
    std::string saveToDirName_;
    bool active_ = true;
    int fittedWidth_ = 0;
    int fittedHeight_ = 0;
    std::unique_ptr<TJPEGImage> thumb_;
    std::uint64_t previewId_ = 0;
    bool previewPending_ = false;
    // How the preview was made, to make its pixels again.
    struct PreviewRecipe {
        TThumbLoad::Request Request;
        bool FastDecode = true;
        FileIdentity Source;
    };
    PreviewRecipe recipe_;
    std::unique_ptr<TimgData> imgData_;
    std::unique_ptr<TJPEGImage> sourceImage_;
    std::optional<TOriginalRender> keptOriginal_;
    std::optional<PreviewSource> madeFrom_;
    std::optional<StoredDates> originalDates_;  // before the first date correction
    bool honouredOrientation_ = false;          // HonourOrientation as the entry loaded
    InPlacePhoto inPlace_;
};

// The text that marks thumbnail names: Suffix, or, when that is empty or
// blank, "_th" as a suffix and "th_" as a prefix, so that a thumbnail never
// gets its original's name.
std::string ThumbMark(const TPreferences& preferences);

enum class SortKey { Name, Size, ShotDate, FileTimestamp, CreationTime };
enum class SortDirection { Ascending, Descending };

// Negative, zero or positive as the first entry goes before, with or after
// the second.
using ThumbComparison = std::function<int(const TThumb&, const TThumb&)>;

// Name: case-insensitive in the collation of the user's locale
// (NameCollation), taken when the comparison is made. Size: kilobytes. The
// dates: sign of the difference, so entries without a shot date (-1) come
// first. Descending swaps the two entries.
ThumbComparison SortComparison(SortKey key, SortDirection direction);

}  // namespace kavel
