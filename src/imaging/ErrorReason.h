#pragma once

#include <exception>
#include <string>

namespace kavel {

// Why something failed, in words for the end of a message that has already
// named the file and the step: the error's text, with the codec's own words
// after a codec error's number ("JPEG error #53 (Not a JPEG file: …)"), and
// "not enough memory" where an allocation failed.
std::string ErrorReason(const std::exception& error);

}  // namespace kavel
