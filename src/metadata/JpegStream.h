#pragma once

#include <string_view>

namespace kavel {

// A JPEG image as the container writes it: its complete encoded byte stream,
// beginning with SOI, and its pixel size.
struct JpegStream {
    std::string_view Bytes;
    int Width = 0;
    int Height = 0;
};

}  // namespace kavel
