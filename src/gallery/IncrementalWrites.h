#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gallery/OutputManifest.h"

namespace kavel {

struct Session;
class TPreferences;
class TThumb;

// What a save run does with IncrementalSave on: a file is not written again
// when the manifest of the output directory says it was made from the same
// inputs and it still stands as the previous run left it; everything else is
// written as always. With the option off nothing is skipped and no manifest
// is read or written.
class IncrementalWrites {
public:
    IncrementalWrites(const TPreferences& preferences, const std::string& outputDirectory);

    // True when the entry's thumbnail (and double-size thumbnail) stand as
    // this run would write them; KeepsThumbnail keeps them then.
    bool ThumbnailStands(const TThumb& entry, const TPreferences& preferences) const;
    bool KeepsThumbnail(const TThumb& entry, const TPreferences& preferences);
    void ThumbnailWritten(const TThumb& entry, const TPreferences& preferences);

    // True when the new version of the original need not be made, which a
    // photo rewritten in place always is. Without the writing, the entry
    // gets the sizes writing would have given it.
    bool OriginalStands(const TThumb& entry, const TPreferences& preferences) const;
    bool KeepsOriginal(TThumb& entry, const TPreferences& preferences);
    void OriginalWritten(const TThumb& entry, const TPreferences& preferences);

    // Writes the page unless it stands with these very lines.
    void WritePage(const std::string& path, const std::vector<std::string>& lines);

    // At the end of a run that finished: removes the files the previous run
    // made that no entry of the gallery has any more, where they still
    // stand as made, and writes the manifest.
    void Finish(const Session& session);

private:
    void keep(const std::string& path, const std::optional<std::string>& digest);
    bool unchanged(const std::string& path, const std::optional<std::string>& digest) const;

    std::optional<OutputManifest> manifest_;
};

}  // namespace kavel
