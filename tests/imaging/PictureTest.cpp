/*
 * Checks that Picture reuses freed memory, starts black, crops drawing to its own edges and scales
 * by picking samples, with pixel() reading single colours back from the raw rows.
 */
#include "imaging/Picture.h"

#include <algorithm>
#include <cstddef>

#include <gtest/gtest.h>

#include "base/ReusedBlocks.h"

namespace kavel {
namespace {

// Puts the first byte, red, lowest: the bytes FF 80 00 give 0x0080FF.
Colour pixel(const Picture& p, int x, int y) {
    const std::uint8_t* q = p.row(y) + x * 3;
    return q[0] | (q[1] << 8) | (q[2] << 16);
}

TEST(Picture, ALargePictureTakesTheBlockOfOneBeforeAndStartsBlack) {
    const ReusedBlocks::Keeping keeping(std::size_t{64} << 20);
    const std::uint8_t* first = nullptr;
    {
        // This scope ends before the second picture is made, so the block is free to be handed out
        // again. The white fill would show there if the block were not cleared.
        Picture before(600, 400);
        before.fill(0xFFFFFF);
        first = before.data();
    }
    EXPECT_GE(ReusedBlocks::KeptHere(), std::size_t{600} * 400 * 3);
    const Picture again(600, 400);
    EXPECT_EQ(again.data(), first);
    EXPECT_TRUE(std::all_of(again.data(), again.data() + again.rowBytes() * 400, [](std::uint8_t b) { return b == 0; }));
}

TEST(Picture, FillRectIsCroppedToThePicture) {
    Picture p(4, 3);
    p.fill(0x000000);
    // The right and bottom of a Rect are exclusive; here they are cropped to 4 and 3.
    p.fillRect(Rect{2, 1, 10, 10}, 0x0080FF);
    EXPECT_EQ(pixel(p, 1, 1), 0u);
    EXPECT_EQ(pixel(p, 2, 1), 0x0080FFu);
    EXPECT_EQ(p.row(1)[6], 0xFF);  // red is the first byte
    EXPECT_EQ(pixel(p, 3, 2), 0x0080FFu);
    EXPECT_EQ(pixel(p, 3, 0), 0u);
}

TEST(Picture, CopyFromCropsAtEveryEdge) {
    Picture source(3, 3);
    source.fill(0x112233);
    Picture target(4, 4);
    // The source covers columns -1 to 1 and rows 2 to 4, of which columns 0 to 1 and rows 2 to 3
    // remain.
    target.copyFrom(source, -1, 2);
    EXPECT_EQ(pixel(target, 0, 2), 0x112233u);
    EXPECT_EQ(pixel(target, 1, 3), 0x112233u);
    EXPECT_EQ(pixel(target, 2, 3), 0u);
    EXPECT_EQ(pixel(target, 0, 1), 0u);
}

TEST(Picture, DrawScaledRepeatsAndDropsSamples) {
    Picture source(2, 1);
    source.fillRect(Rect{0, 0, 1, 1}, 0x0000FF);
    source.fillRect(Rect{1, 0, 2, 1}, 0x00FF00);

    Picture wide(4, 2);
    wide.drawScaled(source, Rect{0, 0, 4, 2});
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(pixel(wide, 0, y), 0x0000FFu);
        EXPECT_EQ(pixel(wide, 1, y), 0x0000FFu);
        EXPECT_EQ(pixel(wide, 2, y), 0x00FF00u);
        EXPECT_EQ(pixel(wide, 3, y), 0x00FF00u);
    }

    Picture narrow(1, 1);
    narrow.drawScaled(wide, Rect{0, 0, 1, 1});
    EXPECT_EQ(pixel(narrow, 0, 0), 0x00FF00u);  // the centre of four columns falls on the third
}

}  // namespace
}  // namespace kavel
