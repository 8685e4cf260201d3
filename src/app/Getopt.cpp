/*
 * Reads an argument list one option per call of NextOption. Between calls index_ and position_
 * hold the place, so a cluster of letters is continued where the last call stopped. Letters and
 * long names take separate paths but meet in takeArgument, which finds the option's argument by
 * the rule from the option string or the long-option table. Malformed input leaves as an
 * EGetoptException with the place and the option text.
 */
#include "app/Getopt.h"

#include <algorithm>
#include <utility>

#include "app/EGetoptException.h"

namespace kavel {

namespace {

const char* const InvalidLongOption = "Invalid long command line option encountered!";
const char* const InvalidOption = "Invalid command line option encountered!";
const char* const UnexpectedArgument = "This long parameter expects no arguments!";
const char* const MissingArgument = "Required argument missing!";

// The size test keeps a bare "--" out, which ends the options instead of naming one.
bool isLongOptionLike(const std::string& argument) {
    return argument.size() > 2 && argument[0] == '-' && argument[1] == '-';
}

// A lone "-" is an ordinary argument. "--" does count as an option here, so it is not taken as the
// argument of the option before it.
bool isOptionLike(const std::string& argument) {
    return argument.size() >= 2 && argument[0] == '-';
}

// A long name ends at "=" or at a blank or control character. The bytes of
// UTF-8 letters are not below "!", so they never end a name.
bool endsLongName(char c) { return c == '=' || static_cast<unsigned char>(c) < '!'; }

// With the scan already past "--", this lets "---index" and "--/index" both find "index". The last
// character is kept, whatever it is.
std::string withoutLeadingIntroducers(std::string name) {
    while (name.size() >= 2 && (name[0] == '-' || name[0] == '/')) name.erase(0, 1);
    return name;
}

// The index first may equal the size, which gives an empty list, but must not exceed it.
std::vector<std::string> argumentsFrom(const std::vector<std::string>& arguments, std::size_t first) {
    return {arguments.begin() + static_cast<std::ptrdiff_t>(first), arguments.end()};
}

int oneBased(std::size_t position) { return static_cast<int>(position) + 1; }

}  // namespace

TGetopt::TGetopt(std::vector<std::string> arguments, std::string optionString,
                 TLongopts longOptions)
    : arguments_(std::move(arguments)),
      optionString_(std::move(optionString)),
      longOptions_(std::move(longOptions)) {}

// The type of the second parameter picks the overload: 'o' makes an alias of that letter, the
// integer 1 a long-only option with a required argument. The NoArgument stored for an alias has no
// effect, because readLongOption asks letterRule instead.
void TGetopt::AddLongOption(const std::string& name, char letter) {
    longOptions_.push_back({name, letter, NoArgument});
}

void TGetopt::AddLongOption(const std::string& name, int argumentKind) {
    longOptions_.push_back({name, 0, argumentKind});
}

bool TGetopt::NextOption() {
    OptionLetter = 0;
    IsLong = false;
    LongName.clear();
    Argument.clear();
    if (finished_) return false;

    // Index 0 is the program path, so the first call moves on at once. In "-qx" the first call
    // reads q and leaves position 2, which is below the size 3, so the next call reads x from the
    // same argument.
    const bool argumentUsedUp = index_ == 0 || position_ >= arguments_[index_].size();
    if (argumentUsedUp) {
        if (!enterNextArgument()) {
            finished_ = true;
            return false;
        }
        if (isLongOptionLike(arguments_[index_])) {
            readLongOption();
            return true;
        }
    }
    readLetter();
    return true;
}

// Steps to the next argument and returns false where option reading ends. A "--" is dropped from
// NonOptions, while a first ordinary argument is kept as its first element.
bool TGetopt::enterNextArgument() {
    ++index_;
    if (index_ >= arguments_.size()) return false;
    const std::string& argument = arguments_[index_];
    if (argument == "--") {
        NonOptions = argumentsFrom(arguments_, index_ + 1);
        return false;
    }
    if (!isOptionLike(argument)) {
        NonOptions = argumentsFrom(arguments_, index_);
        return false;
    }
    position_ = isLongOptionLike(argument) ? 2 : 1;
    return true;
}

void TGetopt::readLetter() {
    const std::string& argument = arguments_[index_];
    // Moving on before the checks leaves position_ just behind the letter, where an attached
    // argument such as the DIR in "-oDIR" begins.
    const std::size_t letterPosition = position_++;
    const char letter = argument[letterPosition];
    const std::string letterText(1, letter);
    // The colon needs its own test, since it occurs in the option string as a marker and would
    // otherwise be found as a letter.
    if (letter == ':' || optionString_.find(letter) == std::string::npos)
        throw EGetoptException(InvalidOption, oneBased(letterPosition), argument, letterText);
    OptionLetter = letter;
    takeArgument(letterRule(letter), letterText, letterPosition);
}

void TGetopt::readLongOption() {
    const std::string& argument = arguments_[index_];
    const std::size_t nameStart = position_;
    // For "--ini-file=a.ini" the name starts at 2 and ends at 10, the place of "=", and the
    // argument is read from 11.
    const auto nameEnd = std::find_if(argument.begin() + static_cast<std::ptrdiff_t>(nameStart),
                                      argument.end(), endsLongName);
    const std::size_t end = static_cast<std::size_t>(nameEnd - argument.begin());
    const std::string name = withoutLeadingIntroducers(argument.substr(nameStart, end - nameStart));

    const auto entry = std::find_if(longOptions_.begin(), longOptions_.end(),
                                    [&](const TLongopt& option) { return option.Name == name; });
    if (entry == longOptions_.end())
        throw EGetoptException(InvalidLongOption, oneBased(nameStart), argument, name);

    LongName = entry->Name;
    position_ = end;
    int rule = entry->ArgumentKind;
    // An alias reports its letter and follows that letter's rule, so the caller handles both forms
    // alike.
    if (entry->Letter != 0) {
        OptionLetter = entry->Letter;
        rule = letterRule(entry->Letter);
    } else {
        IsLong = true;
    }
    // An option without an argument must end with its name: "--abc=1" throws with position 6 and
    // the option text "=".
    if (rule != RequiredArgument && rule != OptionalArgument) {
        if (end < argument.size())
            throw EGetoptException(UnexpectedArgument, oneBased(end), argument, std::string(1, argument[end]));
        return;
    }
    // The character that ended the name only separates; the argument follows it.
    if (end < argument.size()) position_ = end + 1;
    takeArgument(rule, LongName, end);
}

// Takes the rest of the current argument, or else the next argument when that
// is no option, and leaves the scan position after what it took.
void TGetopt::takeArgument(int rule, const std::string& optionText, std::size_t optionPosition) {
    if (rule != RequiredArgument && rule != OptionalArgument) return;
    const std::string& argument = arguments_[index_];
    // Attached text wins, even when it starts with "-". After "--name=" nothing is left, so the
    // next argument is looked at as for a separate one.
    if (position_ < argument.size()) {
        Argument = argument.substr(position_);
        position_ = argument.size();
        return;
    }
    const bool nextIsArgument = index_ + 1 < arguments_.size() && !isOptionLike(arguments_[index_ + 1]);
    // An empty string is refused for a required argument; an optional one may be empty or absent,
    // and both leave Argument empty.
    if (rule == RequiredArgument && (!nextIsArgument || arguments_[index_ + 1].empty()))
        throw EGetoptException(MissingArgument, oneBased(optionPosition), argument, optionText);
    if (nextIsArgument) {
        ++index_;
        Argument = arguments_[index_];
        // Marks the taken argument as used up, so that the next call moves past it.
        position_ = Argument.size();
    }
}

// In "o:h:p:s:qx" the o at 0 is followed by one colon and requires an argument, while the q at 8
// is followed by x and takes none. The bounds tests cover a letter at the end of the string.
int TGetopt::letterRule(char letter) const {
    const std::size_t at = optionString_.find(letter);
    if (at == std::string::npos || at + 1 >= optionString_.size() || optionString_[at + 1] != ':')
        return NoArgument;
    const bool optional = at + 2 < optionString_.size() && optionString_[at + 2] == ':';
    return optional ? OptionalArgument : RequiredArgument;
}

}  // namespace kavel
