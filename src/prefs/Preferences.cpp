/*
 * Keeps the members of TPreferences and an INI file in step. Two tables tie key names to members:
 * one for the general section, one for the section of the current profile. Reading and writing
 * walk the same tables, with ini_ as the copy in memory between the members and the file. The
 * general section is read first because it names the profile to read next; when switching, the old
 * profile is written before the new one is read. If the file cannot be read, the program runs on
 * the fallbacks and saves nothing.
 */
#include "prefs/Preferences.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>
#include <type_traits>
#include <variant>

#include "base/ProgramDirectory.h"
#include "i18n/Translate.h"
#include "prefs/CommaText.h"
#include "prefs/EConvertError.h"

namespace kavel {

namespace {

using Lines = std::vector<std::string>;
using StoredCodeBlocks = std::map<std::string, std::string>;

const std::string GeneralSection = "GENERAL";
const std::string ProfilePrefix = "profile_";
const std::string DefaultProfile = "default";
const std::string IrfanView = "%PROGRAMFILES%\\IrfanView\\i_view32.exe";

// One table row: the key in the file, the member it fills, and the value the member gets when the
// key is missing or, for bool and int, does not parse. T also selects the readAs and writeAs
// overloads.
template <class T>
struct Setting {
    const char* name;
    T TPreferences::*member;
    T fallback;
};

// T is deduced from the member alone. The fallback is kept out of deduction so that a literal such
// as "_th" converts to std::string instead of clashing with the member's type.
template <class T>
Setting<T> key(const char* name, T TPreferences::*member, std::type_identity_t<T> fallback) {
    return {name, member, std::move(fallback)};
}

// A code block lives in the file in comma-text form. Its fallback is stored
// text too, so a built-in block is written in exactly the form given here.
struct CodeBlock {
    const char* name;
    Lines TPreferences::*member;
    std::string storedFallback;
};

// Joins several lambdas into one visitor for std::visit. A lambda that names its type wins over
// one taking const auto&, so the generic one serves as the case for all remaining types.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Spelled out for compilers without deduction from aggregate initialisation (clang 14).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

using GeneralSetting = std::variant<Setting<std::string>, Setting<bool>, Setting<int>>;
using ProfileSetting = std::variant<CodeBlock, Setting<std::string>, Setting<bool>>;

// Every general key in the order in which the section is written.
const std::vector<GeneralSetting>& generalSettings() {
    using P = TPreferences;
    // Built once, on the first call. The order only shows for keys the section does not hold yet:
    // writeString appends those, but leaves a key that is already there in its place.
    static const std::vector<GeneralSetting> settings = {
        key("Language", &P::Language, ""),
        key("ImageNamesInSlideNames", &P::ImageNamesInSlideNames, false),
        key("ConvertSpacesWhenTyping", &P::ConvertSpacesWhenTyping, true),
        key("UseRotLProgramme", &P::UseRotLProgramme, false),
        key("UseRotRProgramme", &P::UseRotRProgramme, false),
        key("CommentsToOriginal", &P::CommentsToOriginal, false),
        key("ExifToThumbs", &P::ExifToThumbs, true),
        key("ExifToOriginals", &P::ExifToOriginals, true),
        key("LowerCaseSaving", &P::LowerCaseSaving, true),
        key("IgnoreInactive", &P::IgnoreInactive, true),
        key("OriginalQuality", &P::OriginalQuality, 1),
        key("ThumbsQuality", &P::ThumbsQuality, 1),
        key("OriginalAlgorithm", &P::OriginalAlgorithm, "Lanczos3"),
        key("ThumbsAlgorithm", &P::ThumbsAlgorithm, "Lanczos3"),
        key("OrigConstrHeight", &P::OrigConstrHeight, 600),
        key("OrigConstrHeightFlag", &P::OrigConstrHeightFlag, false),
        key("OrigConstrWidth", &P::OrigConstrWidth, 800),
        key("OrigConstrWidthFlag", &P::OrigConstrWidthFlag, true),
        key("ImgFixSize", &P::ImgFixSize, false),
        key("ImgFixSizeColour", &P::ImgFixSizeColour, "#000000"),
        key("ThumbConstrHeight", &P::ThumbConstrHeight, 100),
        key("ThumbConstrHeightFlag", &P::ThumbConstrHeightFlag, false),
        key("ThumbConstrWidth", &P::ThumbConstrWidth, 150),
        key("ThumbConstrWidthFlag", &P::ThumbConstrWidthFlag, true),
        key("ThumbFixSize", &P::ThumbFixSize, false),
        key("ThumbFixSizeColour", &P::ThumbFixSizeColour, "#000000"),
        key("UseSuffix", &P::UseSuffix, true),
        key("Suffix", &P::Suffix, "_th"),
        key("MidNum", &P::MidNum, 1),
        key("AskMemSave", &P::AskMemSave, true),
        key("LastDir", &P::LastDir, ""),
        key("CreateDir", &P::CreateDir, true),
        key("DirectoryName", &P::DirectoryName, "gallery"),
        key("CreateIndex", &P::CreateIndex, true),
        key("IncrementalSave", &P::IncrementalSave, false),
        key("ProfileName", &P::ProfileName, DefaultProfile),
        key("ResampleCommand", &P::ResampleCommand, IrfanView),
        key("RotateLeftCommand", &P::RotateLeftCommand, IrfanView),
        key("RotateRightCommand", &P::RotateRightCommand, IrfanView),
        // The Windows viewer can never run here; the desktop's own opener can.
        key("ViewCommand", &P::ViewCommand, "xdg-open"),
        key("ResampleParam", &P::ResampleParam,
            R"("$$NAME$$" /resize=($$WIDTH$$,$$HEIGHT$$) /resample /convert="$$NAME$$")"),
        key("RotateLeftParam", &P::RotateLeftParam, R"("$$NAME$$" /rotate_l /convert="$$NAME$$")"),
        key("RotateRightParam", &P::RotateRightParam, R"("$$NAME$$" /rotate_r /convert="$$NAME$$")"),
        key("ViewParam", &P::ViewParam, R"("$$NAME$$")"),
        key("HonourOrientation", &P::HonourOrientation, false),
        key("JPEGQuality", &P::JPEGQuality, 85),
        key("RemoveLocation", &P::RemoveLocation, false),
    };
    return settings;
}

// The image code of the start-up defaults gives every thumbnail an id; the
// one a newly selected profile starts with does not.
const std::string ImageLinkWithId =
    R"~(<a href="$$URLNAME$$"><img id="image_$$IMGNUMBER$$" src="$$TH_URLNAME$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="Thumb for $$NAME$$ ($$SIZE$$ KB)"></a>)~";
const std::string ImageLink =
    R"~(<a href="$$URLNAME$$"><img src="$$TH_URLNAME$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="Thumb for $$NAME$$ ($$SIZE$$ KB)"></a>)~";
