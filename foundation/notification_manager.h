#pragma once
// The app-wide typed event bus: trick, round and game ends, prize boxes and
// daily goals. The running game's own moments go through its GameEvents hub.
//
// Callbacks cannot be compared in C++, so an action is identified by its
// target object and member function (platform::ActionKey). A registration is
// kept alive by the Subscription it returns: an observer that is destroyed
// drops its handle and is never called again, even by a post under way.
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/event.h"

namespace hearts {

// Payload of the events that carry no data; posted as an empty object.
struct EventArgs {};

// Owned by the game and meta layers; the bus only passes them by reference.
struct GameEndEventArgs;
struct RoundEndEventArgs;
struct TrickEndEventArgs;
struct OpenPrizeBoxEventArgs;

class NotificationManager {
public:
    NotificationManager() = delete;

    template <class T>
    using Action = std::function<void(const void* sender, const T& eventArgs)>;

private:
    template <class T>
    struct NotificationObserver {
        const void* observer = nullptr;
        platform::ActionKey actionKey;
        Action<T> action;
        // Cleared when the handle goes: a post under way must skip it.
        bool alive = true;
        std::weak_ptr<platform::detail::EventConnection> connection;
    };

public:
    template <class T>
    class NotificationEvent {
    public:
        NotificationEvent() : observers_(std::make_shared<List>()) {}
        NotificationEvent(const NotificationEvent&) = delete;
        NotificationEvent& operator=(const NotificationEvent&) = delete;

        std::size_t ObserverCount() const { return observers_->size(); }

    private:
        friend class NotificationManager;
        using Entry = NotificationObserver<T>;
        using List = std::vector<std::shared_ptr<Entry>>;

        static void Erase(List& list, const Entry* entry) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == entry) {
                    list.erase(it);
                    return;
                }
            }
        }

        // Shared so that a handle outliving its event disconnects safely.
        std::shared_ptr<List> observers_;
    };

    // Registers observer->method. A second registration of the same pair adds
    // nothing and returns a handle to the first.
    template <class T, class O>
    [[nodiscard]] static platform::Subscription RegisterObserverToEvent(
        std::type_identity_t<NotificationEvent<T>>* notificationEvent,
        std::type_identity_t<O>* observer, void (O::*method)(const void*, const T&)) {
        RequireNotNull(notificationEvent, "notificationEvent");
        RequireNotNull(observer, "observer");
        if (method == nullptr) {
            throw std::invalid_argument("action");
        }
        return Register<T>(*notificationEvent, observer,
                           platform::ActionKey::Of<O>(observer, method),
                           [observer, method](const void* sender, const T& eventArgs) {
                               (observer->*method)(sender, eventArgs);
                           });
    }

    // Registers a callback whose equality is the given key, for lambdas and
    // for actions whose target is not the observer itself.
    template <class T>
    [[nodiscard]] static platform::Subscription RegisterObserverToEvent(
        NotificationEvent<T>* notificationEvent, const void* observer,
        const platform::ActionKey& actionKey, std::type_identity_t<Action<T>> action) {
        RequireNotNull(notificationEvent, "notificationEvent");
        RequireNotNull(observer, "observer");
        if (!actionKey.valid || !action) {
            throw std::invalid_argument("action");
        }
        return Register<T>(*notificationEvent, observer, actionKey, std::move(action));
    }

    // Removes the first entry whose action is target->method, whoever
    // registered it. A post under way still calls it.
    template <class T, class O>
    static void RemoveObserverFromEvent(
        std::type_identity_t<NotificationEvent<T>>* notificationEvent,
        const std::type_identity_t<O>* target, void (O::*method)(const void*, const T&)) {
        RequireNotNull(notificationEvent, "notificationEvent");
        if (method == nullptr) {
            throw std::invalid_argument("action");
        }
        Remove<T>(*notificationEvent, platform::ActionKey::Of<O>(target, method));
    }

    template <class T>
    static void RemoveObserverFromEvent(NotificationEvent<T>* notificationEvent,
                                        const platform::ActionKey& actionKey) {
        RequireNotNull(notificationEvent, "notificationEvent");
        if (!actionKey.valid) {
            throw std::invalid_argument("action");
        }
        Remove<T>(*notificationEvent, actionKey);
    }

    // Calls every observer in registration order on a copy of the list, so
    // observers registered meanwhile are first called by the next post. An
    // exception from an observer ends the post and reaches the caller.
    template <class T>
    static void PostEventNotification(NotificationEvent<T>* notificationEvent, const void* sender,
                                      const std::type_identity_t<T>* eventArgs) {
        RequireNotNull(notificationEvent, "notificationEvent");
        RequireNotNull(sender, "sender");
        RequireNotNull(eventArgs, "eventArgs");
        const auto& list = *notificationEvent->observers_;
        const std::size_t count = list.size();
        if (count == 0) {
            return;
        }
        // A game posts a few of these a trick, to an observer or two: a short
        // list is copied onto the stack rather than into a new vector.
        if (count <= StackCopy) {
            std::array<std::shared_ptr<NotificationObserver<T>>, StackCopy> copy;
            std::copy(list.begin(), list.end(), copy.begin());
            for (std::size_t i = 0; i < count; ++i) {
                Call(*copy[i], sender, *eventArgs);
            }
            return;
        }
        const auto copy = list;
        for (const auto& entry : copy) {
            Call(*entry, sender, *eventArgs);
        }
    }

    static NotificationEvent<OpenPrizeBoxEventArgs>& OpenPrizeBoxEvent();
    static NotificationEvent<OpenPrizeBoxEventArgs>& OpenPrizeBoxDebugEvent();
    static NotificationEvent<GameEndEventArgs>& GameEndEvent();
    static NotificationEvent<RoundEndEventArgs>& RoundEndEvent();
    static NotificationEvent<TrickEndEventArgs>& TrickEndEvent();
    static NotificationEvent<GameEndEventArgs>& GameEndScoresSetEvent();
    static NotificationEvent<EventArgs>& GoalsRefreshedEvent();
    static NotificationEvent<EventArgs>& DailyGoalADWatchedEvent();

