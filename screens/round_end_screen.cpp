/*
 * Runs the scoreboard between rounds: it fills four player panels, shows a badge for the points
 * taken, sorts the panels by game score and lets the player spend a Points Blocker. Game and
 * inventory events supply the numbers, while animation cues drive the sequence. The end of the
 * move-in opens the buttons, Continue starts the move-out, and the end of that closes the board
 * and lets the game go on. A Points Blocker use waits on a count-down, a clip and the service's
 * answer, tracked by shared flags that FinishPointsBlocker reads. Initialize has to run first,
 * because it fills the panel and slot arrays.
 */
#include "screens/round_end_screen.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "ai/ai_data.h"
#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "foundation/audio_manager.h"
#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "foundation/notification_manager.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "game/hearts_game.h"
#include "game/powerup_commands.h"
#include "meta/locations.h"
#include "meta/player_records.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/io/json.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_text.h"
#include "screens/player_stats_view.h"
#include "services/ad_manager.h"
#include "services/analytics_manager.h"

namespace hearts {

using view_helpers::Play;
using view_helpers::SetText;

namespace {

// Switches the whole object rather than its interactable flag. ListenToPointsBlocker relies on
// this: it attaches no listener to a button that is hidden.
void Show(platform::Button* button, bool shown) {
    if (button != nullptr) {
        button->GetGameObject().SetActive(shown);
    }
}

// Gives an empty ID when there is no manager or no current location, so the caller needs no null
// check.
std::string CurrentLocationID() {
    auto* locations = LocationsManager::Instance();
    const LocationData* location =
        locations != nullptr ? locations->CurrentLocationData() : nullptr;
    return location != nullptr ? location->LocationID : std::string();
}

// Asked once on entry to choose the button and again after the move-out to choose the way on. The
// progression is not touched until the backend reports itself initialised.
bool HasSouvenirsToUnlock() {
    auto* backend = BackendManager::Instance();
    return backend != nullptr && backend->Initialized() &&
           backend->Progression().HasSouvenirsToUnlockForUI(CurrentLocationID());
}

// Smoothstep: slow at both ends, with 0.25 giving about 0.156 and 0.5 giving 0.5. The clamp makes
// a last frame that overshoots land exactly on 1.
float Ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// These strings are the spellings accepted in the reinforcement data; a new message type needs an
// entry here before the data can name it.
constexpr std::array<std::pair<std::string_view, eReinforcementMessageType>, 4> MessageTypeNames = {
    {{"Amazing", eReinforcementMessageType::Amazing},
     {"Great", eReinforcementMessageType::Great},
     {"Good", eReinforcementMessageType::Good},
     {"None", eReinforcementMessageType::None}}};

}  // namespace

// ---- reinforcement data ----

std::optional<eReinforcementMessageType> ParseReinforcementMessageType(const std::string& name) {
    // The comparison is exact and case-sensitive, so "Great" is found and "great" gives nullopt.
    for (const auto& [text, type] : MessageTypeNames) {
        if (text == name) {
            return type;
        }
    }
    return std::nullopt;
}

void ReinforcementMessageData::Serialize(platform::json::Archive& ar) {
    // The keys are the names used in the stored data, so renaming a member is harmless but
    // changing a string is not. The type travels as text and is parsed separately.
    ar("minimumValueOfRange", minimumValueOfRange);
    ar("maximumValueOfRange", maximumValueOfRange);
    ar("messageType", messageType);
    ar("messageSprite", messageSprite);
}

void ReinforcementData::Serialize(platform::json::Archive& ar) {
    ar("reinforcementMessageData", reinforcementMessageData);
}

const ReinforcementMessageData* ReinforcementData::Find(int points) const {
    // The first range that holds the points wins, so list order decides between overlapping
    // ranges. The result points into the vector and is valid only while the list stays unchanged.
    for (const auto& message : reinforcementMessageData) {
        if (message.Holds(points)) {
            return &message;
        }
    }
    return nullptr;
}

void ReinforcementData::Check(const std::string& owner) const {
    // Only reports: the entry stays in the list and loading goes on.
    for (const auto& message : reinforcementMessageData) {
        if (!ParseReinforcementMessageType(message.messageType)) {
            DebugLogger::LogError(fmt::format(
                "{}: unknown reinforcement message type \"{}\" for {} to {} points; shown as None",
                owner, message.messageType, message.minimumValueOfRange,
                message.maximumValueOfRange));
        }
    }
}

// ---- view ----

void RoundEndStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("titleText", titleText_);
    // The references resolve once every object exists; the fixed arrays
    // are filled from these when the view is initialised.
    reader.Refs("slots", slotRefs_);
    reader.Refs("playerStats", statRefs_);
    reader.Ref("continueButton", continueButton_);
    reader.Ref("continueButtonRectTransform", continueButtonRectTransform_);
    reader.Ref("collectButton", collectButton_);
    reader.Ref("animator", animator_);
    reader.Field("totalDuration", totalDuration_);
    reader.Ref("positiveReinforcementImage", positiveReinforcementImage_);
    // Checked once at load, and only if the field was there, so a misspelt type is logged up front
    // and not at every round end.
    if (reader.Field("positiveReinforcementData", positiveReinforcementData_)) {
        positiveReinforcementData_.Check("RoundEndStateView");
    }
    reader.Field("continueButtonClickedAudio", continueButtonClickedAudio_);
    reader.Field("reinforcementGoodAudio", reinforcementGoodAudio_);
    reader.Field("reinforcementGreatAudio", reinforcementGreatAudio_);
    reader.Field("reinforcementAmazingAudio", reinforcementAmazingAudio_);
    reader.Field("rankingUpAudio", rankingUpAudio_);
    reader.Field("rankingDownAudio", rankingDownAudio_);
    reader.Field("introAudio", introAudio_);
    reader.Field("outroAudio", outroAudio_);
    reader.Ref("pointBlockerButton", pointBlockerButton_);
    reader.Ref("pointsBlockerLeftText", pointsBlockerLeftText_);
    reader.Ref("pointsBlockerPointsText", pointsBlockerPointsText_);
    reader.Field("totalCountdownTime", totalCountdownTime_);
    reader.Field("pointsBlockerNotEnoughAudio", pointsBlockerNotEnoughAudio_);
    reader.Field("pointsBlockerClickAudio", pointsBlockerClickAudio_);
    reader.Field("pointsBlockerStartAudio", pointsBlockerStartAudio_);
    reader.Field("pointsBlockerLockdownAudio", pointsBlockerLockdownAudio_);
    reader.Field("pointsBlockerEndAudio", pointsBlockerEndAudio_);
}

