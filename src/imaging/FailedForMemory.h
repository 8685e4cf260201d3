#pragma once

#include <exception>

namespace kavel {

// True when the error says that memory ran out: std::bad_alloc, or the JPEG
// library's own "Insufficient memory". Such a failure may be one of the
// moment, while other work holds the memory, rather than one of the file.
bool FailedForMemory(const std::exception_ptr& error);

}  // namespace kavel
