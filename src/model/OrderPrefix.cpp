/*
 * Reads a file name once from the front, taking digits, an inactive mark and a dash, and answers
 * two questions from that reading: what is left without the prefix, and whether the name marks an
 * inactive image. Only the first question requires digits.
 */
#include "model/OrderPrefix.h"

#include <cstddef>

namespace kavel {

namespace {

struct Prefix {
    std::size_t digits = 0;
    bool inactiveMark = false;
    bool dash = false;
    std::size_t restStart = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits, an optional "x" or "X", then "-"; the rest of the name follows,
// whatever characters it holds.
Prefix readPrefix(const std::string& name) {
    Prefix prefix;
    std::size_t at = 0;
    while (at < name.size() && isDigit(name[at])) ++at;
    prefix.digits = at;
    if (at < name.size() && (name[at] == 'x' || name[at] == 'X')) {
        prefix.inactiveMark = true;
        ++at;
    }
    if (at < name.size() && name[at] == '-') {
        prefix.dash = true;
        ++at;
    }
    prefix.restStart = at;
    return prefix;
}

}  // namespace

std::optional<std::string> NameWithoutOrderPrefix(const std::string& name) {
    const Prefix prefix = readPrefix(name);
    // For "007x-beach.jpg" digits is 3 and restStart is 5, which gives "beach.jpg". "007-" has
    // nothing after its dash and counts as unprefixed.
    if (prefix.digits == 0 || !prefix.dash || prefix.restStart == name.size()) return std::nullopt;
    return name.substr(prefix.restStart);
}

bool IsInactiveName(const std::string& name) {
    const Prefix prefix = readPrefix(name);
    return prefix.inactiveMark && prefix.dash && prefix.restStart < name.size();
}

}  // namespace kavel