std::vector<std::string> RoundEndStateView::MissingReferences() const {
    std::vector<std::string> missing;
    // Taking const void* lets one helper accept pointers to unrelated types.
    auto require = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    require(titleText_, "titleText");
    // The count has to be exactly four, because the panel code pairs slots and seats by fixed
    // indices 0 to 3.
    if (slotRefs_.size() != 4 ||
        std::any_of(slotRefs_.begin(), slotRefs_.end(), [](auto* s) { return s == nullptr; })) {
        missing.emplace_back("slots");
    }
    // A panel that is present but lacks references of its own counts as missing too.
    if (statRefs_.size() != 4 || std::any_of(statRefs_.begin(), statRefs_.end(), [](auto* s) {
            return s == nullptr || !s->MissingReferences().empty();
        })) {
        missing.emplace_back("playerStats");
    }
    require(continueButton_, "continueButton");
    require(collectButton_, "collectButton");
    require(animator_, "animator");
    require(positiveReinforcementImage_, "positiveReinforcementImage");
    require(pointBlockerButton_, "pointBlockerButton");
    require(pointsBlockerLeftText_, "pointsBlockerLeftText");
    require(pointsBlockerPointsText_, "pointsBlockerPointsText");
    return missing;
}

std::vector<std::string> RoundEndStateView::EndCues() const {
    // These are the cues the board's progress depends on: they open the buttons, close the board,
    // start the count-down and mark the clip as over. The remaining registered cues play a sound
    // or do nothing. The spelling has to match RegisterCues letter for letter, the double o in
    // "Bloocker" included.
    return {"OnRoundEndMoveInAnimationEnd", "OnRoundEndMoveOutAnimationEnd",
            "OnPointsBlockerAnimationReachesRoundPoints", "OnPointsBloockerAnimationsOver"};
}

void RoundEndStateView::RegisterCues(platform::CueTable<RoundEndStateView>& table) {
    // Binds cue names to methods. A method can be renamed freely, but a changed string no longer
    // matches the cue of that name.
    table.Add("OnRoundEndMoveInAnimationEnd", &RoundEndStateView::OnRoundEndMoveInAnimationEnd);
    table.Add("OnRoundEndMoveOutAnimationEnd", &RoundEndStateView::OnRoundEndMoveOutAnimationEnd);
    table.Add("OnAnimationShowPointsBlockerButton",
              &RoundEndStateView::OnAnimationShowPointsBlockerButton);
    table.Add("OnPointsBlockerLockdown", &RoundEndStateView::OnPointsBlockerLockdown);
    table.Add("OnPointsBlockerAnimationReachesRoundPoints",
              &RoundEndStateView::OnPointsBlockerAnimationReachesRoundPoints);
    table.Add("OnPointsBlockerEnd", &RoundEndStateView::OnPointsBlockerEnd);
    table.Add("OnPointsBloockerAnimationsOver", &RoundEndStateView::OnPointsBloockerAnimationsOver);
    table.Add("OnAnimationPlayReinforcementGoodAudio",
              &RoundEndStateView::OnAnimationPlayReinforcementGoodAudio);
    table.Add("OnAnimationPlayReinforcementGreatAudio",
              &RoundEndStateView::OnAnimationPlayReinforcementGreatAudio);
    table.Add("OnAnimationPlayReinforcementAmazingAudio",
              &RoundEndStateView::OnAnimationPlayReinforcementAmazingAudio);
    table.Add("OnAnimationPlayIntroAudio", &RoundEndStateView::OnAnimationPlayIntroAudio);
    table.Add("OnAnimationPlayOutroAudio", &RoundEndStateView::OnAnimationPlayOutroAudio);
}

// Null when there is no manager or no game; the callers test for both with one check.
HeartsGame* RoundEndStateView::CurrentGame() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

