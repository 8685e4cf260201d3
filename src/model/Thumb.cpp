/*
 * Loads one image's file data, metadata and preview, and later answers from them for names, sizes,
 * dates and sorting. A load reads the file data first and compares it with the previous entry,
 * which can end the load by an exception; then it either takes over a load prepared elsewhere or
 * reads metadata and preview itself. Metadata comes before the preview because the orientation is
 * taken from it. The load also records how and from which file state the preview was made, so that
 * a pending preview can be made later or its exact pixels made again.
 */
#include "model/Thumb.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#include "base/RegularFile.h"
#include "gallery/CaptionTexts.h"
#include "i18n/NameCollation.h"
#include "imaging/DecodedRows.h"
#include "imaging/JPEGImage.h"
#include "imaging/SizeRules.h"
#include "imaging/UprightPicture.h"
#include "imaging/UprightRows.h"
#include "metadata/DateTimeFields.h"
#include "metadata/MetadataWrites.h"
#include "metadata/TimgData.h"
#include "model/OrderPrefix.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// File times are kept the way the gallery's users know them from their file
// managers: local time, at the 2-second precision that survives copies to
// and from FAT media.
double localDateTime(std::time_t seconds) {
    struct tm fields {};
    if (!localtime_r(&seconds, &fields)) return 0;
    // An odd second is rounded down, so 37 becomes 36. tm_year counts from 1900 and tm_mon from 0,
    // hence the two corrections.
    const DateTimeFields local{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                               fields.tm_min,         fields.tm_sec - fields.tm_sec % 2, 0};
    return local.ToValue().value_or(0);
}

struct ListedTimes {
    double creation;
    double lastAccess;
    double lastWrite;
};

// The times the directory lists for the file; birth time where the file
// system keeps one.
std::optional<ListedTimes> listedTimes(const std::string& path) {
    struct statx listing {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &listing) != 0) return std::nullopt;
    // The returned mask tells whether the file system supplied a birth time; without that bit the
    // field holds no usable time.
    return ListedTimes{(listing.stx_mask & STATX_BTIME) ? localDateTime(listing.stx_btime.tv_sec) : 0,
                       localDateTime(listing.stx_atime.tv_sec), localDateTime(listing.stx_mtime.tv_sec)};
}

bool isBlank(const std::string& text) {
    for (const char c : text)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Turning the difference itself into an int would cut a quarter of a day, 0.25, down to 0 and make
// two different times look equal.
int sign(double difference) { return (difference > 0) - (difference < 0); }

int compareKey(SortKey key, const NameCollation& collation, const TThumb& a, const TThumb& b) {
    switch (key) {
        case SortKey::Name: return collation.Compare(a.Filename(), b.Filename());
        case SortKey::Size: return (a.Size > b.Size) - (a.Size < b.Size);
        case SortKey::ShotDate: return sign(a.ShotDate() - b.ShotDate());
        case SortKey::FileTimestamp: return sign(a.FileTimestamp - b.FileTimestamp);
        case SortKey::CreationTime: return sign(a.FileCreationTime - b.FileCreationTime);
    }
    return 0;
}

}  // namespace

std::string ThumbMark(const TPreferences& preferences) {
    if (!isBlank(preferences.Suffix)) return preferences.Suffix;
    return preferences.UseSuffix ? "_th" : "th_";
}

TThumb::TThumb(PreferencesSource preferences)
    : preferences_(std::move(preferences)),
      thumb_(std::make_unique<TJPEGImage>()),
      imgData_(std::make_unique<TimgData>()) {}

TThumb::~TThumb() = default;

void TThumb::SetFilename(const std::string& name) { SetFilename(name, nullptr); }

