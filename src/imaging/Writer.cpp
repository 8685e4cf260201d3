#include "imaging/Writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/InPlacePhoto.h"
#include "base/LogMessage.h"
#include "base/RegularFile.h"
#include "base/SameDirectory.h"
#include "base/TemporaryFiles.h"
#include "i18n/FormatText.h"
#include "i18n/TextCase.h"
#include "i18n/Translate.h"
#include "i18n/VersionText.h"
#include "imaging/DecodedRows.h"
#include "imaging/DoubleThumbRender.h"
#include "imaging/ErrorReason.h"
#include "imaging/ExternalProgramme.h"
#include "imaging/JPEGImage.h"
#include "imaging/OriginalRender.h"
#include "imaging/Resampler.h"
#include "imaging/SizeRules.h"
#include "imaging/UprightCopy.h"
#include "imaging/UprightPicture.h"
#include "imaging/UprightRows.h"
#include "metadata/MetadataWrites.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Replaces target, a file the program makes, by a copy of source; an
// existing target stays as it was when the copy fails.
void copyFile(const std::string& source, const std::string& target) {
    RegularFile input(source);
    AtomicFile output(target, LinkAtTarget::Replace);
    std::vector<char> buffer(1 << 16);
    while (const std::size_t count = input.read(buffer.data(), buffer.size())) output.write(buffer.data(), count);
    output.commit();
}

std::int64_t fileSize(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throwErrno("cannot open", path);
    return status.st_size;
}

// A copy of a photo for an external programme to convert instead of the
// photo itself, so that the photo is replaced only as a whole. The copy has
// the photo's name, since such programmes take the format to write from the
// extension, and its permissions; it lies in a scratch directory of its own
// beside the photo, where no scan takes it for a photo. Scratch directory and
// copy go again unless the copy replaces the photo, which it does by the
// photo's rules (InPlacePhoto).
class ScratchCopy {
public:
    ScratchCopy(InPlacePhoto& photo, const std::string& path)
        : photo_(photo),
          original_(checked(photo, photo.FileReplaced(path))),
          directory_(MakeScratchDirectory(directoryOf(original_))) {
        try {
            path_ = directory_ + "/" + original_.substr(original_.rfind('/') + 1);
            copyFile(original_, path_);
            if (chmod(path_.c_str(), fileMode(original_)) != 0) throwErrno("cannot copy", original_);
        } catch (...) {
            RemoveScratchDirectory(directory_);
            throw;
        }
    }
    ~ScratchCopy() { RemoveScratchDirectory(directory_); }
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;

    const std::string& path() const { return path_; }

    // The programme may have written a new file under the copy's name.
    void replaceOriginal() {
        const int fd = open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throwErrno("cannot open", path_);
        try {
            if (fsync(fd) != 0) throwErrno("cannot write", original_);
            photo_.Replace(fd, path_, original_);
        } catch (...) {
            close(fd);
            throw;
        }
        close(fd);
    }

private:
    // A photo that is not to be rewritten is refused before the programme runs.
    static std::string checked(const InPlacePhoto& photo, const std::string& file) {
        photo.Check(file);
        return file;
    }

    static std::string directoryOf(const std::string& path) {
        const auto slash = path.rfind('/');
        return slash == std::string::npos ? "." : path.substr(0, std::max<std::size_t>(slash, 1));
    }

    static mode_t fileMode(const std::string& path) {
        struct stat status {};
        if (stat(path.c_str(), &status) != 0) throwErrno("cannot open", path);
        return status.st_mode & 07777;
    }

    InPlacePhoto& photo_;
    std::string original_;
    std::string directory_;
    std::string path_;
};

// The entry's original for the time of one write: the image the entry holds
// already, or its file, whose rows are decoded as they are needed and whose
// bytes are read only to be copied; shown by the orientation value given.
class OriginalSource {
public:
    OriginalSource(TThumb& entry, const std::string& path, int orientation)
        : path_(path), held_(entry.SourceImage()), orientation_(orientation) {
        if (!held_) rows_ = std::make_unique<DecodedRows>(path, false);
    }

    PixelSize storedSize() const {
        return held_ ? PixelSize{held_->Width(), held_->Height()} : PixelSize{rows_->Width(), rows_->Height()};
    }

    RowSource& rows() {
        if (TurnsUpright(orientation_)) {
            rows_.reset();
            heldRows_ = held_ ? std::make_unique<UprightRows>(*held_, false, orientation_)
                              : std::make_unique<UprightRows>(path_, false, orientation_);
            return *heldRows_;
        }
        if (held_) heldRows_ = held_->Rows();
        return held_ ? *heldRows_ : *rows_;
    }

