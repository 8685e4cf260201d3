/*
 * One table drives both the options and their help: each row joins the names, the number of
 * arguments and the help text to a function that applies the option. The lookups give a row or
 * null, and the row's function then works on an OptionEffects. It either changes the session at
 * once, in its preferences, flags or settings, or leaves a mark in OptionEffects for later, as for
 * the help request or the log level. Order matters: a later option overrides an earlier one for
 * the same value, while the first log opened stays.
 */
#include "app/CommandLineOptions.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <system_error>

#include "base/LogFileStream.h"
#include "base/LogMessage.h"
#include "prefs/StrToInt.h"
#include "i18n/FormatText.h"
#include "i18n/TextCase.h"
#include "i18n/Translate.h"
#include "imaging/FilterTable.h"

namespace kavel {

namespace {

// Looked up afresh at each use because --ini-file replaces the object; a reference kept from one
// option to the next could dangle.
TPreferences& prefs(OptionEffects& e) { return *e.session.Preferences; }

// The first log wins. The check comes before the stream is made, so a second --logfile does not
// empty the file it names; its warning goes to the open log at level 2.
void openLog(OptionEffects& e, const std::string& file, bool truncate, const std::string& ignoredWarning) {
    if (ActiveLog()) {
        LogMessage(ignoredWarning, 2);
        return;
    }
    // Only std::system_error becomes a message; other exceptions go on to the caller. The flag is
    // set last, so it stays untouched when opening fails.
    try {
        OpenActiveLog(std::make_unique<TLogFileStream>(file, truncate));
        e.LogOpenedByOption = true;
    } catch (const std::system_error& error) {
        // The run goes on without the option, but whoever relies on the log
        // must hear that there is none; a box would hold an unattended run up.
        std::cerr << "kavel: "
                  << FormatText(Translate("cannot open the log file %s (%s); the run goes on without a log"),
                                {file, error.code().message()})
                  << std::endl;
    }
}

// A number N > 0 becomes the limit; the switch follows N != 0.
void applyLimit(int& limit, std::optional<bool>& enabled, const std::string& argument) {
    // 640 sets the limit and switches it on; 0 switches it off but keeps the old number; -5 keeps
    // the old number and switches it on. The conversion comes first, so if it throws, neither
    // value has changed. An empty optional tells "no such option given" from "switched off".
    const int value = StrToInt(argument);
    if (value > 0) limit = value;
    enabled = value != 0;
}

// A number outside 0 to 2 is dropped without a message and the method stays as it was.
void applyMethod(int& method, const std::string& argument) {
    const int value = StrToInt(argument);
    if (value >= 0 && value <= 2) method = value;
}

// The filter's name as the table writes it, whatever the letter case typed.
void applyFilterName(std::string& algorithm, const std::string& argument) {
    // Both sides are lowered for the comparison only: "lanczos3" stores the table's own spelling.
    // A name that matches nothing leaves the setting alone, without a message.
    const std::string wanted = LowerCase(argument);
    for (const ResampleFilter& filter : FilterTable) {
        if (LowerCase(filter.name) == wanted) {
            algorithm = filter.name;
            return;
        }
    }
}

// The rows appear in the help in this order. Letter 0 means there is no short form, and a null
// argument name goes with an argument count of 0. Names and letters must be unique, since the
// lookups stop at the first match. The lookups hand out addresses of rows, which stay valid
// because the vector is const.
const std::vector<CommandLineOption> table = {
    {"output-directory", 'o', 1, "DIR", "write the gallery into DIR (relative to the image directory unless absolute)",
     [](OptionEffects& e, const std::string& a) {
         // Naming a directory also turns its creation on.
         prefs(e).DirectoryName = a;
         prefs(e).CreateDir = true;
     }},
    {"html-profile", 'h', 1, "NAME", "switch to the HTML profile NAME",
     [](OptionEffects& e, const std::string& a) { prefs(e).SelectProfile(a); }},
    {"prefix", 'p', 1, "TEXT", "put TEXT in front of thumbnail names",
     [](OptionEffects& e, const std::string& a) {
         // Prefix and suffix share one text field, and UseSuffix tells which side it goes on. Of
         // -p and -s the later one therefore replaces the other's text too.
         prefs(e).UseSuffix = false;
         prefs(e).Suffix = a;
     }},
    {"suffix", 's', 1, "TEXT", "append TEXT to thumbnail names",
     [](OptionEffects& e, const std::string& a) {
         prefs(e).UseSuffix = true;
         prefs(e).Suffix = a;
     }},
    {"quit", 'q', 0, nullptr, "quit when the batch run is done",
     [](OptionEffects& e, const std::string&) { e.session.Flags.QuitWhenDone = true; }},
    {"no-save", 'x', 0, nullptr, "scan the directory but do not save",
     [](OptionEffects& e, const std::string&) { e.NoSave = true; }},
    {"index", 0, 0, nullptr, "write the index page",
     [](OptionEffects& e, const std::string&) { prefs(e).CreateIndex = true; }},
    {"no-index", 0, 0, nullptr, "do not write the index page",
     [](OptionEffects& e, const std::string&) { prefs(e).CreateIndex = false; }},
    {"slideshow", 0, 0, nullptr, "write one slide page per image",
     [](OptionEffects& e, const std::string&) { prefs(e).Slideshow = true; }},
    {"no-slideshow", 0, 0, nullptr, "do not write slide pages",
     [](OptionEffects& e, const std::string&) { prefs(e).Slideshow = false; }},
    {"double-size-thumbs", 0, 0, nullptr, "also write double-size thumbnails for high-density screens",
     [](OptionEffects& e, const std::string&) { prefs(e).DoubleSizeThumbs = true; }},
    {"no-double-size-thumbs", 0, 0, nullptr, "write thumbnails at their size only",
     [](OptionEffects& e, const std::string&) { prefs(e).DoubleSizeThumbs = false; }},
    {"upright", 0, 0, nullptr, "show, turn and write each photo upright as its Exif orientation asks",
     [](OptionEffects& e, const std::string&) { prefs(e).HonourOrientation = true; }},
    {"no-upright", 0, 0, nullptr, "leave the Exif orientation aside, as the photos are stored",
     [](OptionEffects& e, const std::string&) { prefs(e).HonourOrientation = false; }},

    {"no-location", 0, 0, nullptr, "remove the GPS position from thumbnails and copies (the photos keep it)",
     [](OptionEffects& e, const std::string&) { prefs(e).RemoveLocation = true; }},
    {"incremental", 0, 0, nullptr, "only write what changed since the last run into the output directory",
     [](OptionEffects& e, const std::string&) { prefs(e).IncrementalSave = true; }},
    {"no-incremental", 0, 0, nullptr, "write every file, whatever the last run wrote",
     [](OptionEffects& e, const std::string&) { prefs(e).IncrementalSave = false; }},
    {"ini-file", 0, 1, "FILE", "use the preferences file FILE (options before this one are lost)",
     [](OptionEffects& e, const std::string& a) {
         // The old object is destroyed before the new one is built, so the two never exist
         // together; a plain assignment would build first. Only values kept in the preferences are
         // lost: what earlier options put into Flags, Settings or OptionEffects stays, -x for
         // example.
         e.session.Preferences.reset();
         e.session.Preferences = std::make_unique<TPreferences>(a);
     }},
    {"minimized", 0, 0, nullptr, "start minimised (batch runs only)",
     [](OptionEffects& e, const std::string&) { e.Minimized = true; }},
    {"no-create-output-dir", 0, 0, nullptr, "allow a logged batch run to overwrite the originals",
     [](OptionEffects& e, const std::string&) { e.session.Flags.NoCreateOutputDir = true; }},
    {"create-empty", 0, 0, nullptr, "save even when the list is empty",
     [](OptionEffects& e, const std::string&) { e.session.Flags.CreateEmpty = true; }},
    {"logfile", 0, 1, "FILE", "log to FILE, emptying it first",
     [](OptionEffects& e, const std::string& a) {
         openLog(e, a, true, Translate("Log file has already been specified. Ignoring option ") + "logfile " + a);
     }},
    {"logfile+", 0, 1, "FILE", "log to FILE, appending to it",
     [](OptionEffects& e, const std::string& a) {
         openLog(e, a, false, Translate("Log file has already been specified. Ignoring option") + " logfile+ " + a);
     }},
    {"loglevel", 0, 1, "0..4", "log threshold: 0 progress, 1 errors, 2 warnings (default), 3 hints, 4 details",
     [](OptionEffects& e, const std::string& a) {
         // The level is only noted here, so it may come before or after the log option; a number
         // outside 0 to 4 keeps the earlier level.
         const int level = StrToInt(a);
         if (level >= 0 && level <= 4) e.LogLevel = level;
     }},
    {"jpeg-quality", 0, 1, "N", "JPEG quality of new originals",
     [](OptionEffects& e, const std::string& a) { prefs(e).JPEGQuality = StrToInt(a); }},
    {"thumb-quality", 0, 1, "0..2", "thumbnail method: 0 poor, 1 resample, 2 external programme",
     [](OptionEffects& e, const std::string& a) { applyMethod(prefs(e).ThumbsQuality, a); }},
    {"orig-quality", 0, 1, "0..2", "method for originals: 0 poor, 1 resample, 2 external programme",
     [](OptionEffects& e, const std::string& a) { applyMethod(prefs(e).OriginalQuality, a); }},
    {"thumb-algorithm", 0, 1, "FILTER", "thumbnail filter: Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell",
     [](OptionEffects& e, const std::string& a) { applyFilterName(prefs(e).ThumbsAlgorithm, a); }},
    {"orig-algorithm", 0, 1, "FILTER", "filter for originals, the same names",
     [](OptionEffects& e, const std::string& a) { applyFilterName(prefs(e).OriginalAlgorithm, a); }},
    {"thumb-max-width", 0, 1, "N", "thumbnail width limit (0 switches it off)",
     [](OptionEffects& e, const std::string& a) { applyLimit(prefs(e).ThumbConstrWidth, e.ThumbWidthEnabled, a); }},
    {"thumb-max-height", 0, 1, "N", "thumbnail height limit (0 switches it off)",
     [](OptionEffects& e, const std::string& a) { applyLimit(prefs(e).ThumbConstrHeight, e.ThumbHeightEnabled, a); }},
    {"orig-max-width", 0, 1, "N", "width limit of new originals (0 switches it off)",
     [](OptionEffects& e, const std::string& a) { applyLimit(prefs(e).OrigConstrWidth, e.OrigWidthEnabled, a); }},
    {"orig-max-height", 0, 1, "N", "height limit of new originals (0 switches it off)",
     [](OptionEffects& e, const std::string& a) { applyLimit(prefs(e).OrigConstrHeight, e.OrigHeightEnabled, a); }},
    {"thumb-fixed-size", 0, 0, nullptr, "pad thumbnails to exactly the limits",
     [](OptionEffects& e, const std::string&) {
         // This switch lives in the preferences and in the session's settings, and both are set
         // together; the option for originals sets only the preference.
         prefs(e).ThumbFixSize = true;
         e.session.Settings.ThumbFixSize = true;
     }},
    {"thumb-fixed-size-colour", 0, 1, "RRGGBB", "pad thumbnails, with this colour",
     [](OptionEffects& e, const std::string& a) {
         prefs(e).ThumbFixSize = true;
         prefs(e).ThumbFixSizeColour = a;
         e.session.Settings.ThumbFixSize = true;
     }},
    {"orig-fixed-size", 0, 0, nullptr, "pad new originals to exactly the limits",
     [](OptionEffects& e, const std::string&) { prefs(e).ImgFixSize = true; }},
    {"orig-fixed-size-colour", 0, 1, "RRGGBB", "pad new originals, with this colour",
     [](OptionEffects& e, const std::string& a) {
         // Giving a colour turns the padding on as well; the text is stored as typed.
         prefs(e).ImgFixSize = true;
         prefs(e).ImgFixSizeColour = a;
     }},
    {"no-thumbs", 0, 0, nullptr, "do not create thumbnails",
     [](OptionEffects& e, const std::string&) { e.session.Settings.MenuOnlyOriginals = true; }},
    {"thumbs", 0, 0, nullptr, "create thumbnails",
     [](OptionEffects& e, const std::string&) { e.session.Settings.MenuOnlyOriginals = false; }},
    {"no-originals", 0, 0, nullptr, "do not touch the originals",
     [](OptionEffects& e, const std::string&) { e.session.Settings.MenuOnlyThumbs = true; }},
    {"originals", 0, 0, nullptr, "write new versions of the originals",
     [](OptionEffects& e, const std::string&) { e.session.Settings.MenuOnlyThumbs = false; }},
    {"convert-lowercase", 0, 0, nullptr, "write output file names in lower case",
     [](OptionEffects& e, const std::string&) { prefs(e).LowerCaseSaving = true; }},
    {"no-convert-lowercase", 0, 0, nullptr, "keep the letter case of output file names",
     [](OptionEffects& e, const std::string&) { prefs(e).LowerCaseSaving = false; }},
    {"save-preferences", 0, 0, nullptr, "write the preferences back at the end despite other options",
     [](OptionEffects& e, const std::string&) { e.SavePreferences = true; }},
    {"help", 0, 0, nullptr, "show this help and end",
     [](OptionEffects& e, const std::string&) { e.HelpRequested = true; }},
    {"version", 0, 0, nullptr, "show the version and end",
     [](OptionEffects& e, const std::string&) { e.VersionRequested = true; }},
};

}  // namespace

const std::vector<CommandLineOption>& CommandLineOptionTable() { return table; }

// The letter must not be NUL: rows without a short form hold 0, so it would find "index", the
// first of them.
const CommandLineOption* FindLetterOption(char letter) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [letter](const CommandLineOption& o) { return o.Letter == letter; });
    return it == table.end() ? nullptr : &*it;
}