void TThumb::SetFilename(const std::string& name, TThumbLoad* prepared) {
    filename_ = name;
    readFile();
    // The comparison needs the file data just read, so it can't move up. By now the name and file
    // data are replaced, while comment, metadata and preview are still the old ones.
    if (CompareAsCached(CompareThumb)) throw EThumbInCacheException();

    comment_.clear();
    keptOriginal_.reset();
    madeFrom_.reset();
    previewPending_ = false;
    // A held image takes precedence over a prepared load, because its pixels are to be used
    // instead of the file's. If the file has changed since it was prepared, the load goes on below
    // and reads it now.
    if (prepared && !sourceImage_ && prepared->ReadsTheSameFile(dirName_ + filename_)) {
        takeOver(*prepared);
        return;
    }
    try {
        imgData_->ReadMetadataForList(dirName_ + filename_, kCaptionTags);
        if (imgData_->HasCommentBlock()) comment_ = imgData_->GetCommentText();
    } catch (const std::exception&) {
        // Damaged metadata never keeps an image out of the gallery.
    }

    try {
        loadPreview();
    } catch (...) {
        // Everything is caught here only to let go of the full-size image before the error goes on
        // to the caller.
        ReleaseSourceImage();
        throw;
    }
    ReleaseSourceImage();

    // The name can only switch the entry off. An entry made inactive by hand therefore stays
    // inactive on a reload even if its name has no mark.
    if (IsInactiveName(filename_)) SetActive(false);
    notifyChange();
}

void TThumb::Reload() {
    // The previous scan's entry is for the takeover of a new scan only; a
    // reload always reads the file again.
    CompareThumb = nullptr;
    SetFilename(filename_);
}

// A read of the file tells which file the entry stands for; the entry's own
// rewrites keep that up to date themselves.
void TThumb::readFile() {
    inPlace_ = InPlacePhoto::Read(dirName_ + filename_);
    readFileData();
}

void TThumb::readFileData() {
    const std::string path = dirName_ + filename_;
    // If opening the file below throws, the timestamp stays -1 instead of keeping the value of an
    // earlier read.
    FileTimestamp = -1;
    if (const auto times = listedTimes(path)) {
        FileCreationTime = times->creation;
        FileLastAccessTime = times->lastAccess;
        FileLastWriteTime = times->lastWrite;
    }
    const RegularFile file(path);
    const struct stat& status = file.status();
    // Whole kilobytes, so 2047 bytes give 1. A small change in length may not show here, and the
    // comparison with a cached entry relies on the times as well.
    Size = status.st_size / 1024;
    FileTimestamp = localDateTime(status.st_mtim.tv_sec);
}

double TThumb::LastWriteTimeOnDisk() const {
    const auto times = listedTimes(dirName_ + filename_);
    return times ? times->lastWrite : 0;
}

void TThumb::loadPreview() {
    const std::string path = dirName_ + filename_;
    const TThumbLoad::Request request =
        TThumbLoad::Oriented(TThumbLoad::RequestFor(path, MaxWidth, MaxHeight, preferences_()), *imgData_);
    // Remembered per entry so that CompareAsCached notices when the setting was switched between
    // two scans.
    honouredOrientation_ = request.HonourOrientation;
    // A held image is scaled directly. madeFrom_ stays empty in this case, since the file did not
    // supply the pixels.
    if (sourceImage_) {
        rememberRecipe(request, sourceImage_->FastDecode());
        applyPreview(TThumbLoad::MakePreview(*heldRows(request), request));
        return;
    }
    rememberRecipe(request, true);
    // Taken before the decoding starts: if the file is changed meanwhile, the remembered identity
    // is that of the earlier state and the change can still be noticed.
    const FileIdentity read = FileIdentity::Of(path);
    if (leavesPreview(request, read)) return;
    TThumbLoad::Request withOriginal = request;
    // One decoding then serves both the preview and the scaled original that the save run is
    // expected to need.
    withOriginal.Original = ExpectedOriginal;
    TThumbLoad::Decoded decoded = TThumbLoad::Decode(withOriginal, read, nullptr, 0);
    applyPreview(std::move(decoded.Made));
    rememberPreviewSource(request, read);
    keptOriginal_ = std::move(decoded.Original);
}

bool TThumb::leavesPreview(const TThumbLoad::Request& request, const FileIdentity& file) {
    if (!ThumbnailStands) return false;
    // Sizes and source must be set before the question, because ThumbnailStands is given this
    // entry to judge by. When the answer is no, the normal load sets them again.
    applySizes(TThumbLoad::PreviewSizes(request));
    rememberPreviewSource(request, file);
    previewPending_ = ThumbnailStands(*this);
    return previewPending_;
}

// Expects a load that has its Metadata and Made filled in; both are dereferenced here.
void TThumb::TakeSizesOf(const std::string& name, const TThumbLoad& sized) {
    filename_ = name;
    comment_ = sized.Metadata->HasCommentBlock() ? sized.Metadata->GetCommentText() : std::string();
    applySizes(*sized.Made);
    rememberPreviewSource(sized.Asked, sized.ReadFrom());
}

