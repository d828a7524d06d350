/*
 * Connects the developer menu's buttons to events and decides which of them can be pressed in the
 * current scene. The shared screen table drives the loading, checking, binding and enabling of the
 * buttons, so these steps agree on keys and slots. Entering the view subscribes to the buttons and
 * then applies the scene rules, and exiting drops the subscriptions. A click ends in ClickedEvent,
 * which finds the event that the owner of the view has subscribed to.
 */
#include "debug/debug_state_machine_view.h"

#include "debug/debug_view_support.h"
#include "foundation/scene_transition_manager.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"

namespace hearts {

platform::Event<>& DebugStateMachineView::ClickedEvent(DebugScreen screen) {
    using View = DebugStateMachineView;
    // Pointers to members, in IndexOf order: index 2 gives OnAdClicked. A screen inserted in the
    // middle needs its event at the same position. A list that is too short still compiles and
    // leaves null pointers at the end, so each new screen needs an entry here.
    static constexpr std::array<platform::Event<> View::*, kDebugScreenCount> events{
        &View::OnGameClicked,
        &View::OnBackendClicked,
        &View::OnAdClicked,
        &View::OnPopupClicked,
        &View::OnPrizeBoxClicked,
        &View::OnCommandsClicked,
        &View::OnCardAnimationsClicked,
        &View::OnSouvenirsClicked,
        &View::OnAIClicked,
        &View::OnIAPClicked,
        &View::OnGoalsClicked,
    };
    return this->*events[IndexOf(screen)];
}

void DebugStateMachineView::LoadFields(platform::FieldReader& reader) {
    for (const DebugScreenEntry& entry : kDebugScreens) {
        reader.Ref(std::string(entry.button), buttons_[IndexOf(entry.screen)]);
    }
    reader.Ref("closeButton", closeButton_);
}

std::vector<std::string> DebugStateMachineView::MissingReferences() const {
    std::vector<std::string> missing;
    for (const DebugScreenEntry& entry : kDebugScreens) {
        if (buttons_[IndexOf(entry.screen)] == nullptr) {
            // Reports the same key that LoadFields reads, so the name matches the template field.
            missing.emplace_back(entry.button);
        }
    }
    debug_view::Require(missing, closeButton_, "closeButton");
    return missing;
}

void DebugStateMachineView::OnEnter() {
    UIView::OnEnter();
    // Entering again without an exit would otherwise leave two listeners on each button.
    listeners_.Clear();
    for (const DebugScreenEntry& entry : kDebugScreens) {
        platform::Button* button = buttons_[IndexOf(entry.screen)];
        // A button the template left unset is passed over, and the others still work.
        if (button == nullptr) {
            continue;
        }
        const DebugScreen screen = entry.screen;
        listeners_ += button->AddClickListener([this, screen]() {
            platform::Event<>& event = ClickedEvent(screen);
            if (event.HasListeners()) {
                event.Invoke();
            }
        });
    }
    if (closeButton_ != nullptr) {
        listeners_ += closeButton_->AddClickListener([this]() {
            if (OnCloseClicked.HasListeners()) {
                OnCloseClicked.Invoke();
            }
        });
    }
    // The scene is read once for each entry, so the buttons keep this setting until the view is
    // entered again.
    ApplySceneAvailability();
}

void DebugStateMachineView::OnExit() {
    UIView::OnExit();
    listeners_.Clear();
}

void DebugStateMachineView::ApplySceneAvailability() {
    auto* transitions = SceneTransitionManager::Instance();
    // Without a transition manager the scene counts as the table: table-only buttons work and
    // lobby-only ones are off.
    const bool inLobby =
        transitions != nullptr && transitions->ActiveScene() == SceneEnums::Scenes::Lobby;
    // Set both ways: the view outlives one opening, and a button switched
    // off for one scene must come back in the other.
    for (const DebugScreenEntry& entry : kDebugScreens) {
        // Screens marked neither TableOnly nor LobbyOnly keep this value and work in both scenes.
        bool usable = true;
        if (entry.where == DebugScreenEntry::Where::TableOnly) {
            usable = !inLobby;
        } else if (entry.where == DebugScreenEntry::Where::LobbyOnly) {
            usable = inLobby;
        }
        debug_view::SetInteractable(buttons_[IndexOf(entry.screen)], usable);
    }
}

}  // namespace hearts
