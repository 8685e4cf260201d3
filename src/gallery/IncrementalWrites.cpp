/*
 * Decides for each output file of a save run whether it may stand, and records it for the next
 * run. The Stands methods compare a fresh digest with the manifest, the Keeps methods also record
 * the file again and log it, and the Written methods record a file just made. All of them work on
 * manifest_, which is empty when IncrementalSave is off; then nothing stands and nothing is
 * recorded. Finish comes last, since it treats files not recorded by then as left over.
 */
#include "gallery/IncrementalWrites.h"

#include <set>

#include <sys/stat.h>

#include "base/LogMessage.h"
#include "base/SameDirectory.h"
#include "base/TextFile.h"
#include "gallery/OutputDigests.h"
#include "gallery/SlidePages.h"
#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "imaging/OriginalRender.h"
#include "imaging/Writer.h"
#include "model/Session.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

std::string thumbnailPath(const TThumb& entry, const TPreferences& p) {
    return entry.SaveToDirName() + ThumbnailFileName(entry, p);
}

std::string doubleThumbnailPath(const TThumb& entry, const TPreferences& p) {
    return entry.SaveToDirName() + DoubleThumbnailFileName(entry, p);
}

std::string originalPath(const TThumb& entry, const TPreferences& p) {
    return entry.SaveToDirName() + OriginalFileName(entry, p);
}

// The photo is then input and output at once, so no record is looked up or kept for it.
bool rewritesPhotoInPlace(const TThumb& entry) { return SameDirectory(entry.SaveToDirName(), entry.DirName()); }

void logKept(const std::string& path) {
    LogMessage(FormatText(Translate("Unchanged since the last run, not written again: %s"), {path}), 3);
}

// The sizes the writing of the original would have set.
void takeSizesOfKeptOriginal(TThumb& entry, const std::string& path) {
    const TOriginalRender::Reduction reduction = TOriginalRender::ReductionFor(
        {entry.SourceWidth, entry.SourceHeight}, entry.MaxOrigWidth, entry.MaxOrigHeight, {0, 0});
    if (reduction.Dimensions) {
        entry.DimensionX = reduction.Dimensions->width;
        entry.DimensionY = reduction.Dimensions->height;
    }
    struct stat status {};
    // Whole units of 1024 bytes, rounded down: 2047 bytes give 1. If stat fails, the old Size
    // stays.
    if (stat(path.c_str(), &status) == 0) entry.Size = status.st_size / 1024;
}

// Every name a file of the gallery as it is now may have.
std::set<std::string> namesOfTheGallery(const Session& session) {
    const TPreferences& p = *session.Preferences;
    std::set<std::string> names = {p.IndexFileName};
    for (int i = 0; i < session.List.Count(); ++i) {
        const TThumb& entry = session.List.Items(i);
        if (!entry.InGallery()) continue;
        // The names are taken without asking WritesDoubleThumbnail, so a double-size thumbnail is
        // not removed merely because it is switched off now.
        names.insert({ThumbnailFileName(entry, p), DoubleThumbnailFileName(entry, p), OriginalFileName(entry, p),
                      SlideFileName(entry, p)});
    }
    return names;
}

}  // namespace

IncrementalWrites::IncrementalWrites(const TPreferences& preferences, const std::string& outputDirectory) {
    if (preferences.IncrementalSave) manifest_ = OutputManifest::Read(outputDirectory);
}

// A missing digest counts as changed, so a file whose inputs cannot be told is written.
bool IncrementalWrites::unchanged(const std::string& path, const std::optional<std::string>& digest) const {
    return manifest_ && digest && manifest_->Unchanged(path, *digest);
}

void IncrementalWrites::keep(const std::string& path, const std::optional<std::string>& digest) {
    if (manifest_ && digest) manifest_->Keep(path, *digest);
}

bool IncrementalWrites::ThumbnailStands(const TThumb& entry, const TPreferences& p) const {
    if (!manifest_) return false;
    const std::optional<std::string> digest = ThumbnailDigest(entry, p);
    const bool both = WritesDoubleThumbnail(entry, p);
    // Both sizes share one digest and are judged together: if either file is gone or altered,
    // neither stands.
    return unchanged(thumbnailPath(entry, p), digest) && (!both || unchanged(doubleThumbnailPath(entry, p), digest));
}

bool IncrementalWrites::KeepsThumbnail(const TThumb& entry, const TPreferences& p) {
    if (!ThumbnailStands(entry, p)) return false;
    // Recorded anew although nothing was written, because the new manifest is built from what this
    // run keeps.
    ThumbnailWritten(entry, p);
    logKept(thumbnailPath(entry, p));
    return true;
}

// Call it once the files are on disk: Keep reads their size and time from there.
void IncrementalWrites::ThumbnailWritten(const TThumb& entry, const TPreferences& p) {
    if (!manifest_) return;
    const std::optional<std::string> digest = ThumbnailDigest(entry, p);
    keep(thumbnailPath(entry, p), digest);
    if (WritesDoubleThumbnail(entry, p)) keep(doubleThumbnailPath(entry, p), digest);
}

bool IncrementalWrites::OriginalStands(const TThumb& entry, const TPreferences& p) const {
    return manifest_ && !rewritesPhotoInPlace(entry) && unchanged(originalPath(entry, p), OriginalDigest(entry, p));
}

bool IncrementalWrites::KeepsOriginal(TThumb& entry, const TPreferences& p) {
    if (!OriginalStands(entry, p)) return false;
    entry.TakeKeptOriginal();
    takeSizesOfKeptOriginal(entry, originalPath(entry, p));
    OriginalWritten(entry, p);
    logKept(originalPath(entry, p));
    return true;
}

void IncrementalWrites::OriginalWritten(const TThumb& entry, const TPreferences& p) {
    if (manifest_ && !rewritesPhotoInPlace(entry)) keep(originalPath(entry, p), OriginalDigest(entry, p));
}

void IncrementalWrites::WritePage(const std::string& path, const std::vector<std::string>& lines) {
    if (!manifest_) {
        WriteLinesFile(path, lines);
        return;
    }
    const std::string digest = PageDigest(lines);
    if (unchanged(path, digest)) {
        logKept(path);
    } else {
        WriteLinesFile(path, lines);
    }
    // Recorded on both paths, and after the write, so that the record has the size and time of the
    // file as it now stands.
    keep(path, digest);
}

void IncrementalWrites::Finish(const Session& session) {
    if (!manifest_) return;
    const std::set<std::string> names = namesOfTheGallery(session);
    // Settling comes before writing because it can add records. A run that stops before this point
    // leaves the previous manifest on disk.
    manifest_->SettleFilesNotKept([&names](const std::string& name) { return names.contains(name); });
    manifest_->Write();
}

}  // namespace kavel
