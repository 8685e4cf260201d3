#pragma once

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "imaging/EJPEG.h"

namespace kavel {

// The library reports a fatal error by calling error_exit, which must not
// return. Ours jumps back to the setjmp in JPEGLibraryObject::Run, which
// throws EJPEG from there; between the two lie only the library's C frames
// and the step, which holds nothing that needs a destructor.
struct JPEGLibraryErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];  // the library's words for the error
    // The first warning that image data is missing or corrupt, for work
    // that must not go on past such data; 0 while there was none.
    int damageCode;
    char damageText[JMSG_LENGTH_MAX];
};

// Our own error messages, raised and reported through the library's error
// handling like its own; the codes follow the library's range.
enum JPEGAddOnMessage { kTooManyScansMessage = 1000 };

// Sets up the manager with our error exit, our own messages and warnings
// that are not shown, only the first about damaged data kept; returns it
// for the object's err field.
jpeg_error_mgr* PrepareLibraryErrors(JPEGLibraryErrors& errors);

// A library object with its error handling. jpeg_destroy frees whatever the
// object holds at any stage, also after an error or a failed creation.
template <class Info>
class JPEGLibraryObject {
public:
    JPEGLibraryObject() { info_.err = PrepareLibraryErrors(errors_); }
    ~JPEGLibraryObject() { jpeg_destroy(reinterpret_cast<j_common_ptr>(&info_)); }
    JPEGLibraryObject(const JPEGLibraryObject&) = delete;
    JPEGLibraryObject& operator=(const JPEGLibraryObject&) = delete;

    Info& info() { return info_; }
    const Info& info() const { return info_; }

    // The step must not hold anything that needs a destructor.
    template <class Step>
    void Run(Step&& step) {
        if (setjmp(errors_.jump) != 0) throw EJPEG(errors_.manager.msg_code, errors_.text);
        step();
    }

    // Decoding goes on past missing or corrupt data, with a warning; work
    // that would write such data back as if it were whole stops here
    // instead, with that warning as its error.
    void RefuseDamagedData() const {
        if (errors_.damageCode != 0) throw EJPEG(errors_.damageCode, errors_.damageText);
    }

private:
    JPEGLibraryErrors errors_{};
    Info info_{};
};

}  // namespace kavel
