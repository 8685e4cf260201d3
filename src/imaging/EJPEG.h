#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "i18n/FormatText.h"
#include "i18n/Translate.h"

namespace kavel {

// A fatal error of the JPEG library, or a JPEG file this program refuses to
// read. MessageCode is the library's message code, the number in the text;
// LibraryText says in words what went wrong, for messages that explain the
// failure to the user.
class EJPEG : public std::runtime_error {
public:
    explicit EJPEG(int messageCode, std::string libraryText = {})
        : std::runtime_error(messageText(messageCode)), MessageCode(messageCode), LibraryText(std::move(libraryText)) {}

    int MessageCode;
    std::string LibraryText;

private:
    static std::string messageText(int messageCode) {
        return FormatText(Translate("JPEG error #%d"), {std::to_string(messageCode)});
    }
};

}  // namespace kavel