// Differs from ImageLinkWithId only in its link target, which is $$URLSLIDENAME$$ here and
// $$URLNAME$$ there.
const std::string SlideLinkWithId =
    R"~(<a href="$$URLSLIDENAME$$"><img id="image_$$IMGNUMBER$$" src="$$TH_URLNAME$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="Thumb for $$NAME$$ ($$SIZE$$ KB)"></a>)~";

// The page names its encoding itself, so a server that sends none still
// shows non-ASCII names right; http-equiv is the form HTML 4.01 knows.
Lines defaultHeader() {
    return {
        R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01//EN" )",
        R"("http://www.w3.org/TR/html4/strict.dtd">)",
        R"(<html lang="en">)",
        "<head>",
        R"(<meta http-equiv="Content-Type" content="text/html; charset=utf-8">)",
        "<title>Image Gallery</title>",
        R"(<style type="text/css"> <!--)",
        " p.images { text-align: center }",
        " p.images img { margin: 1em 2em }",
        " p.images a img { border: 2px solid blue; padding : ",
        "2px }",
        "--> </style>",
        "</head>",
        "",
        "<body>",
        R"(<p class="images">)",
    };
}

// The table opens its first row here; each image is a cell of it.
Lines tableHeader() {
    Lines header = defaultHeader();
    // The indexes count from 0 in the lines of defaultHeader(): 7 to 9 hold the p.images styles
    // and 15 the opening p tag. Adding or removing a line there shifts them, and the wrong lines
    // would then be replaced here.
    header[7] = " table.images { margin: auto }";
    header[8] = " table.images img { margin: 1em 2em }";
    header[9] = " table.images a img { border: 2px solid blue; padding : ";
    header[15] = R"(<table class="images" summary="Thumbnails">)";
    header.push_back("<tr>");
    return header;
}

