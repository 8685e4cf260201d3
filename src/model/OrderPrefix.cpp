#include "model/OrderPrefix.h"

#include <regex>

namespace kavel {

namespace {

const std::regex& orderPrefixPattern() {
    static const std::regex pattern(R"(^\d+x?-(.+))", std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

const std::regex& inactiveNamePattern() {
    static const std::regex pattern(R"(^\d*x-.+)", std::regex::ECMAScript | std::regex::icase);
    return pattern;
}

}  // namespace

std::optional<std::string> NameWithoutOrderPrefix(const std::string& name) {
    std::smatch match;
    if (!std::regex_search(name, match, orderPrefixPattern())) return std::nullopt;
    return match[1].str();
}

bool IsInactiveName(const std::string& name) { return std::regex_search(name, inactiveNamePattern()); }

}  // namespace kavel
