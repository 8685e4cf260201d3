/*
 * Makes the reduced version of an original photo in memory, as an encoded JPEG. A request gathers
 * path, sizes and scaling settings; ReductionFor decides whether the picture must shrink, and
 * Scale does the work. Render opens the file itself, while Keep takes rows handed to it and
 * returns nothing where Render would record an error. Both store the request and the file's
 * identity, by which Serves and ReadsTheSameFile later tell whether the result still applies.
 */
#include "imaging/OriginalRender.h"

#include <algorithm>
#include <utility>

#include "base/MemoryBudget.h"
#include "imaging/DecodedRows.h"
#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
#include "imaging/Resampler.h"
#include "imaging/UprightPicture.h"
#include "model/Thumb.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

// Three bytes a pixel. A negative side counts as 0, and the sides are widened before multiplying
// so that the product does not overflow an int.
std::size_t pictureBytes(PixelSize size) {
    return static_cast<std::size_t>(std::max(size.width, 0)) * static_cast<std::size_t>(std::max(size.height, 0)) * 3;
}

}  // namespace

// Defaulted here, where TJPEGImage is complete, since the unique_ptr member needs the full type to
// delete it.
TOriginalRender::TOriginalRender() = default;
TOriginalRender::~TOriginalRender() = default;
TOriginalRender::TOriginalRender(TOriginalRender&&) noexcept = default;
TOriginalRender& TOriginalRender::operator=(TOriginalRender&&) noexcept = default;

TOriginalRender::Scaling TOriginalRender::Scaling::From(const TPreferences& preferences) {
    // Filled by position, so the order must follow the fields of Scaling.
    return {preferences.OriginalQuality,
            preferences.OriginalAlgorithm,
            preferences.JPEGQuality,
            preferences.ImgFixSizeActive,
            {preferences.OrigConstrWidth, preferences.OrigConstrHeight},
            preferences.ImgFixSizeColour};
}

TOriginalRender::Reduction TOriginalRender::ReductionFor(PixelSize source, int maxOrigWidth, int maxOrigHeight,
                                                         PixelSize file) {
    if (maxOrigWidth <= 0 && maxOrigHeight <= 0) return {};
    const PixelSize fitted = UpdateDimensions(source, maxOrigWidth, maxOrigHeight);
    // The limits are fitted to the source size, but the result is compared with the file's: a
    // fitted 1600 x 1200 needs work for a 4000 x 3000 file and none for one that is already 1600 x
    // 1200.
    return {fitted, fitted.width < file.width || fitted.height < file.height};
}

TJPEGImage TOriginalRender::Scale(PixelSize size, const Scaling& method, RowSource& original) {
    Picture picture(size.width, size.height);
    const ScaleChoice choice = SelectScaleMethod(method.Quality, method.Algorithm);
    if (choice.method == ScaleMethod::Poor) {
        picture.drawScaled(original, Rect{0, 0, picture.width(), picture.height()});
    } else if (choice.method == ScaleMethod::Resample) {
        // The index is not negative here: SelectScaleMethod turns Resample into Poor when it finds
        // no filter.
        const ResampleFilter& filter = FilterTable[static_cast<std::size_t>(choice.filter)];
        ResampleBitmap(original, picture, filter.function, filter.support);
    }
    TJPEGImage scaled;
    scaled.SetEncodeQuality(std::clamp(method.JPEGQuality, 1, 100));
    if (method.FixSize)
        scaled.TakePicture(PlaceOnCanvas(picture, method.Canvas, HexToColour(method.CanvasColour)));
    else
        scaled.TakePicture(std::move(picture));
    return scaled;
}

bool TOriginalRender::RendersAhead(const TThumb& entry, const TPreferences& preferences) {
    return Scales(RequestFor(entry, preferences));
}

bool TOriginalRender::Scales(const Request& request) {
    if (request.Method.Quality == static_cast<int>(ScaleMethod::External)) return false;
    if (TurnsUpright(request.Orientation)) return false;
    // The file is not opened here, so the source size is used in place of the file's; Render
    // decides again from the decoder's size.
    return ReductionFor(request.Source, request.MaxOrigWidth, request.MaxOrigHeight, request.Source).Needed;
}

