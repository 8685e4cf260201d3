#pragma once

#include <string>

namespace kavel {

class TImageInfo;

// Decodes the maker note of an Exif block: recognises the camera maker from
// the make text and walks the vendor's directory into entries of the tag list
// and lines of the maker trace (TImageInfo::WalkMakerNote).
class TmsInfo {
public:
    TmsInfo(bool fromTiff, TImageInfo& info) : fromTiff_(fromTiff), info_(info) {}

    // True when the maker was recognised; a damaged note still counts, its
    // error is in the container's status text.
    bool DecodeMakerNote();

    // The first five letters of the make in capitals while decoding; the full
    // make text once a maker was recognised.
    std::string MakerKey;

private:
    bool fromTiff_;
    TImageInfo& info_;
};

}  // namespace kavel
