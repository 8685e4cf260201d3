/*
 * Chooses the text by the exception's dynamic type, testing for a failed allocation first and
 * adding a codec error's LibraryText only when there is one.
 */
#include "imaging/ErrorReason.h"

#include <new>

#include "i18n/Translate.h"
#include "imaging/EJPEG.h"

namespace kavel {

std::string ErrorReason(const std::exception& error) {
    if (dynamic_cast<const std::bad_alloc*>(&error)) return Translate("not enough memory");
    const auto* codec = dynamic_cast<const EJPEG*>(&error);
    if (codec && !codec->LibraryText.empty()) return std::string(codec->what()) + " (" + codec->LibraryText + ")";
    return error.what();
}

}  // namespace kavel
