#pragma once
// One seat's score panel on the boards over the table: its round points,
// which count along a curve when they change by two or more, its game points
// and "/" with the game's end score.
#include <glm/glm.hpp>

#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"

namespace platform {
class GameObject;
class RectTransform;
class Text;
}  // namespace platform

namespace hearts {

class PlayerStatsView : public platform::Component {
public:
    platform::RectTransform* RectTransform() const { return rectTransform_; }
    int RoundPoints() const { return roundPoints_; }
    int GamePoints() const { return gamePoints_; }
    bool IsIncrementing() const { return isIncrementing_; }

    void SetPlayerGameScore(int points);
    void SetPlayerRoundScore(int total, bool instant);
    void IncrementPlayerRoundScore(int points, bool instant) {
        SetPlayerRoundScore(points, instant);
    }
    void SetTotalGameScore(int endScore);
    void SetScoreTextColor(const glm::vec4& color);
    void SetTotalScoreTextColor(const glm::vec4& color);
    void DisableCrowns();

    platform::Text* RoundPointsLabel() const { return roundPointsLabel_; }
    platform::Text* GamePointsLabel() const { return gamePointsLabel_; }
    platform::Text* GameTotalScoreText() const { return gameTotalScoreText_; }
    bool HasReferences() const {
        return rectTransform_ != nullptr && roundPointsLabel_ != nullptr &&
               gamePointsLabel_ != nullptr;
    }

    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    int ShownRoundPoints() const;
    void ShowRoundPoints(int points);

    platform::RectTransform* rectTransform_ = nullptr;
    platform::Text* roundPointsLabel_ = nullptr;
    platform::Text* gamePointsLabel_ = nullptr;
    platform::Text* gameTotalScoreText_ = nullptr;
    platform::GameObject* firstPlaceCrown_ = nullptr;
    platform::GameObject* secondPlaceCrown_ = nullptr;
    int roundPoints_ = 0;
    int gamePoints_ = 0;
    platform::AnimationCurve incrementCurve_ = platform::AnimationCurve::Linear(0, 0, 1, 1);
    float incrementTime_ = 0.5f;
    bool isIncrementing_ = false;
    float incrementTimeElapsed_ = 0.0f;
    int incrementStartPoints_ = 0;
};

}  // namespace hearts
