#include "meta/souvenir_points_bar.h"

#include <algorithm>

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "foundation/game_instance_manager.h"
#include "game/hearts_game.h"
#include "meta/locations.h"
#include "platform/engine/time.h"
#include "table/transition_factory.h"

namespace hearts {

float SouvenirPointsBar::GetXPPercentage(int current, int next) {
    if (next == 0) {
        return 0.0f;
    }
    return std::clamp(static_cast<float>(current) / static_cast<float>(next), 0.0f, 1.0f);
}

void SouvenirPointsBar::Start() {
    if (auto* backend = BackendManager::Instance()) {
        xpChanged_ = backend->Events().OnLocationXPChanged.Add(
            this, &SouvenirPointsBar::OnLocationXPChanged);
    }
}

std::string SouvenirPointsBar::CurrentLocationID() const {
    auto* locations = LocationsManager::Instance();
    const LocationData* data = locations != nullptr ? locations->CurrentLocationData() : nullptr;
    return data != nullptr ? data->LocationID : std::string();
}

void SouvenirPointsBar::Enable() {
    active_ = true;
    RefreshBar();
}

void SouvenirPointsBar::Disable() {
    active_ = false;
    if (fillRoutine_.IsValid()) {
        StopRoutine(fillRoutine_);
        fillRoutine_ = {};
    }
    filling_ = false;
    // A hold left registered would keep the game's queue waiting for good.
    ReleaseHold();
}

void SouvenirPointsBar::RefreshBar() {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr) {
        return;
    }
    const std::string id = CurrentLocationID();
    auto& progression = backend->Progression();
    const float value = progression.HasSouvenirsToUnlockForUI(id)
                            ? 1.0f
                            : GetXPPercentage(progression.GetLocationXp(id),
                                              progression.GetRequiredXpForNextLocationLevel(id));
    SetValue(value);
    if (value >= 1.0f) {
        isFull_ = true;
    }
}

void SouvenirPointsBar::OnLocationXPChanged(int currentXP, int changedAmount,
                                            int requiredXPToNextLevel) {
    if (fillRoutine_.IsValid()) {
        StopRoutine(fillRoutine_);
        fillRoutine_ = {};
        filling_ = false;
    }
    auto* manager = GameInstanceManager::Instance();
    HeartsGame* game = manager != nullptr ? manager->CurrentGame() : nullptr;
    if (game != nullptr && game->GetTransitionFactory() != nullptr &&
        game->GetTransitionFactory()->SkipTransitions()) {
        return;
    }
    if (!active_ || !GetGameObject().ActiveInHierarchy()) {
        return;
    }
    if (changedAmount >= 1) {
        const bool escalating = changedAmount >= escalatingGain;
        if (game != nullptr && holding_ == nullptr &&
            (game->AreHandsEmpty() || game->AnyPlayerAtShootTheMoonScore())) {
            game->AddAnimation(feedbackAnimation);
            holding_ = game;
        }
        const int trail = escalating ? 1 : 0;
        if (OnFeedback.HasListeners()) {
            OnFeedback.Invoke(escalating ? escalatingFeedbackTrigger : regularFeedbackTrigger,
                              trail < trailCount ? trail : -1);
        }
    }
    auto* backend = BackendManager::Instance();
    if (backend != nullptr &&
        backend->Progression().HasSouvenirsToUnlockForUI(CurrentLocationID())) {
        SetValue(1.0f);
        isFull_ = true;
        return;
    }
    fillRoutine_ = StartRoutine(Fill(value_, GetXPPercentage(currentXP, requiredXPToNextLevel)));
}

platform::Routine SouvenirPointsBar::Fill(float from, float to) {
    filling_ = true;
    co_await platform::WaitForSeconds(barFillWaitTime);
    if (from == to) {
        filling_ = false;
        co_return;
    }
    if (from >= 1.0f && to < 1.0f) {
        isFull_ = false;
        from = 0.0f;
        SetValue(0.0f);
    }
    float timer = 0.0f;
    while (timer < barFillAnimationTime) {
        timer += platform::Time::DeltaTime();
        const float t = std::clamp(timer / barFillAnimationTime, 0.0f, 1.0f);
        const float eased = std::clamp(barFillCurve ? barFillCurve(t) : t, 0.0f, 1.0f);
        SetValue(from + (to - from) * eased);
        co_await platform::NextFrame();
    }
    if (to >= 1.0f) {
        isFull_ = true;
    }
    SetValue(to);
    filling_ = false;
}

void SouvenirPointsBar::OnFeedbackAnimationEnd() {
    ReleaseHold();
}

void SouvenirPointsBar::ReleaseHold() {
    if (holding_ == nullptr) {
        return;
    }
    // Only the game that was held: a later game never had this hold.
    auto* manager = GameInstanceManager::Instance();
    if (manager != nullptr && manager->CurrentGame() == holding_) {
        holding_->RemoveAnimation(feedbackAnimation);
    }
    holding_ = nullptr;
}

}  // namespace hearts
