#include "imaging/JPEGLibraryObject.h"

#include <iterator>

#include <jerror.h>

namespace kavel {

namespace {

// In the order of JPEGAddOnMessage.
const char* const kAddOnMessages[] = {"Image has more than %d scans"};

[[noreturn]] void leaveLibrary(j_common_ptr info) {
    JPEGLibraryErrors* errors = reinterpret_cast<JPEGLibraryErrors*>(info->err);
    errors->manager.format_message(info, errors->text);
    std::longjmp(errors->jump, 1);
}

// Warnings about corrupt but decodable data do not stop decoding, and nobody
// would read them.
void ignoreMessage(j_common_ptr, int) {}

}  // namespace

jpeg_error_mgr* PrepareLibraryErrors(JPEGLibraryErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveLibrary;
    errors.manager.emit_message = ignoreMessage;
    errors.manager.addon_message_table = kAddOnMessages;
    errors.manager.first_addon_message = kTooManyScansMessage;
    errors.manager.last_addon_message = kTooManyScansMessage + static_cast<int>(std::size(kAddOnMessages)) - 1;
    return &errors.manager;
}

}  // namespace kavel
