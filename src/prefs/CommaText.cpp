/*
 * Turns a list of lines into one comma-separated value and back. The encoder quotes only the lines
 * that need it; the decoder drives a Reader, which holds the position and hands out one item at a
 * time while the loop steps over blanks and commas between items.
 */
#include "prefs/CommaText.h"

#include <algorithm>

namespace kavel {

namespace {

bool isBlankOrControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}

bool needsQuotes(std::string_view line) {
    return std::any_of(line.begin(), line.end(),
                       [](char c) { return isBlankOrControl(c) || c == '"' || c == ','; });
}

std::string quoted(std::string_view line) {
    std::string result = "\"";
    for (const char c : line) {
        // A quote inside the line is doubled, so the line a"b becomes "a""b" and quotedItem can
        // tell it from the closing quote.
        if (c == '"') result += '"';
        result += c;
    }
    result += '"';
    return result;
}

// Walks the encoded text; the text ends at its last byte or at a NUL byte.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    bool atEnd() const { return position_ >= text_.size(); }

    void skipBlanks() {
        while (!atEnd() && isBlankOrControl(text_[position_])) ++position_;
    }

    bool skipComma() {
        if (atEnd() || text_[position_] != ',') return false;
        ++position_;
        return true;
    }

    // Must not be called at the end of the text, since it looks at the current byte.
    std::string item() { return text_[position_] == '"' ? quotedItem() : plainItem(); }

private:
    std::string quotedItem() {
        std::string result;
        ++position_;
        while (!atEnd()) {
            const char c = text_[position_++];
            if (c != '"') {
                result += c;
            } else if (!atEnd() && text_[position_] == '"') {
                result += '"';
                ++position_;
            } else {
                break;
            }
        }
        return result;
    }

    std::string plainItem() {
        const std::size_t start = position_;
        while (!atEnd() && static_cast<unsigned char>(text_[position_]) > 32 && text_[position_] != ',')
            ++position_;
        return std::string(text_.substr(start, position_ - start));
    }

    std::string_view text_;
    std::size_t position_ = 0;
};

}  // namespace

std::string EncodeCommaText(const std::vector<std::string>& lines) {
    // Without this case a single empty line would encode to an empty text, which decodes to no
    // lines at all.
    if (lines.size() == 1 && lines.front().empty()) return "\"\"";
    std::string result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) result += ',';
        result += needsQuotes(lines[i]) ? quoted(lines[i]) : lines[i];
    }
    return result;
}

std::vector<std::string> DecodeCommaText(std::string_view text) {
    std::vector<std::string> lines;
    Reader reader(text);
    reader.skipBlanks();
    while (!reader.atEnd()) {
        // Each pass moves forward: a plain item can be empty only in front of a comma, and
        // skipComma then takes that comma. So a,,b gives three items, the middle one empty.
        lines.push_back(reader.item());
        reader.skipBlanks();
        if (reader.skipComma()) reader.skipBlanks();
    }
    return lines;
}

}  // namespace kavel
