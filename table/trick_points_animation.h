#pragma once
// The trick-points fly-out of the HUD: when a seat takes points in a trick a
// "+N" text flies from the table to that seat's score panel, with a sound,
// and the panel counts up when it lands; a moon shot sends +26 away from the
// shooter's panel and then to the three other panels. While a flight at a
// round's end or at a moon shot is in the air, the game's queued actions wait
// for it ("pointsTextAnimation" in the game's running animations), so the
// round-end screens come after the last text has landed.
//
// The texts come from a fixed pool of inactive objects; nothing is made per
// trick. A text that cannot be had from the pool (it is too small) is logged
// and its points are counted at once instead.
//
// Authored fields: "avoidPointsSettings", "shootTheMoonStartSettings",
// "shootTheMoonEndSettings" (AnimationSettings without the references; the
// references are the fields "<settings>.pointsTextStart" and
// "<settings>.pointsTextStops"), "scoreBoards" and "pointsTexts"
// (references), "textAnimationDelay", "playerTakePointsAudio",
// "opponentTakePointsAudio".
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/audio_manager.h"
#include "platform/core/event.h"
#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"
#include "platform/io/json.h"
#include "table/transition_settings.h"

namespace platform {
class Transform;
}

namespace hearts {

class HeartsGame;
class TrickTakingPointsText;

class TrickTakingPointsAnimation : public platform::Component {
public:
    static constexpr const char* PointsTextAnimationID = "pointsTextAnimation";
    static constexpr const char* NoFreeTextError =
        "GetAvailablePointsText returns NULL, shouldnt happen";

    // One kind of flight.
    struct AnimationSettings {
        platform::Transform* pointsTextStart = nullptr;
        // The last stop is the destination.
        std::vector<platform::Transform*> pointsTextStops{nullptr, nullptr};
        float pointsTextTotalDuration = 1.0f;
        std::vector<float> pointsTextDurationsPercs{0.5f, 0.5f};
        TransitionCurves pointsTextPositionCurves;
        TransitionCurves pointsTextScaleCurves;
        platform::AnimationCurve pointsTextRotationCurve;
        platform::AnimationCurve pointsTextOpacityCurve;

        // The values only; the two references are read by the fly-out.
        void Serialize(platform::json::Archive& ar) {
            ar("pointsTextTotalDuration", pointsTextTotalDuration);
            ar("pointsTextDurationsPercs", pointsTextDurationsPercs);
            ar("pointsTextPositionCurves", pointsTextPositionCurves);
            ar("pointsTextScaleCurves", pointsTextScaleCurves);
            ar("pointsTextRotationCurve", pointsTextRotationCurve);
            ar("pointsTextOpacityCurve", pointsTextOpacityCurve);
        }
    };

    struct TakePointsAudio {
        static constexpr int pointsThreshold = 4;
        AudioClipData points0;
        AudioClipData points1;
        // Kept with the record; no amount selects them.
        AudioClipData points2;
        AudioClipData points3;
        AudioClipData points4;
        AudioClipData pointsGreaterThanThreshold;

        // 0: points0; 1 to the threshold: points1; above it:
        // pointsGreaterThanThreshold; a negative amount: none.
        const AudioClipData* ForAmount(int amount) const;

        void Serialize(platform::json::Archive& ar) {
            ar("points0", points0);
            ar("points1", points1);
            ar("points2", points2);
            ar("points3", points3);
            ar("points4", points4);
            ar("pointsGreaterThanThreshold", pointsGreaterThanThreshold);
        }
    };

    // (seat, amount, total): the HUD sets the seat's panel to the total at
    // once, or counts it up to the total.
    platform::Event<int, int, int> SetPlayerRoundScore;
    platform::Event<int, int, int> IncrementPlayerRoundScore;
    // After the last moon-shot text has landed.
    platform::Event<> OnShootTheMoonAnimationFinished;

