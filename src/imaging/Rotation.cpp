#include "imaging/Rotation.h"

#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "imaging/ErrorReason.h"
#include "imaging/ExternalProgramme.h"
#include "imaging/HeldSourceImage.h"
#include "imaging/JPEGImage.h"
#include "imaging/UprightPicture.h"
#include "metadata/MetadataWrites.h"
#include "metadata/TImageInfo.h"
#include "metadata/TimgData.h"
#include "model/ThumbScrollBox.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

struct ProgrammeSetting {
    bool use;
    const std::string& command;
    const std::string& parameters;
};

ProgrammeSetting programmeOf(const TPreferences& preferences, RotateDirection direction) {
    if (direction == RotateDirection::Left)
        return {preferences.UseRotLProgramme, preferences.RotateLeftCommand, preferences.RotateLeftParam};
    return {preferences.UseRotRProgramme, preferences.RotateRightCommand, preferences.RotateRightParam};
}

void rotateWithProgramme(TThumb& entry, const ProgrammeSetting& programme) {
    RunAndWait(ExpandProgramPath(programme.command), programme.parameters,
               RotatePlaceholders(entry.DirName() + entry.Filename()));
    entry.Reload();
}

// The photo's orientation value as it is on disk; 0 when it has none.
int orientationOnDisk(const std::string& path) {
    TimgData metadata(255);
    metadata.ReadMetadata(path);
    return metadata.ExifData ? metadata.ExifData->Orientation : 0;
}

// While the orientation value is honoured, what the user turns is the shown
// picture: a value that would turn it the other way is composed with the turn.
void saveTurned(TThumb& entry, TJPEGImage& image, const std::string& path, bool honourOrientation) {
    // A link to the photo stays a link to the turned photo.
    const WriteTarget target = WriteTarget::Photo(entry.InPlace());
    const int orientation = honourOrientation ? orientationOnDisk(path) : 0;
    const int composed = OrientationAfterQuarterTurn(orientation);
    if (composed == orientation)
        image.SaveJpegFile(path, target);
    else
        SaveTurnedPhoto(path, image, composed, target);
}

void rotateBuiltIn(TThumb& entry, RotateDirection direction, bool honourOrientation) {
    const std::string path = entry.DirName() + entry.Filename();
    HeldSourceImage held(entry);
    TJPEGImage& image = held.image();
    image.LoadJpegFile(path);
    image.TransformLossless(direction == RotateDirection::Left ? TJPEGImage::Rotate90CounterClockwise
                                                               : TJPEGImage::Rotate90Clockwise);
    saveTurned(entry, image, path, honourOrientation);
    // The reload decodes the held, turned image in full quality instead of
    // reading the file again.
    image.SetFastDecode(false);
    entry.Reload();
}

}  // namespace

bool RotatesWithProgramme(const TPreferences& preferences, RotateDirection direction) {
    const ProgrammeSetting programme = programmeOf(preferences, direction);
    return programme.use && !programme.command.empty();
}

TThumb* RotateEntry(TThumbScrollBox& list, const TPreferences& preferences, const std::string& name,
                    RotateDirection direction) {
    if (name.empty()) return nullptr;
    TThumb* entry = list.Find(name);
    if (!entry) return nullptr;
    if (RotatesWithProgramme(preferences, direction))
        rotateWithProgramme(*entry, programmeOf(preferences, direction));
    else
        rotateBuiltIn(*entry, direction, preferences.HonourOrientation);
    list.Arrange();
    return entry;
}

std::string TurnFailureText(const std::string& name, const std::exception& error) {
    return FormatText(Translate("Could not turn %s: %s"), {name, ErrorReason(error)});
}

}  // namespace kavel
