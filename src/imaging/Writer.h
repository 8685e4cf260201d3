#pragma once

#include <optional>
#include <string>

#include "imaging/StagedOriginal.h"
#include "imaging/StagedThumbnail.h"

namespace kavel {

class TDoubleThumbRender;
class TOriginalRender;
class TThumb;
class TPreferences;

// The names the writers give their files within entry.SaveToDirName(). The
// thumbnail's is ThumbName(), lower-cased with LowerCaseSaving. The
// original's is Filename(), lower-cased with LowerCaseSaving unless the
// original is rewritten in place: then it keeps its own name, so that the
// photo is replaced rather than joined by a second, lower-cased copy.
std::string ThumbnailFileName(const TThumb& entry, const TPreferences& preferences);
std::string OriginalFileName(const TThumb& entry, const TPreferences& preferences);
// The double-size thumbnail's name, DoubleThumbName(), likewise.
std::string DoubleThumbnailFileName(const TThumb& entry, const TPreferences& preferences);

// True when a save run writes a double-size thumbnail for the entry besides
// its thumbnail: DoubleSizeThumbs is on, the program makes the thumbnails
// itself, and the picture has at least twice the thumbnail's width and height.
bool WritesDoubleThumbnail(const TThumb& entry, const TPreferences& preferences);

// Writes the entry's thumbnail: its preview (on the fixed canvas while
// ThumbFixSizeActive is set) with the comment "created with Kavel" and, with
// ExifToOriginals, the original's Exif stating the thumbnail's size; or, with
// the external method, a copy of the original that the resample command
// converts in place. Every file appears whole or not at all; errors are
// thrown to the caller, except that a copy for the external method that
// fails is logged as an error and ends only this thumbnail. Where
// WritesDoubleThumbnail, TDoubleThumbRender's picture goes into
// DoubleThumbnailFileName.
void WriteThumbnail(TThumb& entry, const TPreferences& preferences);
// The same, writing the double-size thumbnail that a render made ahead of
// time when it was made for this picture from the source as it is now;
// otherwise that work is done now. rendered may be nullptr.
void WriteThumbnail(TThumb& entry, const TPreferences& preferences, TDoubleThumbRender* rendered);

// Writes the new version of the entry's original: scaled to DimensionX x
// DimensionY (on the fixed canvas while ImgFixSizeActive is set) at
// JPEGQuality, or with its image data copied byte for byte when no reduction
// is needed, with the entry's comment and, with ExifToThumbs, the original's
// Exif stating the written size; or by the external resample command. Then
// sets the entry's Size from the written file. The original photo is only
// ever replaced as a whole, never left damaged; errors are thrown to the
// caller.
void WriteOriginal(TThumb& entry, const TPreferences& preferences);
// The same, writing what a render made ahead of time when the source is still
// in the state that render read it in; otherwise the work is done now.
// rendered may be nullptr: then a copy the scan kept for this very request
// (TThumb::KeptOriginal) serves in its place. The kept copy is let go.
void WriteOriginal(TThumb& entry, const TPreferences& preferences, TOriginalRender* rendered);

// What a worker needs to write the entry's thumbnail files ahead of its
// turn, copied from the entry now; nothing for thumbnails that are written at
// the turn only: by an external programme, on a fixed canvas, or from a
// preview still to be made.
std::optional<TStagedThumbnail::Request> StagedThumbnailRequest(const TThumb& entry, const TPreferences& preferences);
// At the entry's turn: puts the thumbnail files written ahead in place when
// they serve the entry as it is now, and tells whether they did; otherwise
// nothing is done and WriteThumbnail is to write them.
bool CommitStagedThumbnail(TThumb& entry, const TPreferences& preferences, std::optional<TStagedThumbnail>& staged);

// The same for the copy of the original, which is written ahead only when it
// is copied unchanged or a built-in method scales it as it is stored: neither
// a photo rewritten in place, nor one shown turned upright, nor one the entry
// holds the full-size image of. A commit sets the entry's sizes as
// WriteOriginal does and lets a copy the scan kept go.
std::optional<TStagedOriginal::Request> StagedOriginalRequest(const TThumb& entry, const TPreferences& preferences);
bool CommitStagedOriginal(TThumb& entry, const TPreferences& preferences, std::optional<TStagedOriginal>& staged);

}  // namespace kavel
