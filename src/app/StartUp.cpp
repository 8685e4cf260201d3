#include "app/StartUp.h"

#include "app/CommandLineOptions.h"
#include "app/EGetoptException.h"
#include "app/Getopt.h"
#include "base/LogMessage.h"
#include "prefs/EConvertError.h"
#include "prefs/Preferences.h"

namespace kavel {

namespace {

TGetopt makeParser(const std::vector<std::string>& arguments) {
    TGetopt parser(arguments, LetterOptions);
    for (const CommandLineOption& option : CommandLineOptionTable())
        if (option.Letter) parser.AddLongOption(option.Name, option.Letter);
    for (const CommandLineOption& option : CommandLineOptionTable())
        if (!option.Letter) parser.AddLongOption(option.Name, option.ArgumentKind);
    return parser;
}

// Letter options that change a setting mark the store as overridden after
// their effect; long-only options before it, so that --ini-file discards the
// old store unwritten and the new one starts clean.
void applyOption(const TGetopt& parser, OptionEffects& effects) {
    if (parser.IsLong) {
        const CommandLineOption* option = FindLongOption(parser.LongName);
        effects.session.Preferences->CommandLineOverride = true;
        option->Apply(effects, parser.Argument);
        return;
    }
    const CommandLineOption* option = FindLetterOption(parser.OptionLetter);
    option->Apply(effects, parser.Argument);
    if (parser.OptionLetter != 'q' && parser.OptionLetter != 'x')
        effects.session.Preferences->CommandLineOverride = true;
}

std::string optionNameOf(const TGetopt& parser) {
    if (!parser.LongName.empty()) return parser.LongName;
    return std::string(1, parser.OptionLetter);
}

// Reads options until none is left. False after an error, which has been shown.
bool readOptions(TGetopt& parser, OptionEffects& effects) {
    try {
        while (parser.NextOption()) {
            try {
                applyOption(parser, effects);
            } catch (const EConvertError& error) {
                effects.session.Ui.ShowError(std::string(error.what()) + "\r\noption: " + optionNameOf(parser));
                return false;
            }
            if (effects.HelpRequested || effects.VersionRequested) return true;
        }
    } catch (const EGetoptException& error) {
        effects.session.Ui.ShowError(std::string(error.what()) + "\r\noption: " + error.OptionText);
        return false;
    }
    return true;
}

void takeLimit(LimitSetting& setting, int value, bool storedSwitch, const std::optional<bool>& optionSwitch) {
    setting.Value = std::to_string(value);
    setting.Enabled = optionSwitch.value_or(storedSwitch);
}

// A colour that does not convert is reported; the colour shown stays black.
Colour shownColour(Session& session, const std::string& text) {
    try {
        return HexToColour(text);
    } catch (const EConvertError& error) {
        session.Ui.ShowError(error.what());
        return 0;
    }
}

// Copies the preferences into the working settings. Limit switches that an
// option set are left as they are.
void transferPreferences(Session& session, const OptionEffects& effects) {
    TPreferences& p = *session.Preferences;
    WorkingSettings& s = session.Settings;
    takeLimit(s.ThumbWidth, p.ThumbConstrWidth, p.ThumbConstrWidthFlag, effects.ThumbWidthEnabled);
    takeLimit(s.ThumbHeight, p.ThumbConstrHeight, p.ThumbConstrHeightFlag, effects.ThumbHeightEnabled);
    takeLimit(s.OrigWidth, p.OrigConstrWidth, p.OrigConstrWidthFlag, effects.OrigWidthEnabled);
    takeLimit(s.OrigHeight, p.OrigConstrHeight, p.OrigConstrHeightFlag, effects.OrigHeightEnabled);
    s.MenuSlideshow = p.Slideshow;
    s.IgnoreInactive = p.IgnoreInactive;
    if (!p.CommandLineOverride) s.ThumbFixSize = p.ThumbFixSize;
    // The switch is what a save run goes by; like a click on it, setting it
    // stores its state.
    p.ThumbFixSize = s.ThumbFixSize;
    s.ThumbFixSizeColour = shownColour(session, p.ThumbFixSizeColour);
    s.ImgFixSize = p.ImgFixSize;
    s.ImgFixSizeColour = shownColour(session, p.ImgFixSizeColour);
    s.UpdateFixSizeOffers();
}

}  // namespace

StartUpResult StartUp(Session& session, const std::vector<std::string>& arguments) {
    StartUpResult result;
    session.Flags = WindowFlags{};
    session.Process.ThumbsSaved = true;
    session.Settings.Directory = session.Preferences->LastDir;

    OptionEffects effects(session);
    TGetopt parser = makeParser(arguments);
    const bool optionsRead = readOptions(parser, effects);
    result.HelpRequested = effects.HelpRequested;
    result.VersionRequested = effects.VersionRequested;
    result.CommandLineError = !optionsRead;

    if (optionsRead && !result.HelpRequested && !result.VersionRequested) {
        if (!parser.NonOptions.empty()) {
            session.Settings.Directory = parser.NonOptions.front();
            session.Preferences->CommandLineOverride = true;
            result.BatchStart = true;
        } else {
            session.Flags.QuitWhenDone = false;
        }
        if (effects.SavePreferences) session.Preferences->CommandLineOverride = false;
        result.BatchSave = !effects.NoSave;
    }

    // A log belongs to a batch run only; otherwise it has just been created
    // or emptied.
    if (!result.BatchStart && effects.LogOpenedByOption) CloseActiveLog();
    if (TLogFileStream* log = ActiveLog()) log->Level = static_cast<std::uint8_t>(effects.LogLevel);

    result.ShowBatchHint = session.Preferences->CommandLineOverride;
    transferPreferences(session, effects);
    result.Minimise = effects.Minimized && result.BatchStart;
    return result;
}

}  // namespace kavel
