#pragma once
// Routines: C++20 coroutines owned by a component and resumed by the engine
// once per frame, after the updates.
//
//   platform::Routine Blink() {
//       co_await platform::WaitForSeconds(1.5f);
//       co_await platform::WaitUntil([this] { return ready_; });
//       co_await OtherStep();  // runs a nested routine to its end
//   }
//   StartRoutine(Blink());
//
// A wait set up in one frame is first checked in the next one, so every wait
// takes at least one frame; a nested routine that finishes hands control back
// to its caller at once. Routines end with their owner (destroyed or
// deactivated). Lambdas with captures must outlive the routine: prefer member
// functions and by-value parameters.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/event.h"

namespace platform {

class Component;
class RoutineScheduler;
class Routine;

// An operation that completes on a later frame (scene loads and unloads,
// asset releases).
class AsyncOperation {
public:
    bool IsDone() const { return done_; }
    float Progress() const { return done_ ? 1.0f : progress_; }
    void SetProgress(float p) { progress_ = p; }
    void Complete();
    Event<AsyncOperation&>& Completed() { return completed_; }

private:
    bool done_ = false;
    float progress_ = 0.0f;
    Event<AsyncOperation&> completed_;
};

struct WaitContext {
    RoutineScheduler* scheduler = nullptr;
    Component* owner = nullptr;
    std::uint64_t entry = 0;  // the routine that waits
};

// Something a routine waits for. Begin runs when the routine suspends on it.
class Wait {
public:
    virtual ~Wait() = default;
    virtual void Begin(const WaitContext&) {}
    virtual bool Ready() = 0;
    // Called when the waiting routine stops or the wait is abandoned.
    virtual void Abandon() {}
};

class WaitForSeconds : public Wait {
public:
    explicit WaitForSeconds(float seconds) : seconds_(seconds) {}
    void Begin(const WaitContext&) override;
    bool Ready() override;

private:
    double seconds_;
    double until_ = 0;
};

class WaitForSecondsUnscaled : public Wait {
public:
    explicit WaitForSecondsUnscaled(float seconds) : seconds_(seconds) {}
    void Begin(const WaitContext&) override;
    bool Ready() override;

private:
    double seconds_;
    double until_ = 0;
};

class WaitForSecondsRealtime : public Wait {
public:
    explicit WaitForSecondsRealtime(float seconds) : seconds_(seconds) {}
    void Begin(const WaitContext&) override;
    bool Ready() override;

private:
    double seconds_;
    double until_ = 0;
};

class NextFrame : public Wait {
public:
    void Begin(const WaitContext&) override;
    bool Ready() override;

private:
    std::int64_t frame_ = 0;
};

class WaitUntil : public Wait {
public:
    explicit WaitUntil(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool Ready() override { return condition_(); }

private:
    std::function<bool()> condition_;
};

class WaitWhile : public Wait {
public:
    explicit WaitWhile(std::function<bool()> condition) : condition_(std::move(condition)) {}
    bool Ready() override { return !condition_(); }

private:
    std::function<bool()> condition_;
};

class WaitForOperation : public Wait {
public:
    explicit WaitForOperation(std::shared_ptr<AsyncOperation> op) : op_(std::move(op)) {}
    bool Ready() override { return op_ == nullptr || op_->IsDone(); }

private:
    std::shared_ptr<AsyncOperation> op_;
};

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool Valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

// Waits for a nested routine; used directly by `co_await OtherRoutine()` and
// inside WaitAny / WaitAll.
class WaitForRoutine : public Wait {
public:
    explicit WaitForRoutine(Routine routine) : routine_(std::move(routine)) {}
    void Begin(const WaitContext& ctx) override;
    bool Ready() override;
    void Abandon() override;

private:
    Routine routine_;
    RoutineScheduler* scheduler_ = nullptr;
    std::uint64_t child_ = 0;
};

namespace detail {
template <class W>
std::unique_ptr<Wait> MakeWait(W&& w) {
    using D = std::decay_t<W>;
    if constexpr (std::is_same_v<D, Routine>) {
        return std::make_unique<WaitForRoutine>(std::forward<W>(w));
    } else if constexpr (std::is_same_v<D, std::shared_ptr<AsyncOperation>>) {
        return std::make_unique<WaitForOperation>(std::forward<W>(w));
    } else if constexpr (std::is_same_v<D, std::unique_ptr<Wait>>) {
        return std::forward<W>(w);
    } else {
        static_assert(std::is_base_of_v<Wait, D>, "not a wait");
        return std::make_unique<D>(std::forward<W>(w));
    }
}
}  // namespace detail

// Ready when any (or all) of its waits are; nested routines that are no longer
// awaited are stopped when the group completes.
class WaitGroup : public Wait {
public:
    enum class Mode { Any, All };
    WaitGroup(Mode mode, std::vector<std::unique_ptr<Wait>> waits)
        : mode_(mode), waits_(std::move(waits)) {}
    void Begin(const WaitContext& ctx) override;
    bool Ready() override;
    void Abandon() override;

private:
    Mode mode_;
    std::vector<std::unique_ptr<Wait>> waits_;
    std::vector<bool> done_;
};

template <class... W>
WaitGroup WaitAny(W&&... waits) {
    std::vector<std::unique_ptr<Wait>> list;
    (list.push_back(detail::MakeWait(std::forward<W>(waits))), ...);
    return WaitGroup(WaitGroup::Mode::Any, std::move(list));
}
template <class... W>
WaitGroup WaitAll(W&&... waits) {
    std::vector<std::unique_ptr<Wait>> list;
    (list.push_back(detail::MakeWait(std::forward<W>(waits))), ...);
    return WaitGroup(WaitGroup::Mode::All, std::move(list));
}

struct Routine::promise_type {
    std::unique_ptr<Wait> wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class W>
    std::suspend_always await_transform(W&& w) {
        wait = detail::MakeWait(std::forward<W>(w));
        return {};
    }
};

// A started routine, to stop it later. Stale handles are harmless.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::uint64_t id) : id_(id) {}
    std::uint64_t Id() const { return id_; }
    bool IsValid() const { return id_ != 0; }
    bool operator==(const RoutineHandle&) const = default;

private:
    std::uint64_t id_ = 0;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait, then resumes it on later frames.
    RoutineHandle Start(Component* owner, Routine routine, std::uint64_t parent = 0);
    void Stop(std::uint64_t id);
    void StopAll(const Component* owner);
    bool IsRunning(std::uint64_t id) const;
    std::size_t Count() const;
    std::size_t CountFor(const Component* owner) const;

    // One pass: every routine whose wait is ready resumes once.
    void Tick();
    void StopEverything();

private:
    struct Entry {
        std::uint64_t id = 0;
        std::uint64_t parent = 0;
        Component* owner = nullptr;
        Routine::Handle handle{};
        std::int64_t waitFrame = 0;
        bool stopped = false;
        bool finished = false;
        bool running = false;
    };
    Entry* Find(std::uint64_t id);
    const Entry* Find(std::uint64_t id) const;
    void Resume(Entry& entry);
    void Finish(Entry& entry);
    void Destroy(Entry& entry);
    void Compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::uint64_t nextId_ = 0;
    int depth_ = 0;
};

}  // namespace platform
