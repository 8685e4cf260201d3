#include "gallery/TextEncoders.h"

#include <cstdlib>

namespace kavel {

namespace {

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
    return text;
}

bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string HtmlEncode(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': result += "&amp;"; break;
            case '<': result += "&lt;"; break;
            case '>': result += "&gt;"; break;
            case '"': result += "&quot;"; break;
            case '\'': result += "&#39;"; break;
            default: result += c;
        }
    }
    return result;
}

std::string UrlEncode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiAlphanumeric(byte)) {
            result += c;
        } else {
            result += '%';
            result += hex[byte >> 4];
            result += hex[byte & 0x0F];
        }
    }
    return result;
}

std::string StripTags(std::string_view text) {
    std::string result;
    int depth = 0;
    for (const char c : text) {
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            result += c;
        }
    }
    return result;
}

std::string NormaliseComment(std::string_view comment) {
    std::string text(comment.substr(0, comment.find('\0')));
    text = replaceAll(std::move(text), "\r\n", " ");
    text = replaceAll(std::move(text), "\n\r", " ");
    text = replaceAll(std::move(text), "\n", " ");
    return replaceAll(std::move(text), "\r", " ");
}

std::string ThreeDigits(int number) {
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(number)));
    const std::string padding(digits.size() < 3 ? 3 - digits.size() : 0, '0');
    return (number < 0 ? "-" : "") + padding + digits;
}

}  // namespace kavel
