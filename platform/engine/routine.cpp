/*
 * Runs coroutines cooperatively on behalf of components. Start takes over a coroutine's handle and
 * runs it up to its first wait; Tick then polls the stored waits and resumes those that are ready.
 * A routine awaiting another becomes its parent, so stopping the parent stops the child, and the
 * child's end can resume the parent directly. Ended entries stay in the list, marked finished,
 * until Compact removes them once no routine is executing, which keeps entry references valid
 * during a resume.
 */
#include "platform/engine/routine.h"

#include <algorithm>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/io/log.h"

namespace platform {

namespace {
// Sums of fixed steps are not exact; a wait due within this margin is due.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

void AsyncOperation::Complete() {
    if (done_) {
        return;
    }
    done_ = true;
    progress_ = 1.0f;
    completed_.Invoke(*this);
}

void WaitForSeconds::Begin(const WaitContext&) {
    // A wait of 0.5 begun at 2.0 is due at 2.5, and the margin already accepts 2.4999995.
    until_ = Time::GameTimeExact() + seconds_;
}
bool WaitForSeconds::Ready() {
    return Time::GameTimeExact() + kTimeEpsilon >= until_;
}

void WaitForSecondsUnscaled::Begin(const WaitContext&) {
    until_ = Time::UnscaledTimeExact() + seconds_;
}
bool WaitForSecondsUnscaled::Ready() {
    return Time::UnscaledTimeExact() + kTimeEpsilon >= until_;
}

void WaitForSecondsRealtime::Begin(const WaitContext&) {
    until_ = Time::RealtimeExact() + seconds_;
}
bool WaitForSecondsRealtime::Ready() {
    return Time::RealtimeExact() + kTimeEpsilon >= until_;
}

void NextFrame::Begin(const WaitContext&) {
    frame_ = Time::FrameCount();
}
bool NextFrame::Ready() {
    // Begun in frame 7, this is ready from frame 8 on.
    return Time::FrameCount() > frame_;
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) {
            handle_.destroy();
        }
        // Emptying the source leaves one owner, so the coroutine frame is not destroyed twice.
        handle_ = std::exchange(o.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) {
        handle_.destroy();
    }
}

void WaitForRoutine::Begin(const WaitContext& ctx) {
    scheduler_ = ctx.scheduler;
    if (scheduler_ != nullptr && routine_.Valid()) {
        // The routine is moved out, so this wait can start it only once. Passing ctx.entry as the
        // parent is what links the two for Stop and Finish.
        child_ = scheduler_->Start(ctx.owner, std::move(routine_), ctx.entry).Id();
    }
}

bool WaitForRoutine::Ready() {
    return scheduler_ == nullptr || !scheduler_->IsRunning(child_);
}

void WaitForRoutine::Abandon() {
    if (scheduler_ != nullptr && child_ != 0) {
        scheduler_->Stop(child_);
    }
}

void WaitGroup::Begin(const WaitContext& ctx) {
    done_.assign(waits_.size(), false);
    for (auto& w : waits_) {
        w->Begin(ctx);
    }
}

bool WaitGroup::Ready() {
    bool any = false;
    bool all = true;
    for (std::size_t i = 0; i < waits_.size(); ++i) {
        // A wait that was ready once stays done and is not polled again, so members may finish in
        // different frames.
        if (!done_[i] && waits_[i]->Ready()) {
            done_[i] = true;
        }
        any = any || done_[i];
        all = all && done_[i];
    }
    // With done flags true, false, false, Any is ready and All is not. An empty group is ready in
    // either mode.
    const bool ready = waits_.empty() || (mode_ == Mode::Any ? any : all);
    if (ready) {
        // In Any mode the losers are still pending; abandoning them stops nested routines that
        // nobody awaits now.
        Abandon();
    }
    return ready;
}

void WaitGroup::Abandon() {
    for (std::size_t i = 0; i < waits_.size(); ++i) {
        if (i >= done_.size() || !done_[i]) {
            waits_[i]->Abandon();
        }
    }
}

RoutineScheduler::~RoutineScheduler() {
    StopEverything();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine, std::uint64_t parent) {
    if (!routine.Valid()) {
        return {};
    }
    auto entry = std::make_unique<Entry>();
    entry->id = ++nextId_;
    entry->parent = parent;
    entry->owner = owner;
    entry->handle = routine.Release();
    // Entries live on the heap, so this pointer survives the list growing when the routine starts
    // others.
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    Resume(*raw);
    return RoutineHandle(raw->id);
}

RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) {
    for (auto& e : entries_) {
        if (e->id == id) {
            return e.get();
        }
    }
    return nullptr;
}

const RoutineScheduler::Entry* RoutineScheduler::Find(std::uint64_t id) const {
    for (const auto& e : entries_) {
        if (e->id == id) {
            return e.get();
        }
    }
    return nullptr;
}

bool RoutineScheduler::IsRunning(std::uint64_t id) const {
    const Entry* e = Find(id);
    return e != nullptr && !e->finished && !e->stopped;
}

