#pragma once

#include <string>

namespace kavel {

class TThumbScrollBox;

// Which images a date correction applies to, as the dialog's options say;
// Cancel changes nothing.
enum class CorrectTimeResult { Cancel, Current, AllActive, All };

// Shifts the chosen images' Exif dates by bias days, or, in reset mode,
// brings them back to the bytes they had before their first shift. Each
// image's file is rewritten at once; an image without a readable shot date
// is left out of a shift, its file untouched. All and AllActive walk the
// whole list in order, hidden entries included; the first failing rewrite
// ends the walk with its error, and the images before it keep their changes.
// Returns how many chosen images a shift left out.
int ApplyDateCorrection(TThumbScrollBox& list, CorrectTimeResult result, bool resetMode, double bias);

// The status line after a shift that left images out.
std::string LeftOutStatus(int leftOut);

// The question asked before a reset of the chosen images (CR LF line breaks);
// empty for Cancel.
std::string ResetQuestion(CorrectTimeResult result);

}  // namespace kavel
