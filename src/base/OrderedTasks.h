#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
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
// dropped, all before the object is gone.
//
// A job that fails for want of memory while other jobs run beside it is done
// again at its turn with none beside it, as a one-thread run does it; only
// a failure then is its result. The workers wait meanwhile.
template <class Result>
class OrderedTasks {
public:
    using Job = std::function<Result()>;
    using Plan = std::function<Job(std::size_t item)>;
    // True for a result that tells of a failure for want of memory; a job
    // that throws std::bad_alloc failed so too.
    using FailedForMemory = std::function<bool(const Result&)>;

    // Without a pool nothing is planned and every Take gives nothing.
    OrderedTasks(WorkerPool* pool, std::size_t count, std::size_t lookAhead, Plan plan,
                 FailedForMemory failedForMemory = {})
        : pool_(pool && pool->Workers() > 0 ? pool : nullptr),
          count_(count),
          lookAhead_(lookAhead),
          plan_(std::move(plan)),
          failedForMemory_(std::move(failedForMemory)),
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
        Job job = std::exchange(slot.job, nullptr);
        std::exception_ptr error = std::exchange(slot.error, nullptr);
        std::optional<Result> result = std::exchange(slot.result, std::nullopt);
        lock.unlock();
        if (failedForLackOfMemory(result, error)) return Alone(job);
        if (error) std::rethrow_exception(error);
        return result;
    }

    // Runs the step on this thread while no job runs on the workers, for
    // work of the main thread that failed for want of memory beside them.
    template <class Step>
    auto Alone(Step&& step) {
        std::unique_lock lock(state_->mutex);
        ++state_->pauses;
        state_->changed.wait(lock, [this] { return state_->running == 0; });
        lock.unlock();
        struct Resume {
            State& state;
            ~Resume() {
                {
                    const std::lock_guard lock(state.mutex);
                    --state.pauses;
                }
                state.changed.notify_all();
            }
        } resume{*state_};
        return step();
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
        int pauses = 0;  // while above 0 no job starts on a worker
    };

    bool failedForLackOfMemory(const std::optional<Result>& result, const std::exception_ptr& error) const {
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::bad_alloc&) {
                return true;
            } catch (...) {
                return false;
            }
        }
        return result && failedForMemory_ && failedForMemory_(*result);
    }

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
            std::unique_lock lock(state.mutex);
            state.changed.wait(lock, [&] { return state.pauses == 0; });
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
        std::unique_lock lock(state.mutex);
        if (slot.stage == Stage::Running) {
            // The job is kept until the result is taken, which may do it again.
            slot.result = std::move(result);
            slot.error = error;
            slot.stage = Stage::Done;
        } else {
            slot.job = nullptr;
            // A dropped result goes before the job counts as ended: what it
            // holds, such as files still to be removed, must not outlast
            // the object.
            lock.unlock();
            result.reset();
            error = nullptr;
            lock.lock();
        }
        --state.running;
        lock.unlock();
        state.changed.notify_all();
    }

    // Under the lock.
    static void discard(Slot& slot) {
        if (slot.stage == Stage::Queued || slot.stage == Stage::Running) slot.stage = Stage::Dropped;
        if (slot.stage == Stage::Done) {
            slot.job = nullptr;
            slot.result.reset();
            slot.error = nullptr;
            slot.stage = Stage::Taken;
        }
    }

    WorkerPool* pool_;
    std::size_t count_;
    std::size_t lookAhead_;
    Plan plan_;
    FailedForMemory failedForMemory_;
    std::shared_ptr<State> state_;
    std::size_t planned_ = 0;
    std::size_t taken_ = 0;
};

}  // namespace kavel
