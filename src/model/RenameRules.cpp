#include "model/RenameRules.h"

#include <algorithm>
#include <regex>

#include "i18n/TextCase.h"

namespace kavel {

namespace {

std::string regexLiteral(const std::string& text) {
    static const std::string special = R"(\^$.|?*+()[]{})";
    std::string escaped;
    for (const char c : text) {
        if (special.find(c) != std::string::npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace

std::string SpacesConverted(std::string text) {
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

TextRange IntelligentSelection(const std::string& text, const std::string& expectedExtension) {
    const std::regex pattern(R"(^(\d+-)(.*)()" + regexLiteral(expectedExtension) + ")$",
                             std::regex::ECMAScript | std::regex::icase);
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) return {0, text.size()};
    return {static_cast<std::size_t>(match.position(2)), static_cast<std::size_t>(match.length(2))};
}

std::string WithExpectedExtension(const std::string& text, const std::string& expectedExtension) {
    if (expectedExtension.empty()) return text;
    const std::size_t dot = text.rfind('.');
    const std::string extension = dot == std::string::npos ? text : text.substr(dot);
    if (SameTextIgnoringCase(extension, expectedExtension)) return text;
    return text + expectedExtension;
}

std::string ExpectedExtensionAfter(const std::string& current, const std::string& requested) {
    if (requested.empty() || requested == current) return current;
    return requested.front() == '.' ? requested : "." + requested;
}

}  // namespace kavel
