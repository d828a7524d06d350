/*
 * Run publishes a job under the mutex, wakes the helpers and then takes parts itself, so the
 * caller works instead of just waiting. Every thread draws part numbers from one shared counter,
 * which balances uneven parts. The object holds a single job at a time, so Run must not be called
 * again, from a part or another thread, until it has returned.
 */
#include "platform/render/raster_workers.h"

#include <algorithm>

namespace platform {

RasterWorkers::RasterWorkers(int threads) {
    // The caller is one of the threads: 4 starts 3 helpers, and 1 or less starts none.
    const int helpers = std::max(threads, 1) - 1;
    helpers_.reserve(static_cast<std::size_t>(helpers));
    for (int i = 0; i < helpers; ++i) {
        helpers_.emplace_back([this](std::stop_token stop) { Help(stop); });
    }
}

RasterWorkers::~RasterWorkers() {
    for (auto& helper : helpers_) {
        helper.request_stop();
    }
    wake_.notify_all();
    // The jthreads join as they are destroyed.
    helpers_.clear();
}

int RasterWorkers::DefaultThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 4u));
}

void RasterWorkers::Run(int count, const std::function<void(int)>& part) {
    if (count <= 0) {
        return;
    }
    if (helpers_.empty() || count == 1) {
        for (int i = 0; i < count; ++i) {
            part(i);
        }
        return;
    }
    {
        std::lock_guard lock(mutex_);
        part_ = &part;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    TakeParts();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return finished_ == count_; });
    part_ = nullptr;
}

bool RasterWorkers::TakeParts() {
    bool last = false;
    std::unique_lock lock(mutex_);
    while (part_ != nullptr && next_ < count_) {
        const int i = next_++;
        const std::function<void(int)>& part = *part_;
        lock.unlock();
        // Runs unlocked so that parts overlap. The caller's function outlives this call because
        // Run waits until finished_ counts this part.
        part(i);
        lock.lock();
        last = ++finished_ == count_;
    }
    return last;
}

void RasterWorkers::Help(const std::stop_token& stop) {
    std::uint64_t seen = 0;
    while (true) {
        {
            std::unique_lock lock(mutex_);
            // Comparing generations stops a helper from rejoining a job it has already seen; a
            // stop request ends the wait with false.
            if (!wake_.wait(lock, stop, [&] { return generation_ != seen && part_ != nullptr; })) {
                return;
            }
            seen = generation_;
        }
        if (TakeParts()) {
            std::lock_guard lock(mutex_);
            done_.notify_one();
        }
    }
}

}  // namespace platform
