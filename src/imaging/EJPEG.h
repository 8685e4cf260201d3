#pragma once

#include <stdexcept>
#include <string>

#include "i18n/FormatText.h"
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
        return FormatText(Translate("JPEG error #%d"), {std::to_string(messageCode)});
    }
};

}  // namespace kavel
