/*
 * Exercises an INI store that parses text into sections of lines, answers lookups from them,
 * changes them and turns them back into text. Most tests work on strings alone through parse and
 * text; the later ones go through load and save to pin what happens with real files. Names are
 * matched without case while values are kept byte for byte, and the rows spell out where these two
 * rules meet blanks, duplicates and odd lines.
 */
#include "prefs/IniFile.h"

#include <functional>
#include <limits>
#include <system_error>

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace kavel {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// One lookup in one file text. An empty optional means the key is not found, which differs from ""
// for a key that is there with nothing after the equals sign.
struct ReadCase {
    const char* what;
    std::string file;
    std::string section;
    std::string key;
    std::optional<std::string> value;
};

// Only case is ignored in names, accented letters included; blanks count, so "k " and "k" are two
// keys. Everything after the first = is the value, the first of two equal keys wins, and a later
// [a] continues an earlier [A].
TEST(IniFile, ReadsValuesRawAndNamesWithoutCase) {
    const ReadCase cases[] = {
        {"raw value", "[S]\r\nk= a \"b\" \r\n", "S", "k", " a \"b\" "},
        {"after the first =", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
        {"empty value", "[S]\r\nk=\r\n", "S", "k", ""},
        {"case of names", "[general]\r\njpegquality=70\r\n", "GENERAL", "JPEGQuality", "70"},
        {"blank before =", "[GENERAL]\r\nJPEGQuality = 70\r\n", "GENERAL", "JPEGQuality", std::nullopt},
        {"blank in front of the name", "[S]\r\n k=1\r\n", "S", "k", std::nullopt},
        {"blank name part is its own key", "[S]\r\nk =1\r\n", "S", "k ", "1"},
        {"first of two lines", "[S]\r\nk=1\r\nk=2\r\n", "S", "k", "1"},
        {"missing key", "[S]\r\nk=1\r\n", "S", "other", std::nullopt},
        {"missing section", "[S]\r\nk=1\r\n", "T", "k", std::nullopt},
        {"line before the first header", "k=1\r\n[S]\r\nx=2\r\n", "S", "k", std::nullopt},
        {"comment line", "[S]\r\n;k=1\r\nx=2\r\n", "S", ";k", std::nullopt},
        {"LF line ends", "[S]\nk=v\n", "S", "k", "v"},
        {"no line end at the end", "[S]\r\nk=v", "S", "k", "v"},
        {"header with a trailing blank is no header", "[S] \r\nk=1\r\n", "S", "k", std::nullopt},
        {"repeated header continues the section", "[A]\r\nk=1\r\n[B]\r\nx=1\r\n[a]\r\nm=2\r\n", "A", "m", "2"},
        {"UTF-8 bytes", "[Grüße]\r\nName=Jürgen Çelik\r\n", "Grüße", "Name", "Jürgen Çelik"},
        {"case of accented letters", "[profile_Ärger]\r\nFÜßE=1\r\n", "PROFILE_ärger", "füße", "1"},
        {"empty section name", "[]\r\nk=1\r\n", "", "k", "1"},
    };
    for (const auto& c : cases) {
        const IniFile ini = IniFile::parse(c.file);
        EXPECT_EQ(ini.readValue(c.section, c.key), c.value) << c.what;
    }
}

// A value is read both as an integer and as a boolean, so each row shows how the two forms relate.
struct NumberCase {
    std::string value;
    int integer;  // read with the fallback 7
    bool flag;    // read with the fallback true
};

// Decimal digits may carry one sign, and $ or 0x introduces hexadecimal: $1F is 1 * 16 + 15 = 31.
// The whole value must fit the form, so blanks around it or a fraction give the fallback, as does
// a number outside int: 2147483648 is one above the maximum and reads as 7.
TEST(IniFile, ReadsIntegerFormsAndBooleans) {
    const NumberCase cases[] = {
        {"85", 85, true},         {"-5", -5, true},       {"+5", 5, true},         {"0", 0, false},
        {"$1F", 31, true},        {"$1f", 31, true},      {"0x1f", 31, true},      {"0X1F", 31, true},
        {"$0", 0, false},         {"0x0", 0, false},      {"2147483647", 2147483647, true},
        {"-2147483648", std::numeric_limits<int>::min(), true},               {"2147483648", 7, true}, {"$FFFFFFFF", 7, true},
        {"", 7, true},            {"$", 7, true},         {"0x", 7, true},         {"$-1", 7, true},
        {"- 5", 7, true},         {"+-5", 7, true},       {" 85", 7, true},        {"85 ", 7, true},
        {"1.5", 7, true},         {"abc", 7, true},       {"true", 7, true},       {"x1F", 7, true},
    };
    for (const auto& c : cases) {
        const IniFile ini = IniFile::parse("[S]\r\nk=" + c.value + "\r\n");
        EXPECT_EQ(ini.readInteger("S", "k", 7), c.integer) << '"' << c.value << '"';
        // A boolean is an integer compared with zero, so -5 is true, while the word "true" is no
        // number and yields the fallback.
        EXPECT_EQ(ini.readBool("S", "k", true), c.flag) << '"' << c.value << '"';
    }
    // With true as the fallback, the table cannot tell a fallback from a value read as true. A
    // false fallback shows that "no" is really passed over.
    const IniFile ini = IniFile::parse("[S]\r\nk=no\r\n");
    EXPECT_FALSE(ini.readBool("S", "k", false));
    EXPECT_FALSE(ini.readBool("S", "missing", false));
    EXPECT_EQ(ini.readInteger("S", "missing", -3), -3);
    EXPECT_EQ(ini.readString("S", "missing", "fallback"), "fallback");
}

// The change is applied to the parsed form of the first text, and the result is compared with the
// whole second text, so unwanted side effects on other lines show too.
struct WriteCase {
    const char* what;
    std::string before;
    std::function<void(IniFile&)> change;
    std::string after;
};

// Output has a fixed shape: header, lines, one empty line, all ended by CR LF. Replacing a value
// keeps the line's place but takes the caller's spelling of the key, so jpegquality=70 becomes
// JPEGQuality=85 while the header stays [general]. Rows whose change does nothing show what
// parsing and writing drop or merge by themselves.
TEST(IniFile, WritesInPlaceOrAtTheEndOfTheSection) {
    const WriteCase cases[] = {
        {"replacement in place", "[S]\r\na=1\r\nb=2\r\n", [](IniFile& f) { f.writeString("S", "a", "9"); },
         "[S]\r\na=9\r\nb=2\r\n\r\n"},
        {"new key at the end of its section", "[S]\r\na=1\r\n[T]\r\nx=1\r\n",
         [](IniFile& f) { f.writeString("S", "b", "2"); }, "[S]\r\na=1\r\nb=2\r\n\r\n[T]\r\nx=1\r\n\r\n"},
        {"new section at the end of the file", "[S]\r\na=1\r\n", [](IniFile& f) { f.writeString("N", "k", "v"); },
         "[S]\r\na=1\r\n\r\n[N]\r\nk=v\r\n\r\n"},
        {"names matched without case", "[general]\r\njpegquality=70\r\n",
         [](IniFile& f) { f.writeInteger("GENERAL", "JPEGQuality", 85); }, "[general]\r\nJPEGQuality=85\r\n\r\n"},
        {"a name with a blank before = is another key", "[GENERAL]\r\nJPEGQuality = 70\r\n",
         [](IniFile& f) { f.writeInteger("GENERAL", "JPEGQuality", 85); },
         "[GENERAL]\r\nJPEGQuality = 70\r\nJPEGQuality=85\r\n\r\n"},
        {"booleans and integers", "", [](IniFile& f) {
             f.writeBool("S", "on", true);
             f.writeBool("S", "off", false);
             f.writeInteger("S", "n", -12);
         },
         "[S]\r\non=1\r\noff=0\r\nn=-12\r\n\r\n"},
        {"value written raw", "", [](IniFile& f) { f.writeString("S", "k", " \"a\"=b "); },
         "[S]\r\nk= \"a\"=b \r\n\r\n"},
        {"comments, empty lines and leading lines are not kept", "top=1\r\n; note\r\n[S]\r\n\r\n;x=1\r\na=1\r\n\r\n",
         [](IniFile&) {}, "[S]\r\na=1\r\n\r\n"},
        {"a line without = is kept", "[S]\r\njust text\r\n", [](IniFile&) {}, "[S]\r\njust text\r\n\r\n"},
        {"a section without lines does not exist", "[Empty]\r\n[S]\r\na=1\r\n[Empty2]\r\n", [](IniFile&) {},
         "[S]\r\na=1\r\n\r\n"},
        {"writing into a section that had no lines appends it", "[E]\r\n[S]\r\na=1\r\n",
         [](IniFile& f) { f.writeString("E", "k", "v"); }, "[S]\r\na=1\r\n\r\n[E]\r\nk=v\r\n\r\n"},
        {"erasing a section", "[A]\r\na=1\r\n[B]\r\nb=1\r\n", [](IniFile& f) { f.eraseSection("a"); },
         "[B]\r\nb=1\r\n\r\n"},
        {"repeated headers merge", "[A]\r\na=1\r\n[B]\r\nb=1\r\n[A]\r\nc=1\r\n", [](IniFile&) {},
         "[A]\r\na=1\r\nc=1\r\n\r\n[B]\r\nb=1\r\n\r\n"},
    };
    for (const auto& c : cases) {
        IniFile ini = IniFile::parse(c.before);
        c.change(ini);
        EXPECT_EQ(ini.text(), c.after) << c.what;
    }
}

// A header without lines is not a section, so Empty is neither listed nor found. Names come back
// in the spelling of the file, although lookups and erasing ignore case.
TEST(IniFile, ListsSectionsInFileOrder) {
    IniFile ini = IniFile::parse("[profile_b]\r\nk=1\r\n[GENERAL]\r\nk=1\r\n[Empty]\r\n[profile_a]\r\nk=1\r\n");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"profile_b", "GENERAL", "profile_a"}));
    EXPECT_TRUE(ini.sectionExists("general"));
    EXPECT_FALSE(ini.sectionExists("Empty"));
    ini.eraseSection("PROFILE_B");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"GENERAL", "profile_a"}));
}

