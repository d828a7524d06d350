/*
 * Shows the final standings, offers a normal or a video reward and then leaves the game.
 * Initialize subscribes to score events, and OnGameEndScoresSet sorts the panels and stores the
 * placement and XP amounts. OnEnter and OnEnabled prepare the choice and start the move-in, whose
 * cues place the panels and play sounds. Either reward ends in ContinueWith, which starts the
 * move-out, and the cue at its end raises OnExitGame. The flags rewardChosen_ and videoShowing_
 * link these steps so that one visit grants one reward.
 */
#include "screens/game_end_screen.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/backend_manager.h"
#include "backend/playfab_progression.h"
#include "foundation/audio_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_particles.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "screens/player_stats_view.h"
#include "services/analytics_manager.h"

namespace hearts {

using view_helpers::Play;
using view_helpers::SetText;
using view_helpers::Stop;

namespace {

// Switches the element's whole game object, not just the component, and skips references that were
// not linked.
template <class T>
void SetActive(T* element, bool active) {
    if (element != nullptr) {
        element->GetGameObject().SetActive(active);
    }
}

// MissingReferences demands exactly this many slots, panels and placement styles.
constexpr int PlacementCount = 4;

}  // namespace

void EndGameScreenStateView::LoadFields(platform::FieldReader& reader) {
    reader.Refs("slots", slots_);
    reader.Refs("playerStats", playerStats_);
    int styles = 0;
    reader.Field("placementStyleCount", styles);
    // The authored count is held to 0..4, so -1 gives no styles and 9 gives 4. Clamping comes
    // before the cast because a negative number would become a huge size. Assigning also clears
    // styles from an earlier load.
    placementStyles_.assign(static_cast<std::size_t>(std::clamp(styles, 0, PlacementCount)), {});
    for (std::size_t i = 0; i < placementStyles_.size(); ++i) {
        // Builds field names such as "placementStyles.0.titleImage"; the index is the position in
        // the final order, 0 being the best.
        const std::string prefix = "placementStyles." + std::to_string(i) + ".";
        PlacementStyle& style = placementStyles_[i];
        reader.Ref(prefix + "titleImage", style.titleImage);
        reader.Field(prefix + "subtitleText", style.subtitleText);
        reader.Field(prefix + "subtitleColor", style.subtitleColor);
        reader.Refs(prefix + "particleSystems", style.particleSystems);
    }
    reader.Field("defaultScoreTextColor", defaultScoreTextColor_);
    reader.Field("defaultTotalScoreTextColor", defaultTotalScoreTextColor_);
    reader.Field("lastPlaceScoreTextColor", lastPlaceScoreTextColor_);
    reader.Field("lastPlaceTotalScoreTextColor", lastPlaceTotalScoreTextColor_);
    reader.Ref("placementSubtext", placementSubtext_);
    reader.Ref("rewardTitle", rewardTitle_);
    reader.Ref("normalRewardText", normalRewardText_);
    reader.Ref("videoRewardText", videoRewardText_);
    reader.Ref("normalRewardButton", normalRewardButton_);
    reader.Ref("videoRewardButton", videoRewardButton_);
    reader.Ref("videoRewardParticles", videoRewardParticles_);
    reader.Ref("animator", animator_);
    reader.Field("normalRewardButtonClickedAudio", normalRewardButtonClickedAudio_);
    reader.Field("videoRewardButtonClickedAudio", videoRewardButtonClickedAudio_);
    reader.Field("youWinAudio", youWinAudio_);
    reader.Field("youLoseAudio", youLoseAudio_);
    reader.Field("cheerAudio", cheerAudio_);
    reader.Field("fireworksStartAudio", fireworksStartAudio_);
    reader.Field("fireworksLoopAudio", fireworksLoopAudio_);
    reader.Field("introAudio", introAudio_);
    reader.Field("outroAudio", outroAudio_);
}

// Returns field names. A list is named once however many of its entries are null, and a wrong
// length counts as missing too.
std::vector<std::string> EndGameScreenStateView::MissingReferences() const {
    std::vector<std::string> missing;
    auto require = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    if (slots_.size() != PlacementCount ||
        std::any_of(slots_.begin(), slots_.end(), [](auto* s) { return s == nullptr; })) {
        missing.emplace_back("slots");
    }
    // A linked panel still counts as missing when its own references are incomplete.
    if (playerStats_.size() != PlacementCount ||
        std::any_of(playerStats_.begin(), playerStats_.end(),
                    [](auto* s) { return s == nullptr || !s->MissingReferences().empty(); })) {
        missing.emplace_back("playerStats");
    }
    // Only the title image is required; a style may have no particles or subtitle.
    if (placementStyles_.size() != PlacementCount ||
        std::any_of(placementStyles_.begin(), placementStyles_.end(),
                    [](const PlacementStyle& s) { return s.titleImage == nullptr; })) {
        missing.emplace_back("placementStyles");
    }
    require(placementSubtext_, "placementSubtext");
    require(rewardTitle_, "rewardTitle");
    require(normalRewardText_, "normalRewardText");
    require(videoRewardText_, "videoRewardText");
    require(normalRewardButton_, "normalRewardButton");
    require(videoRewardButton_, "videoRewardButton");
    require(videoRewardParticles_, "videoRewardParticles");
    require(animator_, "animator");
    return missing;
}

// These strings must stay equal to the names added in RegisterCues, so rename them together.
std::vector<std::string> EndGameScreenStateView::EndCues() const {
    return {"OnGameEndMoveInAnimationStart", "OnGameEndMoveInAnimationEnd",
            "OnMoveOutAnimationFinished"};
}

void EndGameScreenStateView::RegisterCues(platform::CueTable<EndGameScreenStateView>& table) {
    table.Add("OnGameEndMoveInAnimationStart",
              &EndGameScreenStateView::OnGameEndMoveInAnimationStart);
    table.Add("OnGameEndMoveInAnimationEnd", &EndGameScreenStateView::OnGameEndMoveInAnimationEnd);
    table.Add("OnAnimationPlayYouWinAudio", &EndGameScreenStateView::OnAnimationPlayYouWinAudio);
    table.Add("OnAnimationPlayCheerAudio", &EndGameScreenStateView::OnAnimationPlayCheerAudio);
    table.Add("OnAnimationPlayFireworksAudio",
              &EndGameScreenStateView::OnAnimationPlayFireworksAudio);
    table.Add("OnAnimationPlayIntroAudio", &EndGameScreenStateView::OnAnimationPlayIntroAudio);
    table.Add("OnAnimationPlayOutroAudio", &EndGameScreenStateView::OnAnimationPlayOutroAudio);
    table.Add("OnMoveOutAnimationFinished", &EndGameScreenStateView::OnMoveOutAnimationFinished);
}

// Looks up by seat in playerStats_, which keeps its loaded order; only the copy in orderedStats_
// is sorted. A seat out of range gives null, which callers must test for.
PlayerStatsView* EndGameScreenStateView::Panel(int seat) const {
    return seat >= 0 && seat < static_cast<int>(playerStats_.size())
               ? playerStats_[static_cast<std::size_t>(seat)]
               : nullptr;
}

void EndGameScreenStateView::Initialize() {
    // Starting from seat order means that ties in the first sort stay in seat order.
    orderedStats_ = playerStats_;
    // Clearing first keeps a repeated Initialize from handling each event twice.
    subscriptions_.Clear();
    if (auto* games = GameInstanceManager::Instance()) {
        GameEvents& events = games->GetGameEvents();
        subscriptions_ += events.OnGameInitialized.Add([this](HeartsGame& game) {
            for (PlayerStatsView* panel : playerStats_) {
                if (panel != nullptr && game.Model() != nullptr) {
                    panel->SetTotalGameScore(game.Model()->GameEndScore());
                }
            }
        });
        subscriptions_ += events.OnPlayerGameScoreUpdated.Add([this](int seat, int, int total) {
            if (auto* panel = Panel(seat)) {
                panel->SetPlayerGameScore(total);
            }
        });
    }
    subscriptions_ += NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndScoresSetEvent(), this,
        &EndGameScreenStateView::OnGameEndScoresSet);
}

