/*
 * Post stamps each answer with the current frame and a due time, and Deliver, hooked to the
 * engine's after-frame pass, runs those whose frame and time have both passed. The hook is made
 * lazily, on the first Post under a running engine.
 */
#include "backend/client/backend_answer_queue.h"

#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"

namespace platform::backend {

BackendAnswerQueue::~BackendAnswerQueue() {
    *alive_ = false;
}

void BackendAnswerQueue::SetLatency(double seconds, LatencyClock clock) {
    // A negative or NaN value fails the comparison and becomes zero.
    latency_ = seconds > 0 ? seconds : 0;
    clock_ = clock;
}

double BackendAnswerQueue::Now() const {
    return clock_ == LatencyClock::GameTime ? Time::GameTimeExact() : Time::RealtimeExact();
}

void BackendAnswerQueue::Post(std::function<void()> answer) {
    if (hookAlive_.expired()) {
        // Answers still waiting belonged to an engine that has ended; their
        // callers went with it.
        entries_.clear();
        if (!Engine::HasCurrent()) {
            Log::Error("A back-end call was made with no engine running; it is not answered");
            return;
        }
        Hook();
    }
    entries_.push_back({Time::FrameCount(), Now() + latency_, std::move(answer)});
}

void BackendAnswerQueue::Hook() {
    auto token = std::make_shared<int>(0);
    hookAlive_ = token;
    // The lambda keeps the token's only lasting reference, so hookAlive_ expires when the lambda
    // is destroyed.
    hook_ = Engine::Current().AfterFrame().Add([this, token]() { Deliver(); });
}

void BackendAnswerQueue::Deliver() {
    if (entries_.empty()) {
        return;
    }
    const std::int64_t frame = Time::FrameCount();
    const double now = Now();
    std::vector<std::function<void()>> due;
    std::vector<Entry> waiting;
    for (Entry& entry : entries_) {
        // With 0.5 s latency, an answer posted on frame 10 at 2.0 s needs frame 11 or later and a
        // clock of 2.5; the 1e-9 absorbs rounding.
        if (entry.frame < frame && entry.due <= now + 1e-9) {
            due.push_back(std::move(entry.answer));
        } else {
            waiting.push_back(std::move(entry));
        }
    }
    // Stored back before any answer runs, since an answer may Post and so grow entries_.
    entries_ = std::move(waiting);
    const std::shared_ptr<bool> alive = alive_;
    for (auto& answer : due) {
        if (!*alive) {
            return;
        }
        if (answer) {
            answer();
        }
    }
}

}  // namespace platform::backend
