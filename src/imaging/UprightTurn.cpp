/*
 * Turns photos upright in their own files, for one entry, a named one or all active ones of a
 * list. TurnUpright does the work in a fixed order: read the metadata, choose the transform, turn
 * the blocks, set the orientation, save, reload. Refusals are thrown before the save, and the list
 * functions arrange the list only afterwards.
 */
#include "imaging/UprightTurn.h"

#include <stdexcept>

#include "i18n/Translate.h"
#include "imaging/HeldSourceImage.h"
#include "imaging/JPEGImage.h"
#include "imaging/LosslessTransform.h"
#include "imaging/Rotation.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "model/ThumbScrollBox.h"

namespace kavel {

namespace {

constexpr int kUpright = 1;

void refuse(TransformRefusal refusal) {
    switch (refusal) {
        case TransformRefusal::None: return;
        case TransformRefusal::CutsTwoEdges:
            throw std::runtime_error(Translate("turning it upright would cut partial blocks from two edges"));
        case TransformRefusal::SideShorterThanABlock:
            throw std::runtime_error(Translate("a side is shorter than one block and cannot be mirrored"));
    }
}

}  // namespace

int StoredOrientation(const TThumb& entry) {
    const TImageInfo* exif = entry.ImgData().ExifData.get();
    // The 0 for a missing Exif block lies below kUpright, so StoredTurned counts such an entry as
    // upright.
    return exif ? exif->Orientation : 0;
}

bool StoredTurned(const TThumb& entry) { return StoredOrientation(entry) > kUpright; }

bool TurnUpright(TThumb& entry) {
    const std::string path = entry.DirName() + entry.Filename();
    // The file as it is now decides, and gives every byte of metadata that
    // the rewrite keeps.
    TimgData metadata(255);
    metadata.ReadMetadata(path);
    if (!metadata.ExifData) return false;
    const LosslessTransform transform = TransformForOrientation(metadata.ExifData->Orientation);
    // Decided before the image is loaded, so a photo that needs no turn costs only the metadata
    // read.
    if (transform == LosslessTransform::None) return false;

    // Stays in scope until the function returns, because Reload at the end decodes this image.
    HeldSourceImage held(entry);
    TJPEGImage& image = held.image();
    image.LoadJpegFile(path);
    refuse(RefusalOf(image, transform));
    ApplyLosslessTransform(image, transform);
    // Goes into the same save as the turned blocks; with the old value left, viewers would turn
    // the picture a second time.
    metadata.ExifData->WriteOrientation(kUpright);
    metadata.SaveWithImage(image, path, false, WriteTarget::Photo(entry.InPlace()));
    // The reload decodes the held, turned image in full quality instead of
    // reading the file again.
    image.SetFastDecode(false);
    entry.Reload();
    return true;
}

TThumb* TurnEntryUpright(TThumbScrollBox& list, const std::string& name) {
    TThumb* entry = name.empty() ? nullptr : list.Find(name);
    if (!entry || !TurnUpright(*entry)) return nullptr;
    list.Arrange();
    return entry;
}

std::vector<std::string> TurnAllUpright(TThumbScrollBox& list) {
    std::vector<std::string> failures;
    for (int i = 0; i < list.Count(); ++i) {
        TThumb& entry = list.Items(i);
        // This tests the value read earlier, while TurnUpright reads the file again; if that finds
        // nothing to turn, its false is not counted as a failure.
        if (!entry.Active() || !StoredTurned(entry)) continue;
        try {
            TurnUpright(entry);
        } catch (const std::exception& error) {
            failures.push_back(TurnFailureText(entry.Filename(), error));
        }
    }
    // Arranged once after the loop, also when some photos failed.
    list.Arrange();
    return failures;
}

}  // namespace kavel
