/*
 * Picks the lossless transform for an orientation value, tells whether a picture's size stands in
 * its way, and runs it on the JPEG image. The enum order ties the steps together: orientation
 * minus one gives the transform, and the transform indexes a table of codes and mirrored sides.
 * RefusalOf only reports and ApplyLosslessTransform does not ask it, so a caller that wants the
 * whole picture has to ask first.
 */
#include "imaging/LosslessTransform.h"

#include "imaging/JPEGImage.h"

namespace kavel {

namespace {

struct TransformFacts {
    int code;  // of TJPEGImage::TransformLossless
    // Which sides of the stored picture the transform mirrors along.
    bool mirrorsWidth;
    bool mirrorsHeight;
};

// Indexed by LosslessTransform; None is never looked up.
constexpr TransformFacts kFacts[] = {
    {-1, false, false},
    {TJPEGImage::MirrorLeftRight, true, false},
    {TJPEGImage::Rotate180, true, true},
    {TJPEGImage::MirrorTopBottom, false, true},
    {TJPEGImage::Transpose, false, false},
    {TJPEGImage::Rotate90Clockwise, false, true},
    {TJPEGImage::Transverse, true, true},
    {TJPEGImage::Rotate90CounterClockwise, true, false},
};

const TransformFacts& factsOf(LosslessTransform transform) { return kFacts[static_cast<int>(transform)]; }

bool cutsPartialBlocks(int side, int block) { return side % block != 0; }

}  // namespace

LosslessTransform TransformForOrientation(int orientation) {
    if (orientation < 1 || orientation > 8) return LosslessTransform::None;
    // Orientation 6 becomes 5, which is Rotate90.
    return static_cast<LosslessTransform>(orientation - 1);
}

TransformRefusal RefusalOf(const TJPEGImage& image, LosslessTransform transform) {
    if (transform == LosslessTransform::None) return TransformRefusal::None;
    const TransformFacts& facts = factsOf(transform);
    const int width = image.HeaderWidth();
    const int height = image.HeaderHeight();
    if ((facts.mirrorsWidth && width < image.BlockWidth()) || (facts.mirrorsHeight && height < image.BlockHeight()))
        return TransformRefusal::SideShorterThanABlock;
    // With 16 x 16 blocks, Rotate180 of 4000 x 3000 passes: 4000 is 250 whole blocks, so only the
    // height has a partial one.
    if (facts.mirrorsWidth && facts.mirrorsHeight && cutsPartialBlocks(width, image.BlockWidth()) &&
        cutsPartialBlocks(height, image.BlockHeight()))
        return TransformRefusal::CutsTwoEdges;
    return TransformRefusal::None;
}

void ApplyLosslessTransform(TJPEGImage& image, LosslessTransform transform) {
    if (transform != LosslessTransform::None) image.TransformLossless(factsOf(transform).code);
}

}  // namespace kavel
