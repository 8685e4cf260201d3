#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// TIFF field types of directory entries.
enum FieldType {
    kByte = 1,
    kAscii = 2,
    kShort = 3,
    kLong = 4,
    kRational = 5,
    kSByte = 6,
    kUndefined = 7,
    kSShort = 8,
    kSLong = 9,
    kSRational = 10,
    kFloat = 11,
    kDouble = 12,
};

// Bytes per element of a field type; 0 for type 0 and every unknown type.
int TypeSize(int type);
bool IsIntegerType(int type);

// Round half to even, held to the int range.
int RoundToInt(double value);

// The first 50 characters of a text, each control character shown as ".".
std::string PrintableText(std::string_view text);

// The text without leading and trailing blanks and control characters.
std::string TrimmedText(std::string_view text);

// A printf pattern with one floating-point conversion applied to `value`.
std::string FormatReal(std::string_view pattern, double value);

// The text of `key` in a value map "code:text,code:text": what follows
// "," + key + ":" in "," + map + ",", up to the next comma; empty when absent.
std::string MapText(std::string_view valueMap, std::string_view key);

// The fields of a comma-separated text, untrimmed; one field for a text
// without commas, also for an empty one.
std::vector<std::string> CommaFields(std::string_view text);

// A decimal integer, blanks around it allowed. Raises std::invalid_argument
// when the text is none or does not fit 64 bits.
std::int64_t ParseInteger(std::string_view text);

// The value of a fraction text "n/d", optionally led by a whole number and a
// blank ("1 1/2" is 1.5). Anything unreadable, a zero denominator included,
// gives 0.
double FractionValue(std::string_view text);

}  // namespace kavel
