// Writes the manual pages kavel(1) and kavel-exif(1) at build time, kavel's
// from the option table the program itself reads, so the page and --help
// cannot drift apart.
//   kavel_man_page DIRECTORY DATE
#include <fstream>
#include <iostream>
#include <string>

#include "app/ManPage.h"

namespace {

bool writePage(const std::string& file, const std::string& page) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) std::cerr << "kavel_man_page: cannot write " << file << '\n';
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: kavel_man_page DIRECTORY DATE\n";
        return 2;
    }
    const std::string directory = argv[1];
    const std::string date = argv[2];
    const bool written = writePage(directory + "/kavel.1", kavel::ManPage(date)) &&
                         writePage(directory + "/kavel-exif.1", kavel::ExifToolManPage(date));
    return written ? 0 : 1;
}