// A page for today's screens: a grid that fills any width with as many
// columns as fit, a light and a dark look, and a caption under each thumbnail.
// Every size is given, so nothing moves while the thumbnails load.
Lines responsiveHeader() {
    // Literals with no comma between them join into a single line of the page. The long style
    // rules rely on this, so a comma added inside one would split it into two lines.
    return {
        "<!DOCTYPE html>",
        R"(<html lang="en">)",
        "<head>",
        R"(<meta charset="utf-8">)",
        R"(<meta name="viewport" content="width=device-width, initial-scale=1">)",
        "<title>Image Gallery</title>",
        "<style>",
        " :root { color-scheme: light dark; --page: #f4f4f2; --text: #1d1d1f; --quiet: #55575c; --card: #ffffff;"
        " --edge: #d9d9d6; --frame: #e6e6e3; --focus: #0b57d0; }",
        " @media (prefers-color-scheme: dark) { :root { --page: #1e1f22; --text: #e8e8e8; --quiet: #a8abb1;"
        " --card: #2b2d31; --edge: #3a3c41; --frame: #17181a; --focus: #9ecbff; } }",
        " body { margin: 0; background: var(--page); color: var(--text);"
        " font: 15px/1.45 system-ui, \"DejaVu Sans\", Arial, sans-serif; }",
        " h1 { font-size: 1.3em; font-weight: 600; margin: 0; padding: 0.9em 12px 0.6em; }",
        " main { display: grid; gap: 12px; padding: 0 12px 24px; align-items: start;"
        " grid-template-columns: repeat(auto-fill, minmax(min(150px, calc(50% - 6px)), 1fr)); }",
        " figure { margin: 0; background: var(--card); border: 1px solid var(--edge); border-radius: 6px;"
        " overflow: hidden; }",
        " figure a { display: block; }",
        " figure a:focus-visible { outline: 3px solid var(--focus); outline-offset: -3px; }",
        // Upright and landscape thumbnails share one frame, so the rows stay even.
        " figure img { display: block; width: 100%; height: auto; aspect-ratio: 3 / 2; object-fit: contain;"
        " background: var(--frame); }",
        " figcaption { padding: 6px 8px 8px; font-size: 0.85em; color: var(--quiet); overflow-wrap: anywhere; }",
        " figcaption div:empty { display: none; }",
        " figcaption .comment { color: var(--text); }",
        "</style>",
        "</head>",
        "<body>",
        "<h1>Image Gallery</h1>",
        "<main>",
    };
}

// The figure's id is the place a slide leads back to.
const std::string ResponsiveImageCode =
    R"~(<figure id="image_$$IMGNUMBER$$"><a href="$$URLSLIDENAME$$"><img src="$$TH_URLNAME$$" srcset="$$TH_SRCSET$$" width="$$TH_WIDTH$$" height="$$TH_HEIGHT$$" alt="$$ALTTEXT$$" loading="$$TH_LOADING$$"></a>)~"
    R"~(<figcaption><div class="comment">$$COMMENT_STRIPHTML_ENCODED$$</div><div class="date">$$SHOTDATE$$</div><div class="camera">$$CAMERA$$</div><div class="exposure">$$EXPOSURE$$</div></figcaption></figure>)~";

// The two cases differ only in the fallback of HTMLImg. StartUp serves the first read in the
// constructor; Switch serves each later read, and also writing, where the fallbacks play no part.
enum class ProfileDefaults { StartUp, Switch };

