#pragma once

#include <stdexcept>
#include <string>

#include "i18n/Translate.h"

namespace kavel {

// A fatal error of the JPEG library, or a JPEG file this program refuses to
// read. MessageCode is the library's message code, the number in the text.
class EJPEG : public std::runtime_error {
public:
    explicit EJPEG(int messageCode)
        : std::runtime_error(messageText(messageCode)), MessageCode(messageCode) {}

    int MessageCode;

private:
    static std::string messageText(int messageCode) {
        std::string text = Translate("JPEG error #%d");
        const auto placeholder = text.find("%d");
        if (placeholder != std::string::npos) text.replace(placeholder, 2, std::to_string(messageCode));
        return text;
    }
};

}  // namespace kavel
