#include "metadata/MetadataWrites.h"

#include <algorithm>

#include "imaging/JPEGImage.h"
#include "metadata/TimgData.h"

namespace kavel {

namespace {

void saveWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                      TJPEGImage& image, const std::string& targetPath, const WriteTarget& target) {
    TimgData metadata(255);
    if (copyMetadata) metadata.ReadMetadata(originalPath);
    metadata.SetCommentText(comment);
    metadata.SaveWithImage(image, targetPath, true, target);
}

void storeComment(const std::string& path, const std::string& comment, const WriteTarget& target) {
    TimgData metadata(255);
    metadata.ReadMetadata(path);
    metadata.SetCommentText(comment);
    metadata.ResaveSource(path, target);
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
                              TJPEGImage& image, const std::string& targetPath, const WriteTarget& target) {
    saveWithMetadata(originalPath, copyMetadata, comment, image, targetPath, target);
}

void StoreCommentAfterExternalProgram(const std::string& targetPath, const std::string& comment) {
    if (!comment.empty()) storeComment(targetPath, comment, LinkAtTarget::Replace);
}

void StoreCommentInFile(TimgData& entryMetadata, const std::string& originalPath, InPlacePhoto& photo,
                        const std::string& comment) {
    storeComment(originalPath, comment, WriteTarget::Photo(photo));
    entryMetadata.SetCommentText(comment);
}

void RewriteShotDate(TimgData& entryMetadata, double shotDate, const std::string& originalPath,
                     InPlacePhoto& photo) {
    if (!entryMetadata.ExifData || !entryMetadata.ExifBlock) {
        entryMetadata.ResaveSource(originalPath, WriteTarget::Photo(photo));
        return;
    }
    // The decoded dates look into the segment's bytes, so the old dates are
    // copied back into the same buffer when the file keeps them.
    std::string& segment = entryMetadata.ExifBlock->Bytes;
    const std::string before = segment;
    entryMetadata.ExifData->SetShotDateTime(shotDate);
    try {
        entryMetadata.ResaveSource(originalPath, WriteTarget::Photo(photo));
    } catch (...) {
        std::copy(before.begin(), before.end(), segment.begin());
        throw;
    }
}

}  // namespace kavel
