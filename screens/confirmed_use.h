#pragma once

namespace hearts {

// A power-up's item is spent by the service: the use's sequence reaches its
// action (moving cards) independently of the service's answer, and the
// action runs only once both have happened, whichever comes first. A refused
// use never runs it.
class ConfirmedUse {
public:
    // The item was asked for; nothing is confirmed yet.
    void Start() {
        state_ = State::Waiting;
        actWhenConfirmed_ = false;
    }
    bool Waiting() const { return state_ == State::Waiting; }

    // The sequence reached its action: true when it may run now, otherwise
    // it runs when the use is confirmed.
    bool ActNowOrWhenConfirmed() {
        if (state_ == State::Confirmed) {
            return true;
        }
        if (state_ == State::Waiting) {
            actWhenConfirmed_ = true;
        }
        return false;
    }
    // The service spent the item: true when the action was waiting for it.
    bool Confirm() {
        if (state_ != State::Waiting) {
            return false;
        }
        state_ = State::Confirmed;
        const bool act = actWhenConfirmed_;
        actWhenConfirmed_ = false;
        return act;
    }
    // The service refused: true when a use was waiting, which now never acts.
    bool Refuse() {
        if (state_ != State::Waiting) {
            return false;
        }
        state_ = State::Refused;
        actWhenConfirmed_ = false;
        return true;
    }
    // The sequence was abandoned before its action.
    void ForgetAction() { actWhenConfirmed_ = false; }
    // The action ran to its end.
    void Finish() { state_ = State::None; }

private:
    enum class State { None, Waiting, Confirmed, Refused };
    State state_ = State::None;
    bool actWhenConfirmed_ = false;
};

}  // namespace hearts
