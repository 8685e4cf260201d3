/*
 * Runs the jpegtran command line tool to turn a JPEG upright. Input and output pass through fixed
 * file names in the given directory, so simultaneous calls need separate directories.
 */
#include "support/Jpegtran.h"

#include <cstdlib>
#include <filesystem>

#include "support/TempDir.h"

namespace kavel::test {

namespace {

// Indexed by orientation value.
const char* const kTransformArguments[] = {
    "",
    "",
    "-flip horizontal",
    "-rotate 180",
    "-flip vertical",
    "-transpose",
    "-rotate 90",
    "-transverse",
    "-rotate 270",
};

}  // namespace

// Output is discarded and only the exit status counts; the shell reports a missing program as
// nonzero.
bool JpegtranAvailable() { return std::system("jpegtran -version >/dev/null 2>&1") == 0; }

std::string JpegtranUpright(const std::string& directory, const std::string& jpeg, int orientation) {
    const std::filesystem::path folder(directory);
    const std::string input = (folder / "jpegtran-in.jpg").string();
    const std::string output = (folder / "jpegtran-out.jpg").string();
    writeFile(input, jpeg);
    // orientation indexes the table directly, so it must be from 0 to 8.
    const std::string command = std::string("jpegtran -copy all -trim ") + kTransformArguments[orientation] +
                                " -outfile '" + output + "' '" + input + "'";
    if (std::system(command.c_str()) != 0) return {};
    return readFile(output);
}

}  // namespace kavel::test
