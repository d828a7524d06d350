/*
 * Lays the hand out as a row of world x positions and binds cards to functions that read their
 * place from it, so a new row moves them without a new binding. The row is laid out again when
 * cards change or are dealt, on certain plays, and during the human's turn in the frame update.
 * Passing and playing are states on a stack machine that call back here to place cards. Which
 * cards are lit and touchable is worked out apart from the row.
 */
#include "table/local_hand.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/game_instance_manager.h"
#include "game/card.h"
#include "game/card_commands.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/hearts_rules.h"
#include "platform/core/mathf.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/io/application.h"
#include "platform/io/log.h"
#include "platform/render/camera.h"
#include "table/small_stable_sort.h"
#include "table/touch_input_manager.h"
#include "table/touch_input_object.h"

namespace hearts {

LocalHand::LocalHand() = default;

LocalHand::~LocalHand() = default;

void LocalHand::LoadFields(platform::FieldReader& reader) {
    reader.Ref("touchInputManger", touchInputManger_);
    reader.Field("minWidthSpacing", minWidthSpacing_);
    reader.Field("maxWidthSpacing", maxWidthSpacing_);
    reader.Field("depthSpacing", depthSpacing_);
    reader.Field("rotationOffset", rotationOffset_);
    // Derived from the offset just read, so it has to follow that read; code that changes the
    // offset later must renew it too.
    targetRotation_ = platform::Euler(rotationOffset_);
    reader.Field("selectedHeight", selectedHeight_);
    reader.Field("hoveredHeight", hoveredHeight_);
    reader.Asset("sortingValues", sortingValues_);
    reader.Field("dragThreshold", dragThreshold_);
    reader.Field("dragWaitTime", dragWaitTime_);
    plainRowFresh_ = false;
}

// Null when there is no manager or it has no current game, so callers test one pointer.
HeartsGame* LocalHand::RunningGame() {
    auto* manager = GameInstanceManager::Instance();
    return manager != nullptr ? manager->CurrentGame() : nullptr;
}

void LocalHand::Awake() {
    if (touchInputManger_ != nullptr) {
        subscriptions_ += touchInputManger_->OnDeadTap().Add(this, &LocalHand::OnDeadTap);
    } else {
        platform::Log::Warning("LocalHand " + GetGameObject().Name() +
                               " has no touch input manager: taps off the hand are not seen");
    }
    // The states are made before the card events are subscribed: the removal handler uses both
    // pointers without testing them.
    passState_ = std::make_unique<LocalHandPassState>(*this);
    playState_ = std::make_unique<LocalHandPlayState>(*this);
    passState_->Initialize();
    playState_->Initialize();
    if (auto* manager = GameInstanceManager::Instance()) {
        GameEvents& events = manager->GetGameEvents();
        subscriptions_ += events.OnCardPlayed.Add(this, &LocalHand::OnCardPlayed);
        subscriptions_ += events.OnCardsDealt.Add([this](const SeatCardIDs&) { OnCardsDealt(); });
    }
    subscriptions_ += OnCardsChanged().Add(this, &LocalHand::OnCardsChangedHandler);
    subscriptions_ += OnCardRemoved().Add(this, &LocalHand::OnCardRemovedHandler);
}

void LocalHand::OnDestroy() {
    // Handlers go first, since they use the states; the machine was given plain pointers to the
    // states and is emptied before they are taken down.
    subscriptions_.Clear();
    stateMachine_.Reset();
    if (passState_) {
        passState_->Uninitialize();
    }
    if (playState_) {
        playState_->Uninitialize();
    }
}

bool LocalHand::IsPassing() const {
    // Before Awake the state pointer is null; without the first test it would match a machine
    // whose current state is null too.
    return passState_ && stateMachine_.GetCurrentState() == passState_.get();
}

bool LocalHand::IsPlaying() const {
    return playState_ && stateMachine_.GetCurrentState() == playState_.get();
}

// ---- modes ----

void LocalHand::SwitchToIdle() {
    stateMachine_.PopState();
    lastHeldCard_ = nullptr;
    plainRowFresh_ = false;
}

void LocalHand::ReleaseCards() {
    // Out of pass or play first: their selections name the cards too.
    SwitchToIdle();
    CardContainer::ReleaseCards();
}

void LocalHand::SwitchToPass() {
    // The state is entered first because the darkening asks IsPassing to choose between the pass
    // rules and the play rules.
    stateMachine_.PushState(passState_.get());
    DarkenInvalidCards(false);
}

void LocalHand::SwitchToPlay() {
    stateMachine_.PushState(playState_.get());
    DarkenInvalidCards(false);
}

// ---- per frame ----

void LocalHand::Update(float deltaTime) {
    // Freshness lasts within one frame: a row laid out in an earlier frame is not reused by a
    // later play.
    plainRowFresh_ = false;
    CardContainer::Update(deltaTime);
    stateMachine_.Update(deltaTime);
    if (!IsPlaying() || RunningGame() == nullptr) {
        isCardHeldBeyondThreshold_ = false;
        return;
    }
    // Validity changes with the trick, so the row is laid out anew each
    // frame; while a card stays dragged out, once is enough.
    const bool beyond = IsLastHeldCardDraggedOut();
    // Skipped only when a card was beyond the threshold last frame and still is. The first frame
    // beyond closes its gap, the first frame back reopens it.
    if (!beyond || !isCardHeldBeyondThreshold_) {
        AdjustDefaultPositionTargets(true);
    }
    isCardHeldBeyondThreshold_ = beyond;
}

// ---- placements ----

void LocalHand::SetCardDefaultPosition(Card& card) {
    // The card is handed these functions and may outlive the hand, so they refer to it weakly;
    // with the hand gone they return the card's own pose and it stays put.
    platform::WeakRef<LocalHand> self(this);
    card.PositionCard(
        [self](Card& c) {
            return self ? self->GetCardDefaultPosition(c) : c.GetTransform().LocalPosition();
        },
        [self](Card& c) {
            return self ? self->GetTargetCardRotation(c) : c.GetTransform().LocalRotation();
        },
        [](Card&) { return glm::vec3(0.0f); }, [](Card& c) { return c.DefaultColliderSize(); });
}

void LocalHand::SetCardLifted(Card& card, float liftInCardHeights) {
    // Given in card heights: 0.5 on a card 1.4 high shifts the target 0.7 along the hand's local
    // z. The amount is fixed at binding.
    const float lift = Card::Height() * liftInCardHeights;
    platform::WeakRef<LocalHand> self(this);
    card.PositionCard(
        [self, lift](Card& c) {
            return self ? self->GetCardDefaultPosition(c) + glm::vec3(0.0f, 0.0f, lift)
                        : c.GetTransform().LocalPosition();
        },
        [self](Card& c) {
            return self ? self->GetTargetCardRotation(c) : c.GetTransform().LocalRotation();
        },
        [lift](Card&) { return glm::vec3(0.0f, 0.0f, -lift * 0.5f); },
        [lift](Card& c) { return c.DefaultColliderSize() - glm::vec3(0.0f, 0.0f, lift); });
}

void LocalHand::SetCardSelectedPosition(Card& card) {
    SetCardLifted(card, selectedHeight_);
}

void LocalHand::SetCardHoveredPosition(Card& card) {
    SetCardLifted(card, hoveredHeight_);
}

void LocalHand::SetCardDragPosition(Card& card) {
    platform::WeakRef<LocalHand> self(this);
    card.PositionCard(
        [self](Card& c) {
            return self ? self->lastHeldPosition_ : c.GetTransform().LocalPosition();
        },
        [self](Card& c) {
            return self ? self->GetTargetCardRotation(c) : c.GetTransform().LocalRotation();
        },
        [](Card&) { return glm::vec3(0.0f); }, [](Card& c) { return c.DefaultColliderSize(); });
}

glm::vec3 LocalHand::GetTargetCardPosition(Card& card) {
    return GetCardDefaultPosition(card);
}

glm::quat LocalHand::GetTargetCardRotation(Card& /*card*/) {
    return targetRotation_;
}

glm::vec3 LocalHand::GetTargetCardColliderCenter(Card& /*card*/) {
    return glm::vec3(0.0f);
}

glm::vec3 LocalHand::GetTargetCardColliderSize(Card& card) {
    return card.DefaultColliderSize();
}

bool LocalHand::IsLastHeldCardDraggedOut() const {
    // Strictly below the threshold: at the default of -2 a card at local z -2.5 is dragged out and
    // one at -2 is not.
    return lastHeldCard_ != nullptr &&
           lastHeldCard_->GetTransform().LocalPosition().z < dragThreshold_;
}

bool LocalHand::IsValidPlay(const Card& card) const {
    HeartsGame* game = RunningGame();
    if (game == nullptr || game->Rules() == nullptr) {
        return true;
    }
    return game->Rules()->IsValidCardPlay(Cards(), &card);
}

// ---- the row ----

glm::vec3 LocalHand::GetCardDefaultPosition(Card& card) {
    if (targetXPositions_.empty()) {
        // No row yet: the card stays where it is. (Its world position would
        // be read as a local one and send it elsewhere.)
        return card.GetTransform().LocalPosition();
    }
    // The row has no entry for a dragged-out card, so later cards move down one. With card 1 of 5
    // out, cards 2, 3 and 4 read entries 1, 2 and 3.
    int i = GetIndexOfCard(&card);
    if (IsLastHeldCardDraggedOut()) {
        const int held = GetIndexOfCard(lastHeldCard_);
        if (held >= 0 && held < i) {
            --i;
        }
    }
    const int last = static_cast<int>(targetXPositions_.size()) - 1;
    // The held card keeps its own index: card 4 of 5 dragged out would read past a 4-entry row and
    // gets entry 3 instead.
    i = std::clamp(i, 0, last);
    const glm::vec3 world(targetXPositions_[static_cast<std::size_t>(i)], 0.0f, 0.0f);
    // The row is in world x, so only the x of the converted point is used; the small step in local
    // y per index keeps overlapping cards from sharing a plane.
    const glm::vec3 local = GetTransform().InverseTransformPoint(world);
    return {local.x, depthSpacing_ * static_cast<float>(i), 0.0f};
}

void LocalHand::AdjustDefaultPositionTargets(bool isCheckingPlayLegality) {
    plainRowFresh_ = false;
    // Cleared before the early return, so without cards or a camera the row is empty and cards
    // keep the local position they have.
    targetXPositions_.clear();
    // Laid out at every frame of the human's turn: the lists keep their room.
    std::vector<Card*>& choices = rowCards_;
    choices.assign(Cards().begin(), Cards().end());
    if (IsLastHeldCardDraggedOut()) {
        std::erase(choices, lastHeldCard_);
    }
    const int n = static_cast<int>(choices.size());
    const platform::Camera* camera = platform::Camera::Main();
    if (n == 0 || camera == nullptr) {
        return;
    }

    const RowSpan row = SpanSeenBy(*camera);
    const float span = row.span;
    const float w = Card::Width();
    const float first = row.first;
    const float usable = row.usable;

    HeartsGame* game = isCheckingPlayLegality ? RunningGame() : nullptr;
    const HeartsRules* rules = game != nullptr ? game->Rules() : nullptr;
    std::vector<char>& valid = rowValid_;
    valid.assign(static_cast<std::size_t>(n), 1);
    if (isCheckingPlayLegality && rules != nullptr) {
        // The trick's state, read once for the whole row: it holds still
        // while the row is laid out.
        const int seat = game->CurrentPlayerIndex();
        const Card* lead = game->LeadCard(seat);
        const bool firstTrick = game->IsFirstTrick();
        const bool heartsBroken = game->IsHeartsBroken();
        for (int k = 0; k < n; ++k) {
            valid[static_cast<std::size_t>(k)] =
                rules->IsValidCardPlay(choices, choices[static_cast<std::size_t>(k)], lead,
                                       firstTrick, heartsBroken, seat)
                    ? 1
                    : 0;
        }
    }
    int validCount = static_cast<int>(std::count(valid.begin(), valid.end(), 1));
    int invalidCount = n - validCount;
    // The n - 1 gaps belong to cards 1 .. n - 1.
    if (isCheckingPlayLegality && valid[0] == 0) {
        --invalidCount;
    } else if (validCount > 1) {
        --validCount;
    }

    // A count of zero means no gap of that kind, so its spacing is unused;
    // it must still not be a division by zero.
    float validSpacing = validCount > 0
                             ? (usable - minWidthSpacing_ * static_cast<float>(invalidCount)) /
                                   static_cast<float>(validCount)
                             : maxWidthSpacing_;
    // Invalid gaps take the minimum and valid ones share the rest. With 8 usable units, 4 valid
    // and 8 invalid gaps and the default spacings, a valid gap gets (8 - 0.35 * 8) / 4 = 1.3.
    float invalidSpacing = minWidthSpacing_;
    if (validSpacing > maxWidthSpacing_) {
        if (invalidCount > 0) {
            // Room the valid gaps cannot use goes to the invalid ones: 1.3 is 0.39 over the 0.91
            // limit, so each invalid gap grows by 0.39 * 4 / 8 = 0.195 to 0.545, and the row still
            // fills 8 units.
            invalidSpacing = std::clamp(minWidthSpacing_ + (validSpacing - maxWidthSpacing_) *
                                                               static_cast<float>(validCount) /
                                                               static_cast<float>(invalidCount),
                                        minWidthSpacing_, maxWidthSpacing_);
        }
        // Capped only after the surplus was taken from the uncapped value.
        validSpacing = maxWidthSpacing_;
    }

    float x = first;
    const float fullWidth = maxWidthSpacing_ * static_cast<float>(n - 1) + w;
    // If the row fits even with every gap at its maximum, the slack is split between both sides.
    // Three cards 1 unit wide need 2 * 0.91 + 1 = 2.82, so on a span of 10 the first moves in by
    // 3.59.
    if (span > fullWidth) {
        x -= (span - fullWidth) * 0.5f;
    }
    targetXPositions_.reserve(static_cast<std::size_t>(n));
    targetXPositions_.push_back(x);
    for (int k = 1; k < n; ++k) {
        // x falls as the index grows; the gap between cards k - 1 and k depends on the validity of
        // card k.
        x -= valid[static_cast<std::size_t>(k)] != 0 ? validSpacing : invalidSpacing;
        targetXPositions_.push_back(x);
    }
}

LocalHand::RowSpan LocalHand::SpanSeenBy(const platform::Camera& camera) {
    const platform::Transform& eye = camera.GetTransform();
    // Compared exactly, so a change in any of these recomputes the span. A camera or screen input
    // added to the calculation belongs here too, or a stale span would be returned.
    const RowSpanKey key{&camera,
                         eye.Rotation(),
                         eye.Position(),
                         GetTransform().Position(),
                         camera.FieldOfView(),
                         camera.NearClipPlane(),
                         camera.FarClipPlane(),
                         platform::Application::ScreenWidth(),
                         platform::Application::ScreenHeight()};
    if (rowSpanKey_ == key) {
        return rowSpan_;
    }
    // The screen's bottom edge at the hand's depth in front of the camera.
    // A screen point's z is a depth, not a distance: with the camera looking
    // down at the table the hand's straight-line distance is larger, and a
    // row laid out at it runs off both edges of a narrow screen.
    const float d = camera.WorldToScreenPoint(key.handPosition).z;
    const glm::vec3 left = camera.ScreenToWorldPoint({0.0f, 0.0f, d});
    const glm::vec3 right =
        camera.ScreenToWorldPoint({static_cast<float>(key.screenWidth), 0.0f, d});
    const float w = Card::Width();
    RowSpan row;
    row.span = glm::length(right - left);
    // Measured between card centres, half a card in from each edge. Edges at x -5 and 5 with a
    // card 1 wide give a first centre at 4.5 and 9 usable units for the gaps.
    row.first = right.x - w * 0.5f;
    row.usable = glm::length(glm::vec3(left.x + w * 0.5f, left.y, left.z) -
                             glm::vec3(row.first, right.y, right.z));
    rowSpanKey_ = key;
    rowSpan_ = row;
    return row;
}

// Cards that are no choice go dark and untouchable; choices passed over for a forced card stay lit
// but untouchable; the rest answer touch. Of 5 cards with 2 valid and one of those forced, 3 are
// dark, 1 is only lit and 1 is live.
void LocalHand::DarkenInvalidCards(bool forceAll) {
    HeartsGame* game = RunningGame();
    // Darkening them all asks nothing of the rules.
    const HeartsRules* rules = game != nullptr && !forceAll ? game->Rules() : nullptr;
    const bool passing = IsPassing();
    // Run at every play of the table: the hand itself stands for every card
    // wherever it answers, rather than a copy of it.
    const std::vector<Card*>* choices = &Cards();
    if (!passing && rules != nullptr) {
        rules->GetValidChoices(Cards(), game->LeadCard(game->CurrentPlayerIndex()),
                               game->IsFirstTrick(), game->IsHeartsBroken(), PlayerID(),
                               validChoices_);
        choices = &validChoices_;
    }
    std::optional<std::vector<Card*>> forcedToPass;
    Card* forcedToPlay = nullptr;
    if (rules != nullptr) {
        if (passing) {
            forcedToPass = rules->GetForcedCardsToPass(*choices, PlayerID());
        } else {
            forcedToPlay = rules->GetForcedCardToPlay(*choices, PlayerID());
        }
    }
    const auto contains = [](const std::vector<Card*>& list, const Card* card) {
        return std::find(list.begin(), list.end(), card) != list.end();
    };
    // Without rules nothing is forced and every card is a choice, so unless all are darkened the
    // whole hand is lit and touchable.
    const bool noneForced = forcedToPass ? forcedToPass->empty() : forcedToPlay == nullptr;
    const auto isForced = [&](const Card* card) {
        return forcedToPass ? contains(*forcedToPass, card) : card == forcedToPlay;
    };
    for (Card* card : Cards()) {
        TouchInputObject* input = card->InputObject();
        if (forceAll || !contains(*choices, card)) {
            if (input != nullptr) {
                input->EnableTouch(false);
            }
            card->SetDarkened(true);
            continue;
        }
        card->SetDarkened(false);
        if (input != nullptr) {
            input->EnableTouch(noneForced || isForced(card));
        }
    }
}

std::vector<Card*> LocalHand::SortCards(std::vector<Card*> cards) {
    if (!sortingValues_) {
        return cards;
    }
    const CardSortingValue& order = *sortingValues_;
    // Each card's place in the order is looked up once rather than at every
    // comparison: the hand is sorted again at every card it takes in.
    struct Keyed {
        int suit;
        int rank;
        Card* card;
    };
    // A full hand of 13 fits on the stack; past 32 cards the keys go to the vector, which must
    // outlive the pointer into it.
    constexpr std::size_t kOnStack = 32;
    std::array<Keyed, kOnStack> fixed;
    std::vector<Keyed> spill;
    Keyed* keyed = fixed.data();
    if (cards.size() > kOnStack) {
        spill.resize(cards.size());
        keyed = spill.data();
    }
    for (std::size_t i = 0; i < cards.size(); ++i) {
        keyed[i] = {order.SuitIndex(cards[i]->Suit()), order.RankIndex(cards[i]->Rank()), cards[i]};
    }
    SmallStableSort(keyed, keyed + cards.size(), [](const Keyed& a, const Keyed& b) {
        // Higher indices come first: (suit 3, rank 2) precedes (suit 2, rank 12), and within suit
        // 3, rank 12 precedes rank 2.
        if (a.suit != b.suit) {
            return a.suit > b.suit;
        }
        return a.rank > b.rank;
    });
    for (std::size_t i = 0; i < cards.size(); ++i) {
        cards[i] = keyed[i].card;
    }
    return cards;
}

// ---- what the hand follows ----

void LocalHand::OnDeadTap(const glm::vec3& point) {
    onTapOffHand_.Invoke(point);
}

void LocalHand::OnCardsChangedHandler() {
    AdjustDefaultPositionTargets(false);
    // Set after the layout, which clears the flag itself.
    plainRowFresh_ = true;
}

void LocalHand::OnCardRemovedHandler(Card& card) {
    if (TouchInputObject* input = card.InputObject()) {
        // Touch goes off as the card leaves, and both states drop it below so that neither keeps a
        // pointer to a card no longer in the hand.
        input->EnableTouch(false);
    }
    passState_->ForgetCard(card);
    playState_->ForgetCard(card);
    if (lastHeldCard_ == &card) {
        lastHeldCard_ = nullptr;
        plainRowFresh_ = false;
    }
}

void LocalHand::OnCardsDealt() {
    AdjustDefaultPositionTargets(false);
}

// This seat's own play brings back the plain row, unless the card change of the same frame already
// laid it out, and darkens the whole hand. Another seat's play matters only when its card is the
// lead.
void LocalHand::OnCardPlayed(const PlayCardCommand& play, bool /*heartsBroken*/) {
    HeartsGame* game = RunningGame();
    if (play.PlayerID() == PlayerID()) {
        if (!plainRowFresh_) {
            AdjustDefaultPositionTargets(false);
        }
        DarkenInvalidCards(true);
        return;
    }
    if (game == nullptr) {
        return;
    }
    const Card* lead = game->LeadCard(game->CurrentPlayerIndex());
    if (lead != nullptr && lead->CardID() == play.CardID()) {
        AdjustDefaultPositionTargets(true);
        DarkenInvalidCards(false);
    }
}

}  // namespace hearts
