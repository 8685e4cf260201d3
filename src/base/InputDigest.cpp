/*
 * Feeds values one after another into a single running SHA-256, each as its length in decimal, a
 * colon and its bytes.
 */
#include "base/InputDigest.h"

#include <array>

namespace kavel {

namespace {

void update(sha256_ctx& context, std::string_view bytes) {
    sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
}

std::string decimal(std::int64_t number) { return std::to_string(number); }

}  // namespace

InputDigest::InputDigest() { sha256_init(&context_); }

InputDigest& InputDigest::Add(std::string_view text) {
    // The length marks where a value ends: "ab", "c" goes in as 2:ab1:c, but "a", "bc" as 1:a2:bc.
    update(context_, decimal(static_cast<std::int64_t>(text.size())) + ":");
    update(context_, text);
    return *this;
}

// Hashed as its decimal text, so the number 12 and the text "12" give the same digest.
InputDigest& InputDigest::Add(std::int64_t number) { return Add(decimal(number)); }

std::string InputDigest::Hex() {
    std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest{};
    // Nettle resets the context here, so values added after Hex begin a new sequence.
    sha256_digest(&context_, digest.size(), digest.data());
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string InputDigest::Of(std::string_view text) { return InputDigest().Add(text).Hex(); }

}  // namespace kavel