void EndGameScreenStateView::Uninitialize() {
    // The handlers use this, so later events must no longer reach the view.
    subscriptions_.Clear();
    buttons_.Clear();
}

void EndGameScreenStateView::OnGameEndScoresSet(const void*, const GameEndEventArgs& args) {
    // The final points go into the panels first because the sort below reads them back through
    // GamePoints().
    for (int seat = 0; seat < static_cast<int>(args.GamePoints.size()); ++seat) {
        if (auto* panel = Panel(seat)) {
            panel->SetPlayerGameScore(args.GamePoints[static_cast<std::size_t>(seat)]);
        }
    }
    // This placement comes from the event and decides the XP. The one counted from the sorted
    // panels, endScreenPlacement_, picks the style and sounds.
    placement_ = args.Placement;
    auto* backend = BackendManager::Instance();
    // Without an initialized backend the XP amounts keep their earlier values, and those are
    // shown.
    if (backend != nullptr && backend->Initialized()) {
        normalXpGain_ = backend->Progression().GetPlayerXpGainBeforeRV(placement_);
        rewardVideoXpGain_ = backend->Progression().GetPlayerXpGainAfterRV(placement_);
    }
    // Fewest points come first, and a null panel counts as 0. Points of 12, 101, 5 and 40 for
    // seats 0 to 3 give the seat order 2, 0, 3, 1, which puts the human in seat 0 at position 1.
    std::stable_sort(orderedStats_.begin(), orderedStats_.end(),
                     [](const PlayerStatsView* a, const PlayerStatsView* b) {
                         return (a != nullptr ? a->GamePoints() : 0) <
                                (b != nullptr ? b->GamePoints() : 0);
                     });
    PlayerStatsView* human = Panel(0);
    const auto it = std::find(orderedStats_.begin(), orderedStats_.end(), human);
    // The null test is needed because searching for a null panel could match another null entry.
    // The result -1 means no known position: StyleFor returns null for it and the win, cheer and
    // fireworks cues stay silent.
    endScreenPlacement_ = human != nullptr && it != orderedStats_.end()
                              ? static_cast<int>(it - orderedStats_.begin())
                              : -1;
    SetText(normalRewardText_, std::to_string(normalXpGain_));
    SetText(videoRewardText_, std::to_string(rewardVideoXpGain_));
}

