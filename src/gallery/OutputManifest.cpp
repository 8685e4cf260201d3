/*
 * Keeps the list of files a save run made, with digest, size and modification time, in a file in
 * the output directory. Read fills previous_ from the last run; Unchanged checks against it and
 * against the disk; Keep collects the current run's files in kept_. SettleFilesNotKept then goes
 * through what is in previous_ but not in kept_, and Write stores kept_ alone, so it must come
 * last.
 */
#include "gallery/OutputManifest.h"

#include <optional>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "base/AtomicFile.h"
#include "base/TextFile.h"

namespace kavel {

const char* const OutputManifest::FileName = ".kavel-manifest";

namespace {

// Compared exactly by parse, so a change here makes existing manifests unreadable and the next run
// writes everything.
const std::string Heading = "kavel-manifest 1";

// Nanoseconds tell apart writes within one second: 2 s and 5 ns give 2000000005.
std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Links are never followed: a link planted at a recorded name is no file of ours.
std::optional<OutputManifest::Record> regularFileAt(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return OutputManifest::Record{"", static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim)};
}

// The directory's device and inode tell a manifest copied in from elsewhere.
std::string directoryIdentity(const std::string& directory) {
    struct stat status {};
    if (stat(directory.c_str(), &status) != 0) return {};
    return std::to_string(status.st_dev) + " " + std::to_string(status.st_ino);
}

bool isDigest(const std::string& text) {
    return text.size() == 64 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// A record is one line, so a name with a line break could not be read back.
bool fitsOnALine(const std::string& name) { return name.find_first_of("\r\n") == std::string::npos; }

// The lines of a manifest, or nothing when any line is not as written.
std::optional<std::map<std::string, OutputManifest::Record>> parse(const std::string& text,
                                                                    const std::string& identity) {
    std::istringstream lines(text);
    std::string line;
    if (!std::getline(lines, line) || line != Heading) return std::nullopt;
    if (!std::getline(lines, line) || identity.empty() || line != identity) return std::nullopt;
    std::map<std::string, OutputManifest::Record> records;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "end") {
            std::size_t count = 0;
            std::string rest;
            // The closing count must match and nothing may follow it, so a file cut short or added
            // to is refused as a whole.
            if (!(fields >> count) || fields >> rest || count != records.size() || lines.peek() != EOF)
                return std::nullopt;
            return records;
        }
        OutputManifest::Record record{first};
        std::string name;
        // A line is digest, size, time and name. Exactly one space is taken before the name, so
        // the rest of the line, spaces included, is the name. A slash would lead out of the
        // directory, and a repeated name makes emplace fail; either refuses the whole manifest.
        if (!isDigest(record.Digest) || !(fields >> record.Size >> record.Modified) || fields.get() != ' ' ||
            !std::getline(fields, name) || name.empty() || name.find('/') != std::string::npos ||
            !records.emplace(name, record).second)
            return std::nullopt;
    }
    // The lines ran out before an "end" line, so the manifest is incomplete.
    return std::nullopt;
}

}  // namespace

OutputManifest OutputManifest::Read(const std::string& directory) {
    OutputManifest manifest(directory);
    try {
        const std::optional<std::string> text = ReadWholeFile(directory + FileName);
        if (!text) return manifest;
        if (auto records = parse(*text, directoryIdentity(directory))) manifest.previous_ = std::move(*records);
    } catch (const std::system_error&) {
        // A manifest that cannot be read is none: everything is written.
    }
    return manifest;
}

// An empty result means the path cannot be recorded. With directory_ "out/", "out/a.jpg" gives
// "a.jpg" and "out/sub/a.jpg" nothing. directory_ must end in a slash, or the name would begin
// with one and be refused.
std::string OutputManifest::nameIn(const std::string& path) const {
    if (!path.starts_with(directory_)) return {};
    const std::string name = path.substr(directory_.size());
    if (name.empty() || name.find('/') != std::string::npos || !fitsOnALine(name)) return {};
    return name;
}

bool OutputManifest::standsAsRecorded(const std::string& name, const Record& record) const {
    const std::optional<Record> now = regularFileAt(directory_ + name);
    return now && now->Size == record.Size && now->Modified == record.Modified;
}

bool OutputManifest::Unchanged(const std::string& path, const std::string& digest) const {
    const std::string name = nameIn(path);
    const auto found = previous_.find(name);
    return found != previous_.end() && found->second.Digest == digest && standsAsRecorded(name, found->second);
}

void OutputManifest::Keep(const std::string& path, const std::string& digest) {
    const std::string name = nameIn(path);
    if (name.empty()) return;
    std::optional<Record> now = regularFileAt(path);
    if (!now) return;
    now->Digest = digest;
    kept_[name] = *now;
}

void OutputManifest::SettleFilesNotKept(const std::function<bool(const std::string& name)>& wanted) {
    for (const auto& [name, record] : previous_) {
        // A file changed since the last run is neither removed nor recorded, as it is no longer
        // what that run made. Of the rest, wanted files keep their old record and the others are
        // deleted.
        if (kept_.contains(name) || !standsAsRecorded(name, record)) continue;
        if (wanted(name))
            kept_.emplace(name, record);
        else
            unlink((directory_ + name).c_str());
    }
}

void OutputManifest::Write() const {
    std::string text = Heading + "\n" + directoryIdentity(directory_) + "\n";
    for (const auto& [name, record] : kept_)
        text += record.Digest + " " + std::to_string(record.Size) + " " + std::to_string(record.Modified) + " " +
                name + "\n";
    text += "end " + std::to_string(kept_.size()) + "\n";
    AtomicFile::writeFile(directory_ + FileName, text, LinkAtTarget::Replace);
}

}  // namespace kavel