// No file, or not even its directory, is the normal state of a first start and must not throw.
TEST(IniFile, MissingFileReadsAsEmpty) {
    TempDir dir;
    EXPECT_TRUE(IniFile::load(dir.file("none.ini")).sections().empty());
    EXPECT_TRUE(IniFile::load(dir.file("none/deeper.ini")).sections().empty());
}

// The path is that of a directory: it exists but cannot be read as a file. This has to stay
// distinct from absence, or a caller would take unreadable content for empty content.
TEST(IniFile, UnreadableFileIsAnError) {
    TempDir dir;
    EXPECT_THROW(IniFile::load(dir.path().string()), std::system_error);
}

TEST(IniFile, SavedValuesRoundTripByteForByte) {
    TempDir dir;
    const std::string path = dir.file("k.ini");
    const std::string values[] = {" padded ", "\"quoted\"", "a=b;c", "Jürgen \xe2\x82\xac", "", "\x01\x7f\xff"};
    IniFile ini;
    // The keys run from k0 to k5, one for each value, and the same names are built again for
    // reading.
    for (std::size_t i = 0; i < std::size(values); ++i) ini.writeString("S", "k" + std::to_string(i), values[i]);
    ini.save(path);

    // The bytes on disk equal the text in memory, so saving adds no conversion of its own.
    EXPECT_EQ(readFile(path), ini.text());
    const IniFile loaded = IniFile::load(path);
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(loaded.readValue("S", "k" + std::to_string(i)), values[i]) << i;
}

// Saving writes the normal form of what was parsed and patches nothing: the comment disappears, LF
// becomes CR LF and the run of empty lines shrinks to one.
TEST(IniFile, SaveReplacesTheWholeFile) {
    TempDir dir;
    const std::string path = dir.file("k.ini");
    writeFile(path, "; hand-written\n[S]\nold=1\n\n\n[T]\nx=2\n");
    IniFile ini = IniFile::load(path);
    ini.eraseSection("T");
    ini.save(path);
    EXPECT_EQ(readFile(path), "[S]\r\nold=1\r\n\r\n");
}

}  // namespace
}  // namespace kavel