bool RoundEndStateView::IsPointsBlockerUnlocked() {
    auto* backend = BackendManager::Instance();
    auto* games = GameInstanceManager::Instance();
    // The order of the tests matters: the unlocked data is optional and has to be known to exist
    // before Contains is called on it.
    return backend != nullptr && games != nullptr && backend->UserData().UnlockedPowerupsData &&
           backend->UserData().UnlockedPowerupsData->Contains(
               games->PointsBlockerPowerUpData().PowerupID);
}

int RoundEndStateView::OwnedPointsBlockers() {
    auto* backend = BackendManager::Instance();
    // A missing backend or inventory counts as owning none, which makes the offer show its
    // get-more form.
    return backend != nullptr && backend->Inventory() != nullptr
               ? backend->Inventory()->GetConsumableAmount(PointsBlockerItem)
               : 0;
}

void RoundEndStateView::Initialize() {
    // Copies the loaded references into fixed arrays, with null for any that are absent; that is
    // why later code tests each panel.
    for (std::size_t i = 0; i < 4; ++i) {
        slots_[i] = i < slotRefs_.size() ? slotRefs_[i] : nullptr;
        playerStats_[i] = i < statRefs_.size() ? statRefs_[i] : nullptr;
    }
    // playerStats_ stays in seat order for good, while orderedStats_ holds the same panels in
    // display order and is the one that gets sorted.
    orderedStats_ = playerStats_;
    // Cleared first so that a second Initialize does not leave every handler registered twice.
    subscriptions_.Clear();
    auto* games = GameInstanceManager::Instance();
    if (games != nullptr) {
        GameEvents& events = games->GetGameEvents();
        // The end score belongs to the game and not to a seat, so all four panels receive the same
        // number.
        subscriptions_ += events.OnGameInitialized.Add([this](HeartsGame& game) {
            for (PlayerStatsView* panel : playerStats_) {
                if (panel != nullptr && game.Model() != nullptr) {
                    panel->SetTotalGameScore(game.Model()->GameEndScore());
                }
            }
        });
        subscriptions_ += events.OnRoundStartCheck.Add(
            [this](bool, int round) { SetText(titleText_, "ROUND " + std::to_string(round)); });
        // Maps a seat number to its panel; a seat outside 0 to 3, such as -1, gives null and the
        // event is ignored. The handlers below keep their own copy of this lambda, so it may go
        // out of scope here.
        auto panel = [this](int seat) -> PlayerStatsView* {
            return seat >= 0 && seat < 4 ? playerStats_[static_cast<std::size_t>(seat)] : nullptr;
        };
        // Uses the total and ignores the unnamed number before it, so the panel does not depend on
        // having seen every earlier update.
        subscriptions_ += events.OnPlayerRoundScoreUpdated.Add([panel](int seat, int, int total) {
            if (auto* p = panel(seat)) {
                p->SetPlayerRoundScore(total, true);
            }
        });
        // A reset to 0 starts the next round; the board keeps the last one.
        subscriptions_ += events.OnPlayerRoundScoreReset.Add([panel](int seat, int total) {
            if (auto* p = panel(seat); p != nullptr && total != 0) {
                p->SetPlayerRoundScore(total, true);
            }
        });
        subscriptions_ += events.OnPlayerGameScoreUpdated.Add([panel](int seat, int, int total) {
            if (auto* p = panel(seat)) {
                p->SetPlayerGameScore(total);
            }
        });
    }
    subscriptions_ += NotificationManager::RegisterObserverToEvent<RoundEndEventArgs>(
        &NotificationManager::RoundEndEvent(), this, &RoundEndStateView::OnRoundEndPosted);
    // A pending use is answered from one of two sides: success shows up as an inventory change,
    // refusal as an event of its own.
    if (auto* backend = BackendManager::Instance()) {
        subscriptions_ += backend->Events().OnInventoryUpdated.Add(
            [this](const std::string& id, int change, int current) {
                OnInventoryUpdated(id, change, current);
            });
        if (backend->Inventory() != nullptr) {
            subscriptions_ += backend->Inventory()->OnUseItemRefused.Add(
                [this](const std::string& id) { OnUseRefused(id); });
        }
    }
}

void RoundEndStateView::Uninitialize() {
    // The handlers capture this view, so they have to be dropped before it goes away.
    subscriptions_.Clear();
    continueListener_.Reset();
    pointsBlockerListener_.Reset();
}

// Brings the panels to the posted scores before the board is shown, whatever the single score
// events delivered earlier.
void RoundEndStateView::OnRoundEndPosted(const void*, const RoundEndEventArgs& args) {
    for (std::size_t seat = 0; seat < 4; ++seat) {
        PlayerStatsView* panel = playerStats_[seat];
        if (panel == nullptr) {
            continue;
        }
        // A list shorter than four leaves the remaining panels with the numbers they already show.
        if (seat < args.GamePoints.size()) {
            panel->SetPlayerGameScore(args.GamePoints[seat]);
        }
        if (seat < args.RoundPoints.size()) {
            panel->SetPlayerRoundScore(args.RoundPoints[seat], true);
        }
        panel->DisableCrowns();
    }
    HeartsGame* game = CurrentGame();
    // The value is optional and may also be an empty string; both mean there is nothing to report.
    if (game != nullptr && game->GoldenHandUsedThisRound() &&
        !game->GoldenHandUsedThisRound()->empty()) {
        // Adds up every seat except 0: round points of 3, 10, 13 and 0 give 23.
        int opponents = 0;
        for (std::size_t seat = 1; seat < args.RoundPoints.size(); ++seat) {
            opponents += args.RoundPoints[seat];
        }
        AnalyticsManager::LogPowerUpGHResult(*game->GoldenHandUsedThisRound(), opponents);
    }
}

