#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kavel {

class TThumb;

// What a caption says about a photograph, from its Exif block; each text is
// empty when the photograph does not record it. The texts are plain; the
// template variables encode them.

// The tags of the tag list the exposure text reads, by name. A folder's list
// keeps these of each photo's tag list and lets the others go.
inline constexpr std::string_view kExposureTimeTag = "ExposureTime";
inline constexpr std::string_view kFNumberTag = "FNumber";
inline constexpr std::string_view kIsoSpeedTag = "ISOSpeedRatings";
inline constexpr std::string_view kFocalLengthTag = "FocalLength";
inline constexpr std::string_view kFocalLength35mmTag = "FocalLengthin35mmFilm";
inline constexpr std::array<std::string_view, 5> kCaptionTags = {kExposureTimeTag, kFNumberTag, kIsoSpeedTag,
                                                                 kFocalLengthTag, kFocalLength35mmTag};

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
