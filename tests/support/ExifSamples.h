#pragma once

#include <string>

namespace kavel::test {

// An Exif block laid out like a camera's: IFD0 with Make, Model, ImageWidth,
// ImageLength and DateTime, an Exif directory with the original and digitized
// dates, the Exif image size, a UserComment and a link to an Interop
// directory, and a GPS directory. An empty date text leaves that entry out.
struct CameraExifOptions {
    bool bigEndian = false;
    bool longSizes = false;  // LONG rather than SHORT size entries
    int width = 3008;
    int height = 2000;
    std::string dateTime = "2005:01:02 03:04:05";
    std::string dateOriginal = "2004:12:31 23:59:59";
    std::string dateDigitized = "2004:12:31 23:59:58";
    int orientation = 0;  // the Orientation entry of IFD0; 0 leaves it out
};

// The APP1 payload and where the reader should find things: 1-based
// positions in the segment's bytes, length field included, 0 when absent.
struct CameraExif {
    std::string payload;
    int dateTimePos = 0;
    int dateOriginalPos = 0;
    int dateDigitizedPos = 0;
    int widthPos = 0;  // value field of ExifImageWidth
    int heightPos = 0;
    int imageWidthPos = 0;  // value field of ImageWidth in IFD0
    int orientationPos = 0;  // value field of Orientation in IFD0
};

CameraExif MakeCameraExif(const CameraExifOptions& options = {});

// A whole file: SOI, APP0 (JFIF), APP1 (the Exif block), COM, then a real
// encoded image of the given size.
std::string CameraJpeg(const CameraExif& exif, const std::string& comment, int width = 32, int height = 24);

// A JFIF APP0 payload as an encoder writes it.
std::string JfifPayload();

}  // namespace kavel::test
