/*
 * Checks how memory limits are read and what budget and number of workers follow from them. The
 * first test builds a small tree of proc and sys/fs/cgroup files in a scratch folder and reads it
 * with FromFiles, so the machine's own limits play no part. The second fills the fields by hand
 * and follows them through Room, which takes off what is used and what the workers need, into
 * MemoryBudget::For and WorkersThatFit. Under a limit that binds, the budget is a quarter of that
 * room.
 */
#include "base/MemoryLimits.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "base/MemoryBudget.h"
#include "support/TempDir.h"

namespace kavel {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// In KiB: 51200 are the 50 MiB resident, 204800 the 200 MiB mapped and 102400 the 100 MiB of data
// expected below. VmPeak stands before VmSize with another value, so that taking one for the other
// would show.
const char* const kStatus =
    "Name:\tkavel\nVmPeak:\t  300000 kB\nVmSize:\t  204800 kB\nVmRSS:\t   51200 kB\nVmData:\t  102400 kB\n";

// One set of group files with the limit to be read from it and the budget to follow. The keys of
// files are paths, the values the text of each file.
struct LimitsCase {
    const char* name;
    const char* cgroups;                         // /proc/self/cgroup
    std::map<std::string, std::string> files;   // under sys/fs/cgroup
    std::optional<std::uint64_t> cgroup;         // the tightest limit read
    std::size_t budget;                          // for 16 GiB of memory and no workers
};

void PrintTo(const LimitsCase& c, std::ostream* out) { *out << c.name; }

class MemoryLimitsFiles : public testing::TestWithParam<LimitsCase> {};

// The budget is a quarter of what is left once the process's resident
// 50 MiB are taken off the group's limit.
const LimitsCase limitsCases[] = {
    {"NoGroupFile", "0::/user.slice/kavel\n", {}, std::nullopt, 1024 * kMiB},
    {"V2Unlimited", "0::/user.slice/kavel\n", {{"user.slice/kavel/memory.max", "max\n"}}, std::nullopt, 1024 * kMiB},
    {"V2Limit", "0::/kavel\n", {{"kavel/memory.max", "272629760\n"}}, 260 * kMiB, 52 * kMiB + 512 * 1024},
    {"V2HighBelowMax",
     "0::/kavel\n",
     {{"kavel/memory.max", "max\n"}, {"kavel/memory.high", "1073741824\n"}},
     kGiB,
     (kGiB - 50 * kMiB) / 4},
    {"V2ParentBinds",
     "0::/a/b/c\n",
     {{"a/memory.max", "536870962\n"}, {"a/b/memory.max", "max\n"}, {"a/b/c/memory.max", "2147483648\n"}},
     536870962,
     (536870962 - 50 * kMiB) / 4},
    {"V2BesideV1", "1:name=systemd:/x\n0::/kavel\n", {{"unified/kavel/memory.max", "629145600\n"}}, 600 * kMiB,
     (550 * kMiB) / 4},
    {"V1Unlimited",
     "4:memory:/process_api/job\n0::/\n",
     {{"memory/process_api/job/memory.limit_in_bytes", "9223372036854771712\n"},
      {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
     9223372036854771712u,
     1024 * kMiB},
    {"V1Limit",
     "5:cpu,memory:/job\n",
     {{"memory/job/memory.limit_in_bytes", "314572800\n"}, {"memory/memory.limit_in_bytes", "9223372036854771712\n"}},
     300 * kMiB,
     (250 * kMiB) / 4},
};

TEST_P(MemoryLimitsFiles, ReadsTheTightestGroupLimitAndTheProcesssUse) {
    const LimitsCase& c = GetParam();
    TempDir root;
    fs::create_directories(root.path() / "proc/self");
    test::writeFile(root.file("proc/self/cgroup"), c.cgroups);
    test::writeFile(root.file("proc/self/status"), kStatus);
    for (const auto& [path, text] : c.files) {
        const fs::path file = root.path() / "sys/fs/cgroup" / path;
        fs::create_directories(file.parent_path());
        test::writeFile(file.string(), text);
    }
    MemoryLimits limits = MemoryLimits::FromFiles(root.path().string());
    // The lowest limit on the way up counts: in V2ParentBinds the 536870962 of a wins over the
    // 2147483648 of its descendant c. The word max sets no limit, while the huge number of
    // V1Unlimited is kept as one that does not bind.
    EXPECT_EQ(limits.Cgroup, c.cgroup);
    EXPECT_EQ(limits.Resident, 50 * kMiB);
    EXPECT_EQ(limits.Mapped, 200 * kMiB);
    EXPECT_EQ(limits.DataUsed, 100 * kMiB);
    // Set by hand so that the budget is the same on every machine.
    limits.Physical = 16 * kGiB;
    // For V2Limit 272629760 bytes are 260 MiB; less 50 MiB resident that leaves 210, and a quarter
    // is 52.5 MiB, below the 256 MiB that a machine without limits gets at least.
    EXPECT_EQ(MemoryBudget::For(limits, 0), c.budget);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryLimitsFiles, testing::ValuesIn(limitsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Has the same use as the status text above and no limit set, so that each check adds just the one
// it is about.
MemoryLimits machine(std::uint64_t physical) {
    MemoryLimits limits;
    limits.Physical = physical;
    limits.Resident = 50 * kMiB;
    limits.Mapped = 200 * kMiB;
    limits.DataUsed = 100 * kMiB;
    return limits;
}

// Without a limit the machine's rule holds as it always did; under one the
// floor gives way, and every worker's stack and arena count against an
// address space limit.
TEST(MemoryLimits, BudgetAndWorkersFollowTheResourceLimits) {
    EXPECT_EQ(MemoryBudget::For(machine(512 * kMiB), 8), 256 * kMiB);
    EXPECT_EQ(MemoryBudget::For(machine(64 * kGiB), 8), 1024 * kMiB);
    // Without a limit all the workers asked for fit.
    EXPECT_EQ(machine(64 * kGiB).WorkersThatFit(8), 8);

    MemoryLimits addressSpace = machine(16 * kGiB);
    addressSpace.AddressSpace = 700000000;
    // What is mapped already counts against the address space: 700000000 less 209715200 leaves
    // 490284800 bytes.
    const std::uint64_t left = 700000000 - 200 * kMiB;
    EXPECT_EQ(addressSpace.Room(0), left);
    // Each worker takes 72 MiB of address space, 150994944 bytes for two. That leaves 339289856,
    // and the budget is a quarter of it, 84822464.
    EXPECT_EQ(addressSpace.Room(2), left - 2 * 72 * kMiB);
    EXPECT_EQ(MemoryBudget::For(addressSpace, 2), (left - 2 * 72 * kMiB) / 4);
    // Four workers would take more than half of what is left.
    EXPECT_EQ(addressSpace.WorkersThatFit(8), 3);
    addressSpace.AddressSpace = 100 * kMiB;
    // The limit lies below the 200 MiB mapped already. The room has to stop at 0, since an
    // unsigned difference would wrap round to a huge number.
    EXPECT_EQ(addressSpace.Room(0), 0u);
    EXPECT_EQ(addressSpace.WorkersThatFit(8), 0);

    MemoryLimits data = machine(16 * kGiB);
    data.Data = 400 * kMiB;
    // Against a data limit a worker counts 8 MiB instead of 72, and the 100 MiB of data in use are
    // taken off first: 400 - 100 - 32 leaves 268 MiB.
    EXPECT_EQ(data.Room(4), 300 * kMiB - 4 * 8 * kMiB);
    EXPECT_EQ(MemoryBudget::For(data, 0), 75 * kMiB);
}

}  // namespace
}  // namespace kavel