void RoundEndStateView::OnEnter() {
    // Tells the next OnEnabled that this is a new round end and not a return from a screen on top.
    freshEntry_ = true;
    // The two buttons share one role. The rest of the view works through currentContinueButton_,
    // so this choice has to come before the calls below.
    currentContinueButton_ = HasSouvenirsToUnlock() ? collectButton_ : continueButton_;
    Show(continueButton_, currentContinueButton_ == continueButton_);
    Show(collectButton_, currentContinueButton_ == collectButton_);
    // A Points Blocker use switches the button off, so it is switched on again for each entry.
    SetContinueInteractable(true);
    auto* games = GameInstanceManager::Instance();
    HeartsGame* game = CurrentGame();
    // Covers the second game only, up to and including round MaxRoundDisplay; the dismissal
    // reported in OnContinueButtonClicked belongs to the first game.
    if (games != nullptr && games->IsActiveGameSecondGame() && game != nullptr &&
        game->CurrentRound() <= MaxRoundDisplay) {
        AnalyticsManager::LogFTUERoundOverDisplay(2, game->CurrentRound());
    }
}

void RoundEndStateView::OnEnabled() {
    // Enabled again after a screen over the table has closed (the Points
    // Blocker store): the board goes on where it was, with the owned count
    // brought up to date.
    if (!freshEntry_) {
        // The offer rewrites both texts and makes the button pressable, so it must not be
        // refreshed in the middle of a use.
        if (roundPoints_ > 0 && !IsUsingPointsBlocker() && TakesPointsBlocker()) {
            ShowPointsBlockerOffer();
        }
        return;
    }
    freshEntry_ = false;
    // Stops moves left over from an earlier round, which OnUpdate would otherwise carry on towards
    // old slots.
    for (PanelMove& move : moves_) {
        move.playing = false;
    }
    if (auto* audio = AudioManager::Instance()) {
        // OnExit switches back to the playing snapshot.
        audio->SetCurrentSnapshot(audio->Settings().GameScoreboardSnapshot());
    }
    if (animator_ != nullptr) {
        // The end of the move-out disables the animator, so it has to be enabled before
        // ShowReinforcement sets a trigger on it.
        animator_->SetEnabled(true);
    }
    PlayerStatsView* human = playerStats_[humanPlayerIndex];
    // Keeps the round's points as they stood on entry. The count-down lowers the number on the
    // panel but leaves this copy alone, so the labels and the count-down can rely on it.
    roundPoints_ = human != nullptr ? human->RoundPoints() : 0;
    // The flags start out as if a use had already been settled; otherwise Continue would wait for
    // one that was never begun.
    useAnswered_ = true;
    useRefused_ = false;
    countDownDone_ = true;
    animationsOver_ = true;
    // Both calls read roundPoints_, so they have to follow its assignment.
    ShowPointsBlockerOffer();
    ShowReinforcement();
}

void RoundEndStateView::ShowPointsBlockerOffer() {
    // With no points taken there is nothing to block, so the button is hidden even when the
    // power-up is unlocked.
    const bool offered = IsPointsBlockerUnlocked() && roundPoints_ > 0;
    Show(pointBlockerButton_, offered);
    if (!offered) {
        return;
    }
    if (pointBlockerButton_ != nullptr) {
        pointBlockerButton_->SetInteractable(true);
    }
    const int owned = OwnedPointsBlockers();
    // With none owned the button stays pressable, because a press then leads to the store.
    if (owned <= 0) {
        SetText(pointsBlockerPointsText_, pointsBlockerButtonGetMoreText);
        SetText(pointsBlockerLeftText_, pointsBlockerLeftPlusText);
    } else {
        // The pattern is not checked at compile time: fmt throws at run time if its placeholder
        // does not fit an integer.
        SetText(pointsBlockerPointsText_,
                fmt::format(fmt::runtime(pointsBlockerButtonText_Rich), roundPoints_));
        SetText(pointsBlockerLeftText_, std::to_string(owned));
    }
}

void RoundEndStateView::ShowReinforcement() {
    // A score outside every range finds no message and is treated as None.
    const ReinforcementMessageData* message = positiveReinforcementData_.Find(roundPoints_);
    const eReinforcementMessageType type =
        message != nullptr ? message->MessageType() : eReinforcementMessageType::None;
    shownBadge_ = type;
    if (message != nullptr && positiveReinforcementImage_ != nullptr &&
        !message->MessageSprite().empty()) {
        positiveReinforcementImage_->SetSprite(platform::Sprite::Load(message->MessageSprite()));
    }
    // None has a move-in trigger of its own. The board has to move in even without a badge,
    // because the end of that clip is what opens the buttons.
    const char* trigger = moveInReinforcementNoneAnimatorTrigger;
    switch (type) {
        case eReinforcementMessageType::Amazing:
            trigger = moveInReinforcementAmazingAnimatorTrigger;
            break;
        case eReinforcementMessageType::Great:
            trigger = moveInReinforcementGreatAnimatorTrigger;
            break;
        case eReinforcementMessageType::Good:
            trigger = moveInReinforcementGoodAnimatorTrigger;
            break;
        case eReinforcementMessageType::None:
            break;
    }
    // Set for every type, so a badge from an earlier round does not linger when this one has none.
    if (positiveReinforcementImage_ != nullptr) {
        positiveReinforcementImage_->GetGameObject().SetActive(type !=
                                                               eReinforcementMessageType::None);
    }
    // Comes last, so the sprite and its visibility are in place before the clip starts.
    SetTrigger(trigger);
}

