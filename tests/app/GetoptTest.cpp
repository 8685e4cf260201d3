/*
 * Checks TGetopt by turning each parse into one line of text and comparing it with the expected
 * line. programParser builds a parser with the same options for all table cases, readAll drains
 * it, and describeOption writes each option. One table holds command lines that parse, the other
 * those that end in an EGetoptException. The tests at the end build their own parsers, for cases
 * the shared option set cannot show.
 */
#include "app/Getopt.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/EGetoptException.h"

namespace kavel {
namespace {

// The program's letters plus "v::", a letter with an optional argument.
const char* const Letters = "o:h:p:s:qxv::";

// Puts a program path in front, since parsing starts at the second element. In the letter string
// one colon means a required argument and two an optional one. Long names given a letter are
// aliases and follow that letter's rule; the others are long only and state their own. The plus in
// "logfile+" is part of the name.
TGetopt programParser(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"/usr/bin/kavel"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    TGetopt parser(argv, Letters);
    parser.AddLongOption("output-directory", 'o');
    parser.AddLongOption("html-profile", 'h');
    parser.AddLongOption("prefix", 'p');
    parser.AddLongOption("suffix", 's');
    parser.AddLongOption("quit", 'q');
    parser.AddLongOption("no-save", 'x');
    parser.AddLongOption("slideshow", TGetopt::NoArgument);
    parser.AddLongOption("ini-file", TGetopt::RequiredArgument);
    parser.AddLongOption("logfile", TGetopt::RequiredArgument);
    parser.AddLongOption("logfile+", TGetopt::RequiredArgument);
    parser.AddLongOption("detail", TGetopt::OptionalArgument);
    return parser;
}

std::string describeOption(const TGetopt& parser) {
    std::string text;
    // Long-only options must report letter 0, and all others a letter. An alias shows both, as in
    // "-o(output-directory)<web>"; an empty argument looks the same as none.
    if (parser.IsLong) {
        EXPECT_EQ(parser.OptionLetter, 0);
        text = "--" + parser.LongName;
    } else {
        EXPECT_NE(parser.OptionLetter, 0);
        text = std::string("-") + parser.OptionLetter;
        if (!parser.LongName.empty()) text += "(" + parser.LongName + ")";
    }
    if (!parser.Argument.empty()) text += "<" + parser.Argument + ">";
    return text;
}

// Every option the parser reports, then "|" and the non-options, or the
// error as "! message [option text] @position in <argument text>".
std::string readAll(TGetopt parser) {
    // The parser is a copy, so the caller's stays unread. Options read before an error remain in
    // the trace: "-qz" gives "-q ! ...".
    std::string trace;
    try {
        while (parser.NextOption()) trace += describeOption(parser) + " ";
    } catch (const EGetoptException& e) {
        return trace + "! " + e.what() + " [" + e.OptionText + "] @" + std::to_string(e.Position) +
               " in <" + e.ArgumentText + ">";
    }
    trace += "|";
    // The angle brackets keep an empty non-option visible, as "<>".
    for (const std::string& nonOption : parser.NonOptions) trace += " <" + nonOption + ">";
    return trace;
}

struct GetoptCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* expected;
};

// GoogleTest finds this overload by its name and argument type, and then prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const GetoptCase& c, std::ostream* out) { *out << c.name; }

class GetoptCases : public testing::TestWithParam<GetoptCase> {};

TEST_P(GetoptCases, ReadsTheArguments) {
    EXPECT_EQ(readAll(programParser(GetParam().arguments)), GetParam().expected);
}

// Options end at the first non-option, so in "-q DIR -x" the -x is plain text. In a cluster a
// letter with an argument takes the rest: "-qpthumb_" is q, then p with "thumb_". A long name ends
// at an equals sign, a blank or a control character, and just that one character is dropped, so
// "--suffix==x" yields "=x". If nothing follows it, the next argument is taken. An optional
// argument takes the next element unless that is an option.
const GetoptCase kindCases[] = {
    {"NoArguments", {}, "|"},
    {"OneCharacter", {"."}, "| <.>"},
    {"LoneDash", {"-"}, "| <->"},
    {"EmptyArgument", {""}, "| <>"},
    {"OptionsEndAtFirstNonOption", {"-q", "DIR", "-x"}, "-q | <DIR> <-x>"},
    {"LoneDashEndsOptions", {"-q", "-", "DIR"}, "-q | <-> <DIR>"},
    {"DoubleDashIsDropped", {"--", "-x"}, "| <-x>"},
    {"DoubleDashAfterOptions", {"-x", "--"}, "-x |"},
    {"OnlyTheFirstDoubleDashIsDropped", {"--", "--", "DIR"}, "| <--> <DIR>"},
    {"Cluster", {"-qx"}, "-q -x |"},
    {"ClusterWithAttachedArgument", {"-qpthumb_", "DIR"}, "-q -p<thumb_> | <DIR>"},
    {"SeparateArgument", {"-p", "thumb_", "DIR"}, "-p<thumb_> | <DIR>"},
    {"SlashIsNoIntroducer", {"/q", "/x"}, "| </q> </x>"},
    {"DoubleSlashIsNoIntroducer", {"//quit"}, "| <//quit>"},
    {"AbsolutePathsAreArguments",
     {"--ini-file", "/home/me/k.ini", "-q", "/home/me/photos"},
     "--ini-file</home/me/k.ini> -q | </home/me/photos>"},
    {"AbsolutePathAsLetterArgument", {"-o", "/srv/web"}, "-o</srv/web> |"},
    {"LongAlias", {"--quit"}, "-q(quit) |"},
    {"TripleDash", {"---quit"}, "-q(quit) |"},
    {"DashSlash", {"--/quit"}, "-q(quit) |"},
    {"LongAliasWithEquals", {"--output-directory=web"}, "-o(output-directory)<web> |"},
    {"LongAliasWithSeparateArgument", {"--suffix", "_th"}, "-s(suffix)<_th> |"},
    {"LongAliasWithBlankInOneArgument", {"--suffix _th"}, "-s(suffix)<_th> |"},
    {"LongNameEndsAtControlCharacter", {"--suffix\t_th"}, "-s(suffix)<_th> |"},
    {"EmptyAttachedArgumentTakesNext", {"--suffix=", "DIR"}, "-s(suffix)<DIR> |"},
    {"OnlyTheEndingCharacterIsDropped", {"--suffix==x"}, "-s(suffix)<=x> |"},
    {"LongOnly", {"--slideshow", "-q"}, "--slideshow -q |"},
    {"LongOnlyWithArgument", {"--logfile+=run.log", "--logfile", "b.log"},
     "--logfile+<run.log> --logfile<b.log> |"},
    {"LetterAfterLongOnlyIsNoLongerLong", {"--slideshow", "-o", "web"}, "--slideshow -o<web> |"},
    {"OptionalLetterTakesRest", {"-vx"}, "-v<x> |"},
    {"OptionalLetterTakesNonOption", {"-v", "DIR"}, "-v<DIR> |"},
    {"OptionalLetterLeavesOption", {"-v", "-q"}, "-v -q |"},
    {"OptionalLetterLast", {"-v"}, "-v |"},
    {"OptionalLongWithEquals", {"--detail=3"}, "--detail<3> |"},
    {"OptionalLongTakesNonOption", {"--detail", "3"}, "--detail<3> |"},
    {"OptionalLongLeavesOption", {"--detail", "-q", "DIR"}, "--detail -q | <DIR>"},
};
// The case names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, GetoptCases, testing::ValuesIn(kindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions count from 1 within the argument. A wrong letter is given by its own place, 3 in
// "-qz". An unknown long name is given at 3, even when more introducers follow, as in
// "--/-nope=1". A missing long argument is given just past the name, 9 for the eight characters of
// "--suffix", and an unwanted value at the character that ends the name, 7 in "--quit=yes".
const GetoptCase errorCases[] = {
    {"InvalidLetter", {"-z"}, "! Invalid command line option encountered! [z] @2 in <-z>"},
    {"InvalidLetterInCluster", {"-qz"}, "-q ! Invalid command line option encountered! [z] @3 in <-qz>"},
    {"ColonIsNoLetter", {"-:"}, "! Invalid command line option encountered! [:] @2 in <-:>"},
    {"SlashAfterDashIsALetter", {"-/home"}, "! Invalid command line option encountered! [/] @2 in <-/home>"},
    {"OptionIsNeverAnArgument", {"-p", "-x"}, "! Required argument missing! [p] @2 in <-p>"},
    {"DoubleDashIsNeverAnArgument", {"-p", "--"}, "! Required argument missing! [p] @2 in <-p>"},
    {"RequiredLetterLast", {"-p"}, "! Required argument missing! [p] @2 in <-p>"},
    {"RequiredLetterEmpty", {"-qp", ""}, "-q ! Required argument missing! [p] @3 in <-qp>"},
    {"RequiredLongLast", {"--suffix"}, "! Required argument missing! [suffix] @9 in <--suffix>"},
    {"RequiredLongBeforeOption", {"--suffix=", "-x"},
     "! Required argument missing! [suffix] @9 in <--suffix=>"},
    {"RequiredLongOnlyEmpty", {"--logfile", ""},
     "! Required argument missing! [logfile] @10 in <--logfile>"},
    {"WrongCase", {"--Quit"}, "! Invalid long command line option encountered! [Quit] @3 in <--Quit>"},
    {"NoAbbreviation", {"--qui"}, "! Invalid long command line option encountered! [qui] @3 in <--qui>"},
    {"OptionTextWithoutIntroducers", {"--/-nope=1"},
     "! Invalid long command line option encountered! [nope] @3 in <--/-nope=1>"},
    {"LoneSlashStaysInName", {"--/"}, "! Invalid long command line option encountered! [/] @3 in <--/>"},
    {"EmptyName", {"--=x"}, "! Invalid long command line option encountered! [] @3 in <--=x>"},
    {"UTF8LetterDoesNotEndName", {"--qu\xc3\xaft"},
     "! Invalid long command line option encountered! [qu\xc3\xaft] @3 in <--qu\xc3\xaft>"},
    {"AliasWithValue", {"--quit=yes"}, "! This long parameter expects no arguments! [=] @7 in <--quit=yes>"},
    {"AliasWithLoneEquals", {"--quit="}, "! This long parameter expects no arguments! [=] @7 in <--quit=>"},
    {"AliasWithBlank", {"--quit now"}, "! This long parameter expects no arguments! [ ] @7 in <--quit now>"},
    {"LongOnlyWithValue", {"--slideshow=1"},
     "! This long parameter expects no arguments! [=] @12 in <--slideshow=1>"},
};
INSTANTIATE_TEST_SUITE_P(Errors, GetoptCases, testing::ValuesIn(errorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Getopt, StaysExhaustedAndNeverReadsTheProgramPath) {
    // The first element looks like an option but stands where the program path belongs, so it is
    // skipped. Asking again after the end must not add "DIR" a second time, and an empty argument
    // list is accepted.
    TGetopt parser({"-q", "DIR"}, "qx");
    EXPECT_FALSE(parser.NextOption());
    EXPECT_EQ(parser.NonOptions, std::vector<std::string>{"DIR"});
    EXPECT_FALSE(parser.NextOption());
    EXPECT_EQ(parser.NonOptions, std::vector<std::string>{"DIR"});

    TGetopt empty({}, "qx");
    EXPECT_FALSE(empty.NextOption());
    EXPECT_TRUE(empty.NonOptions.empty());
}

TEST(Getopt, LongOptionsGivenAtConstructionAndFirstEqualNameWins) {
    // Letter 0 makes "stay" long only. The later "go" for x must not replace the one for q given
    // here.
    TGetopt parser({"kavel", "--go", "--stay=x"}, "qx",
                   {{"go", 'q'}, {"stay", 0, TGetopt::RequiredArgument}});
    parser.AddLongOption("go", 'x');
    ASSERT_TRUE(parser.NextOption());
    EXPECT_EQ(parser.OptionLetter, 'q');
    EXPECT_EQ(parser.LongName, "go");
    ASSERT_TRUE(parser.NextOption());
    EXPECT_TRUE(parser.IsLong);
    EXPECT_EQ(parser.Argument, "x");
    EXPECT_FALSE(parser.NextOption());
}

TEST(Getopt, LongOptionWithoutRegisteredLongOptionsIsInvalid) {
    // The letter q is known, yet "--quit" must be read neither as that letter nor as a cluster.
    TGetopt parser({"kavel", "--quit"}, "q");
    try {
        parser.NextOption();
        // Reached when nothing was thrown; without it the test would pass silently.
        FAIL() << "expected an error";
    } catch (const EGetoptException& e) {
        EXPECT_STREQ(e.what(), "Invalid long command line option encountered!");
        EXPECT_EQ(e.OptionText, "quit");
    }
}

TEST(Getopt, LetterRulesComeFromTheFirstOccurrence) {
    // "a" is last and so takes nothing; "b" is required before its later optional mention.
    TGetopt parser({"kavel", "-ab", "x", "-c"}, "b:c::b::a");
    ASSERT_TRUE(parser.NextOption());
    EXPECT_EQ(parser.OptionLetter, 'a');
    EXPECT_EQ(parser.Argument, "");
    ASSERT_TRUE(parser.NextOption());
    EXPECT_EQ(parser.OptionLetter, 'b');
    EXPECT_EQ(parser.Argument, "x");
    ASSERT_TRUE(parser.NextOption());
    EXPECT_EQ(parser.OptionLetter, 'c');
    EXPECT_FALSE(parser.NextOption());
}

}  // namespace
}  // namespace kavel
