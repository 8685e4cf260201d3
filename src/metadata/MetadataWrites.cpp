/*
 * Puts comments, Exif changes and dates into picture files by way of a TimgData container. Most
 * functions read a file's segments into a container of their own, change them in memory and write
 * the file from it. New pictures go through stageWithMetadata, which returns an uncommitted
 * AtomicFile; the Save functions for them are the Stage functions followed by the commit. The date
 * functions work on the image entry's own container instead, so they must undo their change when
 * the write fails.
 */
#include "metadata/MetadataWrites.h"

#include <algorithm>
#include <sstream>

#include "imaging/JPEGImage.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"

namespace kavel {

namespace {

AtomicFile stageWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                             TJPEGImage& image, const std::string& targetPath, const WriteTarget& target,
                             const CarriedExif& carried) {
    std::ostringstream encoded;
    image.SaveJpegStream(encoded);
    // The stream holds a view into encoded, so encoded must stay alive and unchanged until
    // StageWithImage has returned.
    const JpegStream stream{encoded.view(), image.Width(), image.Height()};
    TimgData metadata(255);
    if (copyMetadata) {
        metadata.ReadMetadata(originalPath);
        // A new picture has no Exif of its own: it takes the photo's, also
        // from where the read did not reach, since it may replace the photo.
        metadata.TakeUnreadExifBlock(stream.Bytes);
        // ExifData is null when there is no Exif to carry. The changes go into the block's bytes
        // and so have to come before staging. A picture already turned upright needs the value 1,
        // because with the photo's old value a viewer would turn it a second time.
        if (metadata.ExifData) {
            if (carried.Orientation == CarriedOrientation::Upright) metadata.ExifData->WriteOrientation(1);
            if (carried.RemoveLocation) metadata.ExifData->RemoveLocation();
        }
    }
    // The profile belongs to the pixels rather than to the photo's metadata.
    metadata.TakeColourProfile(originalPath, stream.Bytes);
    // Set after the read, so that the given comment takes the place of one that came from the
    // photo. It is set without copyMetadata too.
    metadata.SetCommentText(comment);
    return metadata.StageWithImage(stream, targetPath, true, target);
}

void storeComment(const std::string& path, const std::string& comment, const WriteTarget& target) {
    TimgData metadata(255);
    metadata.ReadMetadata(path);
    metadata.SetCommentText(comment);
    metadata.ResaveSource(path, target);
}

// The decoded dates look into the segment's bytes, so the old dates are
// copied back into the same buffer when the file keeps them.
template <typename Change>
void rewriteDates(TimgData& entryMetadata, const std::string& originalPath, InPlacePhoto& photo, Change change) {
    std::string& segment = entryMetadata.ExifBlock->Bytes;
    // A copy of the whole segment, taken before the change. Both callers have checked that
    // ExifData and the block exist, which this function relies on.
    const std::string before = segment;
    change(*entryMetadata.ExifData);
    try {
        entryMetadata.ResaveSource(originalPath, WriteTarget::Photo(photo));
    } catch (...) {
        // Copying byte by byte keeps the buffer where it is, so views into it stay valid. It fits
        // because a change passed in here must leave the segment's length as it was.
        std::copy(before.begin(), before.end(), segment.begin());
        throw;
    }
}

}  // namespace

// The comment "Sea" with version text "X" gives "Sea", a line break and "created with Kavel X"; an
// empty comment gives the last part alone, without a leading line break.
std::string ThumbnailComment(const std::string& comment, const std::string& versionText) {
    return (comment.empty() ? std::string() : comment + "\r\n") + "created with Kavel " + versionText;
}

void SaveThumbnailWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                               const std::string& versionText, TJPEGImage& thumbnail,
                               const std::string& targetPath, const CarriedExif& carried) {
    StageThumbnailWithMetadata(originalPath, copyMetadata, comment, versionText, thumbnail, targetPath, carried)
        .commit();
}

AtomicFile StageThumbnailWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                                      const std::string& versionText, TJPEGImage& thumbnail,
                                      const std::string& targetPath, const CarriedExif& carried) {
    return stageWithMetadata(originalPath, copyMetadata, ThumbnailComment(comment, versionText), thumbnail,
                             targetPath, LinkAtTarget::Replace, carried);
}

void SaveOriginalWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                              TJPEGImage& image, const std::string& targetPath, const WriteTarget& target,
                              const CarriedExif& carried) {
    StageOriginalWithMetadata(originalPath, copyMetadata, comment, image, targetPath, target, carried).commit();
}

AtomicFile StageOriginalWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                                     TJPEGImage& image, const std::string& targetPath, const WriteTarget& target,
                                     const CarriedExif& carried) {
    return stageWithMetadata(originalPath, copyMetadata, comment, image, targetPath, target, carried);
}

void SaveTurnedPhoto(const std::string& photoPath, TJPEGImage& turned, int orientation, const WriteTarget& target) {
    TimgData metadata(255);
    metadata.ReadMetadata(photoPath);
    // Has no effect on a photo without a readable orientation entry: WriteOrientation changes an
    // existing value and does not add one.
    if (metadata.ExifData) metadata.ExifData->WriteOrientation(orientation);
    metadata.SaveWithImage(turned, photoPath, false, target);
}

void RemoveLocationFromCopy(const std::string& copyPath) {
    TimgData metadata(255);
    metadata.ReadMetadata(copyPath);
    // HasLocation is set when the walk has met a latitude or longitude entry. Returning here
    // spares the copy a rewrite that would change nothing.
    if (!metadata.ExifData || !metadata.ExifData->HasLocation) return;
    metadata.ExifData->RemoveLocation();
    metadata.ResaveSource(copyPath, LinkAtTarget::Replace);
}

void StoreCommentAfterExternalProgram(const std::string& targetPath, const std::string& comment) {
    if (!comment.empty()) storeComment(targetPath, comment, LinkAtTarget::Replace);
}

void StoreCommentInFile(TimgData& entryMetadata, const std::string& originalPath, InPlacePhoto& photo,
                        const std::string& comment) {
    // The file comes first: if this raises, the entry's container still has the old comment, just
    // as the file does.
    storeComment(originalPath, comment, WriteTarget::Photo(photo));
    entryMetadata.SetCommentText(comment);
}

bool ShiftShotDates(TimgData& entryMetadata, double bias, const std::string& originalPath, InPlacePhoto& photo) {
    // HasReadableDate reads the dates the same way ShiftDates does, so the file is not rewritten
    // when there is nothing to move. A bias of 0.5 moves the dates by twelve hours.
    if (!entryMetadata.ExifData || !entryMetadata.HasExifBlock() || !entryMetadata.ExifData->HasReadableDate())
        return false;
    rewriteDates(entryMetadata, originalPath, photo, [bias](TImageInfo& exif) { exif.ShiftDates(bias); });
    return true;
}

void RestoreShotDates(TimgData& entryMetadata, const StoredDates& dates, const std::string& originalPath,
                      InPlacePhoto& photo) {
    // Beyond this point the photo is rewritten even if WriteDateValues finds no value that fits
    // its entries.
    if (!entryMetadata.ExifData || !entryMetadata.HasExifBlock()) return;
    rewriteDates(entryMetadata, originalPath, photo,
                 [&dates](TImageInfo& exif) { exif.WriteDateValues(dates); });
}

}  // namespace kavel
