/*
 * Writes an entry's preview, and a double-size thumbnail where requested, to staged files that are
 * later committed together. Write records the source's identity first, stages and finishes the
 * files, then checks that the source is unchanged. Serves makes the same check against a later
 * request, and Commit relies on the caller having asked it.
 */
#include "imaging/StagedThumbnail.h"

#include <exception>

#include "i18n/VersionText.h"
#include "imaging/JPEGImage.h"

namespace kavel {

std::optional<TStagedThumbnail> TStagedThumbnail::Write(const Request& request, TJPEGImage& preview,
                                                        const TDoubleThumbRender* doubleThumb) {
    TStagedThumbnail staged;
    staged.request_ = request;
    staged.source_ = FileIdentity::Of(request.SourcePath);
    // Checked before anything is staged, so a missing, failed or outdated double-size render costs
    // no preview write, and Image is dereferenced below without another test.
    if (request.DoubleThumb &&
        (!doubleThumb || !doubleThumb->Serves(*request.DoubleThumb) || doubleThumb->Error))
        return std::nullopt;
    try {
        staged.files_.push_back(StageThumbnailWithMetadata(request.SourcePath, request.CopyMetadata,
                                                           request.Comment, VersionText(), preview, request.Target,
                                                           request.Carried));
        if (request.DoubleThumb)
            staged.files_.push_back(StageThumbnailWithMetadata(request.SourcePath, request.CopyMetadata,
                                                               request.Comment, VersionText(), *doubleThumb->Image,
                                                               request.DoubleTarget, request.Carried));
        // Finished after both are staged; an exception from either file gives up the pair.
        for (AtomicFile& file : staged.files_) file.finish();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (FileIdentity::Of(request.SourcePath) != staged.source_) return std::nullopt;
    return staged;
}

bool TStagedThumbnail::Serves(const Request& request) const {
    return request_ == request && source_ == FileIdentity::Of(request.SourcePath);
}

void TStagedThumbnail::Commit() {
    // The preview was pushed first, so it is committed before the double-size file.
    for (AtomicFile& file : files_) file.commit();
}

}  // namespace kavel
