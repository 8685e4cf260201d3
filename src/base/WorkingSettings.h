#pragma once

#include <string>

#include "base/Colour.h"

namespace kavel {

// One size limit as the window shows it: a switch and the text of its field.
struct LimitSetting {
    bool Enabled = false;
    std::string Value;
};

// The control states that a scan and a save run read. The window binds its
// controls to these; the console front end and the tests set them directly.
// The initial values are the window's own, before start-up fills them in.
struct WorkingSettings {
    std::string Directory;

    LimitSetting ThumbWidth{true, "150"};
    LimitSetting ThumbHeight{false, "100"};
    LimitSetting OrigWidth{true, "800"};
    LimitSetting OrigHeight{false, "600"};

    bool ThumbFixSize = false;
    Colour ThumbFixSizeColour = 0;
    bool ImgFixSize = false;
    Colour ImgFixSizeColour = 0;
    // A fixed-size switch is offered only while both limits of its group are on.
    bool ThumbFixSizeOffered = false;
    bool ImgFixSizeOffered = false;

    bool MenuOnlyOriginals = false;  // do not create thumbnails
    bool MenuOnlyThumbs = false;     // do not touch the originals
    bool MenuSlideshow = false;      // also create a slide show

    bool IgnoreInactive = true;

    void UpdateFixSizeOffers() {
        ThumbFixSizeOffered = ThumbWidth.Enabled && ThumbHeight.Enabled;
        ImgFixSizeOffered = OrigWidth.Enabled && OrigHeight.Enabled;
    }
};

}  // namespace kavel
