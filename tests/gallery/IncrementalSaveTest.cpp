#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gallery/SaveRun.h"
#include "model/DirectoryScan.h"
#include "model/Session.h"
#include "prefs/Preferences.h"
#include "support/ForcedThreads.h"
#include "support/PhotoFiles.h"
#include "support/RecordingUserInterface.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::writeFile;
using test::writePhoto;

const std::string Manifest = ".kavel-manifest";

// Each file by name: its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& directory) {
    std::map<std::string, std::string> files;
    for (const auto& file : fs::directory_iterator(directory))
        if (file.path().filename() != Manifest) files[file.path().filename()] = readFile(file.path());
    return files;
}

// Which file stands at each name: inode and modification time.
std::map<std::string, std::pair<ino_t, long>> standingOf(const fs::path& directory) {
    std::map<std::string, std::pair<ino_t, long>> files;
    for (const auto& file : fs::directory_iterator(directory)) {
        struct stat status {};
        stat(file.path().c_str(), &status);
        files[file.path().filename()] = {status.st_ino, status.st_mtim.tv_sec * 1'000'000'000L + status.st_mtim.tv_nsec};
    }
    return files;
}

// A folder of three photos and a session that makes their gallery with
// slides and scaled originals.
struct PhotoFolder {
    PhotoFolder() {
        session.Settings.Directory = photos.path().string();
        prefs().SlideshowTemplate = KAVEL_SOURCE_DIR "/data/help/slideshow_example.html";
        prefs().Slideshow = true;
        prefs().LowerCaseSaving = false;
        session.Settings.OrigWidth = {true, "200"};
        writePhoto(photo("a.jpg"), 400, 300);
        writePhoto(photo("b.jpg"), 420, 300);
        writePhoto(photo("c.jpg"), 440, 300);
    }

    TPreferences& prefs() { return *session.Preferences; }
    std::string photo(const std::string& name) const { return photos.file(name); }

    // A batch run's scan into directory, incremental or not: the save run
    // follows, and no window shows the previews.
    void scanFor(const TempDir& directory, bool incremental) {
        prefs().DirectoryName = directory.path().string();
        prefs().IncrementalSave = incremental;
        session.Process.PreviewsEndWithSave = true;
        session.Process.SaveFollowsScan = true;
        ASSERT_EQ(Generate(session), GenerateOutcome::Scanned);
        session.Process.SaveFollowsScan = false;
    }

    // The scan and the save run.
    void saveInto(const TempDir& directory, bool incremental) {
        scanFor(directory, incremental);
        ASSERT_TRUE(ActionSaveExecute(session));
    }

    TempDir home;
    TempDir photos;
    TempDir gallery;
    test::RecordingUserInterface ui;
    Session session{ui, std::make_unique<TPreferences>(home.file("k.ini"))};
};

const std::vector<std::string> Everything = {"a_th.jpg",      "a.jpg",         "b_th.jpg",      "b.jpg",
                                             "c_th.jpg",      "c.jpg",         "slide001.html", "slide002.html",
                                             "slide003.html", "index.html"};
const std::vector<std::string> OfAAndC = {"a_th.jpg", "a.jpg", "c_th.jpg", "c.jpg"};

// After each change the incremental run's gallery is the one a full run
// makes in an empty directory; the files untouched stand as the first run
// left them, the files rewritten do not.
TEST(IncrementalSave, GalleryIsThatOfAFullRunAfterEachChange) {
    const struct {
        const char* change;
        std::function<void(PhotoFolder&)> make;
        std::vector<std::string> untouched;
        std::vector<std::string> rewritten;
    } cases[] = {
        {"nothing changed", [](PhotoFolder&) {}, Everything, {}},
        {"one photo edited", [](PhotoFolder& f) { writePhoto(f.photo("b.jpg"), 300, 400); }, OfAAndC,
         {"b_th.jpg", "b.jpg"}},
        {"one added", [](PhotoFolder& f) { writePhoto(f.photo("d.jpg"), 300, 300); },
         {"a_th.jpg", "a.jpg", "b_th.jpg", "b.jpg", "c_th.jpg", "c.jpg"}, {"slide003.html"}},
        {"one removed", [](PhotoFolder& f) { fs::remove(f.photo("b.jpg")); }, OfAAndC, {}},
        {"one renamed", [](PhotoFolder& f) { fs::rename(f.photo("b.jpg"), f.photo("e.jpg")); }, OfAAndC, {}},
        {"a preference changed", [](PhotoFolder& f) { f.prefs().JPEGQuality = 60; },
         {"a_th.jpg", "b_th.jpg", "c_th.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}},
        {"a limit of the window changed", [](PhotoFolder& f) { f.session.Settings.ThumbWidth.Value = "100"; },
         {"a.jpg", "b.jpg", "c.jpg"}, {"a_th.jpg", "index.html"}},
        {"an output deleted by hand", [](PhotoFolder& f) { fs::remove(f.gallery.file("b_th.jpg")); },
         {"a_th.jpg", "a.jpg", "b.jpg", "c_th.jpg", "c.jpg", "index.html"}, {}},
        {"a damaged manifest",
         [](PhotoFolder& f) { writeFile(f.gallery.file(Manifest), "kavel-manifest 1\n0 0\n??\n"); }, {},
         Everything},
    };
    for (const int threads : {1, 4}) {
        const test::ForcedThreads forced(threads);
        for (const auto& c : cases) {
            PhotoFolder folder;
            folder.saveInto(folder.gallery, true);
            const auto before = standingOf(folder.gallery.path());
            c.make(folder);
            folder.saveInto(folder.gallery, true);
            TempDir full;
            folder.saveInto(full, false);
            EXPECT_EQ(contentsOf(folder.gallery.path()), contentsOf(full.path())) << c.change << ", " << threads;
            const auto after = standingOf(folder.gallery.path());
            for (const std::string& name : c.untouched)
                EXPECT_EQ(after.at(name), before.at(name)) << c.change << ", " << threads << ": " << name;
            for (const std::string& name : c.rewritten)
                EXPECT_NE(after.at(name), before.at(name)) << c.change << ", " << threads << ": " << name;
            EXPECT_TRUE(fs::exists(folder.gallery.file(Manifest))) << c.change;
        }
    }
}

// The scan of a batch run makes no preview whose thumbnail stands as the run
// would write it; the preview of a photo changed since is made as always.
TEST(IncrementalSave, ScanMakesNoPreviewOfAThumbnailThatStands) {
    for (const int threads : {1, 4}) {
        const test::ForcedThreads forced(threads);
        PhotoFolder folder;
        folder.saveInto(folder.gallery, true);
        writePhoto(folder.photo("b.jpg"), 300, 400);
        folder.scanFor(folder.gallery, true);
        const TThumbScrollBox& list = folder.session.List;
        EXPECT_EQ(list.Items(0).Thumb().Width(), 0) << threads;
        EXPECT_EQ(list.Items(1).Thumb().Width(), list.Items(1).FittedWidth()) << threads;
        EXPECT_EQ(list.Items(2).Thumb().Width(), 0) << threads;
        EXPECT_EQ(list.Items(2).FittedWidth(), 150) << threads;
    }
}

// A thumbnail found standing by the scan but gone by the save run is made
// after all, as a full run makes it.
TEST(IncrementalSave, ThumbnailGoneAfterTheScanIsWrittenAsByAFullRun) {
    for (const int threads : {1, 4}) {
        const test::ForcedThreads forced(threads);
        PhotoFolder folder;
        folder.saveInto(folder.gallery, true);
        folder.scanFor(folder.gallery, true);
        fs::remove(folder.gallery.file("b_th.jpg"));
        ASSERT_TRUE(ActionSaveExecute(folder.session));
        TempDir full;
        folder.saveInto(full, false);
        EXPECT_EQ(readFile(folder.gallery.file("b_th.jpg")), readFile(full.file("b_th.jpg"))) << threads;
    }
}

// Of the files a run leaves, a later run removes only those it made for a
// photo now gone that nobody changed since.
TEST(IncrementalSave, RemovesOnlyItsOwnUnchangedFilesOfGonePhotos) {
    PhotoFolder folder;
    folder.saveInto(folder.gallery, true);
    writeFile(folder.gallery.file("notes.txt"), "mine");
    writeFile(folder.gallery.file("b_th.jpg"), "edited by hand");
    fs::remove(folder.photo("b.jpg"));
    fs::remove(folder.photo("c.jpg"));
    folder.saveInto(folder.gallery, true);
    EXPECT_EQ(readFile(folder.gallery.file("notes.txt")), "mine");
    EXPECT_EQ(readFile(folder.gallery.file("b_th.jpg")), "edited by hand");
    for (const char* gone : {"b.jpg", "c_th.jpg", "c.jpg", "slide002.html", "slide003.html"})
        EXPECT_FALSE(fs::exists(folder.gallery.file(gone))) << gone;
    EXPECT_TRUE(fs::exists(folder.gallery.file("a.jpg")));
}

// Off, a run neither writes a manifest nor reads the one it finds: every
// file is written again.
TEST(IncrementalSave, OffWritesEveryFileAndNoManifest) {
    PhotoFolder folder;
    TempDir plain;
    folder.saveInto(plain, false);
    EXPECT_FALSE(fs::exists(plain.file(Manifest)));
    folder.saveInto(folder.gallery, true);
    const auto before = standingOf(folder.gallery.path());
    folder.saveInto(folder.gallery, false);
    const auto after = standingOf(folder.gallery.path());
    for (const std::string& name : Everything) EXPECT_NE(after.at(name), before.at(name)) << name;
    EXPECT_EQ(after.at(Manifest), before.at(Manifest));
}

// The scan makes no scaled originals ahead for an incremental run, which
// writes only those that changed.
TEST(IncrementalSave, ScanKeepsNoOriginalsAhead) {
    const test::ForcedThreads forced(4);
    for (const bool incremental : {false, true}) {
        PhotoFolder folder;
        folder.prefs().IncrementalSave = incremental;
        folder.session.Process.SaveFollowsScan = true;
        ASSERT_EQ(Generate(folder.session), GenerateOutcome::Scanned);
        EXPECT_EQ(folder.session.List.Items(0).KeptOriginal() == nullptr, incremental) << incremental;
    }
}

}  // namespace
}  // namespace kavel