    TJPEGImage& image() {
        TJPEGImage& stored = storedImage();
        if (!TurnsUpright(orientation_)) return stored;
        upright_ = UprightCopy(stored, orientation_, path_);
        return upright_;
    }

private:
    TJPEGImage& storedImage() {
        if (held_) return *held_;
        rows_.reset();
        loaded_.LoadJpegFile(path_);
        return loaded_;
    }

    std::string path_;
    TJPEGImage* held_;
    int orientation_;
    std::unique_ptr<RowSource> rows_;
    std::unique_ptr<RowSource> heldRows_;
    TJPEGImage loaded_;
    TJPEGImage upright_;
};

std::string sourcePath(const TThumb& entry) { return entry.DirName() + entry.Filename(); }

// The photo itself, rewritten in place, keeps its position.
CarriedExif carriedExif(const TPreferences& preferences, int shownOrientation, bool inPlace) {
    return {TurnsUpright(shownOrientation) ? CarriedOrientation::Upright : CarriedOrientation::AsRead,
            preferences.RemoveLocation && !inPlace};
}

// The render made ahead serves when it was made for this very picture;
// otherwise the picture is made now, the same way.
void writeDoubleThumbnail(TThumb& entry, const TPreferences& preferences, TDoubleThumbRender* rendered) {
    const TDoubleThumbRender::Request request = TDoubleThumbRender::RequestFor(entry, preferences);
    TJPEGImage made;
    TJPEGImage* image = &made;
    if (rendered && rendered->Serves(request)) {
        if (rendered->Error) std::rethrow_exception(rendered->Error);
        image = rendered->Image.get();
    } else {
        made = TDoubleThumbRender::Make(request);
    }
    SaveThumbnailWithMetadata(request.SourcePath, preferences.ExifToOriginals, entry.Comment(), VersionText(), *image,
                              entry.SaveToDirName() + DoubleThumbnailFileName(entry, preferences),
                              carriedExif(preferences, entry.ShownOrientation, false));
}

// No output directory is in use when the entry writes into its own
// directory, whichever way that directory is spelt.
bool writesInPlace(const TThumb& entry) { return SameDirectory(entry.SaveToDirName(), entry.DirName()); }

std::int32_t runResampleCommand(const TPreferences& preferences, const std::string& path, int width, int height) {
    return RunAndWait(ExpandProgramPath(preferences.ResampleCommand), preferences.ResampleParam,
                      ResamplePlaceholders(path, width, height));
}

bool usesProgramme(int method) { return method == static_cast<int>(ScaleMethod::External); }

void setDimensions(TThumb& entry, const std::optional<PixelSize>& dimensions) {
    if (!dimensions) return;
    entry.DimensionX = dimensions->width;
    entry.DimensionY = dimensions->height;
}

// Sets DimensionX and DimensionY and tells whether the original must be made
// smaller than its file is.
bool needsReduction(TThumb& entry, PixelSize file) {
    const TOriginalRender::Reduction reduction = TOriginalRender::ReductionFor(
        {entry.SourceWidth, entry.SourceHeight}, entry.MaxOrigWidth, entry.MaxOrigHeight, file);
    setDimensions(entry, reduction.Dimensions);
    return reduction.Needed;
}

// The original rewritten in place is the user's photo, which may be a link
// to the file that is to change; a copy in the output directory is ours.
WriteTarget originalTarget(TThumb& entry, bool inPlace) {
    return inPlace ? WriteTarget::Photo(entry.InPlace()) : WriteTarget(LinkAtTarget::Replace);
}

// A photo rewritten in place keeps its stored frame and its orientation
// value; a copy shows its picture as the entry does.
int turnOfCopy(const TThumb& entry, bool inPlace) { return inPlace ? 1 : entry.ShownOrientation; }

void saveOriginal(TThumb& entry, const TPreferences& preferences, TJPEGImage& image, const std::string& target,
                  bool inPlace) {
    SaveOriginalWithMetadata(sourcePath(entry), preferences.ExifToThumbs, entry.Comment(), image, target,
                             originalTarget(entry, inPlace), carriedExif(preferences, turnOfCopy(entry, inPlace), inPlace));
}

