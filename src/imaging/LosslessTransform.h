#pragma once

namespace kavel {

class TJPEGImage;

// The eight ways a camera may store a picture, each as the lossless transform
// that makes the stored picture upright. The order is that of the Exif
// orientation values 1 to 8.
enum class LosslessTransform {
    None,
    Mirror,      // left-right
    Rotate180,
    Flip,        // top-bottom
    Transpose,   // across the top-left to bottom-right diagonal
    Rotate90,    // clockwise
    Transverse,  // across the top-right to bottom-left diagonal
    Rotate270,   // clockwise, that is 90 degrees counter-clockwise
};

// The transform that makes a picture stored with this orientation value
// upright; None for 1 and for anything that is no orientation value.
LosslessTransform TransformForOrientation(int orientation);

// Why a transform of an image would not give the whole upright picture with
// no more loss than a 90 degree turn has. A turn cuts the partial blocks of
// one edge; a transform that mirrors both ways cuts them from two edges, and
// a side shorter than one block cannot be mirrored at all.
enum class TransformRefusal { None, CutsTwoEdges, SideShorterThanABlock };

// Looks at the header of the image's held bytes only.
TransformRefusal RefusalOf(const TJPEGImage& image, LosslessTransform transform);

// Transforms the image's held bytes in the DCT domain as
// TJPEGImage::TransformLossless does, partial edge blocks cut; None leaves
// them as they are.
void ApplyLosslessTransform(TJPEGImage& image, LosslessTransform transform);

}  // namespace kavel
