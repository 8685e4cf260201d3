#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/FileIdentity.h"
#include "imaging/SizeRules.h"

namespace kavel {

class MemoryBudget;
class TJPEGImage;
class TPreferences;
class TThumb;

// The double-size thumbnail as far as it is made in memory: the source
// decoded as for the preview (turned as the entry shows it), scaled by the
// preview's method to twice the preview's size, on a canvas of twice the
// limits while ThumbFixSizeActive is set, and encoded. It depends on nothing
// but its request, so a worker thread can make it ahead of the entry's turn
// in the save run; WriteThumbnail writes it at that turn when the source is
// still in the state the render read it in.
class TDoubleThumbRender {
public:
    struct Request {
        std::string SourcePath;
        int Orientation = 1;  // the entry's ShownOrientation
        int ThumbsQuality = 0;
        std::string ThumbsAlgorithm;
        PixelSize Size{0, 0};
        std::optional<PixelSize> Canvas;
        std::string CanvasColour;
        bool operator==(const Request&) const = default;
    };

    TDoubleThumbRender();
    ~TDoubleThumbRender();
    TDoubleThumbRender(TDoubleThumbRender&&) noexcept;
    TDoubleThumbRender& operator=(TDoubleThumbRender&&) noexcept;

    static Request RequestFor(const TThumb& entry, const TPreferences& preferences);

    // The picture made now on this thread, not yet encoded; errors are
    // thrown.
    static TJPEGImage Make(const Request& request);

    // Makes and encodes the picture; never throws. The decode waits for its
    // share of the budget, in the order of place. An error is kept for the
    // entry's turn.
    static TDoubleThumbRender Render(const Request& request, MemoryBudget& budget, std::size_t place);

    // True when this render was made for the request from the file at its
    // path in the state it is in now.
    bool Serves(const Request& request) const;

    std::unique_ptr<TJPEGImage> Image;
    std::exception_ptr Error;

private:
    Request request_;
    FileIdentity source_;
    bool steady_ = false;
};

}  // namespace kavel