std::size_t TOriginalRender::ScaleBytes(const Request& request) {
    const std::optional<PixelSize> size =
        ReductionFor(request.Source, request.MaxOrigWidth, request.MaxOrigHeight, request.Source).Dimensions;
    const std::size_t canvas = request.Method.FixSize ? pictureBytes(request.Method.Canvas) : 0;
    return (size ? pictureBytes(*size) : 0) + canvas;
}

TOriginalRender::Request TOriginalRender::RequestFor(const TThumb& entry, const TPreferences& preferences) {
    return {entry.DirName() + entry.Filename(),
            {entry.SourceWidth, entry.SourceHeight},
            entry.MaxOrigWidth,
            entry.MaxOrigHeight,
            Scaling::From(preferences),
            entry.ShownOrientation};
}

TOriginalRender::Request TOriginalRender::RequestFor(const std::string& path, PixelSize source,
                                                     const Expected& expected) {
    // Orientation is not given and keeps its default of 1.
    return {path, source, expected.MaxOrigWidth, expected.MaxOrigHeight, expected.Method};
}

TOriginalRender TOriginalRender::Render(const Request& request, MemoryBudget& budget, std::size_t place) {
    TOriginalRender render;
    render.request_ = request;
    // Taken before the file is opened and compared again at the end, so a change during the read
    // leaves steady_ false.
    render.source_ = FileIdentity::Of(request.SourcePath);
    try {
        auto rows = std::make_unique<DecodedRows>(request.SourcePath, false);
        const Reduction reduction =
            ReductionFor(request.Source, request.MaxOrigWidth, request.MaxOrigHeight, {rows->Width(), rows->Height()});
        render.Dimensions = reduction.Dimensions;
        if (reduction.Needed) {
            const PixelSize size = *reduction.Dimensions;
            const std::size_t canvas = request.Method.FixSize ? pictureBytes(request.Method.Canvas) : 0;
            // Covers the decoder, the scaled picture and the canvas, and is held to the end of
            // this block, encoding included.
            const MemoryBudget::Share share(budget, place, rows->DecodeBytes() + pictureBytes(size) + canvas);
            auto scaled = std::make_unique<TJPEGImage>(Scale(size, request.Method, *rows));
            // Frees the decoder before encoding needs memory of its own.
            rows.reset();
            scaled->Encode();
            render.Image = std::move(scaled);
        } else {
            rows.reset();
            render.Image = std::make_unique<TJPEGImage>();
            render.Image->LoadJpegFile(request.SourcePath);
        }
    } catch (...) {
        // LoadJpegFile may throw after Image was set, so an image that was not fully loaded is
        // dropped here.
        render.Image.reset();
        render.Error = std::current_exception();
    }
    render.steady_ = render.source_ == FileIdentity::Of(request.SourcePath);
    return render;
}

std::optional<TOriginalRender> TOriginalRender::Keep(const Request& request, RowSource& rows,
                                                    const FileIdentity& read) {
    // Checked first, before any scaling is spent on a result that could not be kept.
    if (KeptMemory::Full()) return std::nullopt;
    TOriginalRender render;
    render.request_ = request;
    render.source_ = read;
    render.steady_ = true;
    // As Render finds it from the file's own size, which is the rows'.
    const PixelSize file{rows.Width(), rows.Height()};
    const Reduction reduction = ReductionFor(request.Source, request.MaxOrigWidth, request.MaxOrigHeight, file);
    if (!reduction.Needed) return std::nullopt;
    render.Dimensions = reduction.Dimensions;
    try {
        auto scaled = std::make_unique<TJPEGImage>(Scale(*reduction.Dimensions, request.Method, rows));
        scaled->Encode();
        // The encoded size is known only now, so room is reserved after the work, and a refusal
        // discards the result.
        render.kept_ = KeptMemory::Reserve(scaled->EncodedSize());
        if (!render.kept_.Granted()) return std::nullopt;
        render.Image = std::move(scaled);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return render;
}

// A render whose file changed while it was read matches nothing, whatever state the file is in
// now.
bool TOriginalRender::ReadsTheSameFile(const std::string& path) const {
    return steady_ && source_ == FileIdentity::Of(path);
}

}  // namespace kavel