    // Frees every pooled text, binds its fade to its text and listens to
    // the game's round scores. The HUD calls it when its screen is entered.
    void Initialize();
    // Stops listening, hides the texts and ends the flights; the flights'
    // marks and any hold on the game end with them, so the game goes on.
    void Uninitialize();
    void DoShootTheMoonStartAnimation(int shooterSeat);

    AnimationSettings& AvoidPointsSettings() { return avoidPointsSettings_; }
    AnimationSettings& ShootTheMoonStartSettings() { return shootTheMoonStartSettings_; }
    AnimationSettings& ShootTheMoonEndSettings() { return shootTheMoonEndSettings_; }
    const std::vector<platform::Transform*>& ScoreBoards() const { return scoreBoards_; }
    void SetScoreBoards(std::vector<platform::Transform*> boards) {
        scoreBoards_ = std::move(boards);
    }
    const std::vector<TrickTakingPointsText*>& PointsTexts() const { return pointsTexts_; }
    void SetPointsTexts(std::vector<TrickTakingPointsText*> texts) {
        pointsTexts_ = std::move(texts);
    }
    float TextAnimationDelay() const { return textAnimationDelay_; }
    void SetTextAnimationDelay(float seconds) { textAnimationDelay_ = seconds; }
    TakePointsAudio& PlayerTakePointsAudio() { return playerTakePointsAudio_; }
    TakePointsAudio& OpponentTakePointsAudio() { return opponentTakePointsAudio_; }
    int ShootTheMoonPlayerID() const { return shootTheMoonPlayerID_; }
    bool IsTextBusy(const TrickTakingPointsText* text) const;

    void LoadFields(platform::FieldReader& reader) override;

protected:
    // Deactivation ends the flights' routines, so it ends their marks and
    // hold on the game too.
    void OnDisable() override;

private:
    // A text on its way, or an amount that found no free text.
    struct Flight {
        TrickTakingPointsText* text = nullptr;
        int point = 0;
        int targetPlayerID = -1;
    };

    void OnPlayerRoundScoreUpdated(int seat, int amount, int total);
    TrickTakingPointsText* GetAvailablePointsText();
    std::vector<Flight> PrepareTexts(std::vector<int> amounts, const AnimationSettings& settings);
    void SetTarget(Flight& flight, int seat, bool flyToScoreBoard);
    void PlayBatch(std::vector<Flight> batch, const AnimationSettings& settings);
    platform::Routine LaunchTexts(std::vector<platform::WeakRef<TrickTakingPointsText>> texts);
    platform::Routine LandText(platform::WeakRef<TrickTakingPointsText> text, int point,
                               int targetPlayerID, float duration,
                               const AnimationSettings* settings);
    void Land(int point, int targetPlayerID);
    void AllLanded(const AnimationSettings* settings);
    void AfterLanding(const AnimationSettings* settings);
    void DoShootTheMoonEndAnimation();
    void PlayTakePointsSound(int seat, int amount);
    void EndFlights();

    HeartsGame* Game() const;
    bool IsFastMode() const;
    bool AnyTextBusy() const;
    int CurrentRoundScore(int seat) const;
    int SeatCount() const;
    platform::Transform* ScoreBoard(int seat) const;

    AnimationSettings avoidPointsSettings_;
    AnimationSettings shootTheMoonStartSettings_;
    AnimationSettings shootTheMoonEndSettings_;
    std::vector<platform::Transform*> scoreBoards_;
    std::vector<TrickTakingPointsText*> pointsTexts_;
    std::unordered_map<const TrickTakingPointsText*, bool> animatingTexts_;
    float textAnimationDelay_ = 0.0f;
    TakePointsAudio playerTakePointsAudio_;
    TakePointsAudio opponentTakePointsAudio_;
    int shootTheMoonPlayerID_ = -1;

    // The game this fly-out registered its hold with, until it lets go.
    HeartsGame* heldGame_ = nullptr;
    // Batches that ended without a text in the air while other texts still
    // flew: their landing steps run when those texts land.
    std::vector<const AnimationSettings*> landedWhileBusy_;
    platform::Subscription roundScoreSubscription_;
};

}  // namespace hearts
