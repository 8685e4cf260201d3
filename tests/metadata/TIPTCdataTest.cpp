/*
 * Reads a JPEG holding one APP13 segment and checks that the IPTC object is created and linked to
 * its owner while its item count stays zero.
 */
#include "metadata/TIPTCdata.h"

#include <gtest/gtest.h>

#include "metadata/TimgData.h"
#include "support/JpegBuilder.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

TEST(TIPTCdata, StandsForTheKeptSegmentWithoutParsingIt) {
    test::TempDir dir;
    const std::string path = dir.file("iptc.jpg");
    // The explicit length of 34 keeps the embedded zeros and the terminator.
    const std::string payload = std::string("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\x07\x1C\x02\x05\0\x02Hi", 34);
    test::writeFile(path, test::JpegBuilder().Segment(0xED, payload).Build());
    TimgData data;
    data.ReadMetadata(path);
    ASSERT_TRUE(data.IptcData);
    EXPECT_EQ(&data.IptcData->Owner, &data);
    EXPECT_EQ(data.IptcData->Count(), 0);
    EXPECT_EQ(data.IptcBlock->Bytes.substr(2), payload);
}

}  // namespace
}  // namespace kavel