std::size_t RoutineScheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const auto& e) { return !e->finished && !e->stopped; }));
}

std::size_t RoutineScheduler::CountFor(const Component* owner) const {
    return static_cast<std::size_t>(std::count_if(
        entries_.begin(), entries_.end(),
        [owner](const auto& e) { return e->owner == owner && !e->finished && !e->stopped; }));
}

void RoutineScheduler::Resume(Entry& entry) {
    while (!entry.finished && !entry.stopped && entry.handle) {
        // While this is set, Stop only marks the entry, because a coroutine frame must not be
        // destroyed while it executes.
        entry.running = true;
        ++depth_;
        // Dropping the old wait first means an empty slot after the resume shows that no new wait
        // was set.
        entry.handle.promise().wait.reset();
        entry.handle.resume();
        --depth_;
        entry.running = false;
        if (entry.handle.done()) {
            Finish(entry);
            return;
        }
        // The routine was stopped during its own resume, so the destruction Stop put off happens
        // here.
        if (entry.stopped) {
            Destroy(entry);
            return;
        }
        auto& wait = entry.handle.promise().wait;
        entry.waitFrame = Time::FrameCount();
        if (!wait) {
            // A bare co_await of something that is not a wait: treat as a frame.
            wait = std::make_unique<NextFrame>();
        }
        wait->Begin(WaitContext{this, entry.owner, entry.id});
        if (entry.stopped) {
            Destroy(entry);
            return;
        }
        // A nested routine that already ended hands control straight back.
        auto* nested = dynamic_cast<WaitForRoutine*>(wait.get());
        if (nested == nullptr || !nested->Ready()) {
            return;
        }
    }
}

void RoutineScheduler::Finish(Entry& entry) {
    // The error lives in the promise and must be copied out before Destroy frees the frame.
    std::exception_ptr error = entry.handle ? entry.handle.promise().error : nullptr;
    const std::uint64_t parent = entry.parent;
    // This also sets finished, which the parent's Ready check below relies on.
    Destroy(entry);
    if (error) {
        std::string who = entry.owner != nullptr ? entry.owner->GetGameObject().Name() : "?";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            // The error ends here: it is logged, not passed on, and a waiting parent continues as
            // after a normal end.
            Log::Exception("Routine on " + who + " failed: " + e.what());
        } catch (...) {
            Log::Exception("Routine on " + who + " failed");
        }
    }
    if (parent != 0) {
        Entry* p = Find(parent);
        // Resuming the parent here saves it a wait for the next Tick. A parent that awaits this
        // routine through a WaitGroup fails the cast below and is left to Tick.
        if (p != nullptr && !p->running && !p->finished && !p->stopped && p->handle) {
            auto* nested = dynamic_cast<WaitForRoutine*>(p->handle.promise().wait.get());
            if (nested != nullptr && nested->Ready()) {
                Resume(*p);
            }
        }
    }
}

void RoutineScheduler::Destroy(Entry& entry) {
    entry.finished = true;
    if (entry.handle) {
        // The handle is taken out of the entry first, so a nested call finds nothing left to
        // destroy. The wait belongs to the promise and has to be abandoned before the frame goes.
        auto handle = std::exchange(entry.handle, {});
        if (auto& wait = handle.promise().wait) {
            wait->Abandon();
        }
        handle.destroy();
    }
}

void RoutineScheduler::Stop(std::uint64_t id) {
    Entry* e = Find(id);
    if (e == nullptr || e->finished || e->stopped) {
        return;
    }
    // Marked before the children are visited, so a repeated call for the same id returns early.
    e->stopped = true;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->parent == id) {
            Stop(entries_[i]->id);
        }
    }
    if (!e->running) {
        Destroy(*e);
    }
}

void RoutineScheduler::StopAll(const Component* owner) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->owner == owner) {
            Stop(entries_[i]->id);
        }
    }
}

void RoutineScheduler::StopEverything() {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Stop(entries_[i]->id);
    }
    // When called from inside a routine, entries are still in use up the stack, so removal is left
    // to a later Tick.
    if (depth_ == 0) {
        Compact();
    }
}

void RoutineScheduler::Tick() {
    const std::int64_t frame = Time::FrameCount();
    // Routines started during this pass are appended past n and are not visited until the next
    // one.
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
        Entry& e = *entries_[i];
        // A wait begun in frame 5 is first polled in frame 6, even if it was due at once.
        if (e.finished || e.stopped || e.running || !e.handle || e.waitFrame >= frame) {
            continue;
        }
        auto& wait = e.handle.promise().wait;
        if (!wait || wait->Ready()) {
            Resume(e);
        }
    }
    if (depth_ == 0) {
        Compact();
    }
}

void RoutineScheduler::Compact() {
    // A stopped entry that is still executing is not finished yet, so it stays until Resume has
    // destroyed it.
    std::erase_if(entries_, [](const auto& e) { return e->finished && !e->running; });
}

}  // namespace platform
