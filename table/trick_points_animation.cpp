/*
 * Turns score updates and moon shots into batches of flying texts and runs each batch through to
 * its landing. PrepareTexts takes texts from the pool, SetTarget aims them, PlayBatch may hold the
 * game and starts LaunchTexts, and LandText reports the points when a text's time is up. When no
 * text is busy any more, AllLanded releases the hold and AfterLanding picks the follow-up by the
 * settings' address. The busy marks in animatingTexts_ tie these steps together. Initialize must
 * run before score updates can arrive.
 */
#include "table/trick_points_animation.h"

#include <algorithm>
#include <functional>
#include <string>

#include "foundation/debug_logger.h"
#include "foundation/game_instance_manager.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "game/player_info.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_text.h"
#include "table/alpha_interpolator.h"
#include "table/transform_interpolator.h"
#include "table/transition_factory.h"
#include "table/trick_points_text.h"

namespace hearts {

// The threshold itself belongs to the lower clip: with a threshold of 4, an amount of 4 gives
// points1 and 5 gives pointsGreaterThanThreshold. The pointer refers into this record, so it must
// not outlive it.
const AudioClipData* TrickTakingPointsAnimation::TakePointsAudio::ForAmount(int amount) const {
    if (amount < 0) {
        return nullptr;
    }
    if (amount == 0) {
        return &points0;
    }
    if (amount <= pointsThreshold) {
        return &points1;
    }
    return &pointsGreaterThanThreshold;
}

// ---- set-up -------------------------------------------------------------

void TrickTakingPointsAnimation::Initialize() {
    // The texts are made ready before the subscription below, so the first score update already
    // finds every text idle.
    for (TrickTakingPointsText* text : pointsTexts_) {
        if (text == nullptr) {
            continue;
        }
        if (AlphaInterpolator* fade = text->GetAlphaInterpolator()) {
            fade->SetText(text->GetText());
        }
        animatingTexts_[text] = false;
    }
    GameInstanceManager* manager = GameInstanceManager::Instance();
    if (manager == nullptr) {
        DebugLogger::LogError("TrickTakingPointsAnimation: no game manager to listen to");
        return;
    }
    roundScoreSubscription_ = manager->GetGameEvents().OnPlayerRoundScoreUpdated.Add(
        this, &TrickTakingPointsAnimation::OnPlayerRoundScoreUpdated);
}

// The subscription goes first so that no score update can start a flight during the teardown. The
// routines stop before EndFlights clears the marks, so no old landing can run against the cleared
// state.
void TrickTakingPointsAnimation::Uninitialize() {
    roundScoreSubscription_.Reset();
    for (TrickTakingPointsText* text : pointsTexts_) {
        if (text != nullptr) {
            text->GetGameObject().SetActive(false);
        }
    }
    StopAllRoutines();
    EndFlights();
}

void TrickTakingPointsAnimation::OnDisable() {
    EndFlights();
}

void TrickTakingPointsAnimation::EndFlights() {
    // With their landing routines gone, nothing would ever free the texts or
    // let the game go on; a text left showing would replay its flight when
    // the HUD comes back.
    for (TrickTakingPointsText* text : pointsTexts_) {
        if (text != nullptr && IsTextBusy(text)) {
            text->GetGameObject().SetActive(false);
        }
    }
    for (auto& [text, busy] : animatingTexts_) {
        busy = false;
    }
    landedWhileBusy_.clear();
    // The held pointer is only compared, not dereferenced, because the game may have been replaced
    // since the hold was taken. The hold is removed only when the current game is still that same
    // one.
    if (heldGame_ != nullptr) {
        if (HeartsGame* game = Game(); game == heldGame_) {
            game->RemoveAnimation(PointsTextAnimationID);
        }
        heldGame_ = nullptr;
    }
}

void TrickTakingPointsAnimation::LoadFields(platform::FieldReader& reader) {
    // Each settings block is read in two steps, its plain values through Serialize and its
    // references under a dotted name such as "avoidPointsSettings.pointsTextStart".
    const auto readSettings = [&reader](const std::string& name, AnimationSettings& settings) {
        reader.Field(name, settings);
        reader.Ref(name + ".pointsTextStart", settings.pointsTextStart);
        reader.Refs(name + ".pointsTextStops", settings.pointsTextStops);
    };
    readSettings("avoidPointsSettings", avoidPointsSettings_);
    readSettings("shootTheMoonStartSettings", shootTheMoonStartSettings_);
    readSettings("shootTheMoonEndSettings", shootTheMoonEndSettings_);
    reader.Refs("scoreBoards", scoreBoards_);
    reader.Refs("pointsTexts", pointsTexts_);
    reader.Field("textAnimationDelay", textAnimationDelay_);
    reader.Field("playerTakePointsAudio", playerTakePointsAudio_);
    reader.Field("opponentTakePointsAudio", opponentTakePointsAudio_);
}

// ---- the game -----------------------------------------------------------

HeartsGame* TrickTakingPointsAnimation::Game() const {
    GameInstanceManager* manager = GameInstanceManager::Instance();
    return manager != nullptr ? manager->CurrentGame() : nullptr;
}

// Without a game or a transition factory the answer is false, so the texts fly.
bool TrickTakingPointsAnimation::IsFastMode() const {
    HeartsGame* game = Game();
    return game != nullptr && game->GetTransitionFactory() != nullptr &&
           game->GetTransitionFactory()->SkipTransitions();
}

int TrickTakingPointsAnimation::CurrentRoundScore(int seat) const {
    HeartsGame* game = Game();
    if (game == nullptr) {
        return 0;
    }
    const PlayerInfo* info = game->GetPlayerInfoByID(seat);
    return info != nullptr ? info->CurrentRoundScore() : 0;
}

// Without a game the authored score boards stand in for the number of seats.
int TrickTakingPointsAnimation::SeatCount() const {
    HeartsGame* game = Game();
    return game != nullptr ? static_cast<int>(game->PlayerInfos().size())
                           : static_cast<int>(scoreBoards_.size());
}

platform::Transform* TrickTakingPointsAnimation::ScoreBoard(int seat) const {
    if (seat < 0 || seat >= static_cast<int>(scoreBoards_.size())) {
        return nullptr;
    }
    return scoreBoards_[static_cast<std::size_t>(seat)];
}

// A text with no entry counts as idle. The lookup uses find because operator[] would add an entry
// and could not be used in a const method.
bool TrickTakingPointsAnimation::IsTextBusy(const TrickTakingPointsText* text) const {
    const auto it = animatingTexts_.find(text);
    return it != animatingTexts_.end() && it->second;
}

// In fast mode no text counts as busy, whatever the marks say, so nothing waits for a landing.
bool TrickTakingPointsAnimation::AnyTextBusy() const {
    if (IsFastMode()) {
        return false;
    }
    return std::any_of(animatingTexts_.begin(), animatingTexts_.end(),
                       [](const auto& entry) { return entry.second; });
}

// ---- texts --------------------------------------------------------------

TrickTakingPointsText* TrickTakingPointsAnimation::GetAvailablePointsText() {
    // Gives the first idle text in pool order but does not mark it. The caller must mark it before
    // asking again, or it would get the same text twice.
    for (TrickTakingPointsText* text : pointsTexts_) {
        if (text != nullptr && !IsTextBusy(text)) {
            return text;
        }
    }
    return nullptr;
}

// Builds one flight per non-zero amount, the largest first: {1, 0, 13} becomes 13, then 1. When
// the pool runs short, the larger amounts therefore get the texts. The settings must be one of
// this object's members, since their address is kept in the text and compared after landing.
std::vector<TrickTakingPointsAnimation::Flight> TrickTakingPointsAnimation::PrepareTexts(
    std::vector<int> amounts, const AnimationSettings& settings) {
    std::erase(amounts, 0);
    std::sort(amounts.begin(), amounts.end(), std::greater<>());
    std::vector<Flight> batch;
    for (int amount : amounts) {
        Flight flight;
        flight.point = amount;
        flight.text = GetAvailablePointsText();
        if (flight.text == nullptr) {
            DebugLogger::LogError(NoFreeTextError);
            // The flight stays in the batch without a text so that its points still reach
            // PlayBatch, which counts them.
            batch.push_back(flight);
            continue;
        }
        TrickTakingPointsText& text = *flight.text;
        // Marked here and not at launch, so that the next amount in this loop, or another batch
        // prepared during the launch delay, cannot take the same text.
        animatingTexts_[&text] = true;
        text.SetSettings(&settings);
        if (TransformInterpolator* tween = text.GetTransformInterpolator()) {
            tween->SetStartTransform(settings.pointsTextStart);
            tween->SetStops(settings.pointsTextStops);
            tween->SetDurations(settings.pointsTextTotalDuration, 0.0f,
                                settings.pointsTextDurationsPercs);
            tween->SetPositionCurves(settings.pointsTextPositionCurves);
            tween->SetRotationCurve(settings.pointsTextRotationCurve);
            tween->SetScaleCurves(settings.pointsTextScaleCurves);
        }
        if (AlphaInterpolator* fade = text.GetAlphaInterpolator()) {
            fade->SetDuration(settings.pointsTextTotalDuration);
            fade->SetOpacityCurve(settings.pointsTextOpacityCurve);
        }
        text.SetPoint(amount);
        // Clears the seat left from the text's previous flight; SetTarget fills in the new one.
        text.SetTargetPlayerID(-1);
        if (platform::Text* label = text.GetText()) {
            label->SetText("+" + std::to_string(amount));
        }
        batch.push_back(flight);
    }
    return batch;
}

// Must follow PrepareTexts, whose SetStops would otherwise replace the stop chosen here. With two
// stops, index 1 becomes the seat's score board and index 0 keeps its authored place. The seat is
// recorded even when there is no text, because PlayBatch needs it to count the points.
void TrickTakingPointsAnimation::SetTarget(Flight& flight, int seat, bool flyToScoreBoard) {
    flight.targetPlayerID = seat;
    if (flight.text == nullptr) {
        return;
    }
    flight.text->SetTargetPlayerID(seat);
    TransformInterpolator* tween = flight.text->GetTransformInterpolator();
    if (flyToScoreBoard && tween != nullptr && !tween->Stops().empty()) {
        tween->SetStop(static_cast<int>(tween->Stops().size()) - 1, ScoreBoard(seat));
    }
}

// ---- flights ------------------------------------------------------------

void TrickTakingPointsAnimation::OnPlayerRoundScoreUpdated(int seat, int amount, int) {
    // The moon-shot amount is left out because the moon shot has its own flights, started by
    // DoShootTheMoonStartAnimation.
    if (amount <= 0 || amount == HeartsRules::GetShootTheMoonScore()) {
        return;
    }
    std::vector<Flight> batch;
    if (IsFastMode()) {
        // Fast mode reports the points here, since no landing will do it, and plays no sound. The
        // batch stays empty and PlayBatch goes directly to the landing steps.
        IncrementPlayerRoundScore.Invoke(seat, amount, CurrentRoundScore(seat));
    } else {
        batch = PrepareTexts({amount}, avoidPointsSettings_);
        for (Flight& flight : batch) {
            SetTarget(flight, seat, true);
        }
        PlayTakePointsSound(seat, amount);
    }
    PlayBatch(std::move(batch), avoidPointsSettings_);
}

void TrickTakingPointsAnimation::PlayTakePointsSound(int seat, int amount) {
    HeartsGame* game = Game();
    const PlayerInfo* info = game != nullptr ? game->GetPlayerInfoByID(seat) : nullptr;
    // An unknown seat, or no game, counts as an opponent and uses the opponents' clips.
    const bool human = info != nullptr && info->IsHuman();
    const TakePointsAudio& sounds = human ? playerTakePointsAudio_ : opponentTakePointsAudio_;
    const AudioClipData* sound = sounds.ForAmount(amount);
    AudioManager* audio = AudioManager::Instance();
    if (sound != nullptr && audio != nullptr) {
        audio->Play(*sound);
    }
}

void TrickTakingPointsAnimation::PlayBatch(std::vector<Flight> batch,
                                           const AnimationSettings& settings) {
    if (IsFastMode()) {
        AllLanded(&settings);
        return;
    }
    HeartsGame* game = Game();
    // The hold must be taken before any landing step, since a batch without texts can reach
    // AllLanded within this same call and release it there.
    if (game != nullptr && (game->AreHandsEmpty() || game->AnyPlayerAtShootTheMoonScore())) {
        game->AddAnimation(PointsTextAnimationID);
        heldGame_ = game;
    }
    // Weak references, because a text may be destroyed while it waits for its turn to launch.
    std::vector<platform::WeakRef<TrickTakingPointsText>> texts;
    for (const Flight& flight : batch) {
        if (flight.text != nullptr) {
            texts.emplace_back(flight.text);
        } else {
            // No text to show it: the panel still gets its points.
            Land(flight.point, flight.targetPlayerID);
        }
    }
    if (texts.empty()) {
        // With other texts still flying, this batch's follow-up is put off until AllLanded runs
        // for them. Otherwise it runs at once.
        if (AnyTextBusy()) {
            landedWhileBusy_.push_back(&settings);
        } else {
            AllLanded(&settings);
        }
        return;
    }
    StartRoutine(LaunchTexts(std::move(texts)));
}

// The first text leaves at once and each later one after a further delay: with 0.5 seconds, three
// texts leave at 0, 0.5 and 1. The list is taken by value so that it lives in the routine across
// the waits.
platform::Routine TrickTakingPointsAnimation::LaunchTexts(
    std::vector<platform::WeakRef<TrickTakingPointsText>> texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            co_await platform::WaitForSeconds(textAnimationDelay_);
        }
        TrickTakingPointsText* text = texts[i].Get();
        if (text == nullptr) {
            continue;
        }
        text->GetGameObject().SetActive(true);
        const AnimationSettings* settings = text->Settings();
        // Started and not awaited, so flights can overlap. Point and seat are passed as values,
        // which lets the points count even if the text is destroyed on its way.
        StartRoutine(LandText(texts[i], text->Point(), text->TargetPlayerID(),
                              settings != nullptr ? settings->pointsTextTotalDuration : 0.0f,
                              settings));
    }
}

