#include "imaging/Writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/RegularFile.h"
#include "base/SameDirectory.h"
#include "i18n/TextCase.h"
#include "i18n/VersionText.h"
#include "imaging/ExternalProgramme.h"
#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"
#include "imaging/SizeRules.h"
#include "metadata/MetadataWrites.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

[[noreturn]] void throwErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Replaces target by a copy of source; an existing target stays as it was
// when the copy fails.
void copyFile(const std::string& source, const std::string& target) {
    RegularFile input(source);
    AtomicFile output(target);
    std::vector<char> buffer(1 << 16);
    while (const std::size_t count = input.read(buffer.data(), buffer.size())) output.write(buffer.data(), count);
    output.commit();
}

std::int64_t fileSize(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throwErrno("cannot open", path);
    return status.st_size;
}

// A hidden copy of a file beside it, for an external programme to convert
// instead of the file itself, so that the file is replaced only as a whole.
// The copy keeps the file's extension, from which such programmes take the
// format to write, and its permissions. It is removed again unless it
// replaces the file.
class ScratchCopy {
public:
    explicit ScratchCopy(const std::string& original) : original_(original) {
        reserveName();
        try {
            copyFile(original_, path_);
        } catch (...) {
            removeCopy();
            throw;
        }
    }
    ~ScratchCopy() { removeCopy(); }
    ScratchCopy(const ScratchCopy&) = delete;
    ScratchCopy& operator=(const ScratchCopy&) = delete;

    const std::string& path() const { return path_; }

    void replaceOriginal() {
        if (rename(path_.c_str(), original_.c_str()) != 0) throwErrno("cannot replace", original_);
        path_.clear();
    }

private:
    // Creates the empty copy under a new name: "." + stem + a random part +
    // the extension, with the original's permission bits, which the copying
    // keeps.
    void reserveName() {
        struct stat status {};
        if (stat(original_.c_str(), &status) != 0) throwErrno("cannot open", original_);
        const std::size_t nameStart = original_.rfind('/') + 1;
        const std::size_t dot = original_.rfind('.');
        const std::size_t extensionStart = dot == std::string::npos || dot < nameStart ? original_.size() : dot;
        std::string pattern = original_.substr(0, nameStart) + "." +
                              original_.substr(nameStart, extensionStart - nameStart) + ".XXXXXX" +
                              original_.substr(extensionStart);
        const int fd = mkostemps(pattern.data(), static_cast<int>(original_.size() - extensionStart), O_CLOEXEC);
        if (fd < 0) throwErrno("cannot create a temporary file for", original_);
        path_ = pattern;
        const bool permitted = fchmod(fd, status.st_mode & 07777) == 0;
        const int error = errno;
        close(fd);
        if (permitted) return;
        removeCopy();
        errno = error;
        throwErrno("cannot copy", original_);
    }

    void removeCopy() noexcept {
        if (!path_.empty()) unlink(path_.c_str());
        path_.clear();
    }

    std::string original_;
    std::string path_;
};

// The entry's full-size image for the time of one write: the one it holds
// already, or one loaded from its file and released afterwards.
class HeldSourceImage {
public:
    HeldSourceImage(TThumb& entry, const std::string& path) : entry_(entry), loaded_(entry.SourceImage() == nullptr) {
        TJPEGImage& image = entry.HoldSourceImage();
        if (!loaded_) return;
        try {
            image.LoadJpegFile(path);
        } catch (...) {
            entry.ReleaseSourceImage();
            throw;
        }
    }
    ~HeldSourceImage() {
        if (loaded_) entry_.ReleaseSourceImage();
    }
    HeldSourceImage(const HeldSourceImage&) = delete;
    HeldSourceImage& operator=(const HeldSourceImage&) = delete;

    TJPEGImage& image() { return *entry_.SourceImage(); }

private:
    TThumb& entry_;
    bool loaded_;
};

std::string sourcePath(const TThumb& entry) { return entry.DirName() + entry.Filename(); }

// No output directory is in use when the entry writes into its own
// directory, whichever way that directory is spelt.
bool writesInPlace(const TThumb& entry) { return SameDirectory(entry.SaveToDirName(), entry.DirName()); }

std::int32_t runResampleCommand(const TPreferences& preferences, const std::string& path, int width, int height) {
    return RunAndWait(ExpandProgramPath(preferences.ResampleCommand), preferences.ResampleParam,
                      ResamplePlaceholders(path, width, height));
}

bool usesProgramme(int method) { return method == static_cast<int>(ScaleMethod::External); }

