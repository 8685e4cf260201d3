#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <utility>

#include <QImage>

namespace kavel {

class TThumb;

// The decoded previews of the tiles drawn last, so that scrolling and
// repainting do not decode the same bytes again; the least recently drawn
// go first once more than the capacity are held. Keyed by preview, not by
// entry, so a reloaded entry or a released one never shows an old picture.
class TTileCache {
public:
    explicit TTileCache(std::size_t capacity) : capacity_(capacity) {}

    // The entry's preview decoded; good until the next call.
    const QImage& ImageOf(const TThumb& entry);
    std::size_t Count() const { return images_.size(); }

private:
    using Held = std::pair<std::uint64_t, QImage>;

    std::size_t capacity_;
    std::list<Held> images_;  // most recently drawn first
    std::unordered_map<std::uint64_t, std::list<Held>::iterator> byPreview_;
};

}  // namespace kavel