void TThumb::MakePendingPreview() {
    if (!previewPending_) return;
    // The sizes stay those the entry was loaded with.
    takeEncoded(std::move(TThumbLoad::Decode(recipe_.Request, recipe_.Source, nullptr, 0).Made.Encoded));
    // Cleared only after the decoding has succeeded, so an error leaves the preview pending and a
    // later call tries again.
    previewPending_ = false;
}

std::unique_ptr<RowSource> TThumb::heldRows(const TThumbLoad::Request& request) const {
    if (!TurnsUpright(request.Orientation)) return sourceImage_->Rows();
    return std::make_unique<UprightRows>(*sourceImage_, sourceImage_->FastDecode(), request.Orientation);
}

// The end of loading with the file read and decoded on another thread: the
// same steps in the same order, only the work is done already.
void TThumb::takeOver(TThumbLoad& load) {
    imgData_ = std::move(load.Metadata);
    honouredOrientation_ = preferences_().HonourOrientation;
    if (imgData_->HasCommentBlock()) comment_ = imgData_->GetCommentText();
    // Metadata and comment are taken before the error is passed on, so the entry is left as it
    // would be if its own decoding had failed.
    if (load.Error) std::rethrow_exception(load.Error);
    rememberRecipe(TThumbLoad::Oriented(load.Asked, *imgData_), true);
    applyPreview(std::move(*load.Made));
    previewPending_ = load.PreviewLeft;
    rememberPreviewSource(load.Asked, FileIdentity::Of(dirName_ + filename_));
    keptOriginal_ = std::move(load.Original);
    if (IsInactiveName(filename_)) SetActive(false);
    notifyChange();
}

void TThumb::applyPreview(TThumbLoad::Preview&& preview) {
    applySizes(preview);
    takeEncoded(std::move(preview.Encoded));
}

void TThumb::takeEncoded(TJPEGImage&& encoded) {
    *thumb_ = std::move(encoded);
    // Shared by all entries and atomic, so loads on different threads get different numbers. The
    // first number is 1, and 0 stays with an entry that has had no preview.
    static std::atomic<std::uint64_t> lastPreviewId{0};
    previewId_ = ++lastPreviewId;
}

void TThumb::applySizes(const TThumbLoad::Preview& preview) {
    fittedWidth_ = preview.FittedWidth;
    fittedHeight_ = preview.FittedHeight;
    // The scaled original counts as being as large as the source until FitSizes applies the
    // entry's limits.
    SourceWidth = DimensionX = preview.SourceWidth;
    SourceHeight = DimensionY = preview.SourceHeight;
    ShownOrientation = preview.Orientation;
}

void TThumb::rememberRecipe(const TThumbLoad::Request& request, bool fastDecode) {
    recipe_ = {request, fastDecode, FileIdentity::Of(request.Path)};
    // A prepared load may have asked for a scaled original too; without it, repeating the recipe
    // makes the preview alone.
    recipe_.Request.Original.reset();
}

Picture TThumb::DecodedPreview() const {
    TJPEGImage copy(*thumb_);
    return copy.Pixels();
}

Picture TThumb::ExactPreview() const {
    const TThumbLoad::Request& request = recipe_.Request;
    // An empty path means that no load has recorded a recipe. If the file has changed, making the
    // preview again could show another picture, so the held bytes are decoded instead.
    if (request.Path.empty() || !(FileIdentity::Of(request.Path) == recipe_.Source)) return DecodedPreview();
    // The target is the size of the held preview, not a new fit, so limits changed since the load
    // have no effect.
    const PixelSize size{thumb_->Width(), thumb_->Height()};
    const bool upright = TurnsUpright(request.Orientation);
    // Decoding mode and turn are repeated as the load had them, because a different way of
    // decoding need not give the same pixels.
    if (recipe_.FastDecode) {
        if (upright) {
            UprightRows rows(request.Path, true, request.Orientation);
            return TThumbLoad::ScalePreview(rows, size, request);
        }
        DecodedRows rows(request.Path, true);
        return TThumbLoad::ScalePreview(rows, size, request);
    }
    TJPEGImage source;
    source.LoadJpegFile(request.Path);
    if (upright) {
        UprightRows rows(source, false, request.Orientation);
        return TThumbLoad::ScalePreview(rows, size, request);
    }
    return TThumbLoad::ScalePreview(*source.Rows(), size, request);
}

