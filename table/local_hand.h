#pragma once
// The human's hand: the only hand that lays its cards out. It spreads them in
// a row that fits the screen, lifts a selected card, lets a held card follow
// the finger and darkens the cards that may not be played. Its pass and play
// states turn touches on cards into selections, reported through the Hand
// callbacks that the human's controller and the tutorial follow.
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundation/state_machine.h"
#include "game/card_containers.h"
#include "game/card_data.h"
#include "platform/core/event.h"
#include "table/local_hand_states.h"

namespace platform {
class Camera;
}  // namespace platform

namespace hearts {

class HeartsGame;
class PlayCardCommand;
class TouchInputManager;

class LocalHand : public Hand {
public:
    static constexpr int MaxHandSize = 13;

    using PointEvent = platform::Event<const glm::vec3&>;

    LocalHand();
    ~LocalHand() override;

    // ---- authored fields ----
    TouchInputManager* TouchInputManger() const { return touchInputManger_; }
    float MinWidthSpacing() const { return minWidthSpacing_; }
    float MaxWidthSpacing() const { return maxWidthSpacing_; }
    float DepthSpacing() const { return depthSpacing_; }
    const glm::vec3& RotationOffset() const { return rotationOffset_; }
    float SelectedHeight() const { return selectedHeight_; }
    float HoveredHeight() const { return hoveredHeight_; }
    const CardSortingValue* SortingValues() const { return sortingValues_.get(); }
    float DragThreshold() const { return dragThreshold_; }
    float DragWaitTime() const { return dragWaitTime_; }

    // ---- run-time state ----
    // The dispatcher's dead taps, forwarded.
    PointEvent& OnTapOffHand() { return onTapOffHand_; }
    const glm::vec3& LastHeldPosition() const { return lastHeldPosition_; }
    void SetLastHeldPosition(const glm::vec3& position) {
        lastHeldPosition_ = position;
        plainRowFresh_ = false;
    }
    Card* LastHeldCard() const { return lastHeldCard_; }
    void SetLastHeldCard(Card* card) {
        lastHeldCard_ = card;
        plainRowFresh_ = false;
    }
    const std::vector<float>& TargetXPositions() const { return targetXPositions_; }
    StateMachine& GetStateMachine() { return stateMachine_; }
    LocalHandPassState& PassState() { return *passState_; }
    LocalHandPlayState& PlayState() { return *playState_; }
    bool IsPassing() const;
    bool IsPlaying() const;

    // ---- the three modes ----
    void SwitchToIdle() override;
    void ReleaseCards() override;
    void SwitchToPass() override;
    void SwitchToPlay() override;

    // ---- placements a card can be bound to ----
    void SetCardDefaultPosition(Card& card);
    void SetCardSelectedPosition(Card& card);
    void SetCardHoveredPosition(Card& card);
    void SetCardDragPosition(Card& card);

    // Where the card rests in the row, in the hand's local space.
    glm::vec3 GetCardDefaultPosition(Card& card);
    // Fills the row's world x positions, one per card that is not dragged
    // out; with legality, the playable cards get the room first.
    void AdjustDefaultPositionTargets(bool isCheckingPlayLegality);
    // Darkens and switches off the cards that may not be touched now.
    void DarkenInvalidCards(bool forceAll);

    // Whether the card is valid to play now (every card without a game).
    bool IsValidPlay(const Card& card) const;
    // The held card, when it is beyond the drag threshold.
    bool IsLastHeldCardDraggedOut() const;

    glm::vec3 GetTargetCardPosition(Card& card) override;
    glm::quat GetTargetCardRotation(Card& card) override;
    // Without a row a card keeps the local place it lies at.
    bool TargetsReadCardPose() const override { return true; }
    glm::vec3 GetTargetCardColliderCenter(Card& card) override;
    glm::vec3 GetTargetCardColliderSize(Card& card) override;
    // Suit index descending, then rank index descending: index 0 lies at the
    // right screen edge.
    std::vector<Card*> SortCards(std::vector<Card*> cards) override;

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update(float deltaTime) override;

private:
    // The running game, when there is one.
    static HeartsGame* RunningGame();
    void SetCardLifted(Card& card, float liftInCardHeights);
    void OnDeadTap(const glm::vec3& point);
    void OnCardsChangedHandler();
    void OnCardRemovedHandler(Card& card);
    void OnCardsDealt();
    void OnCardPlayed(const PlayCardCommand& play, bool heartsBroken);

    // Where the row may lie on screen: the screen's bottom edge at the hand's
    // depth, as the camera sees it. The row is laid out several times a
    // trick while neither the camera, the screen nor the hand moves.
    struct RowSpan {
        float span = 0.0f;
        float first = 0.0f;
        float usable = 0.0f;
    };
    RowSpan SpanSeenBy(const platform::Camera& camera);
    struct RowSpanKey {
        const platform::Camera* camera = nullptr;
        glm::quat cameraRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 cameraPosition{0.0f};
        glm::vec3 handPosition{0.0f};
        float fieldOfView = 0.0f;
        float nearPlane = 0.0f;
        float farPlane = 0.0f;
        int screenWidth = 0;
        int screenHeight = 0;
        bool operator==(const RowSpanKey&) const = default;
    };

    TouchInputManager* touchInputManger_ = nullptr;
    float minWidthSpacing_ = 0.35f;
    float maxWidthSpacing_ = 0.91f;
    float depthSpacing_ = 0.01f;
    glm::vec3 rotationOffset_{0.0f};
    // The offset as a rotation, asked for by every card at every frame.
    glm::quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float selectedHeight_ = 0.5f;
    float hoveredHeight_ = 0.3f;
    std::shared_ptr<const CardSortingValue> sortingValues_;
    float dragThreshold_ = -2.0f;
    float dragWaitTime_ = 0.25f;

    PointEvent onTapOffHand_;
    glm::vec3 lastHeldPosition_{0.0f};
    Card* lastHeldCard_ = nullptr;
    StateMachine stateMachine_;
    std::unique_ptr<LocalHandPassState> passState_;
    std::unique_ptr<LocalHandPlayState> playState_;
    std::vector<float> targetXPositions_;
    std::vector<Card*> rowCards_;
    std::vector<char> rowValid_;
    // The playable cards as the darkening last asked, kept for its room.
    std::vector<Card*> validChoices_;
    std::optional<RowSpanKey> rowSpanKey_;
    RowSpan rowSpan_;
    bool isCardHeldBeyondThreshold_ = false;
    // The row without legality was laid out when the cards last changed,
    // within this frame, and nothing it reads has changed since: a play of
    // this seat changes the cards and then tells of the play.
    bool plainRowFresh_ = false;
    platform::SubscriptionSet subscriptions_;
};

}  // namespace hearts
