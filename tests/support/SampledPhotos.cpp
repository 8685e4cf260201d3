/*
 * Supplies a fixed list of chroma samplings and encodes a generated picture with a chosen one. The
 * number of factor pairs also sets the component count, so grey, with one pair, asks for a
 * one-component picture.
 */
#include "support/SampledPhotos.h"

#include "support/JpegFixture.h"

namespace kavel::test {

const std::vector<Sampling>& CommonSamplings() {
    static const std::vector<Sampling> samplings = {
        {"4:2:0", {{2, 2}, {1, 1}, {1, 1}}},
        {"4:2:2", {{2, 1}, {1, 1}, {1, 1}}},
        {"4:4:4", {{1, 1}, {1, 1}, {1, 1}}},
        {"grey", {{1, 1}}},
    };
    return samplings;
}

std::string SampledPhoto(const Sampling& sampling, int width, int height) {
    JpegOptions options;
    options.sampling = sampling.factors;
    return encodeJpeg(photoLike(width, height, static_cast<int>(sampling.factors.size())), options);
}

}  // namespace kavel::test
