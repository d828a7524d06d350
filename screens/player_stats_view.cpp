#include "screens/player_stats_view.h"

#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"

namespace hearts {

void PlayerStatsView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("rectTransform", rectTransform_);
    reader.Ref("roundPointsLabel", roundPointsLabel_);
    reader.Ref("gamePointsLabel", gamePointsLabel_);
    reader.Ref("gameTotalScoreText", gameTotalScoreText_);
    reader.Ref("firstPlaceCrown", firstPlaceCrown_);
    reader.Ref("secondPlaceCrown", secondPlaceCrown_);
    reader.Field("incrementCurve", incrementCurve_);
    reader.Field("incrementTime", incrementTime_);
}

void PlayerStatsView::SetPlayerGameScore(int points) {
    gamePoints_ = points;
    if (gamePointsLabel_ != nullptr) {
        gamePointsLabel_->SetText(std::to_string(points));
    }
}

int PlayerStatsView::ShownRoundPoints() const {
    if (roundPointsLabel_ == nullptr) {
        return roundPoints_;
    }
    // The label is the only record of what is shown mid-count.
    const std::string& text = roundPointsLabel_->GetText();
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() ? value : 0;
}

void PlayerStatsView::ShowRoundPoints(int points) {
    if (roundPointsLabel_ != nullptr) {
        roundPointsLabel_->SetText(std::to_string(points));
    }
}

void PlayerStatsView::SetPlayerRoundScore(int total, bool instant) {
    roundPoints_ = total;
    const int shown = ShownRoundPoints();
    if (instant || std::abs(total - shown) < 2) {
        isIncrementing_ = false;
        ShowRoundPoints(total);
        return;
    }
    if (!isIncrementing_) {
        isIncrementing_ = true;
        incrementTimeElapsed_ = 0.0f;
        incrementStartPoints_ = shown;
    }
}

void PlayerStatsView::Update(float deltaTime) {
    if (!isIncrementing_) {
        return;
    }
    incrementTimeElapsed_ += deltaTime;
    if (incrementTimeElapsed_ >= incrementTime_ || incrementTime_ <= 0.0f) {
        isIncrementing_ = false;
        return;
    }
    const float fraction = incrementCurve_.Evaluate(incrementTimeElapsed_ / incrementTime_);
    const float change = fraction * static_cast<float>(roundPoints_ - incrementStartPoints_);
    ShowRoundPoints(incrementStartPoints_ + static_cast<int>(std::nearbyint(change)));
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

void PlayerStatsView::DisableCrowns() {
    for (platform::GameObject* crown : {firstPlaceCrown_, secondPlaceCrown_}) {
        if (crown != nullptr) {
            crown->SetActive(false);
        }
    }
}

}  // namespace hearts
