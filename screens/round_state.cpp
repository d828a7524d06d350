/*
 * Shows the round banner and holds the deal back until its animation is done. The game's
 * round-start check fills in the text and sets an animator bool; the clip then calls back through
 * two cues, one for sound and one that clears the bool and tells the game to go on. RoundState
 * passes the view's two events on to its own listeners.
 */
#include "screens/round_state.h"

#include "foundation/audio_manager.h"
#include "foundation/composite_format.h"
#include "foundation/game_instance_manager.h"
#include "game/game_events.h"
#include "game/hearts_data_model.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_text.h"
#include "table/card_container.h"
#include "table/level_info.h"

namespace hearts {

void RoundStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("roundText", roundText_);
    reader.Ref("animator", animator_);
    reader.Field("roundTextAudio", roundTextAudio_);
}

// Uses the same names as LoadFields(), so a report points straight at the authored field. The
// audio is left out because an empty clip list is accepted when the cue plays.
std::vector<std::string> RoundStateView::MissingReferences() const {
    std::vector<std::string> missing;
    if (roundText_ == nullptr) {
        missing.emplace_back("roundText");
    }
    if (animator_ == nullptr) {
        missing.emplace_back("animator");
    }
    return missing;
}

void RoundStateView::RegisterCues(platform::CueTable<RoundStateView>& table) {
    table.Add("OnRoundTextAnimationStart", &RoundStateView::OnRoundTextAnimationStart);
    table.Add("ProceedToDeal", &RoundStateView::ProceedToDeal);
}

void RoundStateView::Initialize() {
    // Dropped before the manager is looked up, so a repeated call with no manager leaves the view
    // unsubscribed instead of on its old link.
    roundStartCheck_.Reset();
    if (auto* games = GameInstanceManager::Instance()) {
        roundStartCheck_ =
            games->GetGameEvents().OnRoundStartCheck.Add(this, &RoundStateView::OnRoundStartCheck);
    }
}

void RoundStateView::Uninitialize() {
    roundStartCheck_.Reset();
}

// Covers a view destroyed without Uninitialize(): the event holds a pointer to this view and must
// not call it afterwards.
void RoundStateView::OnDestroy() {
    roundStartCheck_.Reset();
}

void RoundStateView::OnRoundStartCheck(bool show, int round) {
    auto* games = GameInstanceManager::Instance();
    // A check with show false does nothing at all; it does not take down a banner already up.
    if (!show || games == nullptr) {
        return;
    }
    // The AI-only game releases its own deals.
    const auto& request = games->LastRequestedGame();
    if (request != nullptr && request->HeartsDataModel() != nullptr &&
        request->HeartsDataModel()->GameType() == GameType::Auto) {
        return;
    }
    if (LevelInfo* level = games->GetLevelInfo(); level != nullptr && level->DeckContainer()) {
        level->DeckContainer()->GetGameObject().SetActive(true);
    }
    if (roundText_ != nullptr) {
        roundText_->SetText(FormatComposite(roundTitleText, round));
    }
    // Raised before the animator bool is set, so what the listeners do to bring up the banner is
    // done before the clip is asked to start.
    if (OnShowRound.HasListeners()) {
        OnShowRound.Invoke();
    }
    if (animator_ != nullptr) {
        // Stays true until ProceedToDeal() clears it. The deal is released from that cue, so a
        // clip that never reaches it leaves the round waiting.
        animator_->SetBool(newRoundAnimatorBool, true);
    }
}

void RoundStateView::OnRoundTextAnimationStart() {
    if (auto* audio = AudioManager::Instance();
        audio != nullptr && !roundTextAudio_.audioClips.empty()) {
        audio->Play(roundTextAudio_);
    }
}

void RoundStateView::ProceedToDeal() {
    if (animator_ != nullptr) {
        // Cleared here so that the next round's true is a change the animator can react to.
        animator_->SetBool(newRoundAnimatorBool, false);
    }
    // The banner leaves the stack before the deal starts.
    if (OnRoundAnimationEnd.HasListeners()) {
        OnRoundAnimationEnd.Invoke();
    }
    if (auto* games = GameInstanceManager::Instance()) {
        GameEvents& events = games->GetGameEvents();
        if (events.OnRoundStartContinue.HasListeners()) {
            events.OnRoundStartContinue.Invoke();
        }
    }
}

void RoundState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<RoundStateView>(roundStateView_, [this](RoundStateView& view) {
        // Cleared first so that loading again does not leave two relays, which would raise the
        // state's events twice for one banner.
        viewEvents_.Clear();
        viewEvents_ += view.OnShowRound.Add([this]() {
            if (OnShowRound.HasListeners()) {
                OnShowRound.Invoke();
            }
        });
        viewEvents_ += view.OnRoundAnimationEnd.Add([this]() {
            if (OnRoundAnimationEnd.HasListeners()) {
                OnRoundAnimationEnd.Invoke();
            }
        });
    });
}

}  // namespace hearts