// Sets DimensionX and DimensionY and tells whether the original must be made
// smaller than its file is.
bool needsReduction(TThumb& entry, const TJPEGImage& original) {
    if (entry.MaxOrigWidth <= 0 && entry.MaxOrigHeight <= 0) return false;
    const PixelSize fitted =
        UpdateDimensions({entry.SourceWidth, entry.SourceHeight}, entry.MaxOrigWidth, entry.MaxOrigHeight);
    entry.DimensionX = fitted.width;
    entry.DimensionY = fitted.height;
    return fitted.width < original.Width() || fitted.height < original.Height();
}

void saveOriginal(const TThumb& entry, const TPreferences& preferences, TJPEGImage& image,
                  const std::string& target) {
    SaveOriginalWithMetadata(sourcePath(entry), preferences.ExifToThumbs, entry.Comment(), image, target);
}

Picture scaledPicture(const TThumb& entry, const TPreferences& preferences, TJPEGImage& original) {
    Picture picture(entry.DimensionX, entry.DimensionY);
    const ScaleChoice choice = SelectScaleMethod(preferences.OriginalQuality, preferences.OriginalAlgorithm);
    if (choice.method == ScaleMethod::Poor) {
        original.DrawScaled(picture, Rect{0, 0, picture.width(), picture.height()});
    } else if (choice.method == ScaleMethod::Resample) {
        const ResampleFilter& filter = FilterTable[static_cast<std::size_t>(choice.filter)];
        ResampleBitmap(original.Pixels(), picture, filter.function, filter.support);
    }
    return picture;
}

void writeScaledOriginal(const TThumb& entry, const TPreferences& preferences, TJPEGImage& original,
                         const std::string& target) {
    Picture picture = scaledPicture(entry, preferences, original);
    TJPEGImage scaled;
    scaled.SetEncodeQuality(std::clamp(preferences.JPEGQuality, 1, 100));
    if (preferences.ImgFixSizeActive) {
        scaled.TakePicture(PlaceOnCanvas(picture, {preferences.OrigConstrWidth, preferences.OrigConstrHeight},
                                         HexToColour(preferences.ImgFixSizeColour)));
    } else {
        scaled.TakePicture(std::move(picture));
    }
    saveOriginal(entry, preferences, scaled, target);
}

void writeOriginalByProgramme(const TThumb& entry, const TPreferences& preferences, const std::string& target,
                              bool inPlace) {
    if (inPlace) {
        // The photo itself is at stake: the programme converts a copy, which
        // replaces the photo only when the programme reports success.
        ScratchCopy copy(target);
        if (runResampleCommand(preferences, copy.path(), entry.DimensionX, entry.DimensionY) == 0)
            copy.replaceOriginal();
        return;
    }
    copyFile(sourcePath(entry), target);
    runResampleCommand(preferences, target, entry.DimensionX, entry.DimensionY);
    StoreCommentAfterExternalProgram(target, entry.Comment());
}

}  // namespace

std::string ThumbnailFileName(const TThumb& entry, const TPreferences& preferences) {
    return preferences.LowerCaseSaving ? LowerCase(entry.ThumbName()) : entry.ThumbName();
}

std::string OriginalFileName(const TThumb& entry, const TPreferences& preferences) {
    if (!preferences.LowerCaseSaving || writesInPlace(entry)) return entry.Filename();
    return LowerCase(entry.Filename());
}

void WriteThumbnail(TThumb& entry, const TPreferences& preferences) {
    const std::string target = entry.SaveToDirName() + ThumbnailFileName(entry, preferences);
    if (usesProgramme(preferences.ThumbsQuality)) {
        copyFile(sourcePath(entry), target);
        runResampleCommand(preferences, target, entry.Width(), entry.Height());
        return;
    }
    TJPEGImage canvas;
    TJPEGImage* thumbnail = &entry.Thumb();
    if (preferences.ThumbFixSizeActive) {
        canvas.TakePicture(PlaceOnCanvas(entry.Thumb().Pixels(),
                                         {preferences.ThumbConstrWidth, preferences.ThumbConstrHeight},
                                         HexToColour(preferences.ThumbFixSizeColour)));
        thumbnail = &canvas;
    }
    SaveThumbnailWithMetadata(sourcePath(entry), preferences.ExifToOriginals, entry.Comment(), VersionText(),
                              *thumbnail, target);
}

void WriteOriginal(TThumb& entry, const TPreferences& preferences) {
    const bool inPlace = writesInPlace(entry);
    const std::string target =
        inPlace ? sourcePath(entry) : entry.SaveToDirName() + OriginalFileName(entry, preferences);
    {
        HeldSourceImage source(entry, sourcePath(entry));
        TJPEGImage& original = source.image();
        if (!needsReduction(entry, original)) {
            saveOriginal(entry, preferences, original, target);
        } else if (usesProgramme(preferences.OriginalQuality)) {
            writeOriginalByProgramme(entry, preferences, target, inPlace);
        } else {
            writeScaledOriginal(entry, preferences, original, target);
        }
    }
    entry.Size = fileSize(target) / 1024;
}

}  // namespace kavel
