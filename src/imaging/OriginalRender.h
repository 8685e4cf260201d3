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
class RowSource;
class TJPEGImage;
class TPreferences;
class TThumb;

// The new version of an original as far as it is made in memory: the source
// file read and decoded at full quality, scaled and encoded. It depends on
// nothing but its request, so a worker thread can make it ahead of the
// entry's turn in the save run; WriteOriginal writes it under its final name
// at that turn when the source is still in the state it was read in.
class TOriginalRender {
public:
    // How the built-in methods scale an original, from the preferences.
    struct Scaling {
        int Quality = 0;
        std::string Algorithm;
        int JPEGQuality = 0;
        bool FixSize = false;
        PixelSize Canvas{0, 0};
        std::string CanvasColour;

        static Scaling From(const TPreferences& preferences);
    };

    struct Request {
        std::string SourcePath;
        PixelSize Source{0, 0};  // the entry's source size
        int MaxOrigWidth = 0;
        int MaxOrigHeight = 0;
        Scaling Method;
    };

    // The size to write and whether the file must be made smaller for it.
    // Without limits nothing is to be written in another size and the
    // entry's dimensions stay as they are.
    struct Reduction {
        std::optional<PixelSize> Dimensions;
        bool Needed = false;
    };

    TOriginalRender();
    ~TOriginalRender();
    TOriginalRender(TOriginalRender&&) noexcept;
    TOriginalRender& operator=(TOriginalRender&&) noexcept;

    static Reduction ReductionFor(PixelSize source, int maxOrigWidth, int maxOrigHeight, PixelSize file);

    // The scaled picture of the original's rows at the given size, by the
    // method, as a JPEG image to encode at JPEGQuality, on its canvas with
    // FixSize.
    static TJPEGImage Scale(PixelSize size, const Scaling& method, RowSource& original);

    // True when writing the entry's original will scale it by a built-in
    // method, as far as the entry tells: only that work is done ahead.
    static bool RendersAhead(const TThumb& entry, const TPreferences& preferences);
    static Request RequestFor(const TThumb& entry, const TPreferences& preferences);

    // Reads, decodes, scales and encodes; never throws. The decode waits for
    // its share of the budget, in the order of place. An error is kept for
    // the entry's turn.
    static TOriginalRender Render(const Request& request, MemoryBudget& budget, std::size_t place);

    // True when the file at path is in the state this render read it in.
    bool ReadsTheSameFile(const std::string& path) const;

    std::optional<PixelSize> Dimensions;
    // Encoded: the scaled image, or the source itself when it needed no
    // reduction after all.
    std::unique_ptr<TJPEGImage> Image;
    std::exception_ptr Error;

private:
    FileIdentity source_;
    bool steady_ = false;
};

}  // namespace kavel
