/*
 * Gathers what bounds the memory of this process from /proc, the control group files and system
 * calls, and works out the room left. FromFiles reads the files, and OfThisProcess adds what the
 * system calls tell. Room takes the tightest limit after current use and the cost of further
 * threads, and WorkersThatFit calls it with falling thread counts. A limit that cannot be read
 * counts as none, a use that cannot be read as zero.
 */
#include "base/MemoryLimits.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <sstream>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace kavel {

namespace {

constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// Files of /proc and /sys tell no size beforehand, so they are read as
// streams, to their end.
std::optional<std::string> fileText(const std::string& path) {
    std::ifstream file(path);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The whole text must be decimal digits, apart from newlines and blanks at its end. "max", an
// empty text or a value beyond 64 bits gives nothing, which the limit readers take as no limit.
std::optional<std::uint64_t> number(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// A limit file of a control group: a number of bytes, or "max" for none.
std::optional<std::uint64_t> limitIn(const std::string& path) {
    const std::optional<std::string> text = fileText(path);
    return text ? number(*text) : std::nullopt;
}

// A "VmSize:   123 kB" line of /proc/self/status.
std::uint64_t statusBytes(const std::string& status, std::string_view field) {
    std::istringstream lines(status);
    for (std::string line; std::getline(lines, line);) {
        // The colon must follow the name at once, so a longer field name that begins the same way
        // does not match.
        if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != ':') continue;
        std::istringstream value(line.substr(field.size() + 1));
        std::uint64_t kilobytes = 0;
        value >> kilobytes;
        // The kernel's kB are units of 1024 bytes: 123 kB gives 125952.
        return kilobytes * 1024;
    }
    return 0;
}

void tighten(std::optional<std::uint64_t>& limit, std::optional<std::uint64_t> other) {
    if (other && (!limit || *other < *limit)) limit = other;
}

// The tightest of the named limit files along the group's path and each of
// its parents up to the hierarchy's root.
std::optional<std::uint64_t> alongPath(const std::string& hierarchy, std::string path,
                                       const std::vector<std::string_view>& files) {
    std::optional<std::uint64_t> tightest;
    for (;;) {
        for (const std::string_view file : files) tighten(tightest, limitIn(hierarchy + path + "/" + std::string(file)));
        if (path.empty() || path == "/") return tightest;
        // For "/a/b" the rounds read the files of "/a/b", "/a" and then the root, where path is
        // empty. The path must begin with a slash, or nothing would be found to cut at.
        path.erase(path.find_last_of('/'));
    }
}

bool namesMemory(std::string_view controllers) {
    for (std::size_t start = 0; start <= controllers.size();) {
        // Whole names are compared: "cpu,memory" is tried as "cpu", then as "memory". After the
        // last name end is the size, so start passes it and the loop ends.
        const std::size_t end = std::min(controllers.find(',', start), controllers.size());
        if (controllers.substr(start, end - start) == "memory") return true;
        start = end + 1;
    }
    return false;
}

// Lines of /proc/self/cgroup: "0::/path" for the unified hierarchy (version
// 2, mounted at /sys/fs/cgroup, or at /sys/fs/cgroup/unified beside version
// 1), "4:memory:/path" for the memory controller of version 1.
std::optional<std::uint64_t> cgroupLimit(const std::string& root) {
    const std::optional<std::string> groups = fileText(root + "/proc/self/cgroup");
    if (!groups) return std::nullopt;
    const std::string mounts = root + "/sys/fs/cgroup";
    std::optional<std::uint64_t> tightest;
    std::istringstream lines(*groups);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':');
        // Only the first two colons separate fields, because the path may hold colons itself:
        // "4:memory:/a:b" keeps "/a:b".
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        // Both kinds of line may occur together, so the loop goes on and keeps the tightest limit
        // of all.
        if (line.substr(0, first) == "0" && controllers.empty()) {
            // memory.high throttles the group hard once it is passed, so it bounds too.
            for (const char* hierarchy : {"", "/unified"})
                tighten(tightest, alongPath(mounts + hierarchy, path, {"memory.max", "memory.high"}));
        } else if (namesMemory(controllers)) {
            tighten(tightest, alongPath(mounts + "/memory", path, {"memory.limit_in_bytes"}));
        }
    }
    return tightest;
}

std::optional<std::uint64_t> softLimit(int resource) {
    struct rlimit limit {};
    // An unlimited resource must give nothing rather than a huge number, since Bound tests only
    // whether a value is there.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

std::uint64_t physicalMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    return pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) : 0;
}

// Use may already exceed a limit; the room is then 0 and does not wrap round.
std::uint64_t less(std::uint64_t bytes, std::uint64_t used) { return bytes > used ? bytes - used : 0; }

}  // namespace

MemoryLimits MemoryLimits::OfThisProcess() {
    MemoryLimits limits = FromFiles("");
    limits.Physical = physicalMemory();
    limits.AddressSpace = softLimit(RLIMIT_AS);
    limits.Data = softLimit(RLIMIT_DATA);
    // Glibc sizes the stacks of new threads by this limit. Where it is unlimited, the preset 8 MiB
    // stays.
    if (const std::optional<std::uint64_t> stack = softLimit(RLIMIT_STACK)) limits.ThreadStack = *stack;
    return limits;
}

MemoryLimits MemoryLimits::FromFiles(const std::string& root) {
    MemoryLimits limits;
    limits.Cgroup = cgroupLimit(root);
    const std::string status = fileText(root + "/proc/self/status").value_or("");
    limits.Resident = statusBytes(status, "VmRSS");
    limits.Mapped = statusBytes(status, "VmSize");
    limits.DataUsed = statusBytes(status, "VmData");
    return limits;
}

// Each thread is charged its stack against both limits, but its arena against address space only.
// With 4096 MiB of address space, 1024 MiB mapped and 8 MiB stacks, 4 workers cost 4 * (8 + 64) =
// 288 MiB and leave 2784 MiB, unless another limit is tighter.
std::uint64_t MemoryLimits::Room(int workers) const {
    const auto threads = static_cast<std::uint64_t>(std::max(workers, 0));
    std::uint64_t room = Physical > 0 ? Physical : kNone;
    if (Cgroup) room = std::min(room, less(*Cgroup, Resident));
    if (AddressSpace)
        room = std::min(room, less(*AddressSpace, Mapped + threads * (ThreadStack + kArenaReservation)));
    if (Data) room = std::min(room, less(*Data, DataUsed + threads * ThreadStack));
    return room;
}

int MemoryLimits::WorkersThatFit(int wanted) const {
    // Room charges threads to these two limits alone, so without them the number of workers makes
    // no difference to it.
    if (!AddressSpace && !Data) return wanted;
    // The threads' own reservations may take at most half of what is left.
    const std::uint64_t left = Room(0);
    // With address space the tightest limit, 1000 MiB left and 72 MiB for each thread, 7 workers
    // leave 496 MiB, less than half, so 6 are returned. The result may be 0.
    int workers = std::max(wanted, 0);
    while (workers > 0 && (Room(workers) == 0 || Room(workers) < left / 2)) --workers;
    return workers;
}

}  // namespace kavel