platform::Routine TrickTakingPointsAnimation::LandText(
    platform::WeakRef<TrickTakingPointsText> text, int point, int targetPlayerID, float duration,
    const AnimationSettings* settings) {
    // Only a key: the text itself may be gone by the time it lands.
    const TrickTakingPointsText* key = text.Get();
    co_await platform::WaitForSeconds(duration);
    Land(point, targetPlayerID);
    // The mark must be cleared before the check below, or this text would count itself as still
    // flying and AllLanded would not run for the last one.
    animatingTexts_[key] = false;
    if (TrickTakingPointsText* alive = text.Get()) {
        alive->GetGameObject().SetActive(false);
    }
    if (!AnyTextBusy()) {
        AllLanded(settings);
    }
}

// The total is read at landing, not at launch. If 1 and 3 points were both scored before the first
// text lands, both landings report a total of 4, each with its own amount.
void TrickTakingPointsAnimation::Land(int point, int targetPlayerID) {
    IncrementPlayerRoundScore.Invoke(targetPlayerID, point, CurrentRoundScore(targetPlayerID));
}

void TrickTakingPointsAnimation::AllLanded(const AnimationSettings* settings) {
    // The hold goes before the follow-ups run, because the second moon-shot batch may take a new
    // one under the same ID, and a later removal would drop it.
    if (HeartsGame* game = Game()) {
        game->RemoveAnimation(PointsTextAnimationID);
    }
    heldGame_ = nullptr;
    std::vector<const AnimationSettings*> waiting;
    // Moved into a local list first, since a follow-up can start a batch that adds to
    // landedWhileBusy_ while this loop runs.
    waiting.swap(landedWhileBusy_);
    AfterLanding(settings);
    for (const AnimationSettings* other : waiting) {
        // The follow-up for these settings has just run, so a waiting batch of the same kind does
        // not run it again.
        if (other != settings) {
            AfterLanding(other);
        }
    }
}

