#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace kavel {

// A malformed command-line option. Position is the 1-based place in
// ArgumentText (the whole argument being read) where the parser stood;
// OptionText names the option the error is about.
class EGetoptException : public std::runtime_error {
public:
    EGetoptException(const std::string& message, int position, std::string argumentText,
                     std::string optionText)
        : std::runtime_error(message),
          Position(position),
          ArgumentText(std::move(argumentText)),
          OptionText(std::move(optionText)) {}

    int Position;
    std::string ArgumentText;
    std::string OptionText;
};

}  // namespace kavel
