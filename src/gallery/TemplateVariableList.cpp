/*
 * Builds the menu's variable names anew on each call. The names are only listed here; the
 * replacing is done by SubstituteEntryVariables, SubstituteIndexVariables and the slide code, so a
 * new variable has to be added there too.
 */
#include "gallery/TemplateVariableList.h"

namespace kavel {

std::vector<TemplateVariableGroup> TemplateVariableGroups() {
    // The prefixed names are a selection: marker lines accept "NEXT_" and "PREV_" before other
    // entry variables as well, "$$NEXT_NAME$$" for one.
    return {
        {"File names",
         {"$$NAME$$", "$$URLNAME$$", "$$PICTURENAME$$", "$$TH_NAME$$", "$$TH_URLNAME$$", "$$TH_SRCSET$$",
          "$$SLIDENAME$$", "$$URLSLIDENAME$$", "$$FOLDERNAME$$", "$$INDEXFILENAME$$", "$$URLINDEXFILENAME$$"}},
        {"Sizes", {"$$WIDTH$$", "$$HEIGHT$$", "$$TH_WIDTH$$", "$$TH_HEIGHT$$", "$$SIZE$$"}},
        {"Comment and captions",
         {"$$COMMENT$$", "$$COMMENT_STRIPHTML$$", "$$COMMENT_STRIPHTML_ENCODED$$", "$$COMMENT_KEEPHTML$$",
          "$$ALTTEXT$$", "$$SHOTDATE$$", "$$SHOTDATE_ISO$$", "$$CAMERA$$", "$$EXPOSURE$$"}},
        {"Counting", {"$$IMGNUMBER$$", "$$IMGCOUNT$$", "$$IMGNUMBER_LZ$$", "$$IMGCOUNT_LZ$$", "$$TH_LOADING$$"}},
        {"Other slides",
         {"$$PREV_URLSLIDENAME$$", "$$NEXT_URLSLIDENAME$$", "$$FIRST_URLSLIDENAME$$", "$$LAST_URLSLIDENAME$$",
          "$$PREV_TH_URLNAME$$", "$$NEXT_TH_URLNAME$$"}},
    };
}

}  // namespace kavel
