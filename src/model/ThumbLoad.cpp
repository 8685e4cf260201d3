/*
 * Loads one image file ahead of its list entry: metadata first, then just the header where a
 * caller wants to judge by sizes, then the decode that yields an encoded preview and sometimes a
 * scaled original. Read drives this and passes an oriented copy of the request to PreviewSizes and
 * Decode; Decode picks the row source, and MakePreview scales and encodes the rows it is given.
 * The file's identity is taken before the first read and compared again after the work, so results
 * from a file that changed meanwhile can be told apart. Decoding errors travel inside the load.
 */
#include "model/ThumbLoad.h"

#include "base/MemoryBudget.h"
#include "gallery/CaptionTexts.h"
#include "imaging/DecodedRows.h"
#include "base/KeptMemory.h"
#include "imaging/FilterTable.h"
#include "imaging/Resampler.h"
#include "imaging/SizeRules.h"
#include "imaging/TwoPassRows.h"
#include "imaging/UprightPicture.h"
#include "imaging/UprightRows.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "prefs/Preferences.h"

namespace kavel {

// The special members are defined here because the header only forward-declares TimgData, and
// destroying the unique_ptr to it needs the complete type.
TThumbLoad::TThumbLoad() = default;
TThumbLoad::~TThumbLoad() = default;
TThumbLoad::TThumbLoad(TThumbLoad&&) noexcept = default;
TThumbLoad& TThumbLoad::operator=(TThumbLoad&&) noexcept = default;

// Original starts empty and Orientation keeps its default of 1; the caller fills in the first,
// Oriented the second once the metadata is read.
TThumbLoad::Request TThumbLoad::RequestFor(const std::string& path, int maxWidth, int maxHeight,
                                           const TPreferences& preferences) {
    return {path,         maxWidth, maxHeight, preferences.ThumbsQuality, preferences.ThumbsAlgorithm,
            std::nullopt, preferences.HonourOrientation};
}

TThumbLoad::Request TThumbLoad::Oriented(Request request, const TimgData& metadata) {
    if (request.HonourOrientation && metadata.ExifData) request.Orientation = metadata.ExifData->Orientation;
    return request;
}

namespace {

// The sizes of a preview of a picture of the source size, not yet made.
TThumbLoad::Preview unmadePreview(PixelSize source, const TThumbLoad::Request& request) {
    const PixelSize fitted = FitThumbSize(source, request.MaxWidth, request.MaxHeight);
    return {fitted.width, fitted.height, source.width, source.height, TJPEGImage(),
            TurnsUpright(request.Orientation) ? request.Orientation : 1};
}

}  // namespace

TThumbLoad::Preview TThumbLoad::MakePreview(RowSource& rows, const Request& request) {
    Preview preview = unmadePreview({rows.Width(), rows.Height()}, request);
    preview.Encoded.TakePicture(ScalePreview(rows, {preview.FittedWidth, preview.FittedHeight}, request));
    preview.Encoded.Encode();
    return preview;
}

TThumbLoad::Preview TThumbLoad::PreviewSizes(const Request& request) {
    // The header gives the stored size, while Decode hands MakePreview rows that are already
    // upright. UprightSize bridges the two, so the limits apply to the picture as shown.
    const DecodedRows header(request.Path, true);
    const int orientation = TurnsUpright(request.Orientation) ? request.Orientation : 1;
    return unmadePreview(UprightSize({header.Width(), header.Height()}, orientation), request);
}

Picture TThumbLoad::ScalePreview(RowSource& rows, PixelSize size, const Request& request) {
    Picture pixels(size.width, size.height);
    const ScaleChoice choice = SelectScaleMethod(request.ThumbsQuality, request.ThumbsAlgorithm);
    switch (choice.method) {
        case ScaleMethod::Poor:
        case ScaleMethod::External:
            pixels.drawScaled(rows, Rect{0, 0, size.width, size.height});
            break;
        case ScaleMethod::Resample: {
            const ResampleFilter& filter = FilterTable[static_cast<std::size_t>(choice.filter)];
            ResampleBitmap(rows, pixels, filter.function, filter.support);
            break;
        }
    }
    return pixels;
}

namespace {

// Returns nothing when no original is expected, when the file is not worth two passes and
// EveryFile is off, or when the request would not scale the picture. Decode then makes the preview
// alone.
std::optional<TOriginalRender::Request> originalAlong(const TThumbLoad::Request& request,
                                                      const JPEGDecompressor& header) {
    if (!request.Original) return std::nullopt;
    if (!request.Original->EveryFile && !TwoPassRows::Worthwhile(header)) return std::nullopt;
    const PixelSize source{static_cast<int>(header.info().image_width), static_cast<int>(header.info().image_height)};
    TOriginalRender::Request original = TOriginalRender::RequestFor(request.Path, source, *request.Original);
    if (!TOriginalRender::Scales(original)) return std::nullopt;
    return original;
}

// A scaled original along with a preview is work done ahead; when it fails,
// the save run does it again and meets the error itself.
template <class Make>
std::optional<TOriginalRender> keptOrNothing(Make&& make) {
    try {
        return make();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

TThumbLoad::Decoded TThumbLoad::Decode(const Request& request, const FileIdentity& read, MemoryBudget* budget,
                                       std::size_t place) {
    // The decoders' buffers go before their share does.
    std::optional<MemoryBudget::Share> share;
    auto fast = std::make_unique<DecodedRows>(request.Path, true);
    if (TurnsUpright(request.Orientation)) {
        // The share is sized from the header that fast has already read, and claimed before
        // UprightRows is built.
        if (budget) share.emplace(*budget, place, fast->DecodeBytes() + UprightRows::MostBytes(fast->Header()));
        fast.reset();
        UprightRows rows(request.Path, true, request.Orientation);
        return {MakePreview(rows, request), std::nullopt};
    }
    const std::optional<TOriginalRender::Request> original = originalAlong(request, fast->Header());
    if (!original) {
        if (budget) share.emplace(*budget, place, fast->DecodeBytes());
        return {MakePreview(*fast, request), std::nullopt};
    }
    Decoded decoded;
    if (TwoPassRows::Worthwhile(fast->Header())) {
        fast.reset();
        TwoPassRows rows(request.Path);
        if (budget) share.emplace(*budget, place, rows.DecodeBytes() + TOriginalRender::ScaleBytes(*original));
        decoded.Made = MakePreview(rows, request);
        decoded.Original = keptOrNothing([&] {
            // The preview has used up the first pass by now; the second one delivers the rows for
            // the original from the same decoder.
            rows.StartDefaultPass();
            return TOriginalRender::Keep(*original, rows, read);
        });
    } else {
        // Both decodes take the same buffers, one after the other.
        if (budget) share.emplace(*budget, place, fast->DecodeBytes() + TOriginalRender::ScaleBytes(*original));
        decoded.Made = MakePreview(*fast, request);
        fast.reset();
        decoded.Original = keptOrNothing([&]() -> std::optional<TOriginalRender> {
            // Checked before the file is opened again, so that no second decoding is spent on an
            // original when kept memory is full.
            if (KeptMemory::Full()) return std::nullopt;
            DecodedRows rows(request.Path, false);
            return TOriginalRender::Keep(*original, rows, read);
        });
    }
    // Only the original is dropped here. The preview stays, and Read records the change in
    // steady_.
    if (!(FileIdentity::Of(request.Path) == read)) decoded.Original.reset();
    return decoded;
}

TThumbLoad TThumbLoad::Read(const Request& request, MemoryBudget& budget, std::size_t place,
                             const PreviewNeed& needsPreview) {
    TThumbLoad load;
    load.Asked = request;
    // Must come before the metadata is read: a change at any later moment then shows up in the
    // comparison at the end.
    load.source_ = FileIdentity::Of(request.Path);
    load.Metadata = std::make_unique<TimgData>();
    try {
        load.Metadata->ReadMetadataForList(request.Path, kCaptionTags);
    } catch (const std::exception&) {
        // Damaged metadata never keeps an image out of the gallery.
    }
    try {
        const Request oriented = Oriented(request, *load.Metadata);
        if (needsPreview) {
            // Made has to hold the sizes before needsPreview is called, since the callback judges
            // the load by them.
            load.Made = PreviewSizes(oriented);
            load.PreviewLeft = !needsPreview(load);
        }
        if (!load.PreviewLeft) {
            Decoded decoded = Decode(oriented, load.source_, &budget, place);
            load.Made = std::move(decoded.Made);
            load.Original = std::move(decoded.Original);
        }
    } catch (...) {
        // A throw from Decode can leave Made holding sizes with PreviewLeft false, so Error has to
        // be looked at before Made is used.
        load.Error = std::current_exception();
    }
    load.steady_ = load.source_ == FileIdentity::Of(request.Path);
    return load;
}

bool TThumbLoad::ReadsTheSameFile(const std::string& path) const {
    // Both halves count: steady_ covers the time of the reading, the comparison the time since
    // then.
    return steady_ && source_ == FileIdentity::Of(path);
}

}  // namespace kavel
