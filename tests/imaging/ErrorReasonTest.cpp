/*
 * Throws one exception of each kind in the table, catches it as std::exception and compares the
 * text ErrorReason makes of it.
 */
#include "imaging/ErrorReason.h"

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "imaging/EJPEG.h"

namespace kavel {
namespace {

TEST(ErrorReason, SaysInWordsWhatWentWrong) {
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string reason;
    } cases[] = {
        {"OutOfMemory", [] { throw std::bad_alloc(); }, "not enough memory"},
        {"CodecWithItsWords", [] { throw EJPEG(53, "Not a JPEG file: starts with 0x6e 0x6f"); },
         "JPEG error #53 (Not a JPEG file: starts with 0x6e 0x6f)"},
        {"CodecWithoutWords", [] { throw EJPEG(32); }, "JPEG error #32"},
        {"FileSystem",
         [] { throw std::system_error(ENOSPC, std::generic_category(), "cannot write /g/a.jpg"); },
         "cannot write /g/a.jpg: No space left on device"},
        {"Other", [] { throw std::runtime_error("Invalid index file name: x/y"); }, "Invalid index file name: x/y"},
    };
    for (const auto& c : cases) {
        try {
            c.fail();
            // Reached when nothing was thrown; it records the failure without leaving the loop, so
            // the cases behind it still run.
            ADD_FAILURE() << c.name << " did not fail";
        } catch (const std::exception& error) {
            // The static type here is just std::exception, so the codec's number and words can
            // come out only if ErrorReason looks at the actual type.
            EXPECT_EQ(ErrorReason(error), c.reason) << c.name;
        }
    }
}

}  // namespace
}  // namespace kavel
