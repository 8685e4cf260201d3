/*
 * Provides the captions, the click handling and the summary label of the save options. The checked
 * states live in WorkingSettings: a click changes them there, and the label is built afresh from
 * them with the same captions as the menu.
 */
#include "gallery/SaveOptions.h"

#include "i18n/Translate.h"

namespace kavel {

std::string SaveOptionCaption(SaveOption option) {
    switch (option) {
        case SaveOption::OnlyOriginals: return Translate("Do not create &thumbs (modify originals only)");
        case SaveOption::OnlyThumbs: return Translate("Write thumbs and index file only (don't touch originals)");
        case SaveOption::Slideshow: break;
    }
    // Reached for the slide show, and for a value outside the enumeration, so a caption is
    // returned in each case.
    return Translate("Also create a slide sh&ow");
}

void ClickSaveOption(WorkingSettings& settings, TPreferences& preferences, SaveOption clicked) {
    switch (clicked) {
        case SaveOption::OnlyOriginals: settings.MenuOnlyOriginals = !settings.MenuOnlyOriginals; break;
        case SaveOption::OnlyThumbs: settings.MenuOnlyThumbs = !settings.MenuOnlyThumbs; break;
        case SaveOption::Slideshow:
            settings.MenuSlideshow = !settings.MenuSlideshow;
            preferences.Slideshow = settings.MenuSlideshow;
            break;
    }
    // Runs after the toggle, so only a click that checks the second exclusive entry needs
    // resolving: with OnlyThumbs checked, clicking OnlyOriginals makes both true, and OnlyThumbs
    // is then cleared.
    if (settings.MenuOnlyOriginals && settings.MenuOnlyThumbs) {
        if (clicked == SaveOption::OnlyOriginals) settings.MenuOnlyThumbs = false;
        else settings.MenuOnlyOriginals = false;
    }
}

std::string SaveOptionsLabel(const WorkingSettings& settings) {
    std::string label = Translate("Save options") + ": ";
    const auto add = [&label](bool checked, SaveOption option) {
        // Each caption brings its own three trailing spaces, so the label ends with them; with
        // nothing checked it ends after the colon and space.
        if (checked) label += SaveOptionCaption(option) + "   ";
    };
    add(settings.MenuSlideshow, SaveOption::Slideshow);
    add(settings.MenuOnlyOriginals, SaveOption::OnlyOriginals);
    add(settings.MenuOnlyThumbs, SaveOption::OnlyThumbs);
    return label;
}

}  // namespace kavel
