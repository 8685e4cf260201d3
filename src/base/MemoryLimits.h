#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kavel {

// What bounds the memory of this process besides the machine's own: the
// memory limit of its control group (version 1 or 2, its parents' included,
// since a parent's limit binds its children too) and the soft limits on
// address space and data, with what the process already takes of each.
class MemoryLimits {
public:
    // Glibc gives every thread that allocates its own malloc arena, which
    // reserves this much address space at once.
    static constexpr std::uint64_t kArenaReservation = std::uint64_t{64} << 20;

    std::uint64_t Physical = 0;  // 0 when unknown
    std::optional<std::uint64_t> Cgroup;
    std::optional<std::uint64_t> AddressSpace;
    std::optional<std::uint64_t> Data;
    std::uint64_t Resident = 0;  // VmRSS, against the control group's limit
    std::uint64_t Mapped = 0;    // VmSize, against the address space limit
    std::uint64_t DataUsed = 0;  // VmData, against the data limit
    std::uint64_t ThreadStack = std::uint64_t{8} << 20;

    static MemoryLimits OfThisProcess();
    // The control group and the process's use as the files under root tell
    // them (root/proc/self/cgroup, root/proc/self/status, root/sys/fs/cgroup),
    // so that a tree laid out like the real one can stand in for it.
    static MemoryLimits FromFiles(const std::string& root);

    // True when anything but the machine's memory bounds the process. A
    // control group without a limit of its own tells one of about 2^63.
    bool Bound() const { return (Cgroup && (Physical == 0 || *Cgroup < Physical)) || AddressSpace || Data; }
    // The bytes the process may still take, with `workers` more threads
    // started, before the tightest limit stops it; 0 when none is left.
    std::uint64_t Room(int workers) const;
    // The most threads that fit into the address space limit with room to
    // spare for their work; `wanted` when no such limit binds.
    int WorkersThatFit(int wanted) const;
};

}  // namespace kavel
