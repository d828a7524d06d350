/*
 * Declares a board view and the state object that loads it and offers the same three events to
 * outside listeners. Authored data maps a round's points to a praise message by numeric range, and
 * the message type is stored as text and parsed when asked for. Spending a Points Blocker is
 * tracked by three flags, for the count-down, the service's answer and the clip, and the use
 * counts as open until all three are true. Whether a button takes presses is read from its
 * subscription, not from a separate flag.
 */
#pragma once
// The round-end board: the four seats' round and game points re-sorted by
// game points, a praise badge for a good round, the Points Blocker offer, and
// the hand-back that lets the round state go on.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"
#include "platform/engine/routine.h"

namespace platform {
// This header handles these types through pointers and references, for which a forward declaration
// is enough. Code that calls into them must include their full headers.
class Animator;
class Button;
class Image;
class RectTransform;
class Sprite;
class Text;
namespace json {
class Archive;
}
}  // namespace platform

namespace hearts {

class HeartsGame;
class PlayerStatsView;
struct RoundEndEventArgs;

// None doubles as the fallback in MessageType(), so an entry with an unreadable type name behaves
// like one that asks for no praise.
enum class eReinforcementMessageType { Amazing = 0, Great = 1, Good = 2, None = 3 };

// The type named by `name`, exactly as spelled; nothing for any other text.
std::optional<eReinforcementMessageType> ParseReinforcementMessageType(const std::string& name);

// One authored praise entry. The type stays as text here and is parsed on each MessageType() call,
// so changing messageType takes effect at once and no cached value can go stale.
struct ReinforcementMessageData {
    int minimumValueOfRange = 0;
    int maximumValueOfRange = 0;
    std::string messageType;
    std::string messageSprite;

    int MinimumValueOfRange() const { return minimumValueOfRange; }
    int MaximumValueOfRange() const { return maximumValueOfRange; }
    // An unknown name reads as None; the load has reported it already.
    eReinforcementMessageType MessageType() const {
        return ParseReinforcementMessageType(messageType).value_or(eReinforcementMessageType::None);
    }
    const std::string& MessageSprite() const { return messageSprite; }
    // Both ends belong to the range: with 0 to 5, the points 0 and 5 match and 6 does not. A
    // default entry, 0 to 0, matches zero points, and an entry whose minimum is above its maximum
    // matches nothing.
    bool Holds(int points) const {
        return minimumValueOfRange <= points && points <= maximumValueOfRange;
    }

    void Serialize(platform::json::Archive& ar);
};

struct ReinforcementData {
    std::vector<ReinforcementMessageData> reinforcementMessageData;

    // Hands out the stored list itself, not a copy, so the reference lasts no longer than this
    // object and elements may move if the vector is changed.
    const std::vector<ReinforcementMessageData>& ReinforcementMessages() const {
        return reinforcementMessageData;
    }
    // The first message whose range holds the points, in stored order.
    const ReinforcementMessageData* Find(int points) const;
    // Logs each message whose type is not one of the four names.
    void Check(const std::string& owner) const;

    void Serialize(platform::json::Archive& ar);
};

class RoundEndStateView : public UIView {
public:
    // There is one move-in trigger for each praise type, None included. A new value in
    // eReinforcementMessageType therefore needs a trigger of its own.
    static constexpr const char* moveInReinforcementNoneAnimatorTrigger =
        "moveIn_Reinforcement_None";
    static constexpr const char* moveInReinforcementAmazingAnimatorTrigger =
        "moveIn_Reinforcement_Amazing";
    static constexpr const char* moveInReinforcementGreatAnimatorTrigger =
        "moveIn_Reinforcement_Great";
    static constexpr const char* moveInReinforcementGoodAnimatorTrigger =
        "moveIn_Reinforcement_Good";
    static constexpr const char* usePointsBlockerAnimatorTrigger = "usePointsBlocker";
    static constexpr const char* moveOutAnimatorTrigger = "moveOut";
    // Seat 0 is the human's. ScoreStateView also takes the human's hand from PlayerInfos()[0], so
    // the two screens must keep the same seat.
    static constexpr int humanPlayerIndex = 0;
    static constexpr int MaxRoundDisplay = 2;
    static constexpr int MaxRoundDismiss = 1;
    // Composite format with one argument: 7 gives BLOCK <color=yellow>7</color> PTS. The colour
    // tags need a text that reads rich markup; the plain form below carries the same words without
    // them.
    static constexpr const char* pointsBlockerButtonText_Rich =
        "BLOCK <color=yellow>{0}</color> PTS";
    static constexpr const char* pointsBlockerButtonText_Plain = "BLOCK {0} PTS";
    static constexpr const char* pointsBlockerButtonGetMoreText = "GET MORE";
    static constexpr const char* pointsBlockerLeftPlusText = "+";
    static constexpr const char* PointsBlockerItem = "Consumable.PointBlocker";

