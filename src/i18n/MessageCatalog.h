#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kavel {

// A compiled message catalog that cannot be read: the file is missing, no
// regular file, larger than any catalog can be, cut short or not in the .mo
// layout.
class EMessageCatalog : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The translations of one compiled gettext catalog (.mo file), read by the
// program itself so that no installed locale of the machine is needed to
// switch languages. Texts are the UTF-8 bytes the catalog holds.
class MessageCatalog {
public:
    // Far above any real catalog (the German one holds a few dozen KB), and
    // small enough that reading one costs nothing worth a thought.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{16} << 20;

    // A file above kMaxFileBytes is refused before a byte of it is read;
    // the open never waits, so a FIFO in the catalog's place cannot hold
    // the program up.
    static MessageCatalog FromFile(const std::string& path);
    // The bytes of a .mo file in either byte order; every offset and length
    // is checked against the data.
    static MessageCatalog FromBytes(std::string_view bytes);

    // The translation of an English text, or null when the catalog has none.
    const std::string* Find(std::string_view english) const;
    // The English text whose translation this is, or null when no entry
    // translates to it. Where two entries share a translation the first in
    // the catalog's order answers.
    const std::string* English(std::string_view translation) const;
    // A field of the catalog's header ("Last-Translator", "Language", …),
    // empty when the header lacks it.
    std::string HeaderField(std::string_view name) const;
    std::size_t Size() const { return translations_.size(); }

private:
    std::unordered_map<std::string, std::string> translations_;
    std::unordered_map<std::string, std::string> originals_;
    std::string header_;
};

}  // namespace kavel
