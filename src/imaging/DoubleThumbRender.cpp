/*
 * Makes the double-size thumbnail by opening a row source, scaling its rows and, if requested,
 * placing the result on a canvas. Make does this at once and lets errors through. Render first
 * takes a share of the budget, then encodes the image and keeps either it or the exception. Render
 * also notes the source's file identity before and after the work, and Serves compares it with the
 * present one.
 */
#include "imaging/DoubleThumbRender.h"

#include <algorithm>
#include <utility>

#include "base/MemoryBudget.h"
#include "imaging/DecodedRows.h"
#include "imaging/JPEGImage.h"
#include "imaging/UprightPicture.h"
#include "imaging/UprightRows.h"
#include "model/Thumb.h"
#include "model/ThumbLoad.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// Counts three bytes a pixel, so 400 by 300 gives 360000. A negative side counts as zero, since
// the cast to an unsigned type would turn it into a huge number.
std::size_t pictureBytes(PixelSize size) {
    return static_cast<std::size_t>(std::max(size.width, 0)) * static_cast<std::size_t>(std::max(size.height, 0)) * 3;
}

std::size_t scaleBytes(const TDoubleThumbRender::Request& request) {
    return pictureBytes(request.Size) + (request.Canvas ? pictureBytes(*request.Canvas) : 0);
}

std::unique_ptr<RowSource> previewRows(const TDoubleThumbRender::Request& request) {
    if (TurnsUpright(request.Orientation))
        return std::make_unique<UprightRows>(request.SourcePath, true, request.Orientation);
    return std::make_unique<DecodedRows>(request.SourcePath, true);
}

// The rows as previewRows gives them, once the budget granted what decoding
// and scaling them hold.
std::unique_ptr<RowSource> budgetedRows(const TDoubleThumbRender::Request& request, MemoryBudget& budget,
                                        std::size_t place, std::optional<MemoryBudget::Share>& share) {
    // Opening this source reads just the header, which is enough to size the share before any rows
    // are decoded. Without turning, the same source then delivers the rows.
    auto fast = std::make_unique<DecodedRows>(request.SourcePath, true);
    if (!TurnsUpright(request.Orientation)) {
        share.emplace(budget, place, fast->DecodeBytes() + scaleBytes(request));
        return fast;
    }
    // MostBytes needs the header, so the sum is made before the header source is dropped and
    // previewRows opens the file again.
    share.emplace(budget, place, fast->DecodeBytes() + UprightRows::MostBytes(fast->Header()) + scaleBytes(request));
    fast.reset();
    return previewRows(request);
}

TJPEGImage scaled(const TDoubleThumbRender::Request& request, RowSource& rows) {
    TThumbLoad::Request method;
    method.ThumbsQuality = request.ThumbsQuality;
    method.ThumbsAlgorithm = request.ThumbsAlgorithm;
    Picture picture = TThumbLoad::ScalePreview(rows, request.Size, method);
    if (request.Canvas) picture = PlaceOnCanvas(picture, *request.Canvas, HexToColour(request.CanvasColour));
    TJPEGImage image;
    image.TakePicture(std::move(picture));
    return image;
}

}  // namespace

TDoubleThumbRender::TDoubleThumbRender() = default;
TDoubleThumbRender::~TDoubleThumbRender() = default;
TDoubleThumbRender::TDoubleThumbRender(TDoubleThumbRender&&) noexcept = default;
TDoubleThumbRender& TDoubleThumbRender::operator=(TDoubleThumbRender&&) noexcept = default;

TDoubleThumbRender::Request TDoubleThumbRender::RequestFor(const TThumb& entry, const TPreferences& preferences) {
    // Sizes are doubled here: a preview fitted to 160 by 120 within limits of 160 by 160 asks for
    // 320 by 240, on a canvas of 320 by 320 if the fixed size is active.
    Request request{entry.DirName() + entry.Filename(),
                    entry.ShownOrientation,
                    preferences.ThumbsQuality,
                    preferences.ThumbsAlgorithm,
                    {2 * entry.FittedWidth(), 2 * entry.FittedHeight()},
                    std::nullopt,
                    preferences.ThumbFixSizeColour};
    if (preferences.ThumbFixSizeActive) request.Canvas = PixelSize{2 * entry.Width(), 2 * entry.Height()};
    return request;
}

TJPEGImage TDoubleThumbRender::Make(const Request& request) {
    const std::unique_ptr<RowSource> rows = previewRows(request);
    return scaled(request, *rows);
}

TDoubleThumbRender TDoubleThumbRender::Render(const Request& request, MemoryBudget& budget, std::size_t place) {
    TDoubleThumbRender render;
    render.request_ = request;
    render.source_ = FileIdentity::Of(request.SourcePath);
    try {
        // Declared before rows, so that an exception destroys the rows first and gives the share
        // back after them.
        std::optional<MemoryBudget::Share> share;
        std::unique_ptr<RowSource> rows = budgetedRows(request, budget, place, share);
        auto image = std::make_unique<TJPEGImage>(scaled(request, *rows));
        // The row source is no longer needed once scaled, so it is released before encoding, while
        // the share is held to the end of the block.
        rows.reset();
        image->Encode();
        render.Image = std::move(image);
    } catch (...) {
        render.Image.reset();
        render.Error = std::current_exception();
    }
    // A source that changed while it was being read leaves steady_ false, and Serves then refuses
    // the render even if the file stays unchanged afterwards.
    render.steady_ = render.source_ == FileIdentity::Of(request.SourcePath);
    return render;
}

// A render that holds an Error can serve too, so true does not mean that Image is set. The file is
// looked up last, after the comparisons in memory.
bool TDoubleThumbRender::Serves(const Request& request) const {
    return request_ == request && steady_ && source_ == FileIdentity::Of(request.SourcePath);
}

}  // namespace kavel
