/*
 * Pure text functions that make names and comments fit for HTML, links and file names. They share
 * no state, and each returns a new string.
 */
#include "gallery/TextEncoders.h"

#include <cstdlib>

namespace kavel {

namespace {

std::string replaceAll(const std::string& text, std::string_view from, std::string_view to) {
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    // The search resumes behind each match, so inserted text is not searched again. `from` must
    // not be empty, or `start` would never advance.
    for (std::size_t found; (found = text.find(from, start)) != std::string::npos; start = found + from.size()) {
        result.append(text, start, found - start);
        result += to;
    }
    result.append(text, start);
    return result;
}

bool isAsciiAlphanumeric(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

std::string HtmlEncode(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        // One pass over the input keeps the "&" of a new entity from being encoded again; a second
        // call on the result would turn "&lt;" into "&amp;lt;".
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
        // A plain char may be negative for bytes from 0x80 on and would then give a wrong index.
        // As unsigned, the UTF-8 bytes C3 A9 become "%C3%A9".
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
            // A ">" without an opening "<" is dropped and does not take the depth below zero. A
            // "<" that is never closed drops the rest of the text.
            if (depth > 0) --depth;
        } else if (depth == 0) {
            result += c;
        }
    }
    return result;
}

std::string NormaliseComment(std::string_view comment) {
    std::string text(comment.substr(0, comment.find('\0')));
    // The pairs go before the single characters; otherwise CR LF would leave two blanks.
    text = replaceAll(text, "\r\n", " ");
    text = replaceAll(text, "\n\r", " ");
    text = replaceAll(text, "\n", " ");
    return replaceAll(text, "\r", " ");
}

std::string WithoutExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    // "a.b/c" keeps its dot, "x.tar.gz" becomes "x.tar", and ".jpg" becomes empty.
    if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string ThreeDigits(int number) {
    // Widened first, because the smallest int has no positive counterpart in int.
    const std::string digits = std::to_string(std::llabs(static_cast<long long>(number)));
    const std::string padding(digits.size() < 3 ? 3 - digits.size() : 0, '0');
    return (number < 0 ? "-" : "") + padding + digits;
}

}  // namespace kavel