// An empty image takes the old one's place rather than a null pointer, since Thumb() dereferences
// the pointer without asking.
void TThumb::ReleasePreview() { thumb_ = std::make_unique<TJPEGImage>(); }

void TThumb::rememberPreviewSource(const TThumbLoad::Request& request, const FileIdentity& file) {
    madeFrom_ = PreviewSource{file, request.MaxWidth, request.MaxHeight, request.ThumbsQuality, request.ThumbsAlgorithm};
}

// The entry keeps the new name and whatever file data was read, whatever the answer is.
bool TThumb::ReadsAsCached(const std::string& name) {
    filename_ = name;
    try {
        readFile();
    } catch (const std::exception&) {
        return false;
    }
    return CompareAsCached(CompareThumb);
}

void TThumb::fitThumbSize(const TJPEGImage& source) {
    // The turn is applied before the fit: a picture stored as 4000x3000 that is shown on its side
    // has to be fitted as 3000x4000.
    const PixelSize fitted =
        FitThumbSize(UprightSize({source.Width(), source.Height()}, ShownOrientation), MaxWidth, MaxHeight);
    fittedWidth_ = fitted.width;
    fittedHeight_ = fitted.height;
}

void TThumb::FitSizes() {
    if (sourceImage_) fitThumbSize(*sourceImage_);
    // Starts from the source size rather than the present dimensions, so repeated calls don't
    // shrink the result step by step and raised limits take effect.
    const PixelSize dimensions = UpdateDimensions({SourceWidth, SourceHeight}, MaxOrigWidth, MaxOrigHeight);
    DimensionX = dimensions.width;
    DimensionY = dimensions.height;
}

// The exchange leaves the member empty. Moving the value out alone would leave an optional that
// still claims to hold one, and KeptOriginal() would hand it out.
std::optional<TOriginalRender> TThumb::TakeKeptOriginal() { return std::exchange(keptOriginal_, std::nullopt); }

TJPEGImage& TThumb::HoldSourceImage() {
    if (!sourceImage_) sourceImage_ = std::make_unique<TJPEGImage>();
    return *sourceImage_;
}

void TThumb::ReleaseSourceImage() { sourceImage_.reset(); }

void TThumb::SetDirName(const std::string& directory) {
    dirName_ = directory;
    // Paths are built by simply joining this and the file name, so the slash has to be there. An
    // empty directory becomes "/".
    if (dirName_.empty() || dirName_.back() != '/') dirName_ += '/';
}

void TThumb::SetActive(bool active) {
    active_ = active;
    notifyChange();
}

void TThumb::SetComment(const std::string& comment) {
    if (comment == comment_) return;
    comment_ = comment;
    notifyChange();
}

std::string TThumb::SaveToDirName() const {
    if (!saveToDirName_.empty() && saveToDirName_.front() == '/') return saveToDirName_;
    // With "/photos/" as image directory, "small/" gives "/photos/small/", and an empty stored
    // name gives the image directory itself.
    return dirName_ + saveToDirName_;
}

void TThumb::SetSaveToDirName(const std::string& directory) {
    // An empty name stays empty: here a lone "/" would be the root directory,
    // not the image directory it stands for.
    saveToDirName_ = directory;
    if (!saveToDirName_.empty() && saveToDirName_.back() != '/') saveToDirName_ += '/';
}

std::string TThumb::ThumbName() const { return thumbNameWith(""); }

std::string TThumb::DoubleThumbName() const { return thumbNameWith("_2x"); }

std::string TThumb::thumbNameWith(const std::string& infix) const {
    const TPreferences& preferences = preferences_();
    const std::string mark = ThumbMark(preferences);
    const auto dot = filename_.rfind('.');
    // "IMG_1.jpg" with infix "_2x" has the stem "IMG_1_2x", which gives "IMG_1_2x_th.jpg" with the
    // mark behind and "th_IMG_1_2x.jpg" with it in front. For a name without a dot, substr takes
    // the whole name and the extension is empty.
    const std::string stem = filename_.substr(0, dot) + infix;
    const std::string extension = dot == std::string::npos ? std::string() : filename_.substr(dot);
    return preferences.UseSuffix ? stem + mark + extension : mark + stem + extension;
}

