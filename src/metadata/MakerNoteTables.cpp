/*
 * Holds the tag tables of ten maker-note layouts as constant rows and turns them into TTagEntry
 * vectors when a table is first asked for. A tag number means something only within its layout, so
 * the caller picks a MakerLayout and gets that one table from MakerTable. The maker-note walk in
 * TImageInfo then finds the row for each tag it reads and takes its caption, value map, formatter
 * or sub-value function from there. The value maps and formatters work on text that the walk has
 * already made from the bytes, not on the bytes themselves.
 */
#include "metadata/MakerNoteTables.h"

#include <string>

#include "metadata/CanonSubValues.h"
#include "metadata/TagRow.h"
#include "metadata/ValueText.h"

namespace kavel {

namespace {

// Nikon's colour modes are five-letter codes after the opening quote.
std::string nikonColorMode(const std::string& text) {
    // The walk hands over ASCII and UNDEFINED values in quotes, so the code starts at index 1:
    // "MODE1 with its quote in front gives MODE1 and then "Mode1 (sRGB)". The min keeps the start
    // within an empty text, where substr(1) would throw. A code that is not in the list is
    // returned as its five characters, without the quote.
    const std::string code = text.substr(std::min<std::size_t>(1, text.size()), 5);
    if (code == "MODE1") return "Mode1 (sRGB)";
    if (code == "MODE2") return "Mode 2 (Adobe RGB)";
    if (code == "MODE3") return "Mode 3 (sRGB): higher saturation";
    return code;
}

// Shortest and longest focal length, then the apertures at both ends.
std::string nikonLensInformation(const std::string& text) {
    // The value arrives as four fractions joined by commas, for example "240/10, 850/10, 35/10,
    // 45/10", which comes out as "24.0-85.0(mm)  F3.5-F4.5".
    const std::vector<std::string> fields = CommaFields(text);
    // Starting from zeros lets a value with fewer than four fields still give a complete text,
    // with 0.0 in the missing places. Fields after the fourth are ignored.
    double values[4] = {};
    for (std::size_t i = 0; i < 4 && i < fields.size(); ++i) values[i] = FractionValue(fields[i]);
    return FormatReal("%0.1f-", values[0]) + FormatReal("%0.1f(mm)  ", values[1]) + FormatReal("F%0.1f-", values[2]) +
           FormatReal("F%0.1f", values[3]);
}

// It is the caption that the maker-note walk compares with "SKIP", ignoring case, so a row that is
// to be hidden needs this caption whatever its name is. Such a tag appears neither in the trace
// nor in the list, whereas a tag without a row is still traced as "Unknown".
constexpr TagRowDetails skip() { return {.caption = "Skip"}; }

// A value map is a list of number:text pairs with commas between them, so a Quality of 3 stands
// for "VGA Fine". A text in a map can therefore not hold a comma of its own. The numbers are
// matched as decimal text, since that is what FormatValue makes of an integer.
constexpr TagRow kNikonFirstRows[] = {
    {0x0002, "FamilyID"},
    {0x0003, "Quality", {.valueMap = "1:VGA Basic,2:VGA Normal,3:VGA Fine,4:SXGA Basic,5:SXGA Normal,6:SXGA Fine"}},
    {0x0004, "ColorMode", {.valueMap = "1:Color,2:Monochrome"}},
    {0x0005, "ImageAdjustment", {.valueMap = "0:Normal,1:Bright+,2:Bright-,3:Contrast+,4:Contrast-"}},
    {0x0006, "ISOSpeed", {.valueMap = "0:ISO80,2:ISO160,4:ISO320,5:ISO100"}},
    {0x0007, "WhiteBalance",
     {.valueMap = "0:Auto,1:Preset,2:Daylight,3:Incandescence,4:Fluorescence,5:Cloudy,6:SpeedLight"}},
    {0x0008, "Focus"},
    {0x0009, "Skip", skip()},
    {0x000A, "DigitalZoom"},
    {0x000B, "Converter", {.valueMap = "0:Not used,1:Used"}},
    {0x0F00, "Skip", skip()},
};

// The same numbers mean other things than in the table above: 0x0003 is Quality there and
// ColorMode here, so a note walked with the wrong layout gives plausible but false texts.
// ColorMode, ImageAdjustment and DigitalZoom each stand at two tags. A search by name finds
// whichever of the two was listed first.
constexpr TagRow kNikonLaterRows[] = {
    {0x0001, "FamilyID", {.caption = "Family ID"}},
    {0x0002, "ISOSpeed", {.caption = "ISO Speed"}},
    {0x0003, "ColorMode", {.caption = "Color Mode", .formatter = nikonColorMode}},
    {0x0004, "Quality", {.caption = "Quality"}},
    {0x0005, "WhiteBalance", {.caption = "White Balance"}},
    {0x0006, "ImageSharpening", {.caption = "Image Sharpening"}},
    {0x0007, "FocusMode", {.caption = "Focus Mode"}},
    {0x0008, "FlashSetting", {.caption = "Flash Setting"}},
    {0x0009, "AutoFlashMode", {.caption = "Auto Flash Mode"}},
    {0x000A, "Skip", skip()},
    {0x000B, "WhiteBiasValue", {.caption = "White Bias Value"}},
    {0x000F, "DigitalZoom", {.caption = "Digital Zoom"}},
    {0x0010, "Skip", skip()},
    {0x0011, "Skip", skip()},
    {0x0080, "ImageAdjustment", {.caption = "Image Adjustment"}},
    {0x0081, "ImageAdjustment", {.caption = "Image Adjustment"}},
    {0x0082, "Adapter", {.caption = "Adapter"}},
    {0x0084, "LensInformation", {.caption = "Lens information", .formatter = nikonLensInformation}},
    {0x0085, "ManualFocusDistance", {.caption = "Manual Focus Distance"}},
    {0x0086, "DigitalZoom", {.caption = "Digital Zoom"}},
    {0x0088, "FocusArea", {.caption = "Focus Area"}},
    {0x0089, "Mode", {.caption = "Mode"}},
    {0x008D, "ColorMode", {.caption = "Color Mode", .formatter = nikonColorMode}},
    {0x008F, "SceneMode", {.caption = "Scene Mode"}},
    {0x0092, "HueAdjustment", {.caption = "Hue Adjustment"}},
    {0x0094, "Saturation", {.caption = "Saturation"}},
    {0x0095, "NoiseReduction", {.caption = "Noise Reduction"}},
    {0x0F00, "Skip", skip()},
};

// Names and captions differ here on purpose of use: searches by name ask for "DigiZoom", while the
// trace shows "Digital Zoom". Changing a caption alters what is displayed, but changing a name
// alters what IndexOfName can find.
constexpr TagRow kOlympusRows[] = {
    {0x0200, "SpecialMode", {.caption = "Special Mode"}},
    {0x0201, "JpegQual", {.caption = "Jpeg Quality", .valueMap = "1:SQ,2:HQ,3:SHQ,4:Raw"}},
    {0x0202, "Macro", {.caption = "Macro", .valueMap = "0=Normal,1:Macro;"}},
    {0x0203, "Skip", skip()},
    {0x0204, "DigiZoom", {.caption = "Digital Zoom"}},
    {0x0205, "Skip", skip()},
    {0x0206, "Skip", skip()},
    {0x0207, "Firmware", {.caption = "Firmware"}},
    {0x0208, "PictInfo", {.caption = "Picture Info"}},
    {0x0209, "CameraID", {.caption = "Camera ID"}},
    {0x0F00, "Skip", skip()},
    {0x1004, "FlashMode", {.caption = "Flash Mode"}},
    {0x1006, "Bracket", {.caption = "Bracket"}},
    {0x100B, "FocusMode", {.caption = "Focus Mode"}},
    {0x100C, "FocusDistance", {.caption = "Focus Distance"}},
    {0x100D, "Zoom", {.caption = "Zoom"}},
    {0x100E, "MacroFocus", {.caption = "Macro Focus"}},
    {0x100F, "Sharpness", {.caption = "Sharpness"}},
    {0x1011, "ColorMatrix", {.caption = "Color Matrix"}},
    {0x1012, "BlackLevel", {.caption = "Black Level"}},
    {0x1015, "WhiteBalance", {.caption = "White Balance"}},
    {0x1017, "RedBias", {.caption = "Red Bias"}},
    {0x1018, "BlueBias", {.caption = "Blue Bias"}},
    {0x101A, "SerialNumber", {.caption = "Serial Number"}},
    {0x1023, "FlashBias", {.caption = "Flash Bias"}},
    {0x1029, "Contrast", {.caption = "Contrast"}},
    {0x102A, "SharpnessFactor", {.caption = "Sharpness Factor"}},
    {0x102B, "ColorControl", {.caption = "Color Control"}},
    {0x102C, "ValidBits", {.caption = "Valid Bits"}},
    {0x102D, "Coring", {.caption = "Coring Filter"}},
    {0x102E, "FinalWidth", {.caption = "Final Width"}},
    {0x102F, "FinalHeight", {.caption = "Final Height"}},
    {0x1034, "CompressionRatio", {.caption = "Compression Ratio"}},
};

// The DigitalZoom keys 65536 and 65537 are 0x10000 and 0x10001, so they can match a four-byte
// integer but not a SHORT. Several numbers between the named rows are listed as "Skip" to keep
// them out of the trace, where a tag without a row would show up as "Unknown".
constexpr TagRow kCasioFirstRows[] = {
    {0x0001, "RecordingMode", {.valueMap = "1:Single Shutter,2:Panorama,3:Night Scene,4:Portrait,5:Landscape"}},
    {0x0002, "Quality", {.valueMap = "1:Economy,2:Normal,3:Fine"}},
    {0x0003, "FocusingMode", {.valueMap = "2:Macro,3:Auto Focus,4:Manual Focus,5:Infinity"}},
    {0x0004, "FlashMode", {.valueMap = "1:Auto,2:On,3:Off,4:Red Eye Reduction"}},
    {0x0005, "FlashIntensity", {.valueMap = "11:Weak,13:Normal,15:Strong"}},
    {0x0006, "ObjectDistance"},
    {0x0007, "WhiteBalance", {.valueMap = "1:Auto,2:Tungsten,3:Daylight,4:Fluorescent,5:Shade,129:Manual"}},
    {0x0008, "Skip", skip()},
    {0x0009, "Skip", skip()},
    {0x000A, "DigitalZoom", {.valueMap = "65536:Off,65537:2X Digital Zoom"}},
    {0x000B, "Sharpness", {.valueMap = "0:Normal,1:Soft,2:Hard"}},
    {0x000C, "Contrast", {.valueMap = "0:Normal,1:Low,2:High"}},
    {0x000D, "Saturation", {.valueMap = "0:Normal,1:Low,2:High"}},
    {0x000E, "Skip", skip()},
    {0x000F, "Skip", skip()},
    {0x0010, "Skip", skip()},
    {0x0011, "Skip", skip()},
    {0x0012, "Skip", skip()},
    {0x0013, "Skip", skip()},
    {0x0014, "CCDSensitivity", {.valueMap = "64:Normal,125:+1.0,250:+2.0,244:+3.0,80:Normal,100:High"}},
    {0x0015, "Skip", skip()},
    {0x0016, "Skip", skip()},
    {0x0017, "Skip", skip()},
    {0x0018, "Skip", skip()},
    {0x0019, "Skip", skip()},
    {0x001A, "Skip", skip()},
};

// Shared by the three picture-setting rows of the table below. The stored number is one more than
// the level shown: 0 reads "-1", 1 reads "Normal" and 2 reads "+1".
constexpr const char* kCasioLevels = "0:-1,1:Normal,2:+1";

// Quality, FocusMode and WhiteBalance each occur at two tags with different maps, so a map must
// not be copied from one to the other: 1 is "Normal" for Quality at 0x0008 but "Economy" at
// 0x3002. Where the caption gives a unit, as in "Focal Length (.1 mm)", the number is shown as
// stored and is not converted.
constexpr TagRow kCasioQvcRows[] = {
    {0x0002, "ThumbnailDimensions", {.caption = "Thumbnail Dimensions"}},
    {0x0003, "ThumbnailSize", {.caption = "Thumbnail Size"}},
    {0x0004, "ThumbnailOffset", {.caption = "Thumbnail OffSet"}},
    {0x0008, "Quality", {.caption = "Quality", .valueMap = "0:Economy,1:Normal,2:Fine"}},
    {0x0009, "ImageSize",
     {.caption = "Image Size",
      .valueMap = "0:640x480,4:1600x1200,5:2048x1536,20:2288x1712,21:2592x1944,22:2304x1728,36:3008x2008"}},
    {0x000D, "FocusMode", {.caption = "Focus Mode", .valueMap = "0:Normal,1:Macro"}},
    {0x0014, "IsoSensitivity", {.caption = "ISO Sensitivity", .valueMap = "3:50,4:64,6:100,9:200"}},
    {0x0019, "WhiteBalance",
     {.caption = "White Balance", .valueMap = "0:Auto,1:Daylight,2:Shade,3:Tungsten,4:Fluorescent,5:Manual"}},
    {0x001D, "FocalLength", {.caption = "Focal Length (.1 mm)"}},
    {0x001F, "Saturation", {.caption = "Saturation", .valueMap = kCasioLevels}},
    {0x0020, "Contrast", {.caption = "Contrast", .valueMap = kCasioLevels}},
    {0x0021, "Sharpness", {.caption = "Sharpness", .valueMap = kCasioLevels}},
    {0x0E00, "PIM", {.caption = "\tPrint Image Matching Info"}},
    {0x2000, "Skip", skip()},
    {0x2001, "Skip", skip()},
    {0x2002, "Skip", skip()},
    {0x2003, "Skip", skip()},
    {0x2011, "WhiteBalanceBias", {.caption = "White Balance Bias"}},
    {0x2012, "WhiteBalance",
     {.caption = "White Balance",
      .valueMap = "0:Manual,1:Daylight,2:Cloudy,3:Shade,4:Flash,6:Fluorescent,9:Tungsten,10:Tungsten,12:Flash"}},
    {0x2013, "Skip", skip()},
    {0x2021, "Skip", skip()},
    {0x2022, "ObjectDistance", {.caption = "Object Distance (mm)"}},
    {0x2023, "Skip", skip()},
    {0x2031, "Skip", skip()},
    {0x2032, "Skip", skip()},
    {0x2033, "Skip", skip()},
    {0x2034, "FlashDistance", {.caption = "Flash Distance"}},
    {0x3000, "RecordMode",
     {.caption = "Record Mode",
      .valueMap = "2:Program AE,3:Shutter Priority,4:Aperture Priority,5:Manual,6:Best Shot"}},
    {0x3001, "SelfTimer", {.caption = "Self Timer", .valueMap = "0:Off,1:On"}},
    {0x3002, "Quality", {.caption = "Quality", .valueMap = "1:Economy,2:Normal,3:Fine"}},
    {0x3003, "FocusMode",
     {.caption = "Focus Mode",
      .valueMap = "0:Manual,1:Focus Lock,2:Macro,3:Single-Area Auto Focus,5:Infinity,6:Multi-Area Auto Focus,"
                  "8:Super Macro"}},
    {0x3005, "Skip", skip()},
    {0x3006, "TimeZone", {.caption = "Time Zone"}},
    {0x3007, "BestshotMode", {.caption = "Bestshot Mode", .valueMap = "0:Off,1:On"}},
    {0x3011, "Skip", skip()},
    {0x3012, "Skip", skip()},
    {0x3013, "Skip", skip()},
    {0x3014, "CCDSensitivity", {.caption = "CCD Sensitivity"}},
    {0x3015, "ColorMode", {.caption = "Color Mode", .valueMap = "0:Off"}},
    {0x3016, "Enhancement", {.caption = "Enhancement", .valueMap = "0:Off"}},
    {0x3017, "Filter", {.caption = "Filter", .valueMap = "0:Off"}},
    {0x3018, "Skip", skip()},
    {0x3019, "Skip", skip()},
    {0x301A, "Skip", skip()},
    {0x301B, "Skip", skip()},
};

// Used by the Macro, SlowSync and ContTake/Bracket rows below, so a change of wording here reaches
// these three.
constexpr const char* kOffOn = "0:Off,1:On";

// Keys have to be written in decimal even where the stored numbers are easier to see in
// hexadecimal: 0x0100 is entered as 256, 0x0301 as 769 and 0x0F00 as 3840. Two numbers may share
// one text, as 1 and 2 both read "Soft" for Sharpness.
constexpr TagRow kFujifilmRows[] = {
    {0x0000, "Version"},
    {0x1000, "Quality"},
    {0x1001, "Sharpness", {.valueMap = "1:Soft,2:Soft,3:Normal,4:Hard,5:Hard"}},
    {0x1002, "WhiteBalance",
     {.valueMap = "0:Auto,256:Daylight,512:Cloudy,768:DaylightColor-fluorescence,769:DaywhiteColor-fluorescence,"
                  "770:White-fluorescence,1024:Incandenscense,3840:Custom white balance."}},
    {0x1003, "Color", {.valueMap = "0:Normal(STD),256:High,512:Low(ORG)"}},
    {0x1004, "Tone", {.valueMap = "0:Normal(STD),256:High(HARD),512:Low(ORG)"}},
    {0x1010, "FlashMode", {.valueMap = "0:Auto,1:On,2:Off,3:Red-eye reduction"}},
    {0x1011, "FlashStrength"},
    {0x1020, "Macro", {.valueMap = kOffOn}},
    {0x1021, "Focusmode", {.valueMap = "0:Auto,1:Manual"}},
    {0x1030, "SlowSync", {.valueMap = kOffOn}},
    {0x1031, "PictureMode",
     {.valueMap = "0:Auto,1:Portrait scene,2:Landscape scene,4:Sports scene,5:Night scene,6:Program AE,"
                  "256:Aperture prior AE,512:Shutter prior AE,768:Manual exposure"}},
    {0x1032, "Skip", skip()},
    {0x1100, "ContTake/Bracket", {.valueMap = kOffOn}},
    {0x1200, "Skip", skip()},
    {0x1300, "BlurWarning", {.valueMap = "0:No blur warning,1:Blur warning"}},
    {0x1301, "FocusWarning", {.valueMap = "0:Auto Focus good,1:Out of focus"}},
    {0x1302, "AEWarning", {.valueMap = "0:AE good,1:Over exposure"}},
};

// Three rows have a sub-value function instead of a map. The walk calls it with the
// comma-separated numbers of the whole value, puts the trace text it returns before the row's own
// line, and lists the row with those numbers. A formatter on such a row would not be called.
// FormatValue stops after 128 elements, so a sub-value function cannot count on seeing numbers
// beyond that.
constexpr TagRow kCanonRows[] = {
    {0x0000, "Skip", skip()},
    {0x0001, "ExposureInfo1", {.subValues = CanonExposureInfo1}},
    {0x0002, "Skip", skip()},
    {0x0003, "Skip", skip()},
    {0x0004, "ExposureInfo2", {.subValues = CanonExposureInfo2}},
    {0x0006, "ImageType"},
    {0x0007, "FirmwareVersion"},
    {0x0008, "ImageNumber"},
    {0x0009, "OwnerName"},
    {0x000A, "Skip", skip()},
    {0x000B, "Skip", skip()},
    {0x000C, "CameraSerialNumber"},
    {0x000D, "Skip", skip()},
    {0x000E, "Skip", skip()},
    {0x000F, "CustomFunctions", {.subValues = CanonCustomFunctions}},
    {0x0010, "Skip", skip()},
};

constexpr TagRow kSeikoRows[] = {
    {0x0200, "Special Mode"},
    {0x0201, "JpegQuality"},
    {0x0202, "Macro"},
    {0x0203, "Skip", skip()},
    {0x0204, "DigiZoom"},
    {0x0209, "CameraID"},
    {0x020A, "Comments"},
    {0x020B, "Width"},
    {0x020C, "Height"},
    {0x020D, "SoftRelease"},
    {0x0300, "??"},
    {0x0F00, "Skip", skip()},
};

// Tag 0x0F00 is listed here, while the Nikon, Olympus and Seiko tables skip it. Its bytes are
// copied into the tag list and count towards the limit that AddTag keeps.
constexpr TagRow kSanyoRows[] = {
    {0x0200, "Special Mode"},
    {0x0201, "JpegQuality"},
    {0x0202, "Macro"},
    {0x0203, "Skip", skip()},
    {0x0204, "DigiZoom"},
    {0x0F00, "DataDump"},
};

// With two rows in the table, the other tags of such a note go to the trace as "Unknown" and are
// not added to the list.
constexpr TagRow kMinoltaRows[] = {
    {0x0000, "ModelID"},
    {0x0E00, "PIMdata"},
};

// Fixes one caption source for the ten tables, so rows that give no caption are treated alike in
// each of them.
std::vector<TTagEntry> entries(std::span<const TagRow> rows) { return TagEntries(rows, CaptionSource::Name); }

}  // namespace

// Gives a reference to a table that lives until the program ends, so callers may keep pointers to
// its rows. The layout must be one of the enumerators, since its number is used as an index
// without a range check.
const std::vector<TTagEntry>& MakerTable(MakerLayout layout) {
    // The order has to be that of MakerLayout: Canon is number 6 there and its table stands
    // seventh here. A new layout needs its enumerator and its table at the same place. The first
    // call builds all ten, and the language guarantees that this happens once even when threads
    // call together.
    static const std::vector<TTagEntry> tables[] = {
        entries(kNikonFirstRows), entries(kNikonLaterRows), entries(kOlympusRows), entries(kCasioFirstRows),
        entries(kCasioQvcRows),   entries(kFujifilmRows),   entries(kCanonRows),   entries(kSeikoRows),
        entries(kSanyoRows),      entries(kMinoltaRows),
    };
    return tables[static_cast<int>(layout)];
}

}  // namespace kavel
