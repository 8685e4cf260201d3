#pragma once

#include <cstdint>
#include <string>

namespace kavel {

class TImageInfo;

// Turns a value's display text into a better one.
using TagFormatter = std::string (*)(const std::string& text);

// Splits a value's display text into named sub-values: adds an entry for each
// to the tag list of `info` and returns their lines, each starting with CR LF.
using SubValueFormatter = std::string (*)(const std::string& text, TImageInfo& info);

// One tag definition of a table, or one decoded entry of the tag list.
struct TTagEntry {
    std::int32_t Origin = 0;  // 0 standard tables, 1 maker-note entries
    std::uint16_t Format = 0;
    std::uint16_t Record = 0;
    std::uint16_t Tag = 0;  // 0 marks an empty definition
    std::string Name;
    std::string Caption;
    std::string ValueMap;  // "code:text,code:text"
    std::string Text;
    std::string RawBytes;
    std::int32_t ValuePos = 0;
    std::string Pattern;
    std::int32_t ByteCount = 0;
    TagFormatter Formatter = nullptr;
    SubValueFormatter SubValues = nullptr;  // maker-note values made of sub-values
};

}  // namespace kavel
