/*
 * Holds an INI file as a list of sections, each with its raw lines, and searches those lines anew
 * for every read and write. parse builds the list and text writes it out again; between them, keys
 * are changed by replacing or adding whole lines. Both section lookup and key lookup take the
 * first match, so a value written is the value read next.
 */
#include "prefs/IniFile.h"

#include <algorithm>
#include <utility>

#include "base/AtomicFile.h"
#include "base/TextFile.h"
#include "i18n/TextCase.h"
#include "prefs/StrToInt.h"

namespace kavel {

namespace {

// The length check keeps a lone "[" or "]" from counting as a header; "[]" is one, with an empty
// name.
bool isHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

bool isDropped(std::string_view line) { return line.empty() || line.front() == ';'; }

// The part of a key line before its first "=", or nothing for a line without one.
std::optional<std::string_view> keyOf(std::string_view line) {
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return line.substr(0, equals);
}

}  // namespace

IniFile IniFile::load(const std::string& path) {
    const auto bytes = ReadWholeFile(path);
    return bytes ? parse(*bytes) : IniFile();
}

IniFile IniFile::parse(std::string_view text) {
    IniFile file;
    // Points into sections_, which may move its elements when it grows. That does no harm here
    // because growth happens only at a new header, where the pointer is set again at once.
    Section* current = nullptr;
    for (const auto line : SplitLines(text)) {
        if (isDropped(line)) continue;
        if (isHeader(line)) {
            const auto name = line.substr(1, line.size() - 2);
            current = file.findSection(name);
            if (!current) current = &file.sections_.emplace_back(Section{std::string(name), {}});
        } else if (current) {
            // Lines without "=" are kept too. No key matches them, but they are written back in
            // their place.
            current->lines.emplace_back(line);
        }
    }
    // This waits until the whole text is read, because a header without lines may be repeated
    // further down and get its lines there.
    std::erase_if(file.sections_, [](const Section& section) { return section.lines.empty(); });
    return file;
}

std::string IniFile::text() const {
    std::string result;
    for (const auto& section : sections_) {
        result += '[' + section.name + "]\r\n";
        for (const auto& line : section.lines) result += line + "\r\n";
        result += "\r\n";
    }
    return result;
}

void IniFile::save(const std::string& path) const { AtomicFile::writeFile(path, text(), LinkAtTarget::Follow); }

bool IniFile::sectionExists(std::string_view section) const { return findSection(section) != nullptr; }

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> names;
    for (const auto& section : sections_) names.push_back(section.name);
    return names;
}

void IniFile::eraseSection(std::string_view section) {
    // The name is compared as findSection compares it, so a section that can be found under a name
    // can also be erased under it.
    std::erase_if(sections_, [section](const Section& s) { return SameTextIgnoringCase(s.name, section); });
}

std::optional<std::string> IniFile::readValue(std::string_view section, std::string_view key) const {
    const Section* found = findSection(section);
    if (!found) return std::nullopt;
    for (const auto& line : found->lines) {
        const auto name = keyOf(line);
        // Skips the name and the "=" after it, so "Key=a=b" gives "a=b" and "Key=" gives an empty
        // value, which is not the same as a missing key.
        if (name && SameTextIgnoringCase(*name, key)) return line.substr(name->size() + 1);
    }
    return std::nullopt;
}

std::string IniFile::readString(std::string_view section, std::string_view key, const std::string& fallback) const {
    return readValue(section, key).value_or(fallback);
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) const {
    const auto value = readValue(section, key);
    if (!value) return fallback;
    return TryStrToInt(*value).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) const {
    const auto value = readValue(section, key);
    if (!value) return fallback;
    const auto number = TryStrToInt(*value);
    // Words are not understood: "true" is no integer and gives the fallback, while "2" is true.
    return number ? *number != 0 : fallback;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    Section* found = findSection(section);
    if (!found) {
        // The section is created together with its first line, so none is ever added empty.
        sections_.push_back(Section{std::string(section), {std::move(line)}});
        return;
    }
    for (auto& existing : found->lines) {
        const auto name = keyOf(existing);
        if (name && SameTextIgnoringCase(*name, key)) {
            // The whole line is replaced, so the key takes the spelling of this call. Later lines
            // with the same key stay, but readValue stops at this one.
            existing = std::move(line);
            return;
        }
    }
    found->lines.push_back(std::move(line));
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

const IniFile::Section* IniFile::findSection(std::string_view name) const {
    const auto found = std::find_if(sections_.begin(), sections_.end(),
                                    [name](const Section& section) { return SameTextIgnoringCase(section.name, name); });
    return found == sections_.end() ? nullptr : &*found;
}

IniFile::Section* IniFile::findSection(std::string_view name) {
    // Dropping const is allowed because this overload runs only on an object that is not const.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

}  // namespace kavel
