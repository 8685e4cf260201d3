/*
 * Reads the text in one pass: the prefix settles base or sign, then each digit joins a 64-bit sum
 * that is checked against the int range at once. StrToInt wraps TryStrToInt, so both accept the
 * same texts.
 */
#include "prefs/StrToInt.h"

#include <cstdint>
#include <string>

#include "prefs/EConvertError.h"

namespace kavel {

namespace {

int digitValue(char c, int base) {
    // 99 lies above both bases, so a character that is no digit gives -1, as 'a' does in base 10.
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
}

}  // namespace

std::optional<int> TryStrToInt(std::string_view text) {
    int base = 10;
    bool negative = false;
    if (text.starts_with('$')) {
        base = 16;
        text.remove_prefix(1);
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('-') || text.starts_with('+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
    const std::int64_t limit = negative ? 0x80000000LL : 0x7FFFFFFFLL;
    std::int64_t value = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0) return std::nullopt;
        value = value * base + digit;
        if (value > limit) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text)) return *value;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace kavel