double TThumb::ShotDate() const {
    if (!imgData_->HasExifBlock() || !imgData_->ExifData) return -1;
    return imgData_->ExifData->ShotDateTime();
}

bool TThumb::HasShotDate() const {
    return imgData_->HasExifBlock() && imgData_->ExifData && imgData_->ExifData->HasReadableDate();
}

PixelSize TThumb::reportedSize() const {
    const TPreferences& preferences = preferences_();
    const PixelSize fitted{fittedWidth_, fittedHeight_};
    if (!preferences.ThumbFixSizeActive) return fitted;
    return CanvasSize({preferences.ThumbConstrWidth, preferences.ThumbConstrHeight}, fitted);
}

int TThumb::Width() const { return reportedSize().width; }

int TThumb::Height() const { return reportedSize().height; }

bool TThumb::RenameFile(const std::string& newName) {
    // A "/" would move the photo out of the image directory.
    if (newName.empty() || newName.find('/') != std::string::npos) return false;
    const std::string oldPath = dirName_ + filename_;
    // Linux rename() would silently replace a photo of that name.
    if (renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, (dirName_ + newName).c_str(), RENAME_NOREPLACE) != 0)
        return false;
    filename_ = newName;
    // A later date rewrite takes the image from the container's source file.
    if (imgData_->SourcePath == oldPath) imgData_->SourcePath = dirName_ + filename_;
    return true;
}

bool TThumb::ShiftShotDate(double bias) {
    const double before = ShotDate();
    // Date and stored bytes must be copied before the shift, which works on the same container.
    const StoredDates dates = imgData_->ExifData ? imgData_->ExifData->DateValues() : StoredDates{};
    if (!ShiftShotDates(*imgData_, bias, dirName_ + filename_, inPlace_)) return false;
    // The rewrite changes the file's times; reading them again keeps the entry in step with its
    // own change.
    readFileData();
    // Only a shift that reached the file has dates to go back to.
    if (!originalDates_) {
        // Later shifts leave these values alone, so after two shifts of one day a single restore
        // goes back both days.
        originalDates_ = dates;
        OriginalShotDate = before;
    }
    notifyChange();
    return true;
}

void TThumb::RestoreShotDate() {
    if (!originalDates_) return;
    RestoreShotDates(*imgData_, *originalDates_, dirName_ + filename_, inPlace_);
    readFileData();
    // Forgotten only after the file was written, so if the rewrite throws, the dates are still
    // there for another try.
    originalDates_.reset();
    OriginalShotDate = -1;
    notifyChange();
}

void TThumb::StoreCommentInFile() {
    // The namespace has to be spelled out, because the plain name would find this member function
    // instead of the free one.
    kavel::StoreCommentInFile(*imgData_, dirName_ + filename_, inPlace_, comment_);
}

// A null other compares as not cached. The last access time is left out, since merely reading a
// file can change it. Orientation is checked against the present setting rather than this entry's
// own honouredOrientation_, which is not yet set when a load makes the comparison.
bool TThumb::CompareAsCached(const TThumb* other) const {
    return other && other->filename_ == filename_ && other->dirName_ == dirName_ && other->inPlace_ == inPlace_ &&
           other->Size == Size &&
           other->FileTimestamp == FileTimestamp && other->FileCreationTime == FileCreationTime &&
           other->FileLastWriteTime == FileLastWriteTime && other->MaxWidth == MaxWidth &&
           other->MaxHeight == MaxHeight && other->MaxOrigWidth == MaxOrigWidth &&
           other->MaxOrigHeight == MaxOrigHeight &&
           other->honouredOrientation_ == preferences_().HonourOrientation;
}

void TThumb::notifyChange() {
    // Calling an empty std::function throws, so an entry without a listener skips the call.
    if (OnChange) OnChange(*this);
}

ThumbComparison SortComparison(SortKey key, SortDirection direction) {
    // Taken from the environment once per comparison, not once per pair.
    const auto collation = std::make_shared<const NameCollation>();
    // The returned function shares ownership of the collation, which lives as long as any copy of
    // the comparison. Descending swaps the two entries, and equal ones still give 0.
    if (direction == SortDirection::Descending)
        return [key, collation](const TThumb& a, const TThumb& b) { return compareKey(key, *collation, b, a); };
    return [key, collation](const TThumb& a, const TThumb& b) { return compareKey(key, *collation, a, b); };
}

}  // namespace kavel