    platform::Event<> OnShowSouvenirUnlock;
    platform::Event<> OnCloseRound;
    platform::Event<const std::string&> OnStoreClicked;

    void Initialize() override;
    void OnEnter() override;
    void OnEnabled() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;
    void Uninitialize() override;

    void OnContinueButtonClicked();
    void OnPointsBlockerButtonClicked();

    // Cues.
    void OnRoundEndMoveInAnimationEnd();
    void OnRoundEndMoveOutAnimationEnd();
    void OnAnimationShowPointsBlockerButton();
    void OnPointsBlockerLockdown();
    void OnPointsBlockerAnimationReachesRoundPoints();
    void OnPointsBlockerEnd();
    void OnPointsBloockerAnimationsOver();
    void OnAnimationPlayReinforcementGoodAudio();
    void OnAnimationPlayReinforcementGreatAudio();
    void OnAnimationPlayReinforcementAmazingAudio();
    void OnAnimationPlayIntroAudio();
    void OnAnimationPlayOutroAudio();
    // Static because it fills a table of member functions by cue name and needs no board to exist
    // yet.
    static void RegisterCues(platform::CueTable<RoundEndStateView>& table);

    // Read by tests and the host.
    const std::array<PlayerStatsView*, 4>& OrderedStats() const { return orderedStats_; }
    const std::array<PlayerStatsView*, 4>& PlayerStats() const { return playerStats_; }
    std::vector<int> DisplayOrder() const;
    platform::Button* CurrentContinueButton() const { return currentContinueButton_; }
    platform::Button* PointsBlockerButton() const { return pointBlockerButton_; }
    platform::Text* PointsBlockerPointsText() const { return pointsBlockerPointsText_; }
    platform::Text* TitleText() const { return titleText_; }
    platform::Image* ReinforcementImage() const { return positiveReinforcementImage_; }
    const ReinforcementData& Reinforcements() const { return positiveReinforcementData_; }
    // An empty result is not the same as None: empty means that no type is recorded, while None is
    // a recorded type.
    std::optional<eReinforcementMessageType> ShownReinforcement() const { return shownBadge_; }
    bool IsCountingDown() const { return countingDown_; }
    // The connection is itself the flag, so dropping the subscription both stops the presses and
    // turns this false. No second variable can fall out of step with it.
    bool TakesContinue() const { return continueListener_.Connected(); }
    bool TakesPointsBlocker() const { return pointsBlockerListener_.Connected(); }
    // A use under way: pressed, and not yet settled by the count-down, its
    // clip and the service's answer.
    bool IsUsingPointsBlocker() const {
        // One false flag is enough to keep the use open. If the count-down and the clip are done
        // but the service has not answered, this reads false || true || false, which is true. All
        // three flags start true, so a new board has no use open, and a path that leaves one of
        // them false keeps the use open for good.
        return !countDownDone_ || !useAnswered_ || !animationsOver_;
    }
    int RoundPointsShown() const { return roundPoints_; }

    std::vector<std::string> MissingReferences() const override;
    std::vector<std::string> EndCues() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    static bool IsPointsBlockerUnlocked();
    static int OwnedPointsBlockers();
    static HeartsGame* CurrentGame();
    bool FirstUseBlocksContinue() const;
    void ShowPointsBlockerOffer();
    void ShowReinforcement();
    void Resort(bool humanLeadsTies);
    void MovePanelsToSlots();
    void SnapPanels();
    void ListenToContinue();
    void ListenToPointsBlocker();
    void SetContinueInteractable(bool interactable);
    void OnInventoryUpdated(const std::string& itemId, int change, int current);
    void OnUseRefused(const std::string& itemId);
    void OnRoundEndPosted(const void* sender, const RoundEndEventArgs& args);
    void FinishPointsBlocker();
    void SetTrigger(const char* trigger);
    platform::Routine CountDownPoints(int points);

