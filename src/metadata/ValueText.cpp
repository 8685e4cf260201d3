/*
 * Turns raw metadata values into text and numbers: sizes and kinds of field types, cleaned or
 * formatted strings, lookups in comma-separated lists, and number parsing. The functions keep no
 * state between calls. FractionValue builds on ParseInteger, which builds on TrimmedText;
 * ParseInteger reports bad text by throwing, and FractionValue turns that into 0.
 */
#include "metadata/ValueText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace kavel {

namespace {

constexpr std::size_t kPrintableLength = 50;

// The cast keeps bytes from 0x80 up, such as those of UTF-8 letters, from counting as negative and
// being trimmed where char is signed.
bool isBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

int TypeSize(int type) {
    switch (type) {
        case kByte: case kAscii: case kSByte: case kUndefined: return 1;
        case kShort: case kSShort: return 2;
        case kLong: case kSLong: case kFloat: return 4;
        case kRational: case kSRational: case kDouble: return 8;
        default: return 0;
    }
}

bool IsIntegerType(int type) {
    return type == kByte || type == kShort || type == kLong || type == kSByte || type == kSShort || type == kSLong;
}

int RoundToInt(double value) {
    const double rounded = std::nearbyint(value);
    // The comparisons are negated so that NaN, which fails both, ends here as the smallest int
    // instead of reaching the cast, which is undefined for it.
    if (!(rounded > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (!(rounded < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(rounded);
}

std::string PrintableText(std::string_view text) {
    std::string result(text.substr(0, kPrintableLength));
    for (char& c : result)
        if (static_cast<unsigned char>(c) < 32) c = '.';
    return result;
}

std::string TrimmedText(std::string_view text) {
    while (!text.empty() && isBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back())) text.remove_suffix(1);
    return std::string(text);
}

std::string FormatReal(std::string_view pattern, double value) {
    const std::string format(pattern);
    const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
    if (needed <= 0) return {};
    // snprintf also writes a terminating zero, so the buffer is one byte longer than the text and
    // is cut back afterwards.
    std::string text(static_cast<std::size_t>(needed) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), value);
    text.resize(static_cast<std::size_t>(needed));
    return text;
}

std::string MapText(std::string_view valueMap, std::string_view key) {
    // The added commas let the first and last entries match like the others, and keep key "2" from
    // hitting "12:". For "1:On,2:Off" and key "2", ",2:" is found at 5, the text starts at 8 and
    // stops before the comma at 11, giving "Off".
    const std::string map = "," + std::string(valueMap) + ",";
    const std::string needle = "," + std::string(key) + ":";
    const auto start = map.find(needle);
    if (start == std::string::npos) return {};
    const auto textStart = start + needle.size();
    return map.substr(textStart, map.find(',', textStart) - textStart);
}

std::vector<std::string> CommaFields(std::string_view text) {
    std::vector<std::string> fields;
    for (;;) {
        const auto comma = text.find(',');
        fields.emplace_back(text.substr(0, comma));
        if (comma == std::string_view::npos) return fields;
        text.remove_prefix(comma + 1);
    }
}

std::int64_t ParseInteger(std::string_view text) {
    const std::string trimmed = TrimmedText(text);
    std::string_view digits = trimmed;
    // from_chars accepts a minus sign but no plus sign.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Comparing the end refuses trailing characters, so "12x" fails rather than giving 12.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        throw std::invalid_argument("'" + std::string(text) + "' is not a valid integer value");
    return value;
}

double FractionValue(std::string_view text) {
    try {
        const std::string trimmed = TrimmedText(text);
        std::string_view fraction = trimmed;
        double whole = 0;
        if (const auto blank = fraction.find(' '); blank != std::string_view::npos) {
            whole = static_cast<double>(ParseInteger(fraction.substr(0, blank)));
            fraction.remove_prefix(blank + 1);
        }
        const auto slash = fraction.find('/');
        // A plain number such as "5" has no slash and gives 0, not 5.
        if (slash == std::string_view::npos) return 0;
        const double numerator = static_cast<double>(ParseInteger(fraction.substr(0, slash)));
        const double denominator = static_cast<double>(ParseInteger(fraction.substr(slash + 1)));
        if (denominator == 0) return 0;
        return (whole * denominator + numerator) / denominator;
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

}  // namespace kavel
