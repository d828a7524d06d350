/*
 * Keeps a fill value from 0 to 1 in step with the current location's XP and mirrors it on an
 * image, a knob and an animator flag. Start subscribes to XP changes; one that is not skipped
 * either snaps the bar to full or starts the Fill routine from the value now shown. RefreshBar
 * sets the value at once, without animation, when the bar is enabled. A gain may also register an
 * animation with the running game, and that hold is given back by the end cue or by Disable.
 */
#include "meta/souvenir_points_bar.h"

#include <algorithm>

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "foundation/audio_manager.h"
#include "foundation/game_instance_manager.h"
#include "game/hearts_game.h"
#include "meta/locations.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/time.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui_image.h"
#include "table/transition_factory.h"

namespace hearts {

// 30 of 120 gives 0.25, and 150 of 120 is clamped to 1. A next of 0 returns 0 instead of dividing
// by it.
float SouvenirPointsBar::GetXPPercentage(int current, int next) {
    if (next == 0) {
        return 0.0f;
    }
    return std::clamp(static_cast<float>(current) / static_cast<float>(next), 0.0f, 1.0f);
}

void SouvenirPointsBar::LoadFields(platform::FieldReader& reader) {
    reader.Ref("animator", animator_);
    reader.Ref("fillImage", fillImage_);
    reader.Ref("handleLeft", handleLeft_);
    reader.Ref("handleRight", handleRight_);
    reader.Ref("handleKnob", handleKnob_);
    reader.Refs("movingTrails", movingTrails_);
    reader.Refs("stayEnabledObjects", stayEnabledObjects_);
    reader.Field("barFillAnimationTime", barFillAnimationTime);
    reader.Field("barFillWaitTime", barFillWaitTime);
    reader.Field("barFillingAudio", barFillingAudio_);
    reader.Field("souvenirUnlockedAudio", souvenirUnlockedAudio_);
    // Replaces the default of 2, so the trail number sent with OnFeedback refers to a slot that
    // was really loaded.
    trailCount = static_cast<int>(movingTrails_.size());
}

std::vector<std::string> SouvenirPointsBar::MissingReferences() const {
    std::vector<std::string> missing;
    const auto need = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    need(animator_, "animator");
    need(fillImage_, "fillImage");
    need(handleLeft_, "handleLeft");
    need(handleRight_, "handleRight");
    need(handleKnob_, "handleKnob");
    // Each null slot adds the same name, so two of them list "movingTrails" twice; a list with no
    // slots reports nothing.
    for (const auto* trail : movingTrails_) {
        need(trail, "movingTrails");
    }
    return missing;
}

void SouvenirPointsBar::RegisterCues(platform::CueTable<SouvenirPointsBar>& table) {
    table.Add("OnFeedbackAnimationEnd", &SouvenirPointsBar::OnFeedbackAnimationEnd);
    table.Add("PlayBarFillingAudio", &SouvenirPointsBar::PlayBarFillingAudio);
    table.Add("PlayHitsFullAudio", &SouvenirPointsBar::PlayHitsFullAudio);
}

void SouvenirPointsBar::SetValue(float value) {
    value_ = value;
    if (fillImage_ != nullptr) {
        fillImage_->SetFillAmount(value);
    }
    // The knob moves in a straight line between the two handles and keeps its own y and z. With
    // handles at -200 and 200, a value of 0.25 puts it at -100.
    if (handleKnob_ != nullptr && handleLeft_ != nullptr && handleRight_ != nullptr) {
        const float left = handleLeft_->LocalPosition().x;
        const float right = handleRight_->LocalPosition().x;
        glm::vec3 knob = handleKnob_->LocalPosition();
        knob.x = left + (right - left) * std::clamp(value, 0.0f, 1.0f);
        handleKnob_->SetLocalPosition(knob);
    }
}

void SouvenirPointsBar::SetFull(bool full) {
    isFull_ = full;
    if (animator_ != nullptr) {
        animator_->SetBool(isFullAnimationBool, full);
    }
}

void SouvenirPointsBar::ShowParts() {
    for (auto& part : hiddenParts_) {
        // The references are weak, so a part destroyed while hidden comes back null and is passed
        // over.
        if (auto* object = part.Get()) {
            object->SetActive(true);
        }
    }
    hiddenParts_.clear();
}

void SouvenirPointsBar::PlayIntro() {
    if (animator_ != nullptr) {
        animator_->Play(animIntro);
    }
}

void SouvenirPointsBar::PlayOutro() {
    if (animator_ != nullptr) {
        animator_->Play(animOutro);
    }
}

void SouvenirPointsBar::StopOutro() {
    if (animator_ != nullptr) {
        animator_->Play(animIdle);
    }
}

namespace {
void PlayRecord(const AudioClipData& record) {
    if (auto* audio = AudioManager::Instance(); audio != nullptr && !record.audioClips.empty()) {
        audio->Play(record);
    }
}
}  // namespace

void SouvenirPointsBar::PlayBarFillingAudio() {
    // A bar that already stands full stays silent when the animation's cue asks for the filling
    // sound.
    if (value_ < 1.0f) {
        PlayRecord(barFillingAudio_);
    }
}

void SouvenirPointsBar::PlayHitsFullAudio() {
    PlayRecord(souvenirUnlockedAudio_);
}

void SouvenirPointsBar::Start() {
    if (auto* backend = BackendManager::Instance()) {
        // The subscription is made once here and does not follow Enable and Disable, so changes
        // can still arrive at a disabled bar; the handler checks active_ for that.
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
    auto& self = GetTransform();
    for (int i = 0; i < self.ChildCount(); ++i) {
        platform::GameObject& child = self.GetChild(i)->GetGameObject();
        // Only children that are active now are hidden and remembered, so ShowParts does not
        // switch on a part that was already off before.
        if (child.ActiveSelf() && std::find(stayEnabledObjects_.begin(), stayEnabledObjects_.end(),
                                            &child) == stayEnabledObjects_.end()) {
            child.SetActive(false);
            hiddenParts_.emplace_back(&child);
        }
    }
    if (animator_ != nullptr) {
        animator_->Play(animIdle);
    }
    if (fillRoutine_.IsValid()) {
        StopRoutine(fillRoutine_);
        fillRoutine_ = {};
    }
    // A stopped routine never reaches its own reset of this flag, so it is cleared by hand.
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
    // A souvenir waiting to be unlocked shows as a full bar, whatever the XP ratio is.
    const float value = progression.HasSouvenirsToUnlockForUI(id)
                            ? 1.0f
                            : GetXPPercentage(progression.GetLocationXp(id),
                                              progression.GetRequiredXpForNextLocationLevel(id));
    SetValue(value);
    if (value >= 1.0f) {
        SetFull(true);
    }
}

void SouvenirPointsBar::OnLocationXPChanged(int currentXP, int changedAmount,
                                            int requiredXPToNextLevel) {
    // The running fill has to stop first, or two routines would write the value in turn. value_
    // stays where the old one left it, and the new fill starts from there.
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
    // A hidden bar plays no feedback and starts no fill; Enable catches up through RefreshBar,
    // which reads the progression afresh.
    if (!active_ || !GetGameObject().ActiveInHierarchy()) {
        return;
    }
    if (changedAmount >= 1) {
        // A gain of 12 is regular and one of 13 escalating. A change below 1 skips the feedback
        // but still moves the bar further down.
        const bool escalating = changedAmount >= escalatingGain;
        // One hold at a time: a second gain before the end cue finds holding_ set and adds
        // nothing, which matches the single RemoveAnimation in ReleaseHold.
        if (game != nullptr && holding_ == nullptr &&
            (game->AreHandsEmpty() || game->AnyPlayerAtShootTheMoonScore())) {
            game->AddAnimation(feedbackAnimation);
            holding_ = game;
        }
        const int trail = escalating ? 1 : 0;
        const char* trigger = escalating ? escalatingFeedbackTrigger : regularFeedbackTrigger;
        if (animator_ != nullptr) {
            animator_->ResetTrigger(trigger);
            animator_->SetTrigger(trigger);
        }
        if (trail < static_cast<int>(movingTrails_.size()) && movingTrails_[trail] != nullptr) {
            // A trail flies when activated; restarted for each gain.
            movingTrails_[trail]->SetActive(false);
            movingTrails_[trail]->SetActive(true);
        }
        // Listeners get -1 when the chosen trail does not exist: with one trail loaded, an
        // escalating gain picks trail 1 and reports -1.
        if (OnFeedback.HasListeners()) {
            OnFeedback.Invoke(escalating ? escalatingFeedbackTrigger : regularFeedbackTrigger,
                              trail < trailCount ? trail : -1);
        }
    }
    auto* backend = BackendManager::Instance();
    // The gain that reaches the price completes the level, whether or not the
    // progression has booked it before telling.
    const bool levelReached = requiredXPToNextLevel > 0 && currentXP >= requiredXPToNextLevel;
    if (levelReached || (backend != nullptr &&
                         backend->Progression().HasSouvenirsToUnlockForUI(CurrentLocationID()))) {
        SetValue(1.0f);
        SetFull(true);
        return;
    }
    fillRoutine_ = StartRoutine(Fill(value_, GetXPPercentage(currentXP, requiredXPToNextLevel)));
}

// Waits, then moves the bar from one value to the other over barFillAnimationTime. filling_ is
// true from the start of the wait, so IsFilling also covers the time before anything moves.
platform::Routine SouvenirPointsBar::Fill(float from, float to) {
    filling_ = true;
    co_await platform::WaitForSeconds(barFillWaitTime);
    if (from == to) {
        filling_ = false;
        co_return;
    }
    // A full bar that now belongs to a new level starts again from empty: going from 1 to 0.2 it
    // rises from 0 to 0.2 instead of running backwards.
    if (from >= 1.0f && to < 1.0f) {
        SetFull(false);
        from = 0.0f;
        SetValue(0.0f);
    }
    float timer = 0.0f;
    while (timer < barFillAnimationTime) {
        timer += platform::Time::DeltaTime();
        // From 0.2 to 0.6 over 2 seconds, a timer of 0.5 gives t = 0.25 and, without a curve, a
        // value of 0.3. An animation time of 0 never enters the loop, so nothing is divided by it.
        const float t = std::clamp(timer / barFillAnimationTime, 0.0f, 1.0f);
        const float eased = std::clamp(barFillCurve ? barFillCurve(t) : t, 0.0f, 1.0f);
        SetValue(from + (to - from) * eased);
        co_await platform::NextFrame();
    }
    if (to >= 1.0f) {
        SetFull(true);
    }
    // Sets the exact target, since a curve need not end at 1 and the loop may not have run at all.
    SetValue(to);
    filling_ = false;
}

// Trails are switched off and the game's hold is released together, so the game waits no longer
// than the feedback lasts.
void SouvenirPointsBar::OnFeedbackAnimationEnd() {
    for (auto* trail : movingTrails_) {
        if (trail != nullptr) {
            trail->SetActive(false);
        }
    }
    ReleaseHold();
}

void SouvenirPointsBar::ReleaseHold() {
    if (holding_ == nullptr) {
        return;
    }
    // Only the game that was held: a later game never had this hold.
    auto* manager = GameInstanceManager::Instance();
    // The pointer is compared before it is used, so a game that is no longer current is not
    // touched, only forgotten.
    if (manager != nullptr && manager->CurrentGame() == holding_) {
        holding_->RemoveAnimation(feedbackAnimation);
    }
    holding_ = nullptr;
}

}  // namespace hearts
