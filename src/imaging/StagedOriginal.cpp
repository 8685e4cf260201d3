#include "imaging/StagedOriginal.h"

#include <exception>
#include <utility>

#include "imaging/JPEGImage.h"

namespace kavel {

std::optional<TStagedOriginal> TStagedOriginal::Write(const Request& request,
                                                      std::optional<TOriginalRender>& render) {
    const std::string& source = request.Render.SourcePath;
    const FileIdentity before = FileIdentity::Of(source);
    if (!render || !render->Serves(request.Render) || render->Error || !render->ReadsTheSameFile(source))
        return std::nullopt;
    try {
        TStagedOriginal staged(request, StageOriginalWithMetadata(source, request.CopyMetadata, request.Comment,
                                                                  *render->Image, request.Target,
                                                                  LinkAtTarget::Replace, request.Carried));
        if (FileIdentity::Of(source) != before) return std::nullopt;
        staged.source_ = before;
        staged.dimensions_ = render->Dimensions;
        render.reset();
        return staged;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool TStagedOriginal::Serves(const Request& request) const {
    return request_ == request && source_ == FileIdentity::Of(request.Render.SourcePath);
}

void TStagedOriginal::Commit() { file_.commit(); }

}  // namespace kavel
