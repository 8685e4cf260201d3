/*
 * Applies a shift or a reset of shot dates to the chosen entries of the list and words the
 * messages around it. ApplyDateCorrection picks the entries and hands each one to a helper whose
 * yes-or-no result is summed into the number left out.
 */
#include "model/DateCorrection.h"

#include "i18n/FormatText.h"
#include "i18n/Translate.h"
#include "model/ThumbScrollBox.h"

namespace kavel {

namespace {

// Whether the entry was left out.
bool correct(TThumb& entry, bool resetMode, double bias) {
    // ShiftShotDate returning false marks the entry as left out. A reset returns false for every
    // entry, so its total stays 0.
    if (!resetMode) return !entry.ShiftShotDate(bias);
    entry.RestoreShotDate();
    return false;
}

}  // namespace

int ApplyDateCorrection(TThumbScrollBox& list, CorrectTimeResult result, bool resetMode, double bias) {
    int leftOut = 0;
    switch (result) {
        case CorrectTimeResult::Cancel: break;
        case CorrectTimeResult::Current:
            // Without a current entry nothing is changed and the result is 0.
            if (TThumb* entry = list.CurrentEntry()) leftOut += correct(*entry, resetMode, bias);
            break;
        case CorrectTimeResult::AllActive:
        case CorrectTimeResult::All: {
            const int count = list.Count();
            for (int i = 0; i < count; ++i) {
                TThumb& entry = list.Items(i);
                // Both choices share this walk; All skips the test for active entries.
                if (result == CorrectTimeResult::All || entry.Active()) leftOut += correct(entry, resetMode, bias);
            }
            break;
        }
    }
    return leftOut;
}

std::string LeftOutStatus(int leftOut) {
    return FormatText(Translate("Images without a readable shot date left out: %d"), {std::to_string(leftOut)});
}

std::string ResetQuestion(CorrectTimeResult result) {
    std::string first;
    switch (result) {
        // Returns at once, so that the closing question is not added to an empty text.
        case CorrectTimeResult::Cancel: return {};
        case CorrectTimeResult::Current:
            first = Translate("This will reset the CURRENT image to its original shot date/time.");
            break;
        case CorrectTimeResult::AllActive:
            first = Translate("This will reset ALL ACTIVE images to their original shot dates/times.");
            break;
        case CorrectTimeResult::All:
            first = Translate("This will reset ALL images (including inactive ones) to their original shot dates/times.");
            break;
    }
    return first + "\r\n\r\n" + Translate("Do you want to continue?");
}

}  // namespace kavel
