#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kavel {

// A registered long option. With a Letter it is an alias of that letter and
// follows the letter's argument rule; without one ArgumentKind says whether it
// takes no (0), a required (1) or an optional (2) argument.
struct TLongopt {
    std::string Name;
    char Letter = 0;
    int ArgumentKind = 0;
};
using TLongopts = std::vector<TLongopt>;

// Reads command-line arguments one option at a time, getopt style: letters
// from an option string such as "o:h:p:s:qx" (":" after a letter: required
// argument, "::": optional), clusters like -qx, long options by exact name,
// attached or separate arguments. Only "-" introduces an option, so an
// absolute path is an ordinary argument. Option reading ends at the first
// non-option or at "--"; what follows lands in NonOptions.
class TGetopt {
public:
    static constexpr int NoArgument = 0;
    static constexpr int RequiredArgument = 1;
    static constexpr int OptionalArgument = 2;

    // arguments[0] is the program path and is never read, like argv.
    TGetopt(std::vector<std::string> arguments, std::string optionString,
            TLongopts longOptions = {});

    void AddLongOption(const std::string& name, char letter);
    void AddLongOption(const std::string& name, int argumentKind);

    // Moves to the next option and describes it in the fields below; false
    // once the options are exhausted, with NonOptions filled. Throws
    // EGetoptException on a malformed option.
    bool NextOption();

    char OptionLetter = 0;    // 0 for a long-only option
    bool IsLong = false;      // true only for a long-only option
    std::string LongName;     // the registered name when given in long form
    std::string Argument;
    std::vector<std::string> NonOptions;

private:
    bool enterNextArgument();
    void readLetter();
    void readLongOption();
    void takeArgument(int rule, const std::string& optionText, std::size_t optionPosition);
    int letterRule(char letter) const;

    std::vector<std::string> arguments_;
    std::string optionString_;
    TLongopts longOptions_;
    std::size_t index_ = 0;     // the argument being read; 0 before the first
    std::size_t position_ = 0;  // 0-based place of the next character in it
    bool finished_ = false;
};

}  // namespace kavel