private:
    static constexpr std::size_t StackCopy = 8;

    template <class T>
    static void Call(const NotificationObserver<T>& entry, const void* sender, const T& eventArgs) {
        if (entry.alive && entry.action) {
            entry.action(sender, eventArgs);
        }
    }

    static void RequireNotNull(const void* value, const char* parameter) {
        if (value == nullptr) {
            throw std::invalid_argument(parameter);
        }
    }

    template <class T>
    static platform::Subscription Register(NotificationEvent<T>& notificationEvent,
                                           const void* observer,
                                           const platform::ActionKey& actionKey, Action<T> action) {
        auto& list = *notificationEvent.observers_;
        for (const auto& entry : list) {
            if (entry->observer == observer && entry->actionKey == actionKey) {
                if (auto existing = entry->connection.lock()) {
                    return platform::Subscription(existing);
                }
            }
        }
        auto entry = std::make_shared<NotificationObserver<T>>();
        entry->observer = observer;
        entry->actionKey = actionKey;
        entry->action = std::move(action);
        list.push_back(entry);

        using List = typename NotificationEvent<T>::List;
        // The connection type behind platform::Event's handles, so a bus
        // registration is held, shared and dropped like any other Subscription.
        auto connection = std::make_shared<platform::detail::EventConnection>();
        std::weak_ptr<List> weakList = notificationEvent.observers_;
        std::weak_ptr<NotificationObserver<T>> weakEntry = entry;
        connection->disconnect = [weakList, weakEntry]() {
            auto target = weakEntry.lock();
            if (!target) {
                return;
            }
            target->alive = false;
            if (auto owner = weakList.lock()) {
                NotificationEvent<T>::Erase(*owner, target.get());
            }
        };
        entry->connection = connection;
        return platform::Subscription(connection);
    }

    template <class T>
    static void Remove(NotificationEvent<T>& notificationEvent,
                       const platform::ActionKey& actionKey) {
        auto& list = *notificationEvent.observers_;
        for (const auto& entry : list) {
            if (entry->actionKey == actionKey) {
                NotificationEvent<T>::Erase(list, entry.get());
                return;
            }
        }
    }
};

}  // namespace hearts
