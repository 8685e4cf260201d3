/*
 * Fills message fields by searching for them rather than through printf, so a translation with too
 * few or too many fields does no harm.
 */
#include "i18n/FormatText.h"

#include <algorithm>
#include <string_view>

namespace kavel {

namespace {

constexpr std::string_view fields[] = {"%s", "%d", "%.3d"};

// The first field at or after `from`, with its length; npos when none.
std::pair<std::size_t, std::size_t> nextField(const std::string& text, std::size_t from) {
    std::pair<std::size_t, std::size_t> first{std::string::npos, 0};
    for (const std::string_view field : fields) {
        const std::size_t at = text.find(field, from);
        // The leftmost field wins whatever its kind; npos is never smaller, so a kind that is
        // absent changes nothing.
        if (at < first.first) first = {at, field.size()};
    }
    return first;
}

}  // namespace

std::string FormatText(std::string text, std::initializer_list<std::string> arguments) {
    std::size_t from = 0;
    for (const std::string& argument : arguments) {
        const auto [at, length] = nextField(text, from);
        // Arguments left over are dropped.
        if (at == std::string::npos) break;
        text.replace(at, length, argument);
        // "%s of %s" with "50%s" and "x" gives "50%s of x", since the search goes on at 4.
        from = at + argument.size();
    }
    return text;
}

}  // namespace kavel
