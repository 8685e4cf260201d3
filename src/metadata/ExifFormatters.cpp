/*
 * Rewrites the plain text of a decoded tag value into wording for display. The formatters keep no
 * state and do not call one another; those that need numbers split or parse the text with the
 * shared helpers first. None of them catches an exception, so a parsing error goes straight to the
 * caller.
 */
#include "metadata/ExifFormatters.h"

#include <cmath>
#include <vector>

#include "i18n/Utf8Text.h"
#include "metadata/ValueText.h"

namespace kavel {

namespace {

// The fraction in field `index` of a comma-separated text; 0 when it has fewer fields.
double fractionField(const std::vector<std::string>& fields, std::size_t index) {
    return index < fields.size() ? FractionValue(fields[index]) : 0;
}

}  // namespace

std::string FormatComponentsConfiguration(const std::string& text) {
    static const char* const kComponents[] = {"Y", "Cb", "Cr", "R", "G", "B"};
    std::string result;
    // The start is capped at the text's length because substr throws when it begins past the end.
    // The codes are raw byte values, not digits; one outside 1 to 6, such as 0, adds nothing.
    for (const char c : std::string_view(text).substr(std::min<std::size_t>(1, text.size()), 4)) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 1 && code <= 6) result += kComponents[code - 1];
    }
    return result;
}

std::string FormatShutterSpeed(const std::string& text) {
    // The time is 2 to the power of minus the value: 7 gives 1/128 and the text "0.0078 sec
    // (1/128)".
    const double seconds = std::pow(2.0, -FractionValue(text));
    std::string result = FormatReal("%4.4f sec", seconds);
    if (seconds <= 0.5) result += " (1/" + std::to_string(RoundToInt(1 / seconds)) + ")";
    return result;
}

std::string FormatFlash(const std::string& text) {
    const std::int64_t value = ParseInteger(text);
    std::string result = value & 1 ? "On" : "Off";
    // Bits 1 and 2 are read as one two-bit code, and so are bits 3 and 4 below. 31 is 1 + 6 + 24
    // and gives "On, strobe return, auto mode".
    switch (value & 6) {
        case 2: result += ", UNKNOWN"; break;
        case 4: result += ", no strobe return"; break;
        case 6: result += ", strobe return"; break;
        default: break;
    }
    switch (value & 24) {
        case 8: result += ", forced"; break;
        case 16: result += ", surpressed"; break;
        case 24: result += ", auto mode"; break;
        default: break;
    }
    if (value & 32) result += ", no flash function";
    if (value & 64) result += ", red-eye reduction";
    return result;
}

// The length test also keeps substr from throwing on a text shorter than eight bytes.
std::string FormatUserComment(const std::string& text) { return text.size() > 8 ? text.substr(8) : std::string(); }

std::string FormatWindowsText(const std::string& text) {
    const std::vector<std::string> fields = CommaFields(text);
    // Fields 1, 3, 5, ... hold the low bytes; the last field is not looked at,
    // so a lone low byte without its high byte is left out.
    std::string result;
    // Steps over pairs, so "72,0,105,0" gives "Hi". Zero codes, such as a terminator, are dropped.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        const auto code = static_cast<unsigned>(ParseInteger(fields[i]) & 0xFF);
        if (code != 0) AppendUtf8(code, result);
    }
    return result;
}

std::string FormatGpsAngle(const std::string& text) {
    const std::vector<std::string> fields = CommaFields(text);
    const double degrees = fractionField(fields, 0);
    double minutes = fractionField(fields, 1);
    double seconds = fractionField(fields, 2);
    // With no seconds given, the fraction of the minutes supplies them: 30.5 minutes become 30
    // minutes and 30 seconds. Otherwise the minutes are only rounded for display.
    if (seconds == 0) {
        const double whole = std::trunc(minutes);
        seconds = (minutes - whole) * 60;
        minutes = whole;
    }
    return FormatReal("%0.0f Degrees ", degrees) + FormatReal("%0.0f Minutes ", minutes) +
           FormatReal("%0.0f Seconds", seconds);
}

// Missing fields count as 0 and nothing is padded: 9, 5 and 7 give "9:5:7".
std::string FormatGpsTime(const std::string& text) {
    const std::vector<std::string> fields = CommaFields(text);
    return FormatReal("%0.0f:", fractionField(fields, 0)) + FormatReal("%0.0f:", fractionField(fields, 1)) +
           FormatReal("%0.0f", fractionField(fields, 2));
}

}  // namespace kavel
