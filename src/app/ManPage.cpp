/*
 * Builds two manual pages as roff source and returns them as strings. The tables hold plain prose
 * and commands; the append functions add the requests around them and send the plain text through
 * RoffText, so that none of it is taken for markup. Each page function fixes the order of its
 * sections, beginning with the title. The options section is generated from the same table that
 * registers options with the parser, whereas the examples and the file and environment entries are
 * written by hand and must be kept in step with the program.
 */
#include "app/ManPage.h"

#include <span>
#include <string_view>

#include "app/CommandLineOptions.h"
#include "i18n/VersionText.h"

namespace kavel {

namespace {

// Both fields are plain text, not roff. Command may span several lines, as its line breaks survive
// in the page.
struct Example {
    const char* Purpose;
    const char* Command;
};

// Neighbouring literals are joined without a blank, so each piece of a sentence carries its own
// trailing space. In the cron command "\\\n" is a shell continuation backslash followed by a real
// line break.
const Example examples[] = {
    {"A gallery with slide pages, each reached from its thumbnail, unattended: the log takes every question "
     "with its default answer, and the program quits when it is done.",
     "kavel --logfile gallery.log -h slideshowlinked --slideshow -q ~/Pictures/holiday"},
    {"From cron, adding to one log: thumbnails of at most 200 by 150 pixels and originals at most 1600 pixels "
     "wide, into the folder web beside the folder of photos.",
     "kavel --logfile+ /home/me/gallery.log -o ../web \\\n"
     "    --thumb-max-width 200 --thumb-max-height 150 --orig-max-width 1600 -q /home/me/photos"},
    {"Scan only: the log names the photos that cannot be read, and no gallery is written.",
     "kavel --logfile scan.log -x -q ~/photos"},
    {"A second preferences file with a setting stored in it. Without a display the program then ends with "
     "status 1, the setting written.",
     "kavel --ini-file ~/web.ini --jpeg-quality 80 --save-preferences"},
    {"A run with those preferences and the HTML profile table.",
     "kavel --ini-file ~/web.ini -h table --logfile web.log -q ~/photos"},
};

// These belong to the page of kavel-exif only. The "~" and "^" in the second command are escaped
// later, so that they can be copied from the rendered page as the shell expects them.
const Example exifExamples[] = {
    {"What the program reads from one photo.", "kavel-exif IMG_0101.JPG"},
    {"The shot dates of a folder of photos, each under the name of its file.",
     "kavel-exif ~/photos/*.jpg | grep -e '^==' -e DateTimeOriginal"},
};

// Name becomes the tag of an indented paragraph and Text its body; both are plain text and are
// escaped when appended.
struct Entry {
    const char* Name;
    const char* Text;
};

// The names are set in italics, as file names are in manual pages. An entry's text is one
// paragraph, however many literals it is split into.
const Entry files[] = {
    {"Kavel.ini",
     "The preferences: the general settings and the HTML profiles. Its name is the value of the first of the "
     "environment variables APPDATA, USERPROFILE, HOME and WINDIR that is set and not empty, followed by "
     "/Kavel.ini (so usually ~/Kavel.ini); with none of them set it is /Kavel.ini. --ini-file FILE reads FILE "
     "instead. It is rewritten at every start. At the end the settings are written back, except after a "
     "start with an image directory or with any option other than -q and -x; --save-preferences writes them "
     "back even then."},
    {"log file",
     "The file of --logfile, emptied first, or of --logfile+, appended to: one line per message with date, "
     "time, level tag and text, ended by CR LF. --loglevel chooses how much goes in. A run with a log asks "
     "nothing: each question goes into the log and takes its default answer."},
    {"IMAGE-DIRECTORY",
     "The photos: the files ending in .jpg or .jpeg, thumbnails of an earlier run left out. A batch run reads "
     "them; a run with a log refuses to write into this directory itself, where it would replace the "
     "originals, unless --no-create-output-dir is given."},
    {"IMAGE-DIRECTORY/gallery/",
     "Where a run writes, unless the preferences or -o name another folder (a relative name counts from the "
     "image directory): for every photo switched on its thumbnail (its name with _th added, or the text of -s "
     "or -p) and a new version of the original, with --double-size-thumbs a thumbnail of twice the size "
     "(its name with _2x before the mark, e.g. photo_2x_th.jpg); with --no-location the thumbnails and copies "
     "carry no GPS position (the photos keep theirs); the index page index.html and, with "
     "--slideshow, one slide page per photo (slide001.html and so on). Files of the same names are replaced; names are written in "
     "lower case unless --no-convert-lowercase is given. With --upright, thumbnails and new versions of the originals "
     "show each photo upright as its Exif orientation asks and say orientation 1; the photos themselves stay as "
     "they are. "
     "With --incremental the folder also holds "
     ".kavel-manifest, the record of what each file was made from: a file made from the same photo and "
     "settings that still stands as written is not written again, and the files of photos no longer in the "
     "gallery are removed where nobody changed them since."},
    {"help/slideshow_example.html",
     "In the program's own folder (lib/kavel under the installation prefix): the template of the slide pages "
     "unless the preferences name another; help/slideshow_responsive.html is that of the built-in profile "
     "responsive (-h responsive). Beside it, help/ holds the help pages and locale/ the translations, "
     "locale/LANGUAGE/LC_MESSAGES/default.mo."},
};

// Several variables that share one description stand together in Name and form a single bold tag.
const Entry environment[] = {
    {"APPDATA, USERPROFILE, HOME, WINDIR", "The first one set and not empty holds Kavel.ini."},
    {"DISPLAY, WAYLAND_DISPLAY",
     "Without either, or with one that cannot be reached, or with QT_QPA_PLATFORM=offscreen, there is no "
     "window: a start with an image directory runs on the terminal, where questions are asked when standard "
     "input is one and otherwise take their default answers, and progress goes to standard error. A start "
     "without an image directory says so and ends with status 1."},
    {"KAVEL_THREADS",
     "The number of threads the scan and the save run use; 1 runs them on one thread. Unset, they use every "
     "core the process may run on. Either way the gallery, the log and what is shown are the same."},
};

// Roff recognises a request only at the start of a line, so each piece must end with a newline
// before the next one follows.
void appendLine(std::string& page, std::string_view line) {
    page += line;
    page += '\n';
}

// The font switches stay outside RoffText, which would turn their backslashes into printed ones.
// "\fR" returns to the roman font, so the text after the tag is not affected.
std::string bold(const std::string& text) { return "\\fB" + RoffText(text) + "\\fR"; }
std::string italic(const std::string& text) { return "\\fI" + RoffText(text) + "\\fR"; }

// An option o with the name output-directory and the argument DIR gives "\fB\-o\fR,
// \fB\-\-output\-directory\fR \fIDIR\fR". A long-only option has Letter 0 and starts with its long
// name.
std::string optionTag(const CommandLineOption& option) {
    // Making a std::string of the dash first matters: adding a char to the bare literal would move
    // a pointer instead of joining text.
    std::string tag = option.Letter ? bold(std::string("-") + option.Letter) + ", " : "";
    tag += bold(std::string("--") + option.Name);
    // ArgumentName is null for an option that takes no argument, and then nothing follows the
    // name.
    if (option.ArgumentName) tag += " " + italic(option.ArgumentName);
    return tag;
}

// The .TP macro takes exactly the next input line as its tag, so the tag must not contain a line
// break. The text after it becomes the indented body.
void appendTagged(std::string& page, const std::string& tag, const std::string& text) {
    appendLine(page, ".TP");
    appendLine(page, tag);
    appendLine(page, RoffText(text));
}

void appendHeading(std::string& page, const char* heading) {
    appendLine(page, std::string(".SH ") + heading);
}

// The .TH macro has to come before the other macros of the page. Its arguments are the title,
// section 1, the date, the source and the manual's name; the quotes hold together those that
// contain blanks. The date goes in unescaped, so it must not contain a double quote.
void appendTitle(std::string& page, const char* name, const std::string& date) {
    appendLine(page,
               ".TH " + std::string(name) + " 1 \"" + date + "\" \"Kavel " + VersionText() + "\" \"User Commands\"");
    // Option names must not be hyphenated, and ragged lines read better than stretched ones.
    appendLine(page, ".nh");
    appendLine(page, ".ad l");
}

// Sets the command name in bold and the rest in roman: "kavel [OPTION]... [IMAGE-DIRECTORY]" is
// split after "kavel". The synopsis must contain a blank, because npos + 1 is 0 and the second
// line would then repeat the whole text.
void appendSynopsis(std::string& page, std::string_view synopsis) {
    const std::size_t blank = synopsis.find(' ');
    appendHeading(page, "SYNOPSIS");
    appendLine(page, ".B " + RoffText(std::string(synopsis.substr(0, blank))));
    appendLine(page, RoffText(std::string(synopsis.substr(blank + 1))));
}

void appendDescription(std::string& page) {
    appendHeading(page, "DESCRIPTION");
    // The line break inside the shared description does no harm here: in fill mode roff joins the
    // lines and breaks them anew.
    appendLine(page, RoffText(CommandLineDescription));
    appendLine(page, ".PP");
    appendLine(page, RoffText("Without an image directory the program opens its main window, where the photos "
                              "are scanned, switched on and off, put in order and saved."));
}

void appendOptions(std::string& page) {
    appendHeading(page, "OPTIONS");
    // The order of the table is the order on the page. Help must not be null, since it is
    // converted to a std::string, unlike ArgumentName, which optionTag tests.
    for (const CommandLineOption& option : CommandLineOptionTable()) appendTagged(page, optionTag(option), option.Help);
}

// Each example is a filled paragraph for the purpose, followed by an indented block for the
// command.
void appendExamples(std::string& page, std::span<const Example> examples) {
    appendHeading(page, "EXAMPLES");
    for (const Example& example : examples) {
        appendLine(page, ".PP");
        appendLine(page, RoffText(example.Purpose));
        appendLine(page, ".PP");
        appendLine(page, ".RS 4");
        // Without .nf roff would join the lines of a command and lose the break after a
        // continuation backslash.
        appendLine(page, ".nf");
        appendLine(page, RoffText(example.Command));
        // Filling and the margin are restored here, so that the next example's purpose is set as
        // normal text again.
        appendLine(page, ".fi");
        appendLine(page, ".RE");
    }
}

// The flag asFiles chooses only the font of the tags, italic for files and bold for variables; the
// texts are treated the same way.
void appendEntries(std::string& page, const char* heading, std::span<const Entry> entries, bool asFiles) {
    appendHeading(page, heading);
    for (const Entry& entry : entries) appendTagged(page, asFiles ? italic(entry.Name) : bold(entry.Name), entry.Text);
}

// The reference is finished roff and bypasses RoffText, which would put "\&" before its leading
// period and print the request as text. The caller therefore escapes the hyphens itself.
void appendSeeAlso(std::string& page, const char* reference) {
    appendHeading(page, "SEE ALSO");
    appendLine(page, reference);
}

// These texts describe the statuses of the main program; the companion tool has its own list in
// appendExifToolExitStatus.
void appendExitStatus(std::string& page) {
    appendHeading(page, "EXIT STATUS");
    appendTagged(page, bold("0"),
                 "The run did what was asked: a scan-only run scanned, a saving run reached \"Work done.\", or "
                 "--help or --version answered.");
    appendTagged(page, bold("1"),
                 "Otherwise: a missing directory, an option error, a refused, aborted or failed run, or no "
                 "display for the window.");
}

// The three paragraphs are separate calls with .PP between them, because a paragraph request
// inside a text would be escaped by RoffText.
void appendExifToolDescription(std::string& page) {
    appendHeading(page, "DESCRIPTION");
    appendLine(page, RoffText("Prints, for each FILE, what Kavel reads from its metadata: the Exif entries with "
                              "the texts Kavel shows for them, and the traces the reader leaves. The file is only "
                              "read, never written."));
    appendLine(page, ".PP");
    appendLine(page, RoffText("The listing opens with the reader's status, or says \"No Exif block\" when the "
                              "file has none. Then come the byte order of the Exif block, the camera's make and "
                              "model and, when there is a maker note, its size and whether its layout is known. "
                              "The tag list has one line per entry: the tag number in hexadecimal, \"maker\" for "
                              "an entry of the maker note, the tag's name, its Exif type and, after \"=\", the "
                              "text shown for it. The trace follows the reader's walk through the Exif block, and "
                              "the maker trace its walk through the maker note."));
    appendLine(page, ".PP");
    appendLine(page, RoffText("With more than one FILE each listing is headed by a line of \"==\" and the file's "
                              "name, and a blank line separates the listings."));
}

// Unlike the main program, this tool has a status 2, which keeps a call without files apart from a
// file that could not be listed.
void appendExifToolExitStatus(std::string& page) {
    appendHeading(page, "EXIT STATUS");
    appendTagged(page, bold("0"), "Every FILE was read.");
    appendTagged(page, bold("1"),
                 "A FILE is not a regular file; standard error names it, and the other files are still listed.");
    appendTagged(page, bold("2"), "No FILE was given; standard error shows the usage.");
}

}  // namespace

// Turns plain text into roff that prints the same characters. For example, "-q ~/a" becomes "\-q
// \(ti/a". Apply it once only, as a second pass would escape the backslashes of the first. Bytes
// of UTF-8 letters match none of the cases and pass through unchanged.
std::string RoffText(const std::string& text) {
    std::string roff;
    // The extra eighth is room for the escapes; a text with more of them only makes the string
    // grow.
    roff.reserve(text.size() + text.size() / 8);
    bool lineStart = true;
    for (const char c : text) {
        // A period at the start of a line would make the line a request: ".kavel-manifest" there
        // would vanish from the page. The "\&" prints nothing but moves the period off the first
        // place.
        if (lineStart && c == '.') roff += "\\&";
        // Updated after the test above, so that it speaks of the next character; this way each
        // line of a multi-line command is covered.
        lineStart = c == '\n';
        // Roff may render a bare hyphen, quote, backquote, tilde or caret as a typographic
        // character, and a command copied from the page would then fail. An apostrophe also
        // introduces a request at the start of a line, and replacing it everywhere covers that
        // case too.
        switch (c) {
            case '\\': roff += "\\e"; break;
            case '-': roff += "\\-"; break;
            case '\'': roff += "\\(aq"; break;
            case '`': roff += "\\(ga"; break;
            case '~': roff += "\\(ti"; break;
            case '^': roff += "\\(ha"; break;
            default: roff += c;
        }
    }
    return roff;
}

std::string ManPage(const std::string& date) {
    std::string page;
    appendTitle(page, "KAVEL", date);
    appendHeading(page, "NAME");
    // This line is written as roff by hand. The "\-" between name and summary is the separator
    // that the indexers behind whatis and apropos look for, so the form "name \- summary" must
    // stay on one line.
    appendLine(page, "kavel \\- make a web gallery from a folder of JPEG photos");
    appendSynopsis(page, CommandLineSynopsis);
    appendDescription(page);
    appendOptions(page);
    appendExamples(page, examples);
    appendEntries(page, "FILES", files, true);
    appendEntries(page, "ENVIRONMENT", environment, false);
    appendExitStatus(page);
    appendSeeAlso(page, ".BR kavel\\-exif (1)");
    return page;
}

// Follows the same order as ManPage but leaves out the sections for options, files and
// environment. The two pages refer to each other in their last section, so a renamed program has
// to be changed in both.
std::string ExifToolManPage(const std::string& date) {
    std::string page;
    appendTitle(page, "KAVEL-EXIF", date);
    appendHeading(page, "NAME");
    appendLine(page, "kavel\\-exif \\- show what Kavel reads from the metadata of JPEG photos");
    appendSynopsis(page, ExifToolSynopsis);
    appendExifToolDescription(page);
    appendExamples(page, exifExamples);
    appendExifToolExitStatus(page);
    appendSeeAlso(page, ".BR kavel (1)");
    return page;
}

}  // namespace kavel
