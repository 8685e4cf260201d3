/*
 * Turns the Exif data of one photo into plain caption strings: shot date, camera and exposure.
 * Each public function takes the entry, fetches its data through exifOf or shotDate and returns an
 * empty string when that yields nothing, so callers need no check beforehand. Nothing is stored
 * between calls; the wording follows the language Translate uses at the time of the call.
 */
#include "gallery/CaptionTexts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "i18n/TextCase.h"
#include "i18n/Translate.h"
#include "metadata/DateTimeFields.h"
#include "metadata/TimgData.h"
#include "metadata/ValueText.h"
#include "model/Thumb.h"

namespace kavel {

namespace {

// In calendar order, since ShotDateLongText indexes it by the month number less one. The names are
// translated at use, not here.
constexpr std::array<std::string_view, 12> MonthNames = {
    TranslatableText("January"), TranslatableText("February"), TranslatableText("March"),
    TranslatableText("April"),   TranslatableText("May"),      TranslatableText("June"),
    TranslatableText("July"),    TranslatableText("August"),   TranslatableText("September"),
    TranslatableText("October"), TranslatableText("November"), TranslatableText("December"),
};

// The pointer belongs to the entry's data and must not outlive it; null means there is no Exif
// block to read.
const TImageInfo* exifOf(const TThumb& entry) {
    const TimgData& data = entry.ImgData();
    return data.HasExifBlock() ? data.ExifData.get() : nullptr;
}

// The shot date's fields; none without a readable date.
std::optional<DateTimeFields> shotDate(const TThumb& entry) {
    if (!entry.HasShotDate()) return std::nullopt;
    return DateTimeFields::FromValue(entry.ShotDate());
}

std::string twoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Replaces the first occurrence only. A translation that leaves a field out is accepted: the text
// then stays as it is.
void replaceField(std::string& text, std::string_view field, const std::string& value) {
    const auto at = text.find(field);
    if (at != std::string::npos) text.replace(at, field.size(), value);
}

// At most one decimal, none when it would be zero: 2.8, 8, 4.3.
std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string result = text;
    if (result.ends_with(".0")) result.resize(result.size() - 2);
    return result;
}

// A camera stores the time as any fraction (10/600); people read 1/60.
std::string exposureTimeText(double seconds) {
    if (seconds <= 0) return {};
    // 0.008 s has the reciprocal 125 and gives "1/125 s"; rounding hides recorded fractions that
    // slightly miss a whole denominator. From one second up the value is shown directly: 2.5 gives
    // "2.5 s".
    if (seconds < 1) return "1/" + shortNumber(std::round(1 / seconds)) + " s";
    return shortNumber(seconds) + " s";
}

// The derived equivalent has a display text only; the recorded one a value.
double focalLength35mm(const TImageInfo& exif) {
    const double value = exif.ValueOfName(kFocalLength35mmTag);
    if (value > 0) return value;
    return std::strtod(exif.TextOfName(kFocalLength35mmTag).c_str(), nullptr);
}

std::string focalLengthText(const TImageInfo& exif) {
    const double focalLength = exif.ValueOfName(kFocalLengthTag);
    if (focalLength <= 0) return {};
    std::string text = shortNumber(focalLength) + " mm";
    const double equivalent = focalLength35mm(exif);
    if (equivalent > 0) {
        // The translated text goes through replaceField, not printf, so its %s is a plain marker
        // and the translation never acts as a format string.
        std::string note = Translate("(%s mm equiv.)");
        replaceField(note, "%s", shortNumber(std::round(equivalent)));
        text += " " + note;
    }
    return text;
}

}  // namespace

std::string ShotDateIsoText(const TThumb& entry) {
    const auto date = shotDate(entry);
    if (!date) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date->Year, date->Month, date->Day, date->Hour,
                  date->Minute, date->Second);
    return text;
}

std::string ShotDateLongText(const TThumb& entry) {
    const auto date = shotDate(entry);
    if (!date) return {};
    // The order of the parts is the language's; the catalog gives it.
    std::string text = Translate("{month} {day}, {year}, {time}");
    // Months count from 1 and the array from 0: month 12 reads index 11.
    replaceField(text, "{month}", Translate(MonthNames[static_cast<std::size_t>(date->Month - 1)]));
    replaceField(text, "{day}", std::to_string(date->Day));
    replaceField(text, "{year}", std::to_string(date->Year));
    replaceField(text, "{time}", twoDigits(date->Hour) + ":" + twoDigits(date->Minute));
    return text;
}

std::string CameraText(const TThumb& entry) {
    const TImageInfo* exif = exifOf(entry);
    if (!exif) return {};
    const std::string make = TrimmedText(exif->MakeText);
    const std::string model = TrimmedText(exif->ModelText);
    // "NIKON CORPORATION" and "NIKON D70": the model names the maker already.
    const std::string brand = make.substr(0, make.find(' '));
    if (model.empty()) return make;
    // Compared in lower case, so differing capitals still match. A make of one word is its own
    // brand, because find yields npos and substr then takes it whole.
    if (brand.empty() || LowerCase(model).starts_with(LowerCase(brand))) return model;
    return make + " " + model;
}

std::string ExposureText(const TThumb& entry) {
    const TImageInfo* exif = exifOf(entry);
    if (!exif) return {};
    std::vector<std::string> parts;
    // Drops empty parts, so a value the block lacks leaves no stray separator in the joined text.
    const auto add = [&](std::string part) {
        if (!part.empty()) parts.push_back(std::move(part));
    };
    add(exposureTimeText(exif->ValueOfName(kExposureTimeTag)));
    const double fNumber = exif->ValueOfName(kFNumberTag);
    if (fNumber > 0) add("f/" + shortNumber(fNumber));
    const int iso = exif->IntValueOfName(kIsoSpeedTag);
    if (iso > 0) add("ISO " + std::to_string(iso));
    add(focalLengthText(*exif));
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace kavel
