#pragma once
// One seat's score panel: its round points, which count smoothly toward a
// new total when they change by two or more, its game points and, on the
// boards, "/" and the game's end score. The HUD, the round-end board and the
// game-end screen each hold four, indexed by seat.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/engine/animation_curve.h"
#include "platform/engine/component.h"

namespace platform {
class GameObject;
class RectTransform;
class Text;
}  // namespace platform

namespace hearts {

class TransformInterpolator;

class PlayerStatsView : public platform::Component {
public:
    platform::RectTransform* RectTransform() const { return rectTransform_; }
    hearts::TransformInterpolator* TransformInterpolator() const { return transformInterpolator_; }
    int RoundPoints() const { return roundPoints_; }
    int GamePoints() const { return gamePoints_; }
    // What the round label shows now, mid-count included.
    int ShownRoundPoints() const { return shownRoundPoints_; }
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

    std::vector<std::string> MissingReferences() const;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void Update(float deltaTime) override;

private:
    void ShowRoundPoints(int points);

    platform::RectTransform* rectTransform_ = nullptr;
    hearts::TransformInterpolator* transformInterpolator_ = nullptr;
    platform::Text* roundPointsLabel_ = nullptr;
    platform::Text* gamePointsLabel_ = nullptr;
    platform::Text* gameTotalScoreText_ = nullptr;
    platform::GameObject* firstPlaceCrown_ = nullptr;
    platform::GameObject* secondPlaceCrown_ = nullptr;
    int roundPoints_ = 0;
    int gamePoints_ = 0;
    platform::AnimationCurve incrementCurve_;
    float incrementTime_ = 0.6f;
    bool isIncrementing_ = false;
    float incrementTimeElapsed_ = 0.0f;
    int incrementStartPoints_ = 0;
    // Kept as a number: the label is only ever written from it.
    int shownRoundPoints_ = 0;
};

}  // namespace hearts