void RoundEndStateView::SetTrigger(const char* trigger) {
    if (animator_ != nullptr) {
        // Clears a pending trigger of the same name before setting it anew.
        animator_->ResetTrigger(trigger);
        animator_->SetTrigger(trigger);
    }
}

std::vector<int> RoundEndStateView::DisplayOrder() const {
    std::vector<int> order;
    // Translates display positions back to seat numbers by comparing pointers: panels of seats 2,
    // 0, 3 and 1 from first to last give {2, 0, 3, 1}. Null panels are left out, so the result can
    // be shorter than four.
    for (PlayerStatsView* panel : orderedStats_) {
        for (int seat = 0; seat < 4; ++seat) {
            if (panel != nullptr && panel == playerStats_[static_cast<std::size_t>(seat)]) {
                order.push_back(seat);
            }
        }
    }
    return order;
}

// Puts the lowest game score first. With humanLeadsTies the human panel also moves ahead of panels
// with an equal score.
void RoundEndStateView::Resort(bool humanLeadsTies) {
    PlayerStatsView* human = playerStats_[humanPlayerIndex];
    const auto positionOf = [this](const PlayerStatsView* panel) {
        return static_cast<int>(std::find(orderedStats_.begin(), orderedStats_.end(), panel) -
                                orderedStats_.begin());
    };
    const int before = positionOf(human);
    // A stable sort keeps tied panels in their previous order, so equal scores do not cause
    // needless moves. A null panel sorts as 0.
    std::stable_sort(orderedStats_.begin(), orderedStats_.end(),
                     [](const PlayerStatsView* a, const PlayerStatsView* b) {
                         return (a != nullptr ? a->GamePoints() : 0) <
                                (b != nullptr ? b->GamePoints() : 0);
                     });
    const int after = positionOf(human);
    // A smaller index is a better place. The comparison uses the position straight after the sort,
    // so the tie swap below makes no ranking sound.
    if (after < before) {
        Play(rankingUpAudio_);
    } else if (after > before) {
        Play(rankingDownAudio_);
    }
    if (humanLeadsTies && human != nullptr) {
        // Swaps the human with the first panel on the same score. With 20, 35, 35 and 50 and the
        // human third, after is 2 and the match is at 1, so the human ends up second.
        for (int i = 0; i < after; ++i) {
            if (orderedStats_[static_cast<std::size_t>(i)]->GamePoints() == human->GamePoints()) {
                std::swap(orderedStats_[static_cast<std::size_t>(i)],
                          orderedStats_[static_cast<std::size_t>(after)]);
                break;
            }
        }
    }
}

void RoundEndStateView::MovePanelsToSlots() {
    for (std::size_t i = 0; i < 4; ++i) {
        PlayerStatsView* panel = orderedStats_[i];
        // Moves are stored by seat while slots are taken by display position, so the seat is
        // looked up here. A panel that is not found gives 4 and is skipped.
        const std::size_t seat = static_cast<std::size_t>(
            std::find(playerStats_.begin(), playerStats_.end(), panel) - playerStats_.begin());
        if (panel == nullptr || seat >= 4 || slots_[i] == nullptr ||
            panel->RectTransform() == nullptr) {
            continue;
        }
        PanelMove& move = moves_[seat];
        // Starts from where the panel is now, so a new sort during a move turns it towards its new
        // slot without a jump.
        move.from = panel->RectTransform()->AnchoredPosition();
        move.to = slots_[i]->AnchoredPosition();
        move.elapsed = 0.0f;
        move.playing = true;
    }
}

void RoundEndStateView::SnapPanels() {
    // Finishes running moves at once; a panel that is not moving keeps its position.
    for (std::size_t seat = 0; seat < 4; ++seat) {
        PanelMove& move = moves_[seat];
        if (move.playing && playerStats_[seat] != nullptr &&
            playerStats_[seat]->RectTransform() != nullptr) {
            playerStats_[seat]->RectTransform()->SetAnchoredPosition(move.to);
        }
        move.playing = false;
    }
}

void RoundEndStateView::OnUpdate(float deltaTime) {
    for (std::size_t seat = 0; seat < 4; ++seat) {
        PanelMove& move = moves_[seat];
        PlayerStatsView* panel = playerStats_[seat];
        if (!move.playing || panel == nullptr || panel->RectTransform() == nullptr) {
            continue;
        }
        move.elapsed += deltaTime;
        // A duration of zero or less puts the panel at its target on the first update and avoids
        // the division. With a duration of 0.5 and 0.125 elapsed, t is 0.25 and the panel has
        // covered about 16 percent of the way.
        const float t = totalDuration_ > 0.0f ? move.elapsed / totalDuration_ : 1.0f;
        panel->RectTransform()->SetAnchoredPosition(move.from + (move.to - move.from) * Ease(t));
        // t is not clamped here, only inside Ease, so this test also catches a frame that runs
        // past the end.
        if (t >= 1.0f) {
            move.playing = false;
        }
    }
}