// Every profile key in the order in which a profile section is written.
std::vector<ProfileSetting> profileSettings(ProfileDefaults defaults) {
    using P = TPreferences;
    const std::string& imageCode = defaults == ProfileDefaults::StartUp ? ImageLinkWithId : ImageLink;
    return {
        CodeBlock{"HTMLPre", &P::HTMLPre, EncodeCommaText(defaultHeader())},
        CodeBlock{"HTMLImg", &P::HTMLImg, EncodeCommaText({imageCode})},
        CodeBlock{"HTMLMid", &P::HTMLMid, ""},
        CodeBlock{"HTMLAfter", &P::HTMLAfter, R"("</p>","</body>","</html>")"},
        key("SlideshowFirstSlide", &P::SlideshowFirstSlide, R"(<a href="$$FIRST_URLSLIDENAME$$">First</a>)"),
        key("SlideshowLastSlide", &P::SlideshowLastSlide, R"(<a href="$$LAST_URLSLIDENAME$$">Last</a>)"),
        key("SlideshowPrevFirst", &P::SlideshowPrevFirst, "Previous"),
        key("SlideshowNextLast", &P::SlideshowNextLast, "Next"),
        key("SlideshowImg", &P::SlideshowImg,
            R"(<img src="$$URLNAME$$" width="$$WIDTH$$" height="$$HEIGHT$$" alt="$$COMMENT_STRIPHTML_ENCODED$$">)"),
        key("SlideshowNext", &P::SlideshowNext, R"(<a href="$$NEXT_URLSLIDENAME$$">Next</a>)"),
        key("SlideshowPrev", &P::SlideshowPrev, R"(<a href="$$PREV_URLSLIDENAME$$">Previous</a>)"),
        key("Slideshow", &P::Slideshow, false),
        key("SlideshowTemplate", &P::SlideshowTemplate, ProgramDirectory() + "help/slideshow_example.html"),
        key("SlidePrefix", &P::SlidePrefix, "slide"),
        key("IndexFileName", &P::IndexFileName, "index.html"),
        key("DoubleSizeThumbs", &P::DoubleSizeThumbs, false),
    };
}

// The text is already in the form the file holds: comma text for code blocks, "1" for a switch
// that is on. It goes to writeString unchanged.
struct StoredValue {
    const char* key;
    std::string text;
};

struct BuiltInProfile {
    std::string section;
    std::vector<StoredValue> values;
};

// Written at start-up whenever their sections are missing, so deleting them
// lasts only until the next start.
std::vector<BuiltInProfile> builtInProfiles() {
    // Each profile lists just the keys it sets itself; when it is selected, the rest come from the
    // fallbacks in profileSettings. So slideshowlinked gives only HTMLImg and gets the default
    // header and footer. In the table profile the parts must fit together: the header opens the
    // first row, HTMLMid closes one row and opens the next, and HTMLAfter closes the last.
    return {
        {ProfilePrefix + "table",
         {{"HTMLPre", EncodeCommaText(tableHeader())},
          {"HTMLImg", EncodeCommaText({"<td>" + ImageLinkWithId + "</td>"})},
          {"HTMLMid", R"("</tr>","<tr>")"},
          {"HTMLAfter", R"("</tr>","</table>","</body>","</html>")"}}},
        {ProfilePrefix + "slideshowlinked", {{"HTMLImg", EncodeCommaText({SlideLinkWithId})}}},
        {ProfilePrefix + "responsive",
         {{"HTMLPre", EncodeCommaText(responsiveHeader())},
          {"HTMLImg", EncodeCommaText({ResponsiveImageCode})},
          {"HTMLAfter", R"("</main>","</body>","</html>")"},
          {"SlideshowImg",
           R"(<img src="$$URLNAME$$" width="$$WIDTH$$" height="$$HEIGHT$$" alt="$$ALTTEXT$$">)"},
          {"Slideshow", "1"},
          {"SlideshowTemplate", ProgramDirectory() + "help/slideshow_responsive.html"},
          {"DoubleSizeThumbs", "1"}}},
    };
}

