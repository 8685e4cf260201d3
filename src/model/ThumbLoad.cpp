#include "model/ThumbLoad.h"

#include "base/MemoryBudget.h"
#include "imaging/FilterTable.h"
#include "imaging/JPEGImage.h"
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
        TJPEGImage source;
        source.SetFastDecode(true);
        try {
            source.LoadJpegFile(request.Path);
        } catch (...) {
            load.steady_ = load.source_ == FileIdentity::Of(request.Path);
            throw;
        }
        // The bytes are in memory now; later changes of the file do not
        // reach this load.
        load.steady_ = load.source_ == FileIdentity::Of(request.Path);
        const MemoryBudget::Share share(budget, place, source.DecodeBytes());
        // The decoder's buffers go before their share does.
        load.Made = MakePreview(*source.ReleaseRows(), request);
    } catch (...) {
        load.Error = std::current_exception();
    }
    return load;
}

bool TThumbLoad::ReadsTheSameFile(const std::string& path) const {
    return steady_ && source_ == FileIdentity::Of(path);
}

}  // namespace kavel