void RoundEndStateView::OnRoundEndMoveInAnimationEnd() {
    // Sorting waits for the end of the move-in, so the change of places happens in view. The
    // buttons are connected only now, so an early press cannot cut the move-in short.
    Resort(false);
    MovePanelsToSlots();
    ListenToContinue();
    if (roundPoints_ > 0) {
        ListenToPointsBlocker();
    }
}

void RoundEndStateView::ListenToContinue() {
    // Drops the old listener first, so one press does not run the handler twice.
    continueListener_.Reset();
    if (currentContinueButton_ != nullptr) {
        continueListener_ =
            currentContinueButton_->AddClickListener([this]() { OnContinueButtonClicked(); });
    }
}

void RoundEndStateView::ListenToPointsBlocker() {
    pointsBlockerListener_.Reset();
    // Visibility stands in for the unlock and points tests made by ShowPointsBlockerOffer, so that
    // method has to run before this one.
    if (pointBlockerButton_ != nullptr && pointBlockerButton_->GetGameObject().ActiveSelf()) {
        pointsBlockerListener_ =
            pointBlockerButton_->AddClickListener([this]() { OnPointsBlockerButtonClicked(); });
    }
}

void RoundEndStateView::SetContinueInteractable(bool interactable) {
    if (currentContinueButton_ != nullptr) {
        currentContinueButton_->SetInteractable(interactable);
    }
}

// Holds Continue back until the player has used a Points Blocker once, provided it is unlocked,
// the round brought points and the game is not the tutorial.
bool RoundEndStateView::FirstUseBlocksContinue() const {
    auto* backend = BackendManager::Instance();
    auto* games = GameInstanceManager::Instance();
    // Missing backend or flag data counts as already used, so absent data does not hold the player
    // on the board.
    const bool used = backend == nullptr || !backend->UserData().UserFlagsData ||
                      backend->UserData().UserFlagsData->HasUsedPointsBlocker();
    return IsPointsBlockerUnlocked() && roundPoints_ > 0 && !used && games != nullptr &&
           !games->IsActiveGameTutorial();
}

void RoundEndStateView::OnAnimationShowPointsBlockerButton() {
    // The pointing finger that would hint at the first use is not part of
    // this table yet.
}

void RoundEndStateView::OnPointsBlockerButtonClicked() {
    HeartsGame* game = CurrentGame();
    auto* backend = BackendManager::Instance();
    // A press during the count-down is dropped, since the shared flags can track only one use at a
    // time.
    if (game == nullptr || backend == nullptr || backend->Inventory() == nullptr || countingDown_) {
        return;
    }
    PlayFabInventory& inventory = *backend->Inventory();
    const int owned = inventory.GetConsumableAmount(PointsBlockerItem);
    // Nothing is spent on this path and the listener stays attached, so the button works again
    // after the store closes.
    if (owned <= 0) {
        Play(pointsBlockerNotEnoughAudio_);
        Play(pointsBlockerStartAudio_);
        if (OnStoreClicked.HasListeners()) {
            OnStoreClicked.Invoke(PointsBlockerItem);
        }
        return;
    }
    // A use the service has not answered yet holds the item: the press waits.
    if (!inventory.CanUseItem(PointsBlockerItem)) {
        return;
    }
    Play(pointsBlockerClickAudio_);
    game->SetPointsBlockerUsedThisRound(true);
    // Opened before UseItem is called: if the answer came back during that call,
    // OnInventoryUpdated would ignore it while useAnswered_ was still true.
    useAnswered_ = false;
    useRefused_ = false;
    countDownDone_ = false;
    animationsOver_ = false;
    inventory.UseItem(PointsBlockerItem, 1);
    // The minus one accounts for the item being spent: an amount of 3 is logged as 2.
    AnalyticsManager::LogPowerUpUsed(PowerUpType::PointsBlocker,
                                     inventory.GetConsumableAmount(PointsBlockerItem) - 1);
    AnalyticsManager::LogPowerUpPointBlockerUsed(game->CurrentRound());
    // Keeps a second press from starting another use; a refusal attaches the listener again.
    pointsBlockerListener_.Reset();
    SetText(pointsBlockerPointsText_,
            fmt::format(fmt::runtime(pointsBlockerButtonText_Plain), roundPoints_));
    // The count-down does not start here but at a cue that this trigger's clip sends.
    SetTrigger(usePointsBlockerAnimatorTrigger);
    // FinishPointsBlocker gives the button back once the use is settled and the clip is over.
    SetContinueInteractable(false);
}

void RoundEndStateView::OnInventoryUpdated(const std::string& itemId, int change, int current) {
    if (itemId != PointsBlockerItem) {
        return;
    }
    // Only a decrease answers the pending use; an item gained in the meantime must not settle it.
    if (!useAnswered_ && change < 0) {
        useAnswered_ = true;
        FinishPointsBlocker();
    }
    if (current <= 0) {
        SetText(pointsBlockerPointsText_, pointsBlockerButtonGetMoreText);
        SetText(pointsBlockerLeftText_, pointsBlockerLeftPlusText);
        return;
    }
    // Swaps the label only when it is the get-more one, as after a purchase. The plain label of a
    // running use stays as it is.
    if (pointsBlockerPointsText_ != nullptr &&
        pointsBlockerPointsText_->GetText() == pointsBlockerButtonGetMoreText) {
        SetText(pointsBlockerPointsText_,
                fmt::format(fmt::runtime(pointsBlockerButtonText_Rich), roundPoints_));
    }
    SetText(pointsBlockerLeftText_, std::to_string(current));
}

