/*
 * Runs the choice of one souvenir for the current location, from fetching the options to letting
 * the round go on. OnEnter subscribes to the backend's grant results and builds choices_,
 * OnIntroEnded arms the flow, and a selection disarms it until the backend answers. A grant leads
 * through the outro and the souvenir's unlock animation to Close, while a failure arms the flow
 * again. Close is also the way out when there is nothing to offer or animate, and closed_ keeps it
 * to one run per entry.
 */
#include "meta/souvenir_unlock.h"

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "game/game_events.h"
#include "meta/locations.h"
#include "meta/player_records.h"

namespace hearts {

// The key decides before the amount: {"AD", 5} gives Ads, {"HC", 0} gives Free and {"HC", 50}
// gives Premium.
PaymentOption SouvenirUnlockFlow::GetPaymentOption(const SouvenirOption& option) {
    if (option.Price.first == "AD") {
        return PaymentOption::Ads;
    }
    // An unknown key is logged but not rejected; the amount still picks between Premium and Free.
    if (option.Price.first != currencyID) {
        DebugLogger::LogError("invalid souvenir price key: " + option.Price.first);
    }
    return option.Price.second > 0 ? PaymentOption::Premium : PaymentOption::Free;
}

std::vector<SouvenirChoice> SouvenirUnlockFlow::SetupSouvenirChoices(
    const std::vector<SouvenirOption>& options, bool souvenirTutorialSeen) {
    std::vector<SouvenirChoice> choices;
    for (std::size_t i = 0; i < options.size(); ++i) {
        SouvenirChoice choice;
        // The choice points into the caller's vector, so that vector must outlive the result and
        // stay unchanged while it is in use.
        choice.option = &options[i];
        // Until the tutorial has been seen, only the last option can be picked. With three options
        // the first two are darkened, and the third becomes Premium and on sale with an original
        // price of 100, whatever its own price says.
        if (!souvenirTutorialSeen && i + 1 == options.size()) {
            choice.payment = PaymentOption::Premium;
            choice.isOnSale = true;
            choice.origPrice = tutorialOrigPrice;
        } else {
            choice.payment = GetPaymentOption(options[i]);
            choice.isDarkened = !souvenirTutorialSeen;
        }
        choices.push_back(choice);
    }
    return choices;
}

void SouvenirUnlockFlow::OnEnter() {
    closed_ = false;
    armed_ = false;
    playingOuttro_ = false;
    souvenirGranted_ = nullptr;
    grantEvents_.Clear();
    auto* backend = BackendManager::Instance();
    auto* locations = LocationsManager::Instance();
    const LocationData* location =
        locations != nullptr ? locations->CurrentLocationData() : nullptr;
    if (backend == nullptr || location == nullptr) {
        Close();
        return;
    }
    grantEvents_ +=
        backend->Events().OnSouvenirGranted.Add(this, &SouvenirUnlockFlow::OnSouvenirGranted);
    grantEvents_ += backend->Events().OnSouvenirGrantingFailed.Add(
        this, &SouvenirUnlockFlow::OnSouvenirGrantingFailed);
    options_ = backend->Progression().GetSouvenirUnlockOptions(location->LocationID);
    // Options beyond the screen's choice views are not offered.
    if (options_.size() > static_cast<std::size_t>(choiceViewCount_)) {
        DebugLogger::LogWarning("More souvenir options than choice views; the rest are not shown");
        options_.resize(static_cast<std::size_t>(choiceViewCount_));
    }
    if (options_.empty()) {
        DebugLogger::LogError("No souvenir options at " + location->LocationID);
        Close();
        return;
    }
    // Absent user flags count as a tutorial not yet seen.
    const bool seen = backend->UserData().UserFlagsData &&
                      backend->UserData().UserFlagsData->SouvenirTutorialSeen();
    // The cut of options_ has to come first: choices_ points into it, and the tutorial offer goes
    // to the last option that is left.
    choices_ = SetupSouvenirChoices(options_, seen);
    souvenirUnlockSlot_ = locations->GetSouvenirSlotObject(options_.front().SouvenirId);
}

void SouvenirUnlockFlow::OnIntroEnded() {
    if (!closed_) {
        armed_ = true;
    }
}

void SouvenirUnlockFlow::OnSouvenirSelected(std::size_t index) {
    if (!armed_ || index >= choices_.size() || choices_[index].isDarkened) {
        return;
    }
    // Disarmed before the call, so that a second click cannot start another payment and a failure
    // reported during the call can still arm the flow again.
    armed_ = false;
    if (auto* backend = BackendManager::Instance()) {
        backend->Progression().OnSouvenirSelected(*choices_[index].option);
    }
}

void SouvenirUnlockFlow::OnSouvenirGranted(const SouvenirOption& option) {
    auto* locations = LocationsManager::Instance();
    souvenirGranted_ = locations != nullptr
                           ? locations->GetSouvenirObjectInCurrentLocation(option.SouvenirId)
                           : nullptr;
    if (souvenirGranted_ == nullptr) {
        // Bought but not in the scene: nothing to animate, and the round
        // must still go on.
        Close();
        return;
    }
    playingOuttro_ = true;
    if (OnPlayOuttro.HasListeners()) {
        OnPlayOuttro.Invoke();
    }
}

void SouvenirUnlockFlow::OnOuttroEnded() {
    playingOuttro_ = false;
    if (souvenirGranted_ == nullptr) {
        return;
    }
    // Subscribed before playing, so that an animation that ends at once is still noticed.
    unlockFinished_ = souvenirGranted_->OnUnlockAnimationFinished.Add(
        [this](Souvenir&) { OnPlaySouvenirUnlockAnimationFinished(); });
    souvenirGranted_->PlayUnlockAnimation();
}

void SouvenirUnlockFlow::OnPlaySouvenirUnlockAnimationFinished() {
    unlockFinished_.Reset();
    souvenirGranted_ = nullptr;
    Close();
}

void SouvenirUnlockFlow::OnSouvenirGrantingFailed(const SouvenirOption& /*option*/,
                                                  SouvenirCostType costType,
                                                  const std::string& error) {
    // The choices are unchanged, so the player can try the same one again or pick another.
    armed_ = true;
    if (costType != SouvenirCostType::Premium) {
        DebugLogger::Log(error);
    }
}

void SouvenirUnlockFlow::Close() {
    if (closed_) {
        return;
    }
    // Set before the events below, so that a listener that leads back here returns early.
    closed_ = true;
    armed_ = false;
    grantEvents_.Clear();
    if (OnCloseSouvenirUnlock.HasListeners()) {
        OnCloseSouvenirUnlock.Invoke();
    }
    if (auto* manager = GameInstanceManager::Instance();
        manager != nullptr && manager->GetGameEvents().OnRoundEndContinue.HasListeners()) {
        manager->GetGameEvents().OnRoundEndContinue.Invoke();
    }
}

void SouvenirUnlockFlow::OnExit() {
    grantEvents_.Clear();
    unlockFinished_.Reset();
    souvenirUnlockSlot_ = nullptr;
}

}  // namespace hearts
