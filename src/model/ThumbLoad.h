#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/FileIdentity.h"
#include "imaging/OriginalRender.h"
#include "imaging/JPEGImage.h"
#include "imaging/Picture.h"

namespace kavel {

class MemoryBudget;
class RowSource;
class TimgData;
class TPreferences;

// The part of loading an image entry that reads and decodes its file: the
// metadata container, the fast decode and the preview. It depends on nothing
// but its request, so a worker thread can make it ahead of the entry's turn;
// the entry takes it over on the main thread when the file is still in the
// state it was read in.
class TThumbLoad {
public:
    struct Request {
        std::string Path;
        int MaxWidth = 0;
        int MaxHeight = 0;
        int ThumbsQuality = 0;
        std::string ThumbsAlgorithm;
        // What the save run is expected to ask of the original; see Decode.
        std::optional<TOriginalRender::Expected> Original;
        // HonourOrientation: the preview shows the picture as the file's
        // Exif orientation value asks, which Orientation holds once the
        // metadata is read; 1 shows it as stored.
        bool HonourOrientation = false;
        int Orientation = 1;
    };

    struct Preview {
        int FittedWidth = 0;
        int FittedHeight = 0;
        int SourceWidth = 0;
        int SourceHeight = 0;
        // The picture encoded as its thumbnail file encodes it, a few KB
        // instead of the pixels: a list of thousands keeps only these.
        TJPEGImage Encoded;
        // The orientation value the pixels and the source size show the
        // picture by; 1 when they show it as stored.
        int Orientation = 1;
    };

    TThumbLoad();
    ~TThumbLoad();
    TThumbLoad(TThumbLoad&&) noexcept;
    TThumbLoad& operator=(TThumbLoad&&) noexcept;

    static Request RequestFor(const std::string& path, int maxWidth, int maxHeight, const TPreferences& preferences);
    // The request with the orientation value of the file's metadata, where
    // the request honours it.
    static Request Oriented(Request request, const TimgData& metadata);

    // The fitted preview of a picture, by the preview method of the request,
    // made from its rows as they come, and encoded.
    static Preview MakePreview(RowSource& rows, const Request& request);
    // The sizes MakePreview gives the preview of the file, from its header
    // alone; nothing is encoded.
    static Preview PreviewSizes(const Request& request);
    // The picture of the rows scaled to size by the preview method of the
    // request; MakePreview's pixels at the fitted size.
    static Picture ScalePreview(RowSource& rows, PixelSize size, const Request& request);

    // The preview of the file and, where the request expects a scaled
    // original and one decoding of the file serves both exactly and saves
    // much (TwoPassRows::Worthwhile), that original too, kept for the save
    // run; with EveryFile, the original of any other file from a second
    // decoding after the preview's. A preview turned upright comes alone.
    // A failure of the original only leaves it for the save run to make. read is the file's identity from before the load; the original
    // is dropped when the file did not stay so. The decode waits for its
    // share of the budget, when there is one, in the order of place.
    struct Decoded {
        Preview Made;
        std::optional<TOriginalRender> Original;
    };
    static Decoded Decode(const Request& request, const FileIdentity& read, MemoryBudget* budget, std::size_t place);

    // Whether the preview is wanted, asked of a load holding the metadata
    // and the preview's sizes only.
    using PreviewNeed = std::function<bool(const TThumbLoad& sized)>;

    // Reads and decodes the file; never throws. The decode waits for its
    // share of the budget, in the order of place. An error of reading or
    // decoding is kept for the entry's turn; damaged metadata is no error.
    // With needsPreview, the header is read first and the picture decoded
    // only when needsPreview says so; otherwise Made holds the sizes only
    // and PreviewLeft is set.
    static TThumbLoad Read(const Request& request, MemoryBudget& budget, std::size_t place,
                           const PreviewNeed& needsPreview = {});

    // True when the file at path is in the state this load read it in.
    bool ReadsTheSameFile(const std::string& path) const;

    // The file's identity from before the load read it.
    const FileIdentity& ReadFrom() const { return source_; }

    // The request the load was made for.
    Request Asked;
    std::unique_ptr<TimgData> Metadata;
    std::optional<Preview> Made;
    std::optional<TOriginalRender> Original;
    std::exception_ptr Error;
    bool PreviewLeft = false;  // Made holds the preview's sizes, nothing encoded

private:
    FileIdentity source_;
    bool steady_ = false;  // the file did not change while it was read
};

}  // namespace kavel
