/*
 * Splits a comma-separated list of numbers into fields and turns selected ones into named texts.
 * The two exposure lists are driven by tables of SubValue rows, while the custom functions are
 * found by unpacking each number into a function and a setting. Both paths end in subValueLine,
 * which records the tag and returns its line in one step, so the tag list and the returned text
 * stay in agreement.
 */
#include "metadata/CanonSubValues.h"

#include <span>
#include <stdexcept>
#include <vector>

#include "metadata/TImageInfo.h"
#include "metadata/ValueText.h"

namespace kavel {

namespace {

// A sub-value of a list. A decoded one at index i shows list field i + 1
// through its map; a plain one at index i shows list field i as it is
// (fields counted from 1).
struct SubValue {
    int index;
    const char* name;
    const char* valueMap;  // null for a plain sub-value
};

// The key 65535 is the unsigned 16-bit form of -1, so the three keys stand for -1, 0 and 1.
constexpr const char* kLowNormalHigh = "65535:Low,0:Normal,1:High";

// The rows are visited from top to bottom, which fixes the order of both the tags and the lines.
// Indexes may have gaps, and fields without a row are passed over. Two rows are named "Focus Mode"
// (7 and 32), so one list can yield that name twice.
constexpr SubValue kExposureInfo1[] = {
    {1, "Macro mode", "1:Macro,2:Normal"},
    {2, "Self Timer", nullptr},
    {3, "Compression Rate", "0:SuperFine,1:Fine,2:Normal,3:Basic,5:SuperFine"},
    {4, "Flash Mode", "0:Not fired,1:Auto,2:On,3:Red-eye,4:Slow sync,5:Auto+red-eye,6:On+red eye,16:External flash"},
    {5, "Drive Mode", "0:Single,1:Continuous"},
    {7, "Focus Mode", "0:One-Shot,1:AI Servo,2:AI Focus,3:MF,4:Single,5:Continuous,6:MF"},
    {10, "Image Size", "0:Large,1:Medium,2:Small,4:5MPixel,5:2 MPixel,6:1.5 MPixel"},
    {11, "Easy Shoot",
     "0:Full Auto,1:Manual,2:Landscape,3:Fast Shutter,4:Slow Shutter,5:Night,6:B&W,7:Sepia,8:Portrait,9:Sports,"
     "10:Macro/Close-Up,11:Pan Focus"},
    {13, "Contrast", kLowNormalHigh},
    {14, "Saturation", kLowNormalHigh},
    {15, "Sharpness", kLowNormalHigh},
    {16, "CCD ISO", "0:Not used,15:auto,16:50,17:100,18:200,19:400"},
    {17, "Metering Mode", "0:Default,1:Spot,2:Average,3:Evaluative,4:Partial,5:Center-weighted"},
    {19, "AF Point", "12288:None (MF),12289:Auto-selected,12290:Right,12291:Center,12292:Left"},
    {20, "Exposure Mode", "0:Easy shooting,1:Program,2:Tv-priority,3:Av-priority,4:Manual,5:A-DEP"},
    {24, "Long focal", nullptr},
    {25, "Short focal", nullptr},
    {26, "Focal Units", nullptr},
    {29, "Flash Details", nullptr},
    {32, "Focus Mode", "0:Single,1:Continuous"},
};

// The flash bias map keys its negative steps by their unsigned 16-bit form: 65504 is 65536 - 32
// and reads -1 EV, just as 32 reads 1 EV.
constexpr SubValue kExposureInfo2[] = {
    {7, "White balance", "0:Auto,1:Sunny,2:Cloudy,3:Tungsten,4:Flourescent,5:Flash,6:Custom"},
    {9, "Sequence Number", nullptr},
    {11, "OpticalZoom Step", nullptr},
    {14, "AF point", nullptr},
    {15, "Flash bias",
     "65472:-2 EV,65484:-1.67 EV,65488:-1.50 EV,65492:-1.33 EV,65504:-1 EV,65516:-0.67 EV,65520:-0.50 EV,"
     "65524:-0.33 EV,0:0 EV,12:0.33 EV,16:0.50 EV,20:0.67 EV,32:1 EV,44:1.33 EV,48:1.50 EV,52:1.67 EV,64:2 EV"},
    {19, "Distance", nullptr},
};

// Holds no function number: a row's place in the array is the number less one, so a row that is
// moved or inserted renames the functions after it.
struct CustomFunction {
    const char* name;
    const char* valueMap;
};

// Functions 1 to 15.
constexpr CustomFunction kCustomFunctions[] = {
    {"Noise Reduction", "0: Off,1: On"},
    {"Shutter AE Lock Button", "0:AF/AE lock,1:AE lock/AF,2:AF/AF lock,3:AE+release/AE+AF"},
    {"Mirror Lockup", "0:Disable,1:Enable"},
    {"Exposure Level", "0:1/2 stop,1:1/3 stop"},
    {"AF Assist", "0:On (auto),1:Off"},
    {"AV Shutter Speed", "0:Automatic,1: 1/200 (fixed)"},
    {"AEB Sequence", "0:0, -, + / Enabled1: 0, -, + / Disabled,2: -, 0, + / Enabled,3: -, 0, + / Disabled"},
    {"Shutter Sync", "0:1st-curtain sync,1: 2nd-curtain sync"},
    {"Lens AF Button", "0:AF stop,1:Operate AF,2:Lock AE and start timer"},
    {"Fill Flash Reduction", "0:Enable,1:Disable"},
    {"Menu Return", "0:Top,1:Previous (volatile),2:Previous"},
    {"Set Button", "0:Not assigned,1:Change quality,2:Change ISO speed,3:Select parameters"},
    {"Sensor Cleaning", "0:Disable,1:Enable"},
    {"Superimposed Display", "0: On,1: Off"},
    {"Shutter Release w/o CF Card", "0:Enable,1:Disable"},
};

// Field `number` (from 1) of the list, trimmed; empty past its end.
std::string field(const std::vector<std::string>& fields, int number) {
    if (number < 1 || static_cast<std::size_t>(number) > fields.size()) return {};
    return TrimmedText(fields[static_cast<std::size_t>(number - 1)]);
}

// Gives an empty string and adds no tag when nothing is left after trimming, which is how a plain
// sub-value past the end of a short list drops out.
std::string subValueLine(TImageInfo& info, const std::string& name, const std::string& text) {
    const std::string trimmed = TrimmedText(text);
    if (trimmed.empty()) return {};
    info.AddMakerTag(name, trimmed, kAscii);
    return "\r\n" + name + " = " + trimmed;
}

std::string subValueLines(const std::string& text, TImageInfo& info, std::span<const SubValue> subValues) {
    const std::vector<std::string> fields = CommaFields(text);
    std::string lines;
    for (const SubValue& sub : subValues) {
        // "Macro mode" at index 1 has a map and looks up field 2 in it; "Sequence Number" at index
        // 9 has none and shows field 9 itself.
        const std::string value =
            sub.valueMap ? MapText(sub.valueMap, field(fields, sub.index + 1)) : field(fields, sub.index);
        lines += subValueLine(info, sub.name, value);
    }
    return lines;
}

}  // namespace

std::string CanonExposureInfo1(const std::string& text, TImageInfo& info) {
    return subValueLines(text, info, kExposureInfo1);
}

std::string CanonExposureInfo2(const std::string& text, TImageInfo& info) {
    return subValueLines(text, info, kExposureInfo2);
}

// The output follows the order of the input, not of the table, and a function that occurs twice is
// listed twice.
std::string CanonCustomFunctions(const std::string& text, TImageInfo& info) {
    const std::vector<std::string> fields = CommaFields(text);
    // The fields before the last one; the first holds the list's length in
    // bytes, which names no function.
    std::string lines;
    // Written as i + 1 < size() because size() - 1 would wrap around for an empty list.
    for (std::size_t i = 0; i + 1 < fields.size(); ++i) {
        std::int64_t value;
        try {
            value = ParseInteger(fields[i]);
        } catch (const std::invalid_argument&) {
            // A field that is not a number costs only itself; the rest of the list is still read.
            continue;
        }
        // The value 769 is 3 * 256 + 1: function 3, "Mirror Lockup", with setting 1, "Enable".
        const std::int64_t function = value / 256, setting = value % 256;
        // Keeps the array index below within its 15 rows. It also drops values below 256, which
        // give function 0, and negative ones, so a setting that gets past here lies between 0 and
        // 255.
        if (function < 1 || function > 15) continue;
        const CustomFunction& custom = kCustomFunctions[function - 1];
        lines += subValueLine(info, custom.name, MapText(custom.valueMap, std::to_string(setting)));
    }
    return lines;
}

}  // namespace kavel
