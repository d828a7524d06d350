/*
 * Drives one score panel: setters write the labels, while the round score may count up or down
 * over several frames. SetPlayerRoundScore stores the target and either shows it at once or starts
 * a count, which Update then carries from the start value to the target along a curve. Both paths
 * write through ShowRoundPoints, which keeps the number and its label in step.
 */
#include "screens/player_stats_view.h"

#include <cmath>
#include <cstdlib>

#include "platform/engine/game_object.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"
#include "table/transform_interpolator.h"

namespace hearts {

void PlayerStatsView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("rectTransform", rectTransform_);
    reader.Ref("transformInterpolator", transformInterpolator_);
    reader.Ref("roundPointsLabel", roundPointsLabel_);
    reader.Ref("gamePointsLabel", gamePointsLabel_);
    reader.Ref("gameTotalScoreText", gameTotalScoreText_);
    reader.Ref("firstPlaceCrown", firstPlaceCrown_);
    reader.Ref("secondPlaceCrown", secondPlaceCrown_);
    reader.Field("incrementCurve", incrementCurve_);
    reader.Field("incrementTime", incrementTime_);
    // A curve without keys gives no shape to count along, so an ease from 0 to 1 stands in.
    if (incrementCurve_.Keys().empty()) {
        incrementCurve_ = platform::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    }
}

// Only these three are required; the crowns, the end score text and the interpolator may be
// absent.
std::vector<std::string> PlayerStatsView::MissingReferences() const {
    std::vector<std::string> missing;
    if (rectTransform_ == nullptr) {
        missing.emplace_back("rectTransform");
    }
    if (roundPointsLabel_ == nullptr) {
        missing.emplace_back("roundPointsLabel");
    }
    if (gamePointsLabel_ == nullptr) {
        missing.emplace_back("gamePointsLabel");
    }
    return missing;
}

void PlayerStatsView::SetPlayerGameScore(int points) {
    gamePoints_ = points;
    if (gamePointsLabel_ != nullptr) {
        gamePointsLabel_->SetText(std::to_string(points));
    }
}

void PlayerStatsView::SetPlayerRoundScore(int total, bool instant) {
    roundPoints_ = total;
    // A step of one has nothing to count through: from 10 to 11 the label jumps, from 10 to 12 it
    // counts. A jump also stops a count in progress.
    if (instant || std::abs(total - shownRoundPoints_) < 2) {
        isIncrementing_ = false;
        ShowRoundPoints(total);
        return;
    }
    if (!isIncrementing_) {
        isIncrementing_ = true;
        incrementTimeElapsed_ = 0.0f;
        incrementStartPoints_ = shownRoundPoints_;
    }
    // A running count keeps its start and timing and only moves its target.
}

void PlayerStatsView::Update(float deltaTime) {
    if (!isIncrementing_) {
        return;
    }
    incrementTimeElapsed_ += deltaTime;
    // Also catches an increment time of zero before the division below.
    if (incrementTimeElapsed_ >= incrementTime_) {
        // The count ends on its target, whatever the curve showed last.
        isIncrementing_ = false;
        ShowRoundPoints(roundPoints_);
        return;
    }
    // With start 4, target 17 and a curve value of 0.5, the change is 6.5, which rounds to 6, and
    // the label shows 10. A lower target gives a negative change and counts down.
    const float fraction = incrementCurve_.Evaluate(incrementTimeElapsed_ / incrementTime_);
    const float change = fraction * static_cast<float>(roundPoints_ - incrementStartPoints_);
    // Halves go to the even neighbour, as the default rounding mode does.
    ShowRoundPoints(incrementStartPoints_ + static_cast<int>(std::nearbyint(change)));
}

void PlayerStatsView::ShowRoundPoints(int points) {
    shownRoundPoints_ = points;
    if (roundPointsLabel_ != nullptr) {
        roundPointsLabel_->SetText(std::to_string(points));
    }
}

void PlayerStatsView::SetTotalGameScore(int endScore) {
    if (gameTotalScoreText_ != nullptr) {
        gameTotalScoreText_->SetText("/" + std::to_string(endScore));
    }
}

void PlayerStatsView::SetScoreTextColor(const glm::vec4& color) {
    if (gamePointsLabel_ != nullptr) {
        gamePointsLabel_->SetColor(color);
    }
}

void PlayerStatsView::SetTotalScoreTextColor(const glm::vec4& color) {
    if (gameTotalScoreText_ != nullptr) {
        gameTotalScoreText_->SetColor(color);
    }
}

// Hides both crowns; a missing one is skipped.
void PlayerStatsView::DisableCrowns() {
    for (platform::GameObject* crown : {firstPlaceCrown_, secondPlaceCrown_}) {
        if (crown != nullptr) {
            crown->SetActive(false);
        }
    }
}

}  // namespace hearts