// The name comes without its dashes and without any "=value". It must match in full and in letter
// case, which keeps "logfile" and "logfile+" apart.
const CommandLineOption* FindLongOption(const std::string& name) {
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&name](const CommandLineOption& o) { return name == o.Name; });
    return it == table.end() ? nullptr : &*it;
}

// Gives "-o, --output-directory DIR" for a row with all parts and "--index" for one with only a
// long name.
std::string OptionUsage(const CommandLineOption& option) {
    std::string usage = option.Letter ? std::string("-") + option.Letter + ", " : "";
    usage += std::string("--") + option.Name;
    if (option.ArgumentName) usage += std::string(" ") + option.ArgumentName;
    return usage;
}

namespace {

// A terminal's width, and the column the option descriptions start in.
constexpr std::size_t helpWidth = 80;
constexpr std::size_t helpTextColumn = 38;

// `text` broken at blanks into lines of at most helpWidth columns, its first
// line going on from `column`, the others indented to `indent`; a word too
// long for any line gets a line of its own.
std::string wrapped(const std::string& text, std::size_t column, std::size_t indent) {
    // Reading word by word turns any run of blanks or line breaks in the text into a single break
    // point.
    std::istringstream words(text);
    std::string lines;
    // Kept apart from the column because a line can be empty and yet start at column 38, after the
    // usage.
    bool lineEmpty = true;
    for (std::string word; words >> word;) {
        // The 1 is the blank before the word: from column 70 a word of 9 letters ends at 80 and
        // stays, one of 10 moves down. On an empty line the test is skipped, or an overlong word
        // would leave a blank line before it.
        if (!lineEmpty && column + 1 + word.size() > helpWidth) {
            lines += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        lineEmpty = false;
    }
    return lines + "\n";
}

}  // namespace

std::string CommandLineHelp() {
    std::string help =
        std::string("Usage: ") + CommandLineSynopsis + "\n" + wrapped(CommandLineDescription, 0, 0) + "\n";
    for (const CommandLineOption& option : table) {
        // Six blanks stand in for the two blanks and "-o, " of a row with a letter, so the long
        // names line up.
        std::string usage = std::string(option.Letter ? "  " : "      ") + OptionUsage(option);
        // At least one blank must follow the usage. "-o, --output-directory DIR" takes 28 columns
        // with its indent and is padded to 38; "--thumb-fixed-size-colour RRGGBB" already takes
        // 38, so it grows to 39 and its text starts one column late. The padded size is what
        // wrapped needs as its start column.
        usage.resize(std::max(usage.size() + 1, helpTextColumn), ' ');
        help += usage + wrapped(option.Help, usage.size(), helpTextColumn);
    }
    return help;
}

}  // namespace kavel
