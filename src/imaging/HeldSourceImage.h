#pragma once

#include "model/Thumb.h"

namespace kavel {

// Holds the entry's full-size image for a rewrite of its file and releases it
// on every way out.
class HeldSourceImage {
public:
    explicit HeldSourceImage(TThumb& entry) : entry_(entry) {}
    ~HeldSourceImage() { entry_.ReleaseSourceImage(); }
    HeldSourceImage(const HeldSourceImage&) = delete;
    HeldSourceImage& operator=(const HeldSourceImage&) = delete;
    TJPEGImage& image() { return entry_.HoldSourceImage(); }

private:
    TThumb& entry_;
};

}  // namespace kavel