// Turns the sorted panels back into seat numbers by finding each in playerStats_, so the points in
// the example above give 2, 0, 3, 1.
std::vector<int> EndGameScreenStateView::DisplayOrder() const {
    std::vector<int> order;
    for (PlayerStatsView* panel : orderedStats_) {
        const auto it = std::find(playerStats_.begin(), playerStats_.end(), panel);
        order.push_back(static_cast<int>(it - playerStats_.begin()));
    }
    return order;
}

void EndGameScreenStateView::OnEnter() {
    // A new visit opens the choice again. This belongs here and not in OnEnabled, which can run
    // again within one visit.
    rewardChosen_ = false;
    videoShowing_ = false;
    // Dropping the old listeners first keeps one click from being handled twice.
    buttons_.Clear();
    if (normalRewardButton_ != nullptr) {
        buttons_ +=
            normalRewardButton_->AddClickListener([this]() { OnNormalRewardButtonClicked(); });
    }
    if (videoRewardButton_ != nullptr) {
        buttons_ +=
            videoRewardButton_->AddClickListener([this]() { OnVideoRewardButtonClicked(); });
    }
}

void EndGameScreenStateView::OnEnabled() {
    if (auto* audio = AudioManager::Instance()) {
        audio->SetCurrentSnapshot(audio->Settings().GameScoreboardSnapshot());
    }
    auto* ads = AdManager::Instance();
    // The title, button and particles all follow this one flag, so they cannot disagree about
    // whether a video is on offer.
    const bool offered = ads != nullptr && ads->IsRewardedVideoAvailable(VideoLocation) &&
                         !ads->IsRewardedVideoCapped(VideoLocation);
    SetText(rewardTitle_, offered ? rewardTitleMultipleOptions : rewardTitleOneOption);
    SetActive(videoRewardButton_, offered);
    if (videoRewardParticles_ != nullptr) {
        videoRewardParticles_->SetActive(offered);
    }
    // Enabled again under a closing popup after the choice: the move-out
    // goes on.
    SetMoveIn(!rewardChosen_);
}