// The type of the fallback picks among the three overloads, which lets the visitors in readGeneral
// and readProfile treat all plain settings with one lambda.
std::string readAs(const IniFile& ini, const std::string& section, const char* name, const std::string& fallback) {
    return ini.readString(section, name, fallback);
}
bool readAs(const IniFile& ini, const std::string& section, const char* name, bool fallback) {
    return ini.readBool(section, name, fallback);
}
int readAs(const IniFile& ini, const std::string& section, const char* name, int fallback) {
    return ini.readInteger(section, name, fallback);
}

// The type of the value picks the overload. Pass a std::string for text: a bare string literal
// would convert to bool first and be stored as "1".
void writeAs(IniFile& ini, const std::string& section, const char* name, const std::string& value) {
    ini.writeString(section, name, value);
}
void writeAs(IniFile& ini, const std::string& section, const char* name, bool value) {
    ini.writeBool(section, name, value);
}
void writeAs(IniFile& ini, const std::string& section, const char* name, int value) {
    ini.writeInteger(section, name, value);
}

// Assigns every general member, from the file or from its fallback, so whatever the members held
// before is gone. ProfileName is among them, which is why this must run before readProfile.
void readGeneral(TPreferences& prefs, const IniFile& ini) {
    for (const auto& setting : generalSettings()) {
        std::visit([&](const auto& s) { prefs.*s.member = readAs(ini, GeneralSection, s.name, s.fallback); },
                   setting);
    }
}

void writeGeneral(const TPreferences& prefs, IniFile& ini) {
    for (const auto& setting : generalSettings()) {
        std::visit(Overloaded{[&](const Setting<std::string>& s) {
                                  // Language is written only once one has been chosen.
                                  const std::string& value = prefs.*s.member;
                                  if (s.member == &TPreferences::Language && value.empty()) return;
                                  writeAs(ini, GeneralSection, s.name, value);
                              },
                              [&](const Setting<bool>& s) {
                                  // An addition that was never switched on leaves the file as it was.
                                  if (s.member == &TPreferences::RemoveLocation && !prefs.RemoveLocation &&
                                      !ini.readValue(GeneralSection, s.name))
                                      return;
                                  // RemoveLocation gets here when it is on or already has a line
                                  // in the file. Switching it off again therefore writes "0" over
                                  // the earlier "1" instead of leaving the old value to be read at
                                  // the next start.
                                  writeAs(ini, GeneralSection, s.name, prefs.*s.member);
                              },
                              [&](const auto& s) { writeAs(ini, GeneralSection, s.name, prefs.*s.member); }},
                   setting);
    }
}

// Follows ProfileName at the moment of the call. Whoever changes ProfileName between writeProfile
// and readProfile decides by that order which section each of them uses.
std::string profileSection(const TPreferences& prefs) { return ProfilePrefix + prefs.ProfileName; }

// An empty text counts as blank too, since all_of holds for an empty range.
bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void readProfile(TPreferences& prefs, const IniFile& ini, ProfileDefaults defaults, StoredCodeBlocks& stored) {
    const std::string section = profileSection(prefs);
    // Empties the record of the profile read before; its texts belong to another section and must
    // not be compared with the new blocks.
    stored.clear();
    for (const auto& setting : profileSettings(defaults)) {
        std::visit(Overloaded{[&](const CodeBlock& block) {
                                  std::string text = ini.readString(section, block.name, block.storedFallback);
                                  prefs.*block.member = DecodeCommaText(text);
                                  // The text is moved away only after it has been decoded. A
                                  // fallback is recorded just like a text from the file, so a
                                  // built-in block also keeps its given form when it is first
                                  // written.
                                  stored[block.name] = std::move(text);
                              },
                              [&](const auto& s) { prefs.*s.member = readAs(ini, section, s.name, s.fallback); }},
                   setting);
    }
    // Both name files that a save run writes; a blank name would give nameless files.
    if (isBlank(prefs.SlidePrefix)) prefs.SlidePrefix = "slide";
    if (isBlank(prefs.IndexFileName)) prefs.IndexFileName = "index.html";
}

