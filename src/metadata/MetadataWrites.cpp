#include "metadata/MetadataWrites.h"

#include <algorithm>
#include <sstream>

#include "imaging/JPEGImage.h"
#include "metadata/TimgData.h"

namespace kavel {

namespace {

void saveWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                      TJPEGImage& image, const std::string& targetPath, LinkAtTarget links) {
    std::ostringstream encoded;
    image.SaveJpegStream(encoded);
    const JpegStream stream{encoded.view(), image.Width(), image.Height()};
    TimgData metadata(255);
    if (copyMetadata) {
        metadata.ReadMetadata(originalPath);
        // A new picture has no Exif of its own: it takes the photo's, also
        // from where the read did not reach, since it may replace the photo.
        metadata.TakeUnreadExifBlock(stream.Bytes);
    }
    metadata.SetCommentText(comment);
    metadata.SaveWithImage(stream, targetPath, true, links);
}

void storeComment(const std::string& path, const std::string& comment, LinkAtTarget links) {
    TimgData metadata(255);
    metadata.ReadMetadata(path);
    metadata.SetCommentText(comment);
    metadata.ResaveSource(path, links);
}

}  // namespace

std::string ThumbnailComment(const std::string& comment, const std::string& versionText) {
    return (comment.empty() ? std::string() : comment + "\r\n") + "created with Kavel " + versionText;
}

void SaveThumbnailWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                               const std::string& versionText, TJPEGImage& thumbnail,
                               const std::string& targetPath) {
    saveWithMetadata(originalPath, copyMetadata, ThumbnailComment(comment, versionText), thumbnail, targetPath,
                     LinkAtTarget::Replace);
}

void SaveOriginalWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                              TJPEGImage& image, const std::string& targetPath, LinkAtTarget links) {
    saveWithMetadata(originalPath, copyMetadata, comment, image, targetPath, links);
}

void StoreCommentAfterExternalProgram(const std::string& targetPath, const std::string& comment) {
    if (!comment.empty()) storeComment(targetPath, comment, LinkAtTarget::Replace);
}

void StoreCommentInFile(TimgData& entryMetadata, const std::string& originalPath, const std::string& comment) {
    storeComment(originalPath, comment, LinkAtTarget::Follow);
    entryMetadata.SetCommentText(comment);
}

void RewriteShotDate(TimgData& entryMetadata, double shotDate, const std::string& originalPath) {
    if (!entryMetadata.ExifData || !entryMetadata.ExifBlock) {
        entryMetadata.ResaveSource(originalPath, LinkAtTarget::Follow);
        return;
    }
    // The decoded dates look into the segment's bytes, so the old dates are
    // copied back into the same buffer when the file keeps them.
    std::string& segment = entryMetadata.ExifBlock->Bytes;
    const std::string before = segment;
    entryMetadata.ExifData->SetShotDateTime(shotDate);
    try {
        entryMetadata.ResaveSource(originalPath, LinkAtTarget::Follow);
    } catch (...) {
        std::copy(before.begin(), before.end(), segment.begin());
        throw;
    }
}

}  // namespace kavel
