#pragma once

#include <string>

#include "base/AtomicFile.h"
#include "base/WriteTarget.h"
#include "metadata/StoredDate.h"

namespace kavel {

class InPlacePhoto;
class TJPEGImage;
class TimgData;

// The ways the program writes metadata into files. Each works on a container
// of its own unless it is handed the image entry's container; all raise write
// errors to the caller and leave an existing target as it was when they fail.

// What the Orientation entry of a copied Exif block says: the photo's value,
// or 1 for a picture that was turned upright as that value asked. The entry
// is changed in place, as the size entries are.
enum class CarriedOrientation { AsRead, Upright };

// How a copied Exif block differs from the photo's, each change made in
// place: its orientation, and with RemoveLocation no GPS directory.
struct CarriedExif {
    CarriedOrientation Orientation = CarriedOrientation::AsRead;
    bool RemoveLocation = false;
    bool operator==(const CarriedExif&) const = default;
};

// The comment a thumbnail carries: the entry's comment and a line break when
// there is one, then "created with Kavel " and the version text.
std::string ThumbnailComment(const std::string& comment, const std::string& versionText);

// A thumbnail from the built-in scaler. copyMetadata brings the original's
// Exif and IPTC segments along, with the Exif size set to the thumbnail's
// and the changes `carried` asks for.
void SaveThumbnailWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                               const std::string& versionText, TJPEGImage& thumbnail,
                               const std::string& targetPath, const CarriedExif& carried = {});
// The same up to the commit, which the caller makes when the file is to take
// its name; until then the target stays as it was.
AtomicFile StageThumbnailWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                                      const std::string& versionText, TJPEGImage& thumbnail,
                                      const std::string& targetPath, const CarriedExif& carried = {});

// A new version of an original, scaled or unchanged; an empty comment still
// gives a comment segment. The target is a copy in the output directory
// (Replace) or the photo itself (WriteTarget::Photo).
void SaveOriginalWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                              TJPEGImage& image, const std::string& targetPath, const WriteTarget& target,
                              const CarriedExif& carried = {});
AtomicFile StageOriginalWithMetadata(const std::string& originalPath, bool copyMetadata, const std::string& comment,
                                     TJPEGImage& image, const std::string& targetPath, const WriteTarget& target,
                                     const CarriedExif& carried = {});

// Writes the photo's image turned by a quarter over the photo, with the
// photo's segments and its Exif orientation value set in place to
// orientation.
void SaveTurnedPhoto(const std::string& photoPath, TJPEGImage& turned, int orientation, const WriteTarget& target);

// Takes the GPS position out of a copy of a photo in the output directory,
// in place, before an external programme converts the copy; a copy without
// one is left as it is.
void RemoveLocationFromCopy(const std::string& copyPath);

// After an external program made the target in the output directory: only a non-empty comment is
// stored, and the target keeps the other segments the program left in it.
void StoreCommentAfterExternalProgram(const std::string& targetPath, const std::string& comment);

// Stores an edited comment in the photo itself, the file its entry read as
// photo says. The entry's own container takes the comment too, so that a
// later date rewrite from it keeps the comment instead of bringing back the
// old one.
void StoreCommentInFile(TimgData& entryMetadata, const std::string& originalPath, InPlacePhoto& photo,
                        const std::string& comment);

// Moves each readable Exif date of the entry's container by bias days from
// its own value and rewrites the photo from the container, the file its entry
// read as photo says. False, with neither container nor file touched, when
// the container holds no readable date. When the write fails, the container
// keeps its old dates as the file does.
bool ShiftShotDates(TimgData& entryMetadata, double bias, const std::string& originalPath, InPlacePhoto& photo);

// Writes date values taken from the entry's container before its first shift
// back into it and rewrites the photo the same way.
void RestoreShotDates(TimgData& entryMetadata, const StoredDates& dates, const std::string& originalPath,
                      InPlacePhoto& photo);

}  // namespace kavel
