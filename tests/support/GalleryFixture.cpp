/*
 * Gives each test an image list pointed at a scratch directory, with a helper that writes a
 * photograph there before adding its name.
 */
#include "support/GalleryFixture.h"

#include "support/PhotoFiles.h"

namespace kavel::test {

GalleryFixture::GalleryFixture() {
    preferences.LowerCaseSaving = false;
    list.Directory = photos.path().string() + "/";
    // At these limits a 40x30 photograph is halved exactly.
    list.SetMaxWidth(20);
    list.SetMaxHeight(15);
}

TThumb& GalleryFixture::add(const std::string& name, const std::string& comment, bool active) {
    writePhoto(photos.file(name), 40, 30);
    TThumb& entry = list.AddFile(name);
    entry.SetComment(comment);
    entry.SetActive(active);
    entry.Size = 3;
    return entry;
}

}  // namespace kavel::test
