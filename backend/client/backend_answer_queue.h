#pragma once
// Holds a back-end client's answers until a later frame and delivers them on
// the main thread from the engine's after-frame pass, so that no answer ever
// runs inside the call that asked for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/event.h"

namespace platform::backend {

enum class LatencyClock { Realtime, GameTime };

class BackendAnswerQueue {
public:
    BackendAnswerQueue() = default;
    ~BackendAnswerQueue();
    BackendAnswerQueue(const BackendAnswerQueue&) = delete;
    BackendAnswerQueue& operator=(const BackendAnswerQueue&) = delete;

    // Zero: the frame after the call. Otherwise also at least this many
    // seconds of the clock after it.
    void SetLatency(double seconds, LatencyClock clock);
    double Latency() const { return latency_; }

    // Runs `answer` on a later frame of the running engine, in posting order
    // among those due. Without a running engine nothing could answer: the
    // call is logged as an error and dropped. Answers of an engine that has
    // ended are dropped with it.
    void Post(std::function<void()> answer);
    std::size_t Pending() const { return entries_.size(); }
    // Drops every answer not yet delivered.
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        std::int64_t frame = 0;
        double due = 0;
        std::function<void()> answer;
    };
    double Now() const;
    void Hook();
    void Deliver();

    std::vector<Entry> entries_;
    double latency_ = 0;
    LatencyClock clock_ = LatencyClock::Realtime;
    Subscription hook_;
    // Expires with the engine whose after-frame pass holds the hook, so a
    // queue that outlives one engine hooks into the next.
    std::weak_ptr<int> hookAlive_;
    // Cleared by the destructor; an answer that destroys the queue stops the
    // pass it runs in.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::backend
