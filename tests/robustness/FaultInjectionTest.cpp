// Every write path of the program under faults that bind root too: a file
// size limit (the disk is full for the writer), a directory standing at the
// target's name, and a directory the writer may not change (the write runs
// as an unprivileged user when the tests run as root). Each write must fail
// and say so, leave the photo and any old target byte for byte as they were,
// and leave no temporary file behind.
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "base/LogFileStream.h"
#include "base/TextFile.h"
#include "gallery/SlidePages.h"
#include "imaging/Rotation.h"
#include "imaging/Writer.h"
#include "metadata/MetadataWrites.h"
#include "model/Thumb.h"
#include "model/ThumbScrollBox.h"
#include "prefs/IniFile.h"
#include "prefs/Preferences.h"
#include "support/ExifSamples.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;

enum class Fault { FileSizeLimit, DirectoryAtTarget, UnwritableDirectory };

// The gallery of one photo with Exif and a comment, everything readable by
// the unprivileged user.
class Gallery {
public:
    Gallery() {
        photos = home.path() / "photos";
        fs::create_directories(photos / "gallery");
        test::writeFile(photoPath(), test::CameraJpeg(test::MakeCameraExif(), "a comment", 400, 300));
        preferences.LowerCaseSaving = false;
        list.Directory = photos.string() + "/";
        list.SetMaxWidth(40);
        list.SetMaxHeight(30);
        list.AddFile("a.jpg");
        list.SetMaxOrigWidth(200);
        test::OpenToEveryone(home.path());
    }

    std::string photoPath() const { return (photos / "a.jpg").string(); }
    TThumb& entry() { return list.Items(0); }

    TempDir home;
    fs::path photos;
    TPreferences preferences{(home.path() / "Kavel.ini").string(), [](const std::string&) {}};
    TThumbScrollBox list{[this]() -> TPreferences& { return preferences; }};
};

struct WritePath {
    std::string label;
    // The file the write replaces or creates.
    std::function<std::string(Gallery&)> target;
    std::function<void(Gallery&)> write;
};

std::string inGallery(Gallery& g, const std::string& name) { return (g.photos / "gallery" / name).string(); }

void inPlace(Gallery& g) { g.entry().SetSaveToDirName(""); }

const std::vector<WritePath>& writePaths() {
    static const std::vector<WritePath> paths = {
        {"Thumbnail", [](Gallery& g) { return inGallery(g, "a_th.jpg"); },
         [](Gallery& g) {
             g.entry().SetSaveToDirName("gallery");
             WriteThumbnail(g.entry(), g.preferences);
         }},
        {"OriginalCopy", [](Gallery& g) { return inGallery(g, "a.jpg"); },
         [](Gallery& g) {
             g.entry().SetSaveToDirName("gallery");
             WriteOriginal(g.entry(), g.preferences);
         }},
        {"OriginalInPlace", [](Gallery& g) { return g.photoPath(); },
         [](Gallery& g) {
             inPlace(g);
             WriteOriginal(g.entry(), g.preferences);
         }},
        {"IndexPage", [](Gallery& g) { return inGallery(g, "index.html"); },
         [](Gallery& g) { WriteLinesFile(inGallery(g, "index.html"), std::vector<std::string>(2000, "<p>x</p>")); }},
        {"SlidePage", [](Gallery& g) { return inGallery(g, "slide001.html"); },
         [](Gallery& g) {
             g.entry().SetSaveToDirName("gallery");
             const std::vector<SlidePosition> positions = NumberSlides(g.list);
             WriteSlide(SlideTemplate{std::vector<std::string>(2000, "<p>$$NAME$$</p>")}, g.entry(), positions[0],
                        g.preferences);
         }},
        {"CommentInPhoto", [](Gallery& g) { return g.photoPath(); },
         [](Gallery& g) {
             StoreCommentInFile(g.entry().ImgData(), g.photoPath(), g.entry().InPlace(), std::string(3000, 'c'));
         }},
        {"TurnInPhoto", [](Gallery& g) { return g.photoPath(); },
         [](Gallery& g) { RotateEntry(g.list, g.preferences, "a.jpg", RotateDirection::Right); }},
        {"ShotDateInPhoto", [](Gallery& g) { return g.photoPath(); },
         [](Gallery& g) { ShiftShotDates(g.entry().ImgData(), 1.25, g.photoPath(), g.entry().InPlace()); }},
        // The store reports a failed save instead of raising it, and goes on
        // in memory.
        {"PreferencesFile", [](Gallery& g) { return (g.home.path() / "Kavel.ini").string(); },
         [](Gallery& g) {
             bool reported = false;
             TPreferences preferences((g.home.path() / "Kavel.ini").string(),
                                      [&](const std::string&) { reported = true; });
             preferences.SelectProfile("another");
             if (reported) throw std::runtime_error("reported");
         }},
    };
    return paths;
}

