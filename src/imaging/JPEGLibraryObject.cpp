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

// The warnings by which the decoder says that image data is missing or
// corrupt, so that it filled in or skipped some. The others are about
// parameters, with every coefficient read as stored.
bool tellsOfDamage(int code) {
    switch (code) {
        case JWRN_ARITH_BAD_CODE:
        case JWRN_EXTRANEOUS_DATA:
        case JWRN_HIT_MARKER:
        case JWRN_HUFF_BAD_CODE:
        case JWRN_JPEG_EOF:
        case JWRN_MUST_RESYNC: return true;
        default: return false;
    }
}

// Warnings about corrupt but decodable data do not stop decoding, and nobody
// would read them; the first about damage is kept for RefuseDamagedData.
// Trace messages (levels above 0) are dropped.
void keepDamageWarning(j_common_ptr info, int level) {
    JPEGLibraryErrors* errors = reinterpret_cast<JPEGLibraryErrors*>(info->err);
    if (level >= 0 || errors->damageCode != 0 || !tellsOfDamage(errors->manager.msg_code)) return;
    errors->damageCode = errors->manager.msg_code;
    errors->manager.format_message(info, errors->damageText);
}

}  // namespace

jpeg_error_mgr* PrepareLibraryErrors(JPEGLibraryErrors& errors) {
    jpeg_std_error(&errors.manager);
    errors.manager.error_exit = leaveLibrary;
    errors.manager.emit_message = keepDamageWarning;
    errors.manager.addon_message_table = kAddOnMessages;
    errors.manager.first_addon_message = kTooManyScansMessage;
    errors.manager.last_addon_message = kTooManyScansMessage + static_cast<int>(std::size(kAddOnMessages)) - 1;
    return &errors.manager;
}

}  // namespace kavel