// A code block that still decodes to what was read is written back in the
// form it was read in, so built-in and hand-edited blocks keep their layout.
void writeProfile(const TPreferences& prefs, IniFile& ini, const StoredCodeBlocks& stored) {
    const std::string section = profileSection(prefs);
    // Only names and members are used from this table, so the choice of defaults has no effect on
    // what is written.
    for (const auto& setting : profileSettings(ProfileDefaults::Switch)) {
        std::visit(Overloaded{[&](const CodeBlock& block) {
                                  const Lines& lines = prefs.*block.member;
                                  const auto text = stored.find(block.name);
                                  // Compares decoded lines, not texts. A hand-edited value a b
                                  // decodes to the lines a and b; encoding them anew would give
                                  // a,b, but as long as the lines are the same, a b is written
                                  // back. Once a line changes, the whole block takes the encoder's
                                  // form.
                                  const bool unchanged =
                                      text != stored.end() && DecodeCommaText(text->second) == lines;
                                  ini.writeString(section, block.name,
                                                  unchanged ? text->second : EncodeCommaText(lines));
                              },
                              [&](const auto& s) { writeAs(ini, section, s.name, prefs.*s.member); }},
                   setting);
    }
}

void addMissingBuiltInProfiles(IniFile& ini) {
    for (const auto& profile : builtInProfiles()) {
        // A section that exists is left alone, even if it holds a single key. This keeps the
        // user's edits, and keys missing there are filled from the general profile fallbacks, not
        // from the built-in values.
        if (ini.sectionExists(profile.section)) continue;
        for (const auto& value : profile.values) ini.writeString(profile.section, value.key, value.text);
    }
}

void reportToStandardError(const std::string& message) { std::cerr << "kavel: " << message << std::endl; }

// The cast is needed because isxdigit is undefined for negative values, which a plain char can
// have for non-ASCII bytes.
bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

unsigned hexPair(std::string_view pair) {
    // Both characters are checked beforehand because from_chars stops quietly at the first bad
    // one: "1G" would pass as 1. The pair must hold two characters, which HexToColour ensures by
    // its length check.
    if (!isHexDigit(pair[0]) || !isHexDigit(pair[1]))
        throw EConvertError("'" + std::string(pair) + "' is not a valid integer value");
    unsigned value = 0;
    std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
    return value;
}

}  // namespace

TPreferences::TPreferences(const std::string& fileName, FailureReport reportFailure)
    : IniFileName(fileName.empty() ? DefaultIniFileName() : fileName),
      reportFailure_(reportFailure ? std::move(reportFailure) : reportToStandardError) {
    // A failed read does not stop construction. ini_ then holds nothing from the file, and the
    // reads below give every member its fallback.
    loadFile();
    readGeneral(*this, ini_);
    readProfile(*this, ini_, ProfileDefaults::StartUp, storedCodeBlocks_);
    addMissingBuiltInProfiles(ini_);
    // Stores every missing key of the current profile and so rewrites the file at every start.
    SelectProfile(ProfileName);
}

TPreferences::~TPreferences() {
    // Leaves before anything is written, so changes made to the members since the last save do not
    // reach the file.
    if (CommandLineOverride) return;
    // This is the one place where general settings go into ini_, so a change to them lasts only if
    // the destructor gets this far. It must come before SelectProfile, which writes just the
    // profile's keys but saves the whole of ini_.
    writeGeneral(*this, ini_);
    SelectProfile(ProfileName);
}

void TPreferences::SelectProfile(const std::string& name) {
    // Runs while ProfileName still names the old profile. After the assignment below, the old
    // settings would go into the section of the new one.
    writeProfile(*this, ini_, storedCodeBlocks_);
    // The constructor and the destructor pass ProfileName itself. The assignment then changes
    // nothing, and the call amounts to writing, rereading and saving the current profile.
    ProfileName = name;
    // A name without a section gets the fallbacks for every key. Its section comes into being only
    // at the next writeProfile, so until then the name is not in ProfileNames.
    readProfile(*this, ini_, ProfileDefaults::Switch, storedCodeBlocks_);
    saveFile();
    // Stays last because it clears ProfileNames, and name may refer to an element of that list.
    RefreshProfileList();
}