void RoundEndStateView::OnUseRefused(const std::string& itemId) {
    // Once the use has been answered, a refusal is ignored, so a settled block is not undone.
    if (itemId != PointsBlockerItem || useAnswered_) {
        return;
    }
    DebugLogger::LogWarning(
        "RoundEndStateView: the Points Blocker was not spent; the round's "
        "points stay on the game score");
    // Both flags have to be set before FinishPointsBlocker, which reads them to choose between
    // undoing and applying.
    useAnswered_ = true;
    useRefused_ = true;
    FinishPointsBlocker();
}

void RoundEndStateView::OnPointsBlockerLockdown() {
    Play(pointsBlockerLockdownAudio_);
}

void RoundEndStateView::OnPointsBlockerAnimationReachesRoundPoints() {
    // countDownDone_ is true when no use is open, so a stray or repeated cue starts nothing.
    if (!countDownDone_ && !countingDown_) {
        StartRoutine(CountDownPoints(roundPoints_));
    }
}

void RoundEndStateView::OnPointsBlockerEnd() {
    Play(pointsBlockerEndAudio_);
}

void RoundEndStateView::OnPointsBloockerAnimationsOver() {
    // Only Continue waits for the clip; the points may already have been settled before this cue.
    animationsOver_ = true;
    FinishPointsBlocker();
}

platform::Routine RoundEndStateView::CountDownPoints(int points) {
    PlayerStatsView* human = playerStats_[humanPlayerIndex];
    // With nothing to count, the step is marked done at once, so the use does not wait for a
    // count-down that never runs.
    if (human == nullptr || points <= 0) {
        countDownDone_ = true;
        FinishPointsBlocker();
        co_return;
    }
    countingDown_ = true;
    // Both values are saved before the panel changes: a refusal restores them, and a success
    // passes the points to the game.
    blockedPoints_ = points;
    gamePointsBeforeBlock_ = human->GamePoints();
    int remaining = points;
    int gameScore = human->GamePoints();
    // Spreads the total time evenly: 2 seconds over 8 points is 0.25 seconds a point. The check
    // above rules out division by zero.
    const float step = totalCountdownTime_ / static_cast<float>(points);
    // Both numbers fall together: 3 round points and a game score of 40 end at 0 and 37. The wait
    // also follows the last step, so the final numbers stand for a moment before the use is
    // settled.
    while (remaining > 0) {
        --remaining;
        --gameScore;
        human->SetPlayerRoundScore(remaining, true);
        human->SetPlayerGameScore(gameScore);
        co_await platform::WaitForSeconds(step);
    }
    // Cleared before FinishPointsBlocker, because a refusal reopens the offer there and
    // OnPointsBlockerButtonClicked rejects presses while this is set.
    countingDown_ = false;
    countDownDone_ = true;
    FinishPointsBlocker();
}

// Runs at each of the three ends of a use (the count-down, the clip and the
// service's answer); the last one settles the use.
void RoundEndStateView::FinishPointsBlocker() {
    // The count-down and the answer may finish in either order; whichever comes second passes this
    // test.
    if (!countDownDone_ || !useAnswered_) {
        return;
    }
    // Doubles as the mark of an unsettled use. It is zeroed below, so a later call for the end of
    // the clip does not apply the block twice.
    if (blockedPoints_ > 0) {
        PlayerStatsView* human = playerStats_[humanPlayerIndex];
        HeartsGame* game = CurrentGame();
        // Undoes what the count-down showed: 8 round points on a score of 42 had become 0 and 34
        // and go back to 8 and 42.
        if (useRefused_) {
            if (human != nullptr) {
                human->SetPlayerRoundScore(blockedPoints_, true);
                human->SetPlayerGameScore(gamePointsBeforeBlock_);
            }
            if (game != nullptr) {
                game->SetPointsBlockerUsedThisRound(false);
            }
            // The offer has to be visible before ListenToPointsBlocker, which skips a hidden
            // button.
            ShowPointsBlockerOffer();
            ListenToPointsBlocker();
            Resort(false);
        } else {
            if (game != nullptr) {
                // The count-down changed only the panel; the game itself learns of the block
                // through this command.
                game->AddCommandGroup(std::vector<std::shared_ptr<Command<HeartsGame>>>{
                    std::make_shared<BlockPointsCommand>(blockedPoints_)});
            }
            // A player who has just blocked points goes ahead of opponents on the same score.
            Resort(true);
        }
        MovePanelsToSlots();
        blockedPoints_ = 0;
    }
    // If the clip ends last, its cue calls this method again and Continue is released then.
    if (animationsOver_) {
        SetContinueInteractable(true);
    }
}

