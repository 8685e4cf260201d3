/*
 * Boils the inputs of an output file down to one text that a later run can compare.
 * ThumbnailDigest and OriginalDigest feed the photo's file state, the sizes, the method and the
 * names into an InputDigest in a fixed order; PageDigest takes the page text alone. An input left
 * out here would let an outdated file stand, so a new setting that shapes the output belongs in
 * the digest, together with a new DigestFormat.
 */
#include "gallery/OutputDigests.h"

#include "base/FileIdentity.h"
#include "base/InputDigest.h"
#include "base/TextFile.h"
#include "i18n/VersionText.h"
#include "imaging/OriginalRender.h"
#include "imaging/Resampler.h"
#include "imaging/Writer.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// Bumped whenever what goes into a digest changes, so that older records
// never match.
constexpr std::int64_t DigestFormat = 2;

// Identifies the photo by its file state, not its content: no pixels are read, and a photo that
// was merely touched gets a new digest.
void addFile(InputDigest& digest, const FileIdentity& file) {
    digest.Add(static_cast<std::int64_t>(file.Device))
        .Add(static_cast<std::int64_t>(file.Inode))
        .Add(file.Size)
        .Add(file.Modified);
}

// Two files not found are not the same state, so a missing photo never matches.
bool sameState(const FileIdentity& a, const FileIdentity& b) {
    return a.Found && b.Found && a.Device == b.Device && a.Inode == b.Inode && a.Size == b.Size &&
           a.Modified == b.Modified;
}

// What an external programme makes is not known, nor whether it succeeded.
bool byProgramme(int method) { return method == static_cast<int>(ScaleMethod::External); }

std::string sourcePath(const TThumb& entry) { return entry.DirName() + entry.Filename(); }

}  // namespace

std::optional<std::string> ThumbnailDigest(const TThumb& entry, const TPreferences& p) {
    const std::optional<TThumb::PreviewSource>& preview = entry.MadeFrom();
    // The photo is looked at again here: if it changed after the preview was made, old pixels
    // would be paired with a new state, so there is no digest.
    if (!preview || byProgramme(p.ThumbsQuality) || !sameState(preview->File, FileIdentity::Of(sourcePath(entry))))
        return std::nullopt;
    InputDigest digest;
    digest.Add("thumbnail").Add(DigestFormat);
    addFile(digest, preview->File);
    digest.Add(preview->MaxWidth).Add(preview->MaxHeight).Add(preview->ThumbsQuality).Add(preview->ThumbsAlgorithm);
    digest.Add(entry.SourceWidth).Add(entry.SourceHeight).Add(entry.FittedWidth()).Add(entry.FittedHeight());
    digest.Add(entry.Width()).Add(entry.Height()).Add(p.ThumbFixSizeActive);
    // The limits stand in the preferences as typed only once the scan has
    // ended; they shape a thumbnail only on its canvas.
    if (p.ThumbFixSizeActive) digest.Add(p.ThumbConstrWidth).Add(p.ThumbConstrHeight).Add(p.ThumbFixSizeColour);
    digest.Add(p.ExifToOriginals).Add(entry.Comment()).Add(VersionText());
    digest.Add(entry.ShownOrientation).Add(p.RemoveLocation);
    digest.Add(ThumbnailFileName(entry, p));
    // Switching the double size on or off changes the digest, so the thumbnails are then made
    // again.
    digest.Add(WritesDoubleThumbnail(entry, p) ? DoubleThumbnailFileName(entry, p) : "");
    return digest.Hex();
}

std::optional<std::string> OriginalDigest(const TThumb& entry, const TPreferences& p) {
    const FileIdentity file = FileIdentity::Of(sourcePath(entry));
    if (!file.Found || entry.HoldsSourceImage() || byProgramme(p.OriginalQuality)) return std::nullopt;
    const TOriginalRender::Scaling method = TOriginalRender::Scaling::From(p);
    InputDigest digest;
    digest.Add("original").Add(DigestFormat);
    addFile(digest, file);
    digest.Add(entry.SourceWidth).Add(entry.SourceHeight).Add(entry.MaxOrigWidth).Add(entry.MaxOrigHeight);
    digest.Add(method.Quality).Add(method.Algorithm).Add(method.JPEGQuality).Add(method.FixSize);
    digest.Add(method.Canvas.width).Add(method.Canvas.height).Add(method.CanvasColour);
    digest.Add(p.ExifToThumbs).Add(entry.Comment());
    digest.Add(entry.ShownOrientation).Add(p.RemoveLocation);
    digest.Add(OriginalFileName(entry, p));
    return digest.Hex();
}

std::string PageDigest(const std::vector<std::string>& lines) { return InputDigest::Of(CrLfText(lines)); }

}  // namespace kavel