void EndGameScreenStateView::SetMoveIn(bool moveIn) {
    if (animator_ != nullptr) {
        // The end of the move-in disables the animator, so it must be enabled again or the
        // move-out would not play.
        animator_->SetEnabled(true);
        animator_->SetBool(moveInAnimatorBool, moveIn);
    }
}

// Gives null for -1 and for a position without an authored style.
const EndGameScreenStateView::PlacementStyle* EndGameScreenStateView::StyleFor(int position) const {
    if (position < 0 || position >= static_cast<int>(placementStyles_.size())) {
        return nullptr;
    }
    return &placementStyles_[static_cast<std::size_t>(position)];
}

// Puts the panel at position i into slot i, so the scores must be sorted before this cue. Every
// panel gets the default colours before the last one is recoloured; otherwise a panel that came
// last in an earlier game would keep them.
void EndGameScreenStateView::OnGameEndMoveInAnimationStart() {
    for (std::size_t i = 0; i < orderedStats_.size() && i < slots_.size(); ++i) {
        PlayerStatsView* panel = orderedStats_[i];
        if (panel == nullptr) {
            continue;
        }
        if (panel->RectTransform() != nullptr && slots_[i] != nullptr) {
            panel->RectTransform()->SetAnchoredPosition(slots_[i]->AnchoredPosition());
        }
        panel->SetScoreTextColor(defaultScoreTextColor_);
        panel->SetTotalScoreTextColor(defaultTotalScoreTextColor_);
    }
    // Goes by position, not points: of two panels tied for the most points, only the later one
    // gets these colours.
    if (!orderedStats_.empty() && orderedStats_.back() != nullptr) {
        orderedStats_.back()->SetScoreTextColor(lastPlaceScoreTextColor_);
        orderedStats_.back()->SetTotalScoreTextColor(lastPlaceTotalScoreTextColor_);
    }
    const PlacementStyle* style = StyleFor(endScreenPlacement_);
    // The panels are already in place here, so only the title, subtitle and particles are left
    // out.
    if (style == nullptr) {
        DebugLogger::LogError(
            fmt::format("EndGameScreenStateView: no placement style for position {} ({} authored)",
                        endScreenPlacement_, placementStyles_.size()));
        return;
    }
    SetActive(style->titleImage, true);
    SetText(placementSubtext_, style->subtitleText);
    if (placementSubtext_ != nullptr) {
        placementSubtext_->SetColor(style->subtitleColor);
    }
    for (platform::UiParticleSystem* particles : style->particleSystems) {
        if (particles != nullptr) {
            // OnDisabled leaves these objects inactive, so they are activated before playing.
            particles->GetGameObject().SetActive(true);
            particles->Play();
        }
    }
}

void EndGameScreenStateView::OnGameEndMoveInAnimationEnd() {
    // A choice made during the move-in has started the move-out already.
    if (animator_ != nullptr && !rewardChosen_) {
        animator_->SetEnabled(false);
    }
}

void EndGameScreenStateView::OnAnimationPlayYouWinAudio() {
    // Tested first because -1 would also count as below the winning threshold. A position that
    // meets neither threshold below plays nothing.
    if (endScreenPlacement_ < 0) {
        return;
    }
    if (endScreenPlacement_ <= SecondPlacementThreshold) {
        Play(youWinAudio_);
    } else if (endScreenPlacement_ >= YouLosePlacementThreshold) {
        Play(youLoseAudio_);
    }
}

void EndGameScreenStateView::OnAnimationPlayCheerAudio() {
    if (endScreenPlacement_ >= 0 && endScreenPlacement_ <= SecondPlacementThreshold) {
        Play(cheerAudio_);
    }
}

void EndGameScreenStateView::OnAnimationPlayFireworksAudio() {
    if (endScreenPlacement_ == YouWinPlacementThreshold) {
        Play(fireworksStartAudio_);
        // Goes on after the cue until OnExit stops it.
        Play(fireworksLoopAudio_);
    }
}

void EndGameScreenStateView::OnAnimationPlayIntroAudio() {
    Play(introAudio_);
}

void EndGameScreenStateView::OnAnimationPlayOutroAudio() {
    Play(outroAudio_);
}

