#pragma once
// Multicast events with scoped subscriptions.
//
// Callbacks cannot be compared in C++, so a listener is identified either by
// the (object, member function) pair it registered with, or only by its
// handle. The Subscription handle removes its entry when the last copy of it is
// destroyed, which is what keeps a destroyed observer from being called.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// Identity of a registered action: the target object and the bytes of the
// member function pointer. Two actions are equal when both match.
struct ActionKey {
    const void* target = nullptr;
    unsigned char method[2 * sizeof(void*)] = {};
    std::size_t methodSize = 0;
    bool valid = false;

    template <class T, class M>
    static ActionKey Of(const T* object, M T::*member) {
        static_assert(sizeof(member) <= sizeof(ActionKey::method), "member pointer too large");
        ActionKey key;
        key.target = object;
        std::memcpy(key.method, &member, sizeof(member));
        key.methodSize = sizeof(member);
        key.valid = true;
        return key;
    }

    bool operator==(const ActionKey& other) const {
        return valid && other.valid && target == other.target && methodSize == other.methodSize &&
               std::memcmp(method, other.method, methodSize) == 0;
    }
};

namespace detail {
struct EventConnection {
    std::function<void()> disconnect;
    ~EventConnection() {
        if (disconnect) {
            disconnect();
        }
    }
};
}  // namespace detail

// Scoped handle of one registration. Copies share the registration; it is
// removed when the last copy goes away or Reset() is called on all of them.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::shared_ptr<detail::EventConnection> c) : connection_(std::move(c)) {}

    void Reset() { connection_.reset(); }
    bool Connected() const { return connection_ != nullptr && connection_->disconnect != nullptr; }

private:
    std::shared_ptr<detail::EventConnection> connection_;
};

// A list of Subscriptions owned together, for observers with many listeners.
class SubscriptionSet {
public:
    SubscriptionSet& operator+=(Subscription s) {
        items_.push_back(std::move(s));
        return *this;
    }
    void Clear() { items_.clear(); }
    std::size_t Size() const { return items_.size(); }

private:
    std::vector<Subscription> items_;
};

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    // The list is made by the first Add: most events of a state or a hub
    // never get a listener.
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    // Adds an anonymous listener, identified only by its handle.
    [[nodiscard]] Subscription Add(Callback callback) {
        return AddKeyed(ActionKey{}, std::move(callback));
    }

    // Adds object->method. A second registration of the same pair adds
    // nothing and returns a handle to the existing entry.
    template <class T, class R, class... P>
    [[nodiscard]] Subscription Add(T* object, R (T::*method)(P...)) {
        return AddKeyed(ActionKey::Of<T>(object, method),
                        [object, method](Args... args) { (object->*method)(args...); });
    }

    // Adds a callback under an explicit key (for bus-style equality).
    [[nodiscard]] Subscription AddKeyed(const ActionKey& key, Callback callback) {
        if (!impl_) {
            impl_ = std::make_shared<Impl>();
        }
        if (key.valid) {
            for (auto& slot : impl_->slots) {
                if (!slot->removed && slot->key == key) {
                    if (auto existing = slot->connection.lock()) {
                        return Subscription(existing);
                    }
                }
            }
        }
        auto slot = std::make_shared<Slot>();
        slot->key = key;
        slot->callback = std::move(callback);
        slot->id = ++impl_->nextId;
        impl_->slots.push_back(slot);
        auto connection = std::make_shared<detail::EventConnection>();
        std::weak_ptr<Impl> weakImpl = impl_;
        std::weak_ptr<Slot> weakSlot = slot;
        connection->disconnect = [weakImpl, weakSlot]() {
            auto s = weakSlot.lock();
            if (s) {
                s->dead = true;  // an in-flight post must not call a destroyed observer
            }
            if (auto impl = weakImpl.lock(); impl && s) {
                impl->Erase(s.get());
            }
        };
        slot->connection = connection;
        return Subscription(connection);
    }

    // Removes the first entry registered for object->method. A post already
    // running still calls it; later posts do not. Returns whether one was found.
    template <class T, class R, class... P>
    bool Remove(T* object, R (T::*method)(P...)) {
        return RemoveKeyed(ActionKey::Of<T>(object, method));
    }

    bool RemoveKeyed(const ActionKey& key) {
        if (!impl_) {
            return false;
        }
        for (auto& slot : impl_->slots) {
            if (!slot->removed && slot->key == key) {
                impl_->Erase(slot.get());
                return true;
            }
        }
        return false;
    }

    // Calls every listener in registration order, on a copy of the list.
    // Most events have a listener or two and fire many times a frame (every
    // card move raises its containers'), so a short list is copied onto the
    // stack rather than into a new vector.
    template <class... CallArgs>
    void Invoke(CallArgs&&... args) const {
        if (!impl_) {
            return;
        }
        const auto& slots = impl_->slots;
        const std::size_t count = slots.size();
        if (count == 0) {
            return;
        }
        if (count == 1) {
            const std::shared_ptr<Slot> only = slots.front();
            Call(*only, args...);
            return;
        }
        if (count <= kStackCopy) {
            std::array<std::shared_ptr<Slot>, kStackCopy> copy;
            std::copy(slots.begin(), slots.end(), copy.begin());
            for (std::size_t i = 0; i < count; ++i) {
                Call(*copy[i], args...);
            }
            return;
        }
        const auto copy = slots;
        for (const auto& slot : copy) {
            Call(*slot, args...);
        }
    }

    bool HasListeners() const { return impl_ && !impl_->slots.empty(); }
    std::size_t Count() const { return impl_ ? impl_->slots.size() : 0; }
    void Clear() {
        if (!impl_) {
            return;
        }
        for (auto& slot : impl_->slots) {
            slot->removed = true;
        }
        impl_->slots.clear();
    }

private:
    static constexpr std::size_t kStackCopy = 8;

    struct Slot;
    template <class... CallArgs>
    static void Call(Slot& slot, CallArgs&... args) {
        if (!slot.dead && slot.callback) {
            slot.callback(args...);
        }
    }

    struct Slot {
        ActionKey key;
        Callback callback;
        std::uint64_t id = 0;
        bool removed = false;
        bool dead = false;
        std::weak_ptr<detail::EventConnection> connection;
    };
    struct Impl {
        std::vector<std::shared_ptr<Slot>> slots;
        std::uint64_t nextId = 0;
        void Erase(Slot* target) {
            for (auto it = slots.begin(); it != slots.end(); ++it) {
                if (it->get() == target) {
                    (*it)->removed = true;
                    slots.erase(it);
                    return;
                }
            }
        }
    };
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
