#include "metadata/MetadataWrites.h"

#include "imaging/JPEGImage.h"
#include "metadata/TimgData.h"

namespace kavel {

namespace {

void saveWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                      TJPEGImage& image, const std::string& targetPath) {
    TimgData metadata(255);
    if (copyMetadata) metadata.ReadMetadata(originalPath);
    metadata.SetCommentText(comment);
    metadata.SaveWithImage(image, targetPath, true);
}

void storeComment(const std::string& path, const std::string& comment) {
    TimgData metadata(255);
    metadata.ReadMetadata(path);
    metadata.SetCommentText(comment);
    metadata.ResaveSource(path);
}

}  // namespace

std::string ThumbnailComment(const std::string& comment, const std::string& versionText) {
    return (comment.empty() ? std::string() : comment + "\r\n") + "created with Kavel " + versionText;
}

void SaveThumbnailWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                               const std::string& versionText, TJPEGImage& thumbnail,
                               const std::string& targetPath) {
    saveWithMetadata(originalPath, copyMetadata, ThumbnailComment(comment, versionText), thumbnail, targetPath);
}

void SaveOriginalWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                              TJPEGImage& image, const std::string& targetPath) {
    saveWithMetadata(originalPath, copyMetadata, comment, image, targetPath);
}

void StoreCommentAfterExternalProgram(const std::string& targetPath, const std::string& comment) {
    if (!comment.empty()) storeComment(targetPath, comment);
}

void StoreCommentInFile(TimgData& entryMetadata, const std::string& originalPath, const std::string& comment) {
    storeComment(originalPath, comment);
    entryMetadata.SetCommentText(comment);
}

void RewriteShotDate(TimgData& entryMetadata, double shotDate, const std::string& originalPath) {
    if (entryMetadata.ExifData) entryMetadata.ExifData->SetShotDateTime(shotDate);
    entryMetadata.ResaveSource(originalPath);
}

}  // namespace kavel
