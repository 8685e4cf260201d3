#pragma once

#include <string>
#include <string_view>

namespace kavel {

class TPreferences;
class TThumb;

// Fills in the variables "$$" + prefix + name + "$$" (matched without regard
// to letter case) of the HTML code written for one image entry: first the page
// variables FOLDERNAME, INDEXFILENAME and URLINDEXFILENAME (never prefixed),
// then the entry's names, sizes, what its Exif block says about the shot
// (SHOTDATE_ISO, SHOTDATE, CAMERA, EXPOSURE; empty where it says nothing),
// the alternative text ALTTEXT and the comment. The prefix ("", "NEXT_",
// "PREV_", "FIRST_" or "LAST_") says which variables of the text stand for
// this entry; the others stay as written.
//
// TH_SRCSET is the thumbnail's URL form, followed by " 1x, " and the
// double-size thumbnail's and " 2x" where one is written.
// Names are inserted HTML-encoded, their URL forms percent-encoded from the
// name itself; names are lower-cased first while LowerCaseSaving is on.
// COMMENT_KEEPHTML is the one value inserted raw.
std::string SubstituteEntryVariables(std::string_view text, const TThumb& entry, std::string_view prefix,
                                     const TPreferences& preferences);

// SubstituteEntryVariables, then the counters IMGCOUNT and IMGNUMBER and their
// three-digit forms IMGCOUNT_LZ and IMGNUMBER_LZ ("005"), written with the
// same prefix, and TH_LOADING, the value of an img element's loading
// attribute: "eager" for the first screenful of thumbnails, "lazy" after.
std::string SubstituteIndexVariables(std::string_view text, const TThumb& entry, int number, int count,
                                     std::string_view prefix, const TPreferences& preferences);

}  // namespace kavel
