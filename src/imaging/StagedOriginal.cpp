/*
 * Makes the scaled or unchanged copy of an original ahead of time and holds it as an
 * unnamed-to-target file until it is committed. Both writers take the source's identity, stage the
 * copy from a render or from the loaded file, finish it, and compare the identity again before
 * handing it over. A caller asks Serves at the entry's turn and then calls Commit; an empty result
 * leaves the work to that turn.
 */
#include "imaging/StagedOriginal.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "base/MemoryBudget.h"
#include "imaging/JPEGImage.h"

namespace kavel {

std::optional<TStagedOriginal> TStagedOriginal::Write(const Request& request,
                                                      std::optional<TOriginalRender>& render) {
    const std::string& source = request.Render.SourcePath;
    const FileIdentity before = FileIdentity::Of(source);
    // The order matters: render is tested before it is dereferenced, and a render with an Error is
    // turned away before its Image is used below.
    if (!render || !render->Serves(request.Render) || render->Error || !render->ReadsTheSameFile(source))
        return std::nullopt;
    try {
        TStagedOriginal staged(request, StageOriginalWithMetadata(source, request.CopyMetadata, request.Comment,
                                                                  *render->Image, request.Target,
                                                                  LinkAtTarget::Replace, request.Carried));
        staged.file_.finish();
        // The metadata is taken from the source path while the image comes from the earlier
        // render, so a source that changed in between could give a mixed copy.
        if (FileIdentity::Of(source) != before) return std::nullopt;
        staged.source_ = before;
        staged.dimensions_ = render->Dimensions;
        // Let go last, since every earlier return must leave the render for the caller.
        render.reset();
        return staged;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<TStagedOriginal> TStagedOriginal::WriteUnchanged(const Request& request, MemoryBudget& budget,
                                                               std::size_t place) {
    const std::string& source = request.Render.SourcePath;
    const FileIdentity before = FileIdentity::Of(source);
    // A negative size counts as 0, as the cast to std::size_t would make it huge. A file of
    // 3,000,000 bytes asks for 6,000,000.
    try {
        // The file's bytes, and the new file's beside them.
        const MemoryBudget::Share share(budget, place, 2 * static_cast<std::size_t>(std::max<std::int64_t>(before.Size, 0)));
        // Declared after the share, so the image is destroyed before the share is.
        TJPEGImage image;
        image.LoadJpegFile(source);
        const TOriginalRender::Reduction reduction =
            TOriginalRender::ReductionFor(request.Render.Source, request.Render.MaxOrigWidth,
                                          request.Render.MaxOrigHeight, {image.HeaderWidth(), image.HeaderHeight()});
        // Decided from the size in the loaded header, so the file has to be read first.
        if (reduction.Needed) return std::nullopt;
        TStagedOriginal staged(request, StageOriginalWithMetadata(source, request.CopyMetadata, request.Comment, image,
                                                                  request.Target, LinkAtTarget::Replace,
                                                                  request.Carried));
        staged.file_.finish();
        if (FileIdentity::Of(source) != before) return std::nullopt;
        staged.source_ = before;
        staged.dimensions_ = reduction.Dimensions;
        return staged;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TStagedOriginal::Serves(const Request& request) const {
    // Unequal requests end the comparison before the file is looked at.
    return request_ == request && source_ == FileIdentity::Of(request.Render.SourcePath);
}

void TStagedOriginal::Commit() { file_.commit(); }

}  // namespace kavel
