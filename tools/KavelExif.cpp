// kavel-exif FILE...: prints what the program reads from the metadata of each
// file: the tag list with display texts and the traces of the Exif walk and
// of the maker note.
#include <filesystem>
#include <iostream>

#include "app/ManPage.h"
#include "metadata/ExifListing.h"
#include "metadata/TimgData.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: " << kavel::ExifToolSynopsis << "\n";
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string path = argv[i];
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error)) {
            std::cerr << "kavel-exif: " << path << ": no such file\n";
            status = 1;
            continue;
        }
        kavel::TimgData data(255);
        data.ReadMetadata(path);
        if (argc > 2) std::cout << (i > 1 ? "\n" : "") << "== " << path << "\n";
        std::cout << kavel::ExifListing(data);
    }
    return status;
}
