/*
 * Turns the bytes of a compiled gettext catalog into two hash maps, English to translation and
 * back, plus the header text. FromFile reads the file and hands its bytes to FromBytes, which
 * walks the two descriptor tables through a bounds-checking reader. What is kept is copied, so the
 * catalog does not depend on the input buffer afterwards. Malformed data and a system_error from
 * the file both reach the caller as EMessageCatalog.
 */
#include "i18n/MessageCatalog.h"

#include <cstdint>
#include <system_error>
#include <vector>

#include "base/RegularFile.h"

namespace kavel {

namespace {

// The first four bytes are read as little-endian whatever the file's order: DE 12 04 95 gives
// kMagic, while 95 04 12 DE gives kSwappedMagic and marks the numbers as big-endian.
constexpr std::uint32_t kMagic = 0x950412DE;
constexpr std::uint32_t kSwappedMagic = 0xDE120495;
constexpr std::uint64_t kHeaderSize = 28;
constexpr std::uint64_t kDescriptorSize = 8;

// Holds a view, not a copy: the buffer must outlive the reader and the views string() returns.
class MoReader {
public:
    explicit MoReader(std::string_view bytes) : bytes_(bytes) {
        // Must come before the first read, since readLittleEndian itself checks nothing.
        if (bytes_.size() < kHeaderSize) throw EMessageCatalog("message catalog too short");
        const std::uint32_t magic = readLittleEndian(0);
        if (magic == kMagic)
            bigEndian_ = false;
        else if (magic == kSwappedMagic)
            bigEndian_ = true;
        else
            throw EMessageCatalog("not a message catalog");
        // Only the major revision changes the layout.
        if ((u32(4) >> 16) > 1) throw EMessageCatalog("unknown message catalog revision");
    }

    std::uint32_t u32(std::uint64_t offset) const {
        need(offset, 4);
        return bigEndian_ ? readBigEndian(offset) : readLittleEndian(offset);
    }

    // The string the descriptor at `offset` (length, then position) names.
    std::string_view string(std::uint64_t descriptor) const {
        // Held in 64 bits, so length + 1 below cannot wrap to zero for a length of 0xFFFFFFFF.
        const std::uint64_t length = u32(descriptor);
        const std::uint64_t position = u32(descriptor + 4);
        // The terminating zero byte must be there too.
        need(position, length + 1);
        return bytes_.substr(position, length);
    }

private:
    // Subtracts instead of adding, so no sum can overflow; the first test keeps the subtraction
    // from wrapping. With 100 bytes, offset 98 and count 4 fail because 4 > 2.
    void need(std::uint64_t offset, std::uint64_t count) const {
        if (offset > bytes_.size() || count > bytes_.size() - offset)
            throw EMessageCatalog("message catalog entry outside the file");
    }
    std::uint32_t byte(std::uint64_t offset) const { return static_cast<unsigned char>(bytes_[offset]); }
    std::uint32_t readLittleEndian(std::uint64_t o) const {
        return byte(o) | byte(o + 1) << 8 | byte(o + 2) << 16 | byte(o + 3) << 24;
    }
    std::uint32_t readBigEndian(std::uint64_t o) const {
        return byte(o) << 24 | byte(o + 1) << 16 | byte(o + 2) << 8 | byte(o + 3);
    }

    std::string_view bytes_;
    bool bigEndian_ = false;
};

// Plural forms follow the first text after a zero byte; the program looks up
// singular texts only.
std::string_view firstForm(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

MessageCatalog MessageCatalog::FromFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        RegularFile file(path);
        // EMessageCatalog is no system_error, so this one passes the catch below with its text
        // unchanged.
        if (static_cast<std::uint64_t>(file.status().st_size) > kMaxFileBytes)
            throw EMessageCatalog("message catalog too large " + path);
        bytes = file.readAll();
    } catch (const std::system_error& error) {
        throw EMessageCatalog("cannot read message catalog: " + std::string(error.what()));
    }
    return FromBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

MessageCatalog MessageCatalog::FromBytes(std::string_view bytes) {
    const MoReader reader(bytes);
    const std::uint64_t count = reader.u32(8);
    const std::uint64_t originals = reader.u32(12);
    const std::uint64_t translations = reader.u32(16);
    // Each entry takes two descriptors, so a count beyond this cannot be real
    // and must not reserve memory.
    if (count > bytes.size() / (2 * kDescriptorSize)) throw EMessageCatalog("message catalog count too large");
    MessageCatalog catalog;
    catalog.translations_.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::string_view english = reader.string(originals + i * kDescriptorSize);
        const std::string_view translation = firstForm(reader.string(translations + i * kDescriptorSize));
        // The entry with the empty original carries the header; it goes to header_ and never into
        // the maps.
        if (english.empty()) {
            catalog.header_ = std::string(translation);
            continue;
        }
        // An empty translation means none, as gettext reads it.
        if (translation.empty()) continue;
        // A plural entry "file\0files" is stored under "file", the text a lookup asks for.
        const std::string key(firstForm(english));
        // emplace leaves an existing key alone, so of two entries with the same original the first
        // one answers.
        catalog.translations_.emplace(key, translation);
        catalog.originals_.emplace(translation, key);
    }
    return catalog;
}

const std::string* MessageCatalog::Find(std::string_view english) const {
    // The result points into the map, so it is good only while this catalog lives.
    const auto found = translations_.find(std::string(english));
    return found == translations_.end() ? nullptr : &found->second;
}

const std::string* MessageCatalog::English(std::string_view translation) const {
    const auto found = originals_.find(std::string(translation));
    return found == originals_.end() ? nullptr : &found->second;
}

std::string MessageCatalog::HeaderField(std::string_view name) const {
    std::size_t lineStart = 0;
    while (lineStart < header_.size()) {
        std::size_t lineEnd = header_.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = header_.size();
        const std::string_view line = std::string_view(header_).substr(lineStart, lineEnd - lineStart);
        // The colon must follow the name directly, so "Language" does not match a line
        // "Language-Team: x". The size test comes first to keep line[name.size()] inside the line.
        if (line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':') {
            std::string_view value = line.substr(name.size() + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            return std::string(value);
        }
        lineStart = lineEnd + 1;
    }
    return {};
}

}  // namespace kavel