    // One panel's slide between two positions with the time it has run. The defaults describe a
    // panel at rest, so moves_ starts with nothing playing.
    struct PanelMove {
        glm::vec2 from{0.0f};
        glm::vec2 to{0.0f};
        float elapsed = 0.0f;
        bool playing = false;
    };

    // Authored references.
    platform::Text* titleText_ = nullptr;
    // The vectors can take an authored list of whatever length, while the arrays below have
    // exactly four places and start out null.
    std::vector<platform::RectTransform*> slotRefs_;
    std::vector<PlayerStatsView*> statRefs_;
    std::array<platform::RectTransform*, 4> slots_{};
    std::array<PlayerStatsView*, 4> playerStats_{};
    platform::Button* continueButton_ = nullptr;
    platform::RectTransform* continueButtonRectTransform_ = nullptr;
    platform::Button* collectButton_ = nullptr;
    platform::Animator* animator_ = nullptr;
    float totalDuration_ = 0.5f;
    platform::Image* positiveReinforcementImage_ = nullptr;
    ReinforcementData positiveReinforcementData_;
    AudioClipData continueButtonClickedAudio_;
    AudioClipData reinforcementGoodAudio_;
    AudioClipData reinforcementGreatAudio_;
    AudioClipData reinforcementAmazingAudio_;
    AudioClipData rankingUpAudio_;
    AudioClipData rankingDownAudio_;
    AudioClipData introAudio_;
    AudioClipData outroAudio_;
    platform::Button* pointBlockerButton_ = nullptr;
    platform::Text* pointsBlockerLeftText_ = nullptr;
    platform::Text* pointsBlockerPointsText_ = nullptr;
    float totalCountdownTime_ = 1.0f;
    AudioClipData pointsBlockerNotEnoughAudio_;
    AudioClipData pointsBlockerClickAudio_;
    AudioClipData pointsBlockerStartAudio_;
    AudioClipData pointsBlockerLockdownAudio_;
    AudioClipData pointsBlockerEndAudio_;

    // Run-time.
    std::array<PlayerStatsView*, 4> orderedStats_{};
    std::array<PanelMove, 4> moves_{};
    int roundPoints_ = 0;
    platform::Button* currentContinueButton_ = nullptr;
    // Starts empty, so ShownReinforcement() can tell a board with no recorded badge from one that
    // recorded None.
    std::optional<eReinforcementMessageType> shownBadge_;
    bool countingDown_ = false;
    bool freshEntry_ = false;
    // A use is answered by the service after the count-down may have ended:
    // the points come off the game only once both have happened, and the
    // board cannot be left in between.
    bool useAnswered_ = true;
    bool useRefused_ = false;
    bool countDownDone_ = true;
    bool animationsOver_ = true;
    int blockedPoints_ = 0;
    int gamePointsBeforeBlock_ = 0;
    // These two are held apart from subscriptions_ so that each button can be connected or dropped
    // alone, and so that TakesContinue() and TakesPointsBlocker() can ask about just one.
    platform::Subscription continueListener_;
    platform::Subscription pointsBlockerListener_;
    platform::SubscriptionSet subscriptions_;
};

// Carries the view's three events under the same names, so listeners can attach here before a view
// exists. View() is null until one has been loaded.
class RoundEndState : public UIGameObjectState {
public:
    platform::Event<> OnShowSouvenirUnlock;
    platform::Event<> OnCloseRound;
    platform::Event<const std::string&> OnStoreClicked;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::RoundEndStateView; }
    void LoadCanvasView(bool loadChildren) override;
    RoundEndStateView* View() const { return roundEndStateView_; }

private:
    RoundEndStateView* roundEndStateView_ = nullptr;
    platform::SubscriptionSet viewEvents_;
};

}  // namespace hearts
