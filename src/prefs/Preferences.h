#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/Colour.h"
#include "prefs/IniFile.h"

namespace kavel {

// The one store of the user's settings. It reads the INI file whole when it is
// created, hands the values out as plain members named after their keys, and
// writes them back when it is destroyed, unless CommandLineOverride is set.
// Section "GENERAL" holds the general settings; one section "profile_" + name
// per HTML profile holds that profile's fifteen values, of which the current
// profile's are members too.
//
// The file is rewritten at every start and at every profile operation. When it
// cannot be written the store goes on working in memory and reports the failure
// once; a file that exists but cannot be read is never replaced.
class TPreferences {
public:
    using FailureReport = std::function<void(const std::string& message)>;

    // An empty fileName means the default location (DefaultIniFileName). A
    // missing or malformed file gives the defaults. Without a reporter,
    // failures go to standard error.
    explicit TPreferences(const std::string& fileName = "", FailureReport reportFailure = {});
    ~TPreferences();
    TPreferences(const TPreferences&) = delete;
    TPreferences& operator=(const TPreferences&) = delete;

    // Stores the current profile's values in its section, makes name current
    // with its stored values (defaults for absent keys), saves the file and
    // rebuilds ProfileNames. An unknown name starts a new profile.
    void SelectProfile(const std::string& name);
    // The names of the sections whose name begins with exactly "profile_", in
    // file order; "default" when there is none.
    void RefreshProfileList();
    // Deletes a profile other than "default" and makes "default" current.
    // Never fails.
    void RemoveProfile(const std::string& name);
    void SetLanguage(const std::string& code);

    // Section "GENERAL", in the order in which the section is written. The
    // values come from the file or from the defaults in one table in the .cpp.
    std::string Language;
    bool ImageNamesInSlideNames{};
    bool ConvertSpacesWhenTyping{};
    bool UseRotLProgramme{};
    bool UseRotRProgramme{};
    bool CommentsToOriginal{};
    bool ExifToThumbs{};     // governs the new versions of the originals
    bool ExifToOriginals{};  // governs the thumbnails
    bool LowerCaseSaving{};
    bool IgnoreInactive{};
    int OriginalQuality{};
    int ThumbsQuality{};
    std::string OriginalAlgorithm;
    std::string ThumbsAlgorithm;
    int OrigConstrHeight{};
    bool OrigConstrHeightFlag{};
    int OrigConstrWidth{};
    bool OrigConstrWidthFlag{};
    bool ImgFixSize{};
    std::string ImgFixSizeColour;
    int ThumbConstrHeight{};
    bool ThumbConstrHeightFlag{};
    int ThumbConstrWidth{};
    bool ThumbConstrWidthFlag{};
    bool ThumbFixSize{};
    std::string ThumbFixSizeColour;
    bool UseSuffix{};
    std::string Suffix;
    int MidNum{};
    bool AskMemSave{};
    std::string LastDir;
    bool CreateDir{};
    std::string DirectoryName;
    bool CreateIndex{};
    // Off in a file without the key: every save run writes every file.
    bool IncrementalSave{};
    std::string ProfileName;
    std::string ResampleCommand;
    std::string RotateLeftCommand;
    std::string RotateRightCommand;
    std::string ViewCommand;
    std::string ResampleParam;
    std::string RotateLeftParam;
    std::string RotateRightParam;
    std::string ViewParam;
    int JPEGQuality{};
    // Previews, thumbnails and copies show each photo as its Exif orientation
    // value asks, and a turn keeps the shown picture turned; off in a file
    // without the key.
    bool HonourOrientation{};

    // Off in a file without the key: thumbnails and copies keep the GPS data.
    bool RemoveLocation{};

    // The current HTML profile, in the order in which its section is written.
    // The four code blocks are kept in the file in comma-text form.
    std::vector<std::string> HTMLPre;
    std::vector<std::string> HTMLImg;
    std::vector<std::string> HTMLMid;
    std::vector<std::string> HTMLAfter;
    std::string SlideshowFirstSlide;
    std::string SlideshowLastSlide;
    std::string SlideshowPrevFirst;
    std::string SlideshowNextLast;
    std::string SlideshowImg;
    std::string SlideshowNext;
    std::string SlideshowPrev;
    bool Slideshow{};
    std::string SlideshowTemplate;
    std::string SlidePrefix;
    std::string IndexFileName;
    // Off in a profile without the key.
    bool DoubleSizeThumbs{};

    // Run-time state, never stored.
    std::string IniFileName;
    std::vector<std::string> ProfileNames;
    bool CommandLineOverride = false;
    bool ThumbFixSizeActive = false;
    bool ImgFixSizeActive = false;

private:
    void loadFile();
    void saveFile();
    void reportOnce(const std::string& message);

    IniFile ini_;
    FailureReport reportFailure_;
    bool failureReported_ = false;
    bool fileUnreadable_ = false;
    // The stored text each code block of the current profile was read from,
    // written back as it was while the block is unchanged.
    std::map<std::string, std::string> storedCodeBlocks_;
};

// The first non-empty of the environment variables APPDATA, USERPROFILE, HOME
// and WINDIR, then "/Kavel.ini"; just "/Kavel.ini" when all are empty.
std::string DefaultIniFileName();

// Colour texts are six hexadecimal digits, red first, with or without a
// leading "#". Any other length gives black; six characters that are not
// hexadecimal raise EConvertError.
Colour HexToColour(const std::string& text);
// Upper-case digits, red first, without "#".
std::string ColourToHex(Colour colour);

}  // namespace kavel
