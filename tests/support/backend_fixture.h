#pragma once
// In place of the connection popup: records what the request layer shows and
// answers a failure popup as the player would.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend_manager.h"
#include "platform/core/event.h"

namespace hearts::test_support {

class PopupRecorder {
public:
    struct Entry {
        bool visible = false;
        ConnectionPopupType type = ConnectionPopupType::Spinner;
        std::string title;
        std::string message;
    };

    PopupRecorder() {
        subscription_ = BackendManager::OnSetConnectionPopup().Add(
            [this](bool visible, ConnectionPopupType type, const std::string& title,
                   const std::string& message, std::function<void(bool)> answer) {
                shown_.push_back({visible, type, title, message});
                visible_ = visible;
                if (answer) {
                    answer_ = std::move(answer);
                }
                if (autoAnswer_ && answer_) {
                    auto pending = std::move(answer_);
                    answer_ = nullptr;
                    pending(*autoAnswer_);
                }
            });
    }

    // Closes the popup and answers, as its buttons do.
    void Answer(bool retry) {
        auto pending = answer_;
        answer_ = nullptr;
        visible_ = false;
        if (pending) {
            pending(retry);
        } else if (lastAnswer_) {
            lastAnswer_(retry);  // a second tap reaches the same callback
        }
        lastAnswer_ = pending;
    }
    // Every later failure popup is answered at once.
    void AnswerAlways(std::optional<bool> retry) { autoAnswer_ = retry; }
    void Stop() { subscription_.Reset(); }

    bool HasAnswer() const { return static_cast<bool>(answer_); }
    bool Visible() const { return visible_; }
    const std::vector<Entry>& Shown() const { return shown_; }
    const Entry& Last() const { return shown_.back(); }
    int Count(bool visible, ConnectionPopupType type) const {
        int n = 0;
        for (const auto& e : shown_) {
            n += e.visible == visible && e.type == type ? 1 : 0;
        }
        return n;
    }

private:
    platform::Subscription subscription_;
    std::vector<Entry> shown_;
    bool visible_ = false;
    std::function<void(bool)> answer_;
    std::function<void(bool)> lastAnswer_;
    std::optional<bool> autoAnswer_;
};

}  // namespace hearts::test_support
