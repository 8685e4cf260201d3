#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "base/FileIdentity.h"
#include "base/KeptMemory.h"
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
        bool operator==(const Scaling&) const = default;
    };

    struct Request {
        std::string SourcePath;
        PixelSize Source{0, 0};  // the entry's source size
        int MaxOrigWidth = 0;
        int MaxOrigHeight = 0;
        Scaling Method;
        // The entry's ShownOrientation: a picture shown turned is scaled at
        // the entry's turn of the save run only.
        int Orientation = 1;
        bool operator==(const Request&) const = default;
    };

    // What a save run is expected to ask of every original: a scan that
    // knows it can make the scaled originals along with the previews.
    struct Expected {
        int MaxOrigWidth = 0;
        int MaxOrigHeight = 0;
        Scaling Method;
        // The save run follows at once and the work runs on several
        // threads: the scan makes every scaled original then, not only
        // those one decoding serves, so that no thread waits for the scan's
        // last photo before the save run's work can start.
        bool EveryFile = false;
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
    static Request RequestFor(const std::string& path, PixelSize source, const Expected& expected);
    // True when the request scales its original by a built-in method and
    // as stored.
    static bool Scales(const Request& request);
    // The memory that scaling for the request holds besides the source's rows.
    static std::size_t ScaleBytes(const Request& request);

    // Reads, decodes, scales and encodes; never throws. The decode waits for
    // its share of the budget, in the order of place. An error is kept for
    // the entry's turn.
    static TOriginalRender Render(const Request& request, MemoryBudget& budget, std::size_t place);

    // The render of a request that Scales, made from the default-mode rows
    // of its source as a load read them, to be kept for the save run; read
    // is the file's identity from before that load, which drops the render
    // when the file did not stay so. Nothing when the renders kept already
    // fill their memory cap, and nothing on an error, which the save run
    // then meets on its own.
    static std::optional<TOriginalRender> Keep(const Request& request, RowSource& rows, const FileIdentity& read);

    // True when this render was made for the request.
    bool Serves(const Request& request) const { return request_ == request; }

    // True when the file at path is in the state this render read it in.
    bool ReadsTheSameFile(const std::string& path) const;

    std::optional<PixelSize> Dimensions;
    // Encoded: the scaled image, or the source itself when it needed no
    // reduction after all.
    std::unique_ptr<TJPEGImage> Image;
    std::exception_ptr Error;

private:
    Request request_;
    FileIdentity source_;
    bool steady_ = false;
    KeptMemory::Reservation kept_;
};

}  // namespace kavel