void RoundEndStateView::OnContinueButtonClicked() {
    if (FirstUseBlocksContinue()) {
        return;
    }
    // The button may show pressable while a use is being settled.
    if (!countDownDone_ || !useAnswered_ || !animationsOver_) {
        return;
    }
    // Dropped at once, so further presses during the move-out do not repeat the trigger or the
    // reports.
    continueListener_.Reset();
    pointsBlockerListener_.Reset();
    // Panels still on their way are put in their slots, so the board leaves in its final order.
    SnapPanels();
    Play(continueButtonClickedAudio_);
    SetTrigger(moveOutAnimatorTrigger);
    if (positiveReinforcementImage_ != nullptr) {
        positiveReinforcementImage_->GetGameObject().SetActive(false);
    }
    auto* games = GameInstanceManager::Instance();
    HeartsGame* game = CurrentGame();
    if (games == nullptr || game == nullptr) {
        return;
    }
    if (games->IsActiveGameFirstGame() && game->CurrentRound() <= MaxRoundDismiss) {
        AnalyticsManager::LogFTUERoundOverDismiss(1, game->CurrentRound());
    }
    if (!games->IsActiveGameTutorial()) {
        auto* backend = BackendManager::Instance();
        // Reported as 0 when no AI data is available.
        const int difficulty = backend != nullptr && backend->UserData().UserAIData
                                   ? backend->UserData().UserAIData->AIDifficulty()
                                   : 0;
        PlayerStatsView* human = playerStats_[humanPlayerIndex];
        // The points come from the panel, so a round whose points were blocked reports 0 here,
        // with the used flag telling why.
        AnalyticsManager::LogRoundOver(
            human != nullptr ? human->RoundPoints() : 0, difficulty, game->SPEarnedThisRound(),
            game->GoldenHandUsedThisRound().value_or(""), game->PointsBlockerUsedThisRound(),
            game->UndoCountThisRound());
    }
}

void RoundEndStateView::OnRoundEndMoveOutAnimationEnd() {
    if (animator_ != nullptr) {
        // OnEnabled switches the animator on again at the next fresh entry.
        animator_->SetEnabled(false);
    }
    // Listeners hear that the board has closed before either the souvenir screen or the next round
    // is started.
    if (OnCloseRound.HasListeners()) {
        OnCloseRound.Invoke();
    }
    // When souvenirs are waiting, their screen takes over and OnRoundEndContinue is not raised
    // from here.
    if (HasSouvenirsToUnlock()) {
        if (OnShowSouvenirUnlock.HasListeners()) {
            OnShowSouvenirUnlock.Invoke();
        }
        return;
    }
    auto* games = GameInstanceManager::Instance();
    // Captures nothing and looks the manager up again when called, so it stays valid even if it
    // runs after this view is gone.
    auto continueRound = []() {
        if (auto* g = GameInstanceManager::Instance()) {
            g->GetGameEvents().OnRoundEndContinue.Invoke();
        }
    };
    const auto& last = games != nullptr ? games->LastRequestedGame() : nullptr;
    const bool local = last != nullptr && last->HeartsDataModel() != nullptr &&
                       last->HeartsDataModel()->GameType() == GameType::Local;
    auto* ads = AdManager::Instance();
    // Interstitials are for local games only; without an ad manager the round goes on directly.
    if (!local || ads == nullptr) {
        continueRound();
        return;
    }
    // The continuation is handed over with the request, so from here the round goes on through
    // that callback.
    ads->ShowInterstitial(InterstitialPlacement::Int_RoundOver, continueRound);
}

void RoundEndStateView::OnAnimationPlayReinforcementGoodAudio() {
    // Sounded by a cue and not by ShowReinforcement, so that it keeps time with the animation.
    Play(reinforcementGoodAudio_);
}
void RoundEndStateView::OnAnimationPlayReinforcementGreatAudio() {
    Play(reinforcementGreatAudio_);
}
void RoundEndStateView::OnAnimationPlayReinforcementAmazingAudio() {
    Play(reinforcementAmazingAudio_);
}
void RoundEndStateView::OnAnimationPlayIntroAudio() {
    Play(introAudio_);
}
void RoundEndStateView::OnAnimationPlayOutroAudio() {
    Play(outroAudio_);
}

void RoundEndStateView::OnExit() {
    // Hides whichever button was in use, since the next OnEnter chooses again. Dropping the
    // listeners below keeps presses from reaching a board that has been left.
    Show(currentContinueButton_, false);
    Show(pointBlockerButton_, false);
    continueListener_.Reset();
    pointsBlockerListener_.Reset();
    if (auto* audio = AudioManager::Instance()) {
        audio->SetCurrentSnapshot(audio->Settings().GamePlayingSnapshot());
    }
}

// ---- state ----

void RoundEndState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<RoundEndStateView>(roundEndStateView_, [this](RoundEndStateView& view) {
        // Emptied first, so loading the view again does not forward its events twice.
        viewEvents_.Clear();
        // The view's events are passed on through the state's own, so outside code can subscribe
        // to the state without knowing the view.
        viewEvents_ += view.OnShowSouvenirUnlock.Add([this]() {
            if (OnShowSouvenirUnlock.HasListeners()) {
                OnShowSouvenirUnlock.Invoke();
            }
        });
        viewEvents_ += view.OnCloseRound.Add([this]() {
            if (OnCloseRound.HasListeners()) {
                OnCloseRound.Invoke();
            }
        });
        viewEvents_ += view.OnStoreClicked.Add([this](const std::string& id) {
            if (OnStoreClicked.HasListeners()) {
                OnStoreClicked.Invoke(id);
            }
        });
    });
}

}  // namespace hearts