// The dimensions are those of the picture as the entry shows it; a photo
// rewritten in place is scaled in its stored frame to the same shown size.
PixelSize writtenSize(const TThumb& entry, bool inPlace) {
    const PixelSize shown{entry.DimensionX, entry.DimensionY};
    return inPlace ? UprightSize(shown, entry.ShownOrientation) : shown;
}

void writeScaledOriginal(TThumb& entry, const TPreferences& preferences, OriginalSource& original,
                         const std::string& target, bool inPlace) {
    TJPEGImage scaled = TOriginalRender::Scale(writtenSize(entry, inPlace), TOriginalRender::Scaling::From(preferences),
                                               original.rows());
    saveOriginal(entry, preferences, scaled, target, inPlace);
}

// The work done ahead is written as the same steps would have made it now.
void writeRendered(TThumb& entry, const TPreferences& preferences, TOriginalRender& rendered,
                   const std::string& target, bool inPlace) {
    setDimensions(entry, rendered.Dimensions);
    if (rendered.Error) std::rethrow_exception(rendered.Error);
    saveOriginal(entry, preferences, *rendered.Image, target, inPlace);
}

// The programme converts the photo in its stored frame, to the shown size.
void writeOriginalByProgramme(TThumb& entry, const TPreferences& preferences, const std::string& target,
                              bool inPlace) {
    const PixelSize stored = writtenSize(entry, true);
    if (inPlace) {
        // The photo itself is at stake: the programme converts a copy, which
        // replaces the photo only when the programme reports success.
        ScratchCopy copy(entry.InPlace(), target);
        if (runResampleCommand(preferences, copy.path(), stored.width, stored.height) == 0) copy.replaceOriginal();
        return;
    }
    copyFile(sourcePath(entry), target);
    if (preferences.RemoveLocation) RemoveLocationFromCopy(target);
    runResampleCommand(preferences, target, stored.width, stored.height);
    StoreCommentAfterExternalProgram(target, entry.Comment());
}

}  // namespace

std::string ThumbnailFileName(const TThumb& entry, const TPreferences& preferences) {
    return preferences.LowerCaseSaving ? LowerCase(entry.ThumbName()) : entry.ThumbName();
}

std::string DoubleThumbnailFileName(const TThumb& entry, const TPreferences& preferences) {
    return preferences.LowerCaseSaving ? LowerCase(entry.DoubleThumbName()) : entry.DoubleThumbName();
}

bool WritesDoubleThumbnail(const TThumb& entry, const TPreferences& preferences) {
    return preferences.DoubleSizeThumbs && !usesProgramme(preferences.ThumbsQuality) && entry.FittedWidth() > 0 &&
           entry.SourceWidth >= 2 * entry.FittedWidth() && entry.SourceHeight >= 2 * entry.FittedHeight();
}

std::string OriginalFileName(const TThumb& entry, const TPreferences& preferences) {
    if (!preferences.LowerCaseSaving || writesInPlace(entry)) return entry.Filename();
    return LowerCase(entry.Filename());
}

void WriteThumbnail(TThumb& entry, const TPreferences& preferences) { WriteThumbnail(entry, preferences, nullptr); }

void WriteThumbnail(TThumb& entry, const TPreferences& preferences, TDoubleThumbRender* rendered) {
    const std::string target = entry.SaveToDirName() + ThumbnailFileName(entry, preferences);
    if (usesProgramme(preferences.ThumbsQuality)) {
        // A thumbnail that cannot be copied is given up alone; the run goes
        // on with the original and the other entries.
        try {
            copyFile(sourcePath(entry), target);
        } catch (const std::exception& error) {
            LogMessage(FormatText(Translate("Could not write the thumbnail of %s: %s"),
                                  {entry.Filename(), ErrorReason(error)}),
                       1);
            return;
        }
        if (preferences.RemoveLocation) RemoveLocationFromCopy(target);
        const PixelSize stored = UprightSize({entry.Width(), entry.Height()}, entry.ShownOrientation);
        runResampleCommand(preferences, target, stored.width, stored.height);
        return;
    }
    entry.MakePendingPreview();
    TJPEGImage canvas;
    TJPEGImage* thumbnail = &entry.Thumb();
    if (preferences.ThumbFixSizeActive) {
        canvas.TakePicture(PlaceOnCanvas(entry.ExactPreview(),
                                         {preferences.ThumbConstrWidth, preferences.ThumbConstrHeight},
                                         HexToColour(preferences.ThumbFixSizeColour)));
        thumbnail = &canvas;
    }
    SaveThumbnailWithMetadata(sourcePath(entry), preferences.ExifToOriginals, entry.Comment(), VersionText(),
                              *thumbnail, target, carriedExif(preferences, entry.ShownOrientation, false));
    if (WritesDoubleThumbnail(entry, preferences)) writeDoubleThumbnail(entry, preferences, rendered);
}

