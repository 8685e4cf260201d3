/*
 * Rethrows the stored exception to learn its type, since an exception_ptr cannot be inspected
 * directly; null is answered first because rethrowing it is undefined.
 */
#include "imaging/FailedForMemory.h"

#include <cstdio>
#include <new>

#include <jpeglib.h>

#include <jerror.h>

#include "imaging/EJPEG.h"

namespace kavel {

bool FailedForMemory(const std::exception_ptr& error) {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return true;
    } catch (const EJPEG& codec) {
        return codec.MessageCode == JERR_OUT_OF_MEMORY;
    } catch (...) {
        return false;
    }
}

}  // namespace kavel
