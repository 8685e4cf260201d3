#include "model/DateCorrection.h"

#include "i18n/Translate.h"
#include "model/ThumbScrollBox.h"

namespace kavel {

namespace {

void correct(TThumb& entry, bool resetMode, double bias) {
    if (resetMode)
        entry.RestoreShotDate();
    else
        entry.ShiftShotDate(bias);
}

}  // namespace

void ApplyDateCorrection(TThumbScrollBox& list, CorrectTimeResult result, bool resetMode, double bias) {
    switch (result) {
        case CorrectTimeResult::Cancel: return;
        case CorrectTimeResult::Current:
            if (TThumb* entry = list.CurrentEntry()) correct(*entry, resetMode, bias);
            return;
        case CorrectTimeResult::AllActive:
        case CorrectTimeResult::All: {
            const int count = list.Count();
            for (int i = 0; i < count; ++i) {
                TThumb& entry = list.Items(i);
                if (result == CorrectTimeResult::All || entry.Active()) correct(entry, resetMode, bias);
            }
            return;
        }
    }
}

std::string ResetQuestion(CorrectTimeResult result) {
    std::string first;
    switch (result) {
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
