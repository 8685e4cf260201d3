#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "base/WorkerPool.h"

namespace kavel {

// The work of a run's items done ahead on a worker pool while the main
// thread consumes the results in the items' order. The main thread plans
// each item when it comes within the look-ahead: the plan returns the job to
// run ahead, or none when the item is to be handled entirely at its turn.
// Jobs run on the workers, or on the main thread when it takes an item no
// worker has started yet, so a result is the same wherever it was made.
//
// Planning starts with the first Take. At most lookAhead items are planned
// beyond the one being taken, which bounds the results waiting to be
// consumed. Items never taken, because the run ended early, are discarded:
// jobs not yet started never run, running ones finish and their results are
// dropped.
template <class Result>
class OrderedTasks {
public:
    using Job = std::function<Result()>;
    using Plan = std::function<Job(std::size_t item)>;

    // Without a pool nothing is planned and every Take gives nothing.
    OrderedTasks(WorkerPool* pool, std::size_t count, std::size_t lookAhead, Plan plan)
        : pool_(pool && pool->Workers() > 0 ? pool : nullptr),
          count_(count),
          lookAhead_(lookAhead),
          plan_(std::move(plan)),
          state_(std::make_shared<State>(count)) {}

    ~OrderedTasks() {
        std::unique_lock lock(state_->mutex);
        for (Slot& slot : state_->slots) discard(slot);
        state_->changed.wait(lock, [this] { return state_->running == 0; });
    }

    OrderedTasks(const OrderedTasks&) = delete;
    OrderedTasks& operator=(const OrderedTasks&) = delete;

    // The result of the item, made ahead or now; nothing when it was planned
    // without a job. Items are taken in increasing order; an item passed
    // over is discarded. A job's exception is thrown here.
    std::optional<Result> Take(std::size_t item) {
        if (!pool_ || item >= count_) return std::nullopt;
        planUpTo(item + 1 + lookAhead_);
        Slot& slot = state_->slots[item];
        std::unique_lock lock(state_->mutex);
        for (std::size_t passed = taken_; passed < item; ++passed) discard(state_->slots[passed]);
        taken_ = item + 1;
        if (slot.stage == Stage::Unplanned) return std::nullopt;
        if (slot.stage == Stage::Queued) {
            slot.stage = Stage::Running;
            ++state_->running;
            lock.unlock();
            run(*state_, slot);
            lock.lock();
        }
        state_->changed.wait(lock, [&] { return slot.stage == Stage::Done; });
        slot.stage = Stage::Taken;
        if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
        return std::exchange(slot.result, std::nullopt);
    }

private:
    enum class Stage { Unplanned, Queued, Running, Done, Taken, Dropped };

    struct Slot {
        Stage stage = Stage::Unplanned;
        Job job;
        std::optional<Result> result;
        std::exception_ptr error;
    };

    // Shared with the queued jobs, which may outlive this object when they
    // were dropped before a worker reached them.
    struct State {
        explicit State(std::size_t count) : slots(count) {}
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<Slot> slots;
        int running = 0;
    };

    // Plans the items before `end` that are not planned yet, on the main
    // thread.
    void planUpTo(std::size_t end) {
        if (!pool_) return;
        for (; planned_ < std::min(end, count_); ++planned_) {
            Job job = plan_(planned_);
            if (!job) continue;
            Slot& slot = state_->slots[planned_];
            {
                const std::lock_guard lock(state_->mutex);
                slot.job = std::move(job);
                slot.stage = Stage::Queued;
            }
            pool_->Submit([state = state_, &slot] { startOnWorker(*state, slot); });
        }
    }

    static void startOnWorker(State& state, Slot& slot) {
        {
            const std::lock_guard lock(state.mutex);
            if (slot.stage != Stage::Queued) return;
            slot.stage = Stage::Running;
            ++state.running;
        }
        run(state, slot);
    }

    static void run(State& state, Slot& slot) {
        std::optional<Result> result;
        std::exception_ptr error;
        try {
            result.emplace(slot.job());
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard lock(state.mutex);
            slot.job = nullptr;
            if (slot.stage == Stage::Running) {
                slot.result = std::move(result);
                slot.error = error;
                slot.stage = Stage::Done;
            }
            --state.running;
        }
        state.changed.notify_all();
    }

    // Under the lock.
    static void discard(Slot& slot) {
        if (slot.stage == Stage::Queued || slot.stage == Stage::Running) slot.stage = Stage::Dropped;
        if (slot.stage == Stage::Done) {
            slot.result.reset();
            slot.error = nullptr;
            slot.stage = Stage::Taken;
        }
    }

    WorkerPool* pool_;
    std::size_t count_;
    std::size_t lookAhead_;
    Plan plan_;
    std::shared_ptr<State> state_;
    std::size_t planned_ = 0;
    std::size_t taken_ = 0;
};

}  // namespace kavel