// Chains the moon shot: the first flight's landing starts the second batch, and the second's
// landing raises the finished event. Ordinary trick points need no follow-up.
void TrickTakingPointsAnimation::AfterLanding(const AnimationSettings* settings) {
    if (settings == &shootTheMoonStartSettings_) {
        DoShootTheMoonEndAnimation();
    } else if (settings == &shootTheMoonEndSettings_) {
        OnShootTheMoonAnimationFinished.Invoke();
    }
}

// ---- moon shot ----------------------------------------------------------

void TrickTakingPointsAnimation::DoShootTheMoonStartAnimation(int shooterSeat) {
    // Kept beyond this call because the second batch, started after the landing, works out its
    // target seats from it.
    shootTheMoonPlayerID_ = shooterSeat;
    if (IsFastMode()) {
        OnShootTheMoonAnimationFinished.Invoke();
        return;
    }
    const int moon = HeartsRules::GetShootTheMoonScore();
    // The shooter's panel drops to 0 at once, before the text leaves it.
    SetPlayerRoundScore.Invoke(shooterSeat, -moon, 0);
    std::vector<Flight> batch = PrepareTexts({moon}, shootTheMoonStartSettings_);
    for (Flight& flight : batch) {
        SetTarget(flight, shooterSeat, false);
        if (flight.text != nullptr && flight.text->GetTransformInterpolator() != nullptr) {
            // The settings' own start, when they have one, wins again at
            // activation.
            flight.text->GetTransformInterpolator()->SetStart(ScoreBoard(shooterSeat));
        }
    }
    PlayBatch(std::move(batch), shootTheMoonStartSettings_);
}

void TrickTakingPointsAnimation::DoShootTheMoonEndAnimation() {
    // Checked again because fast mode may have been switched on while the first text was flying.
    if (IsFastMode()) {
        OnShootTheMoonAnimationFinished.Invoke();
        return;
    }
    const int moon = HeartsRules::GetShootTheMoonScore();
    const int seats = SeatCount();
    std::vector<Flight> batch =
        PrepareTexts(std::vector<int>(static_cast<std::size_t>(std::max(seats - 1, 0)), moon),
                     shootTheMoonEndSettings_);
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Counts on from the shooter and wraps round: with four seats and shooter 2, the targets
        // are 3, 0 and 1.
        const int seat = (shootTheMoonPlayerID_ + static_cast<int>(i) + 1) % seats;
        SetTarget(batch[i], seat, true);
        DebugLogger::Log(seat);
    }
    PlayBatch(std::move(batch), shootTheMoonEndSettings_);
}

}  // namespace hearts