void TPreferences::RefreshProfileList() {
    ProfileNames.clear();
    for (const auto& section : ini_.sections()) {
        // The section "profile_table" is listed as "table", in file order; the general section and
        // any others without the prefix are passed over.
        if (section.starts_with(ProfilePrefix)) ProfileNames.push_back(section.substr(ProfilePrefix.size()));
    }
    // The list thus holds at least one name, even when the file has no profile section.
    if (ProfileNames.empty()) ProfileNames.push_back(DefaultProfile);
}

void TPreferences::RemoveProfile(const std::string& name) {
    // The default profile cannot be removed, since the steps below switch to it.
    if (name == DefaultProfile) return;
    ProfileName = DefaultProfile;
    ini_.eraseSection(ProfilePrefix + name);
    RefreshProfileList();
    // There is no writeProfile before this read. The members still hold the settings of the
    // profile used until now while ProfileName already says default, so a write would put them
    // into the default section.
    readProfile(*this, ini_, ProfileDefaults::Switch, storedCodeBlocks_);
    saveFile();
}

void TPreferences::SetLanguage(const std::string& code) { Language = code; }

void TPreferences::loadFile() {
    try {
        // A missing file does not count as a failure: load returns an empty IniFile, saving stays
        // on, and all settings start from their fallbacks.
        ini_ = IniFile::load(IniFileName);
    } catch (const std::system_error& error) {
        // Saving over a file we could not read would throw its contents away.
        fileUnreadable_ = true;
        reportOnce(Translate("cannot read preferences file") + " " + IniFileName + ": " + error.code().message() +
                   "; " + Translate("settings are not saved"));
    }
}

void TPreferences::saveFile() {
    // Profiles can still be switched after a failed load, but the changes stay in memory.
    if (fileUnreadable_) return;
    try {
        ini_.save(IniFileName);
    } catch (const std::system_error& error) {
        // The error ends here, which also keeps it from leaving the destructor. ini_ is unchanged
        // by a failed save, so the next save tries again with everything it holds.
        reportOnce(Translate("cannot write preferences file") + " " + IniFileName + ": " + error.code().message());
    }
}

void TPreferences::reportOnce(const std::string& message) {
    if (failureReported_) return;
    // Reading and writing share this flag, so the user hears of the first failure only and not of
    // one at every profile switch. It is set before the call, so a report that leads to another
    // failing save does not repeat itself.
    failureReported_ = true;
    reportFailure_(message);
}

// Takes the first of the variables that is set and not empty, in this order. With only
// HOME=/home/u set, the result is /home/u/Kavel.ini; with none set, the file lies in the root
// directory.
std::string DefaultIniFileName() {
    for (const char* variable : {"APPDATA", "USERPROFILE", "HOME", "WINDIR"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return std::string(value) + "/Kavel.ini";
    }
    return "/Kavel.ini";
}

// Red goes into the lowest byte and blue into the third, the reverse of how the digits read.
// "#FF8000" gives 255 + 256 * 128 + 65536 * 0 = 33023. The "#" may be left out.
Colour HexToColour(const std::string& text) {
    std::string_view digits = text;
    if (digits.starts_with('#')) digits.remove_prefix(1);
    // A wrong length gives 0, which is black, without an error: "#FFF" ends here. Six characters
    // that are not all hex digits throw EConvertError instead.
    if (digits.size() != 6) return 0;
    const unsigned red = hexPair(digits.substr(0, 2));
    const unsigned green = hexPair(digits.substr(2, 2));
    const unsigned blue = hexPair(digits.substr(4, 2));
    return red + 256 * green + 65536 * blue;
}

std::string ColourToHex(Colour colour) {
    // Room for six digits and the closing NUL. The masks keep each part at two digits, so the text
    // always fits.
    char text[7];
    // Takes the bytes from the lowest up, matching HexToColour: 33023 gives 255, 128 and 0, hence
    // "FF8000". No "#" is put in front, and bits above the third byte are dropped.
    std::snprintf(text, sizeof text, "%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return text;
}

}  // namespace kavel
