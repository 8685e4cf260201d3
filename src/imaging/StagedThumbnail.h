#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/FileIdentity.h"
#include "imaging/DoubleThumbRender.h"
#include "metadata/MetadataWrites.h"

namespace kavel {

class TJPEGImage;

// An entry's thumbnail files written ahead of its turn in the save run, on
// another thread, each complete under a temporary name beside its target;
// they take their names at the turn, or go again unless they are committed.
class TStagedThumbnail {
public:
    // Everything of the entry and the preferences the files are made from,
    // copied at planning time (StagedThumbnailRequest).
    struct Request {
        std::string SourcePath;
        std::uint64_t PreviewId = 0;
        bool CopyMetadata = false;
        std::string Comment;
        CarriedExif Carried;
        std::string Target;
        // With a double-size thumbnail besides.
        std::optional<TDoubleThumbRender::Request> DoubleThumb;
        std::string DoubleTarget;
        bool operator==(const Request&) const = default;
    };

    // Writes the preview, and the double-size thumbnail from doubleThumb, as
    // WriteThumbnail writes them; never throws. Nothing when a part cannot
    // be written so: the entry's turn then writes the thumbnail itself and
    // meets any error on its own.
    static std::optional<TStagedThumbnail> Write(const Request& request, TJPEGImage& preview,
                                                 const TDoubleThumbRender* doubleThumb);

    // True when the files were made for the request from the source in the
    // state it is in now.
    bool Serves(const Request& request) const;

    // Renames the files over their targets, in the order WriteThumbnail
    // writes them.
    void Commit();

private:
    Request request_;
    FileIdentity source_;
    std::vector<AtomicFile> files_;
};

}  // namespace kavel
