#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nettle/sha2.h>

namespace kavel {

// A SHA-256 of a sequence of values, for telling whether what a file is made
// from has changed since it was made. Each value is taken with its length,
// so no two different sequences run together into the same bytes.
class InputDigest {
public:
    InputDigest();

    InputDigest& Add(std::string_view text);
    InputDigest& Add(std::int64_t number);

    // Sixty-four lower-case hexadecimal digits.
    std::string Hex();

    // The digest of the text alone.
    static std::string Of(std::string_view text);

private:
    sha256_ctx context_;
};

}  // namespace kavel