void WriteOriginal(TThumb& entry, const TPreferences& preferences) { WriteOriginal(entry, preferences, nullptr); }

void WriteOriginal(TThumb& entry, const TPreferences& preferences, TOriginalRender* rendered) {
    const bool inPlace = writesInPlace(entry);
    const std::string target =
        inPlace ? sourcePath(entry) : entry.SaveToDirName() + OriginalFileName(entry, preferences);
    // A copy the scan made for this run serves once.
    std::optional<TOriginalRender> kept = entry.TakeKeptOriginal();
    if (!rendered && kept && kept->Serves(TOriginalRender::RequestFor(entry, preferences))) rendered = &*kept;
    if (rendered && !entry.SourceImage() && rendered->ReadsTheSameFile(sourcePath(entry))) {
        writeRendered(entry, preferences, *rendered, target, inPlace);
    } else {
        OriginalSource source(entry, sourcePath(entry), turnOfCopy(entry, inPlace));
        if (!needsReduction(entry, UprightSize(source.storedSize(), entry.ShownOrientation))) {
            saveOriginal(entry, preferences, source.image(), target, inPlace);
        } else if (usesProgramme(preferences.OriginalQuality)) {
            writeOriginalByProgramme(entry, preferences, target, inPlace);
        } else {
            writeScaledOriginal(entry, preferences, source, target, inPlace);
        }
    }
    entry.Size = fileSize(target) / 1024;
}

std::optional<TStagedThumbnail::Request> StagedThumbnailRequest(const TThumb& entry, const TPreferences& preferences) {
    if (usesProgramme(preferences.ThumbsQuality) || preferences.ThumbFixSizeActive || entry.PreviewPending())
        return std::nullopt;
    TStagedThumbnail::Request request{sourcePath(entry),
                                      entry.PreviewId(),
                                      preferences.ExifToOriginals,
                                      entry.Comment(),
                                      carriedExif(preferences, entry.ShownOrientation, false),
                                      entry.SaveToDirName() + ThumbnailFileName(entry, preferences),
                                      std::nullopt,
                                      {}};
    if (WritesDoubleThumbnail(entry, preferences)) {
        request.DoubleThumb = TDoubleThumbRender::RequestFor(entry, preferences);
        request.DoubleTarget = entry.SaveToDirName() + DoubleThumbnailFileName(entry, preferences);
    }
    return request;
}

bool CommitStagedThumbnail(TThumb& entry, const TPreferences& preferences, std::optional<TStagedThumbnail>& staged) {
    const std::optional<TStagedThumbnail::Request> request = StagedThumbnailRequest(entry, preferences);
    if (!staged || !request || !staged->Serves(*request)) return false;
    staged->Commit();
    return true;
}

std::optional<TStagedOriginal::Request> StagedOriginalRequest(const TThumb& entry, const TPreferences& preferences) {
    const TOriginalRender::Request render = TOriginalRender::RequestFor(entry, preferences);
    if (writesInPlace(entry) || entry.HoldsSourceImage() || TurnsUpright(entry.ShownOrientation)) return std::nullopt;
    // A copy without reduction is the file's image data as it is.
    const bool unchanged =
        !TOriginalRender::ReductionFor(render.Source, render.MaxOrigWidth, render.MaxOrigHeight, render.Source).Needed;
    if (!TOriginalRender::Scales(render) && !unchanged) return std::nullopt;
    return TStagedOriginal::Request{render, preferences.ExifToThumbs, entry.Comment(),
                                    carriedExif(preferences, turnOfCopy(entry, false), false),
                                    entry.SaveToDirName() + OriginalFileName(entry, preferences)};
}

bool CommitStagedOriginal(TThumb& entry, const TPreferences& preferences, std::optional<TStagedOriginal>& staged) {
    const std::optional<TStagedOriginal::Request> request = StagedOriginalRequest(entry, preferences);
    if (!staged || !request || !staged->Serves(*request)) return false;
    entry.TakeKeptOriginal();
    setDimensions(entry, staged->Dimensions());
    staged->Commit();
    entry.Size = fileSize(request->Target) / 1024;
    return true;
}

}  // namespace kavel
