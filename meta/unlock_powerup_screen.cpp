/*
 * Fills the unlock popup from a power-up's row and reports when the player dismisses it. The state
 * loads the view, asks its subclass for the power-up id, looks up the row in the backend's title
 * data and passes it to Initialize. A continue click then raises the view's OnClosingPopup, which
 * the state repeats for its own listeners.
 */
#include "meta/unlock_powerup_screen.h"

#include <exception>

#include "backend/backend_manager.h"
#include "backend/hearts_records.h"
#include "foundation/audio_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "meta/meta_records.h"
#include "meta/powerup_unlocks.h"
#include "meta/view_helpers.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_text.h"

namespace hearts {

using view_helpers::Play;

void UnlockPowerUpStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("headerText", headerText_);
    reader.Ref("bodyText", bodyText_);
    reader.Ref("countText", countText_);
    reader.Ref("tutorialMessageText", tutorialMessageText_);
    reader.Ref("goldenHandIcon", goldenHandIcon_);
    reader.Ref("pointsBlockerIcon", pointsBlockerIcon_);
    reader.Ref("continueButton", continueButton_);
    reader.Field("powerUpReceivedAudio", powerUpReceivedAudio_);
    reader.Field("continueClickedAudio", continueClickedAudio_);
}

// Lists the widgets left null by name, using the same keys as LoadFields. Missing audio clips are
// not reported.
std::vector<std::string> UnlockPowerUpStateView::MissingReferences() const {
    std::vector<std::string> missing;
    const auto need = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    need(headerText_, "headerText");
    need(bodyText_, "bodyText");
    need(countText_, "countText");
    need(tutorialMessageText_, "tutorialMessageText");
    need(goldenHandIcon_, "goldenHandIcon");
    need(pointsBlockerIcon_, "pointsBlockerIcon");
    need(continueButton_, "continueButton");
    return missing;
}

void UnlockPowerUpStateView::RegisterCues(platform::CueTable<UnlockPowerUpStateView>& table) {
    table.Add("PlayIntroAudio", &UnlockPowerUpStateView::PlayIntroAudio);
}

void UnlockPowerUpStateView::Initialize(const PowerUpItemData& row) {
    // Dropping the old listener first keeps a second Initialize from leaving two, which would
    // raise the closing event twice per click.
    continue_.Reset();
    if (continueButton_ != nullptr) {
        continue_ = continueButton_->AddClickListener([this]() { OnContinueButtonClicked(); });
    }
    const PowerUpUnlocks::PopupTexts texts = PowerUpUnlocks::TextsFor(row);
    // A row of neither power-up keeps the authored texts.
    if (!texts.header.empty() && headerText_ != nullptr) {
        headerText_->SetText(texts.header);
    }
    if (!texts.body.empty() && bodyText_ != nullptr) {
        bodyText_->SetText(texts.body);
    }
    // Unlike the header and body, the count is written even when empty, so it replaces the
    // authored text.
    if (countText_ != nullptr) {
        countText_->SetText(texts.count);
    }
    // Both icons are set on each call, so a view filled again for the other power-up does not keep
    // the earlier icon.
    if (goldenHandIcon_ != nullptr) {
        goldenHandIcon_->SetActive(texts.showGoldenHandIcon);
    }
    if (pointsBlockerIcon_ != nullptr) {
        pointsBlockerIcon_->SetActive(texts.showPointsBlockerIcon);
    }
    if (tutorialMessageText_ != nullptr) {
        tutorialMessageText_->SetText(PowerUpUnlocks::tutorialMessage);
    }
}

// Releases the click listener, whose callback holds a plain pointer to this view.
void UnlockPowerUpStateView::Uninitialize() {
    continue_.Reset();
}

// The popup does not close itself: it raises the event and leaves the closing to the listeners.
void UnlockPowerUpStateView::OnContinueButtonClicked() {
    Play(continueClickedAudio_);
    if (OnClosingPopup.HasListeners()) {
        OnClosingPopup.Invoke();
    }
}

void UnlockPowerUpStateView::PlayIntroAudio() {
    Play(powerUpReceivedAudio_);
}

void UnlockPowerUpState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<UnlockPowerUpStateView>(unlockPowerUpStateView_, [this](UnlockPowerUpStateView& view) {
        // Forwarding through the state lets listeners subscribe before the view is loaded;
        // closing_ keeps the forward alive.
        closing_ = view.OnClosingPopup.Add([this]() {
            if (OnClosingPopup.HasListeners()) {
                OnClosingPopup.Invoke();
            }
        });
        auto* backend = BackendManager::Instance();
        if (backend == nullptr || !backend->TitleData().PowerUpUnlockData) {
            DebugLogger::LogError("No power-up unlock data for the unlock popup");
            return;
        }
        try {
            // The row lookup is inside the try as well, so an exception from it is logged and does
            // not escape from loading.
            view.Initialize(
                backend->TitleData().PowerUpUnlockData->GetPowerUpItemData(PowerupID()));
        } catch (const std::exception& e) {
            // The table must hold one row per power-up: without it the
            // popup keeps its authored texts and still closes.
            DebugLogger::LogException(e);
        }
    });
}

// Without a game instance manager the id is empty, and the row lookup then runs with that empty
// id. The Points Blocker version below works the same way.
std::string UnlockGoldenHandState::PowerupID() const {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->GoldenHandPowerUpData().PowerupID : std::string();
}

std::string UnlockPointsBlockerState::PowerupID() const {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->PointsBlockerPowerUpData().PowerupID : std::string();
}

}  // namespace hearts
