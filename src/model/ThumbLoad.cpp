#include "model/ThumbLoad.h"

#include "base/MemoryBudget.h"
#include "imaging/DecodedRows.h"
#include "imaging/FilterTable.h"
#include "imaging/Resampler.h"
#include "imaging/SizeRules.h"
#include "metadata/TimgData.h"
#include "prefs/Preferences.h"

namespace kavel {

TThumbLoad::TThumbLoad() = default;
TThumbLoad::~TThumbLoad() = default;
TThumbLoad::TThumbLoad(TThumbLoad&&) noexcept = default;
TThumbLoad& TThumbLoad::operator=(TThumbLoad&&) noexcept = default;

TThumbLoad::Request TThumbLoad::RequestFor(const std::string& path, int maxWidth, int maxHeight,
                                           const TPreferences& preferences) {
    return {path, maxWidth, maxHeight, preferences.ThumbsQuality, preferences.ThumbsAlgorithm};
}

TThumbLoad::Preview TThumbLoad::MakePreview(RowSource& rows, const Request& request) {
    const int width = rows.Width();
    const int height = rows.Height();
    const PixelSize fitted = FitThumbSize({width, height}, request.MaxWidth, request.MaxHeight);
    Preview made{fitted.width, fitted.height, width, height, Picture(fitted.width, fitted.height)};
    const ScaleChoice choice = SelectScaleMethod(request.ThumbsQuality, request.ThumbsAlgorithm);
    switch (choice.method) {
        case ScaleMethod::Poor:
        case ScaleMethod::External:
            made.Pixels.drawScaled(rows, Rect{0, 0, fitted.width, fitted.height});
            break;
        case ScaleMethod::Resample: {
            const ResampleFilter& filter = FilterTable[static_cast<std::size_t>(choice.filter)];
            ResampleBitmap(rows, made.Pixels, filter.function, filter.support);
            break;
        }
    }
    return made;
}

TThumbLoad TThumbLoad::Read(const Request& request, MemoryBudget& budget, std::size_t place) {
    TThumbLoad load;
    load.source_ = FileIdentity::Of(request.Path);
    load.Metadata = std::make_unique<TimgData>();
    try {
        load.Metadata->ReadMetadata(request.Path);
    } catch (const std::exception&) {
        // Damaged metadata never keeps an image out of the gallery.
    }
    try {
        auto rows = std::make_unique<DecodedRows>(request.Path, true);
        const MemoryBudget::Share share(budget, place, rows->DecodeBytes());
        load.Made = MakePreview(*rows, request);
        // The decoder's buffers go before their share does.
        rows.reset();
    } catch (...) {
        load.Error = std::current_exception();
    }
    load.steady_ = load.source_ == FileIdentity::Of(request.Path);
    return load;
}

bool TThumbLoad::ReadsTheSameFile(const std::string& path) const {
    return steady_ && source_ == FileIdentity::Of(path);
}

}  // namespace kavel