// Runs the write in a child process under the fault; true when the write
// reported its failure, false when it claimed success. A child that dies
// otherwise fails the test.
bool writeFailsInChild(Fault fault, const std::function<void()>& write) {
    const auto attempt = [&] {
        try {
            write();
            return 0;
        } catch (const std::exception&) {
            return 1;
        }
    };
    const int outcome = fault == Fault::UnwritableDirectory ? test::RunUnprivileged(attempt) : test::RunInChild([&] {
        if (fault == Fault::FileSizeLimit) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1024, 1024};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 255;
        }
        return attempt();
    });
    EXPECT_GE(outcome, 0) << "the child ended abnormally";
    return outcome == 1;
}

std::vector<std::string> temporaryFilesIn(const fs::path& directory) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.path().filename().string().starts_with(".kavel-")) found.push_back(entry.path().string());
    return found;
}

std::optional<std::string> contentsIfFile(const std::string& path) {
    if (!fs::is_regular_file(fs::symlink_status(path))) return std::nullopt;
    return readFile(path);
}

struct FaultRow {
    WritePath path;
    Fault fault;
};

// A directory at the target's name is a fault of generated outputs only: the
// photo and the preferences file are the user's own files.
std::vector<FaultRow> faultRows() {
    std::vector<FaultRow> rows;
    for (const WritePath& path : writePaths()) {
        const bool usersFile = path.label.ends_with("InPlace") || path.label.ends_with("InPhoto") ||
                               path.label == "PreferencesFile";
        for (const Fault fault : {Fault::FileSizeLimit, Fault::DirectoryAtTarget, Fault::UnwritableDirectory})
            if (!usersFile || fault != Fault::DirectoryAtTarget) rows.push_back({path, fault});
    }
    return rows;
}

class FaultyWrite : public testing::TestWithParam<FaultRow> {};

TEST_P(FaultyWrite, FailsAndLeavesEveryFileAsItWas) {
    const auto& [path, fault] = GetParam();
    Gallery gallery;
    const std::string target = path.target(gallery);
    const std::string photoBefore = readFile(gallery.photoPath());
    if (fault == Fault::DirectoryAtTarget) fs::create_directory(target);
    const fs::path directory = fs::path(target).parent_path();
    if (fault == Fault::UnwritableDirectory) fs::permissions(directory, fs::perms(0555), fs::perm_options::replace);
    const std::optional<std::string> targetBefore = contentsIfFile(target);

    EXPECT_TRUE(writeFailsInChild(fault, [&] { path.write(gallery); })) << "the write claimed success";

    fs::permissions(directory, fs::perms::all, fs::perm_options::replace);
    EXPECT_EQ(readFile(gallery.photoPath()), photoBefore);
    EXPECT_EQ(contentsIfFile(target), targetBefore);
    if (fault == Fault::DirectoryAtTarget) {
        EXPECT_TRUE(fs::is_directory(target));
    }
    EXPECT_EQ(temporaryFilesIn(directory), std::vector<std::string>());
}

const char* faultName(Fault fault) {
    static const char* const names[] = {"FileSizeLimit", "DirectoryAtTarget", "UnwritableDirectory"};
    return names[static_cast<int>(fault)];
}

void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.path.label << " " << faultName(row.fault); }

INSTANTIATE_TEST_SUITE_P(Rows, FaultyWrite, testing::ValuesIn(faultRows()), [](const auto& info) {
    return info.param.path.label + "_" + faultName(info.param.fault);
});

// The log cannot be written atomically, since it grows line by line: a line
// that does not fit is reported, and the lines before it stay.
TEST(FaultyLog, ALineThatDoesNotFitIsReportedAndEarlierLinesStay) {
    TempDir dir;
    const std::string path = dir.file("run.log");
    {
        TLogFileStream log(path, true);
        log.Timestamps = false;
        log.WriteLine("first line");
    }
    EXPECT_TRUE(writeFailsInChild(Fault::FileSizeLimit, [&] {
        TLogFileStream log(path, false);
        log.WriteLine(std::string(4000, 'x'));
    }));
    EXPECT_TRUE(readFile(path).starts_with("first line\r\n"));
    fs::create_directory(dir.file("dir.log"));
    EXPECT_THROW(TLogFileStream(dir.file("dir.log"), false), std::system_error);
}

}  // namespace
}  // namespace kavel
