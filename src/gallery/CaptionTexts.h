#pragma once

#include <string>

namespace kavel {

class TThumb;

// What a caption says about a photograph, from its Exif block; each text is
// empty when the photograph does not record it. The texts are plain; the
// template variables encode them.

// The shot date as "2004-12-31T23:59:59", the form of a datetime attribute.
std::string ShotDateIsoText(const TThumb& entry);
// The shot date written out in the language in use: "December 31, 2004, 23:59".
std::string ShotDateLongText(const TThumb& entry);
// Make and Model, the make left out when the model already begins with it.
std::string CameraText(const TThumb& entry);
// Exposure time as a fraction, f-number, ISO speed and focal length with its
// 35 mm equivalent, those the block has, joined by ", ".
std::string ExposureText(const TThumb& entry);

}  // namespace kavel