void EndGameScreenStateView::OnNormalRewardButtonClicked() {
    // Ignores a second click, and any click while a video is showing, so the reward is granted
    // once.
    if (rewardChosen_ || videoShowing_) {
        return;
    }
    rewardChosen_ = true;
    Play(normalRewardButtonClickedAudio_);
    ContinueWith(normalXpGain_);
}

void EndGameScreenStateView::OnVideoRewardButtonClicked() {
    if (rewardChosen_ || videoShowing_) {
        return;
    }
    // The choice is not marked as made yet, because the video may fail and both rewards must then
    // still be open.
    Play(videoRewardButtonClickedAudio_);
    ShowRewardedVideo();
}

void EndGameScreenStateView::ShowRewardedVideo() {
    // Set before the call, so that a callback arriving at once clears it afterwards and not too
    // early.
    videoShowing_ = true;
    // The answer may come after the view is gone; the weak reference then gives null and the
    // answer is dropped.
    platform::WeakRef<EndGameScreenStateView> self(this);
    AdManager::ShowRewardedVideo(
        VideoLocation, [self](bool success, const std::string& message, RewardedVideoLocation where,
                              const std::string& rewardName, int rewardAmount) {
            if (auto* view = self.Get()) {
                view->OnRewardedVideoRewarded(success, message, where, rewardName, rewardAmount);
            }
        });
}

void EndGameScreenStateView::OnRewardedVideoRewarded(bool success, const std::string& message,
                                                     RewardedVideoLocation,
                                                     const std::string& rewardName, int) {
    // Cleared before anything else, so after a failure the normal reward or another attempt is
    // possible.
    videoShowing_ = false;
    if (rewardChosen_) {
        return;
    }
    if (success) {
        rewardChosen_ = true;
        ContinueWith(rewardVideoXpGain_);
        return;
    }
    platform::WeakRef<EndGameScreenStateView> self(this);
    BackendManager::OnSetConnectionPopup().Invoke(
        true, ConnectionPopupType::Failure, message, rewardName, [self](bool retry) {
            auto* view = self.Get();
            // Checked again because the normal reward may have been taken, or another video
            // started, while the popup was open.
            if (view != nullptr && retry && !view->rewardChosen_ && !view->videoShowing_) {
                view->ShowRewardedVideo();
            }
        });
}

// The common end of both choices. Callers set rewardChosen_ first, which keeps the move-in's end
// cue from disabling the animator during the move-out. The move-out starts even without a backend,
// so the player can still leave.
void EndGameScreenStateView::ContinueWith(int xp) {
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Initialized()) {
        backend->Progression().OnGameEndRewardSelected(xp, placement_);
    }
    SetMoveIn(false);
    auto* games = GameInstanceManager::Instance();
    // Only the first and second games are logged, as 1 and 2.
    if (games != nullptr && games->IsActiveGameFirstGame()) {
        AnalyticsManager::LogFTUEGameOverDismiss(1);
    } else if (games != nullptr && games->IsActiveGameSecondGame()) {
        AnalyticsManager::LogFTUEGameOverDismiss(2);
    }
}

void EndGameScreenStateView::OnMoveOutAnimationFinished() {
    if (OnExitGame.HasListeners()) {
        OnExitGame.Invoke();
    }
}

void EndGameScreenStateView::OnDisabled() {
    // Resets every style, not just the one shown, so that a different placement next time does not
    // appear beside an old title.
    for (const PlacementStyle& style : placementStyles_) {
        SetActive(style.titleImage, false);
        for (platform::UiParticleSystem* particles : style.particleSystems) {
            if (particles != nullptr) {
                particles->Stop(true);
                particles->GetGameObject().SetActive(false);
            }
        }
    }
}

void EndGameScreenStateView::OnExit() {
    buttons_.Clear();
    // Ends the loop started by the fireworks cue, which would otherwise play on after the screen.
    Stop(fireworksLoopAudio_);
}

// Forwards the view's exit event to the state's own, so outside code can listen to the state
// without knowing the view. The subscription is kept in exit_.
void EndGameScreenState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<EndGameScreenStateView>(endGameScreenStateView_, [this](EndGameScreenStateView& view) {
        exit_ = view.OnExitGame.Add([this]() {
            if (OnExitGame.HasListeners()) {
                OnExitGame.Invoke();
            }
        });
    });
}

}  // namespace hearts
