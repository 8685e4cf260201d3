#include <exception>
#include <memory>
#include <new>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "gallery/IncrementalWrites.h"
#include "gallery/RendersAhead.h"
#include "gallery/SaveRun.h"
#include "imaging/JPEGImage.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "support/ExifSamples.h"
#include "support/ForcedThreads.h"
#include "support/JpegFixture.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

// The save run's work of the entries still to come is made ahead of their
// turns, each piece exactly as the entry's turn would make it itself.

namespace kavel {
namespace {

using test::TempDir;

std::string encoded(TJPEGImage& image) {
    std::ostringstream bytes;
    image.SaveJpegStream(bytes);
    return bytes.str();
}

class RendersAheadTest : public testing::Test {
protected:
    void scan() {
        test::writeFile(photos.file("a.jpg"), test::encodeJpeg(test::photoLike(800, 600)));
        test::CameraExifOptions turned;
        turned.orientation = 6;
        test::writeFile(photos.file("b.jpg"), test::CameraJpeg(test::MakeCameraExif(turned), "", 640, 480));
        test::writeFile(photos.file("c.jpg"), test::encodeJpeg(test::photoLike(60, 40)));
        session.Settings.Directory = photos.path().string();
        session.Preferences->HonourOrientation = true;
        Generate(session);
        session.Preferences->DoubleSizeThumbs = true;
    }

    const test::ForcedThreads forced{3};
    TempDir home;
    TempDir photos;
    test::RecordingUserInterface ui;
    Session session{ui, std::make_unique<TPreferences>(home.file("Kavel.ini"))};
};

TEST_F(RendersAheadTest, DoubleSizeThumbnailsAreMadeAheadAsTheEntrysTurnMakesThem) {
    scan();
    const TPreferences& p = *session.Preferences;
    IncrementalWrites incremental(p, OutputDirectory(session));
    RendersAhead ahead(session, incremental);
    for (const int i : {0, 1}) {
        const TThumb& entry = session.List.Items(i);
        SCOPED_TRACE(entry.Filename());
        EntryRenders renders = ahead.Take(i);
        const TDoubleThumbRender::Request request = TDoubleThumbRender::RequestFor(entry, p);
        ASSERT_TRUE(renders.DoubleThumb);
        ASSERT_TRUE(renders.DoubleThumb->Serves(request));
        TJPEGImage now = TDoubleThumbRender::Make(request);
        EXPECT_TRUE(encoded(*renders.DoubleThumb->Image) == encoded(now));
    }
    EXPECT_EQ(session.List.Items(1).ShownOrientation, 6);
    EXPECT_FALSE(ahead.Take(2).DoubleThumb);  // too small for twice the size
}

TEST_F(RendersAheadTest, ARenderOfASourceThatChangedSinceServesNoMore) {
    scan();
    const TPreferences& p = *session.Preferences;
    IncrementalWrites incremental(p, OutputDirectory(session));
    RendersAhead ahead(session, incremental);
    EntryRenders renders = ahead.Take(0);
    ASSERT_TRUE(renders.DoubleThumb);
    test::writeFile(photos.file("a.jpg"), test::encodeJpeg(test::photoLike(800, 600, 1)));
    EXPECT_FALSE(renders.DoubleThumb->Serves(TDoubleThumbRender::RequestFor(session.List.Items(0), p)));
}

TEST(EntryRenders, APartThatRanOutOfMemoryIsMadeAgainAlone) {
    EntryRenders renders;
    EXPECT_FALSE(renders.FailedForMemory());
    renders.Original.emplace();
    renders.DoubleThumb.emplace();
    EXPECT_FALSE(renders.FailedForMemory());
    renders.DoubleThumb->Error = std::make_exception_ptr(std::bad_alloc());
    EXPECT_TRUE(renders.FailedForMemory());
}

}  // namespace
}  // namespace kavel
