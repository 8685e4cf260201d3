#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavel {

// An INI file held in memory: read whole, changed key by key, written whole.
//
// Section headers are lines that begin with "[" and end with "]". A key line
// is the key name, "=", and the value: the raw bytes after the first "=", not
// trimmed or unquoted, so "Key =1" names the key "Key " and does not match
// "Key". Section and key names compare without regard to letter case, accented
// and other non-ASCII letters included.
// Empty lines, lines beginning with ";" and lines before the first header are
// dropped when the text is read. A section exists only while it holds at
// least one line; a repeated header continues the section it repeats.
class IniFile {
public:
    IniFile() = default;

    // A missing file reads as empty; any other failure to read it is a
    // std::system_error naming the path.
    static IniFile load(const std::string& path);
    static IniFile parse(std::string_view text);

    // Each section as its header, its lines and one empty line, every line
    // ended by CR LF.
    std::string text() const;
    // Replaces the file atomically; a link at path stays and the file it
    // leads to is replaced, since the user may keep preferences that way.
    // Errors are std::system_error.
    void save(const std::string& path) const;

    bool sectionExists(std::string_view section) const;
    // In file order, with the spelling of their first header.
    std::vector<std::string> sections() const;
    void eraseSection(std::string_view section);

    std::optional<std::string> readValue(std::string_view section, std::string_view key) const;
    std::string readString(std::string_view section, std::string_view key, const std::string& fallback) const;
    // Decimal, "$" + hex digits or "0x"/"0X" + hex digits; anything else,
    // or a number outside the range of int, gives the fallback.
    int readInteger(std::string_view section, std::string_view key, int fallback) const;
    // True for a non-zero integer, false for zero, the fallback otherwise.
    bool readBool(std::string_view section, std::string_view key, bool fallback) const;

    // Replaces the key's line where it stands or appends it to its section;
    // a missing section is appended to the end of the file.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    struct Section {
        std::string name;
        std::vector<std::string> lines;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);

    std::vector<Section> sections_;
};

}  // namespace kavel
