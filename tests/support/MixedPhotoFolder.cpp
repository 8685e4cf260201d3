/*
 * Fills a folder with generated photographs of different sizes and encodings, along with damaged
 * and unreadable files, and reads a folder back as a map from path to bytes. One options object is
 * changed between several writes, so their order decides how those files are encoded.
 */
#include "support/MixedPhotoFolder.h"

#include <filesystem>

#include "support/JpegFixture.h"
#include "support/TempDir.h"

namespace kavel::test {

void writeMixedPhotoFolder(const std::string& directory) {
    // Does nothing when the directory does not exist yet.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const auto file = [&](const std::string& name) { return directory + "/" + name; };
    const std::string large = encodeJpeg(photoLike(1800, 1200));
    writeFile(file("a-large.jpg"), large);
    writeFile(file("b-small.jpg"), encodeJpeg(photoLike(40, 30)));
    JpegOptions progressive;
    progressive.progressive = true;
    writeFile(file("c-progressive.jpg"), encodeJpeg(photoLike(1200, 900), progressive));
    // A 1x1 pair for each of the three components turns chroma subsampling off, and stays in force
    // until cleared.
    progressive.sampling = {{1, 1}, {1, 1}, {1, 1}};
    writeFile(file("d-progressive-444.jpg"), encodeJpeg(photoLike(900, 1200), progressive));
    // Cutting at half the size keeps the headers and ends inside the scan data.
    writeFile(file("e-cut.jpg"), large.substr(0, large.size() / 2));
    writeFile(file(kUnloadablePhoto), "plain text, not a JPEG");
    writeFile(file("g-grey.jpg"), encodeJpeg(photoLike(300, 200, 1)));
    // A grey picture has one component, so the three pairs must go.
    progressive.sampling = {};
    writeFile(file("g-grey-progressive.jpg"), encodeJpeg(photoLike(1000, 700, 1), progressive));
    writeFile(file("h-cmyk.jpg"), encodeJpeg(photoLike(200, 150, 4)));
    writeFile(file("i-strip.jpg"), encodeJpeg(photoLike(90, 1500)));
    JpegOptions commented;
    commented.segments = {{0xFE, "Beach at dawn"}};
    writeFile(file("j-comment.jpg"), encodeJpeg(photoLike(640, 480), commented));
    writeFile(file("k-small.jpg"), encodeJpeg(photoLike(160, 120)));
    JpegOptions profiled;
    // 70000 bytes are more than one segment can hold, so the profile is split into two shares of
    // 35000.
    profiled.segments = iccProfileSegments("RGB ", 70000, 2);
    writeFile(file("m-profile.jpg"), encodeJpeg(photoLike(800, 600), profiled));
    writeFile(file("x-inactive.jpg"), encodeJpeg(photoLike(320, 240)));
    writeFile(file("l-small_th.jpg"), encodeJpeg(photoLike(20, 15)));
}

std::map<std::string, std::string> filesBelow(const std::string& directory) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), directory).string()] = readFile(entry.path().string());
    return files;
}

}  // namespace kavel::test
