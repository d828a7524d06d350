/*
 * Declares a view that is driven from three sides: the host through the lifecycle overrides, the
 * game through a scores event, and its own animation through named cues. Two button handlers offer
 * the reward choice, and the rewarded-video path brings its result back through a callback. The
 * references and colours that come from authored data sit apart from the run-time results, which
 * start out as "no result yet". A small state object holds a pointer to the view and has an exit
 * event of its own.
 */
#pragma once
// The game-end screen: the final standings, the human's placement with its
// title, colours and sounds, and the experience reward, plain or doubled by a
// rewarded video, handed to the progression before the game is left.
#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"
#include "services/ad_manager.h"

namespace platform {
class Animator;
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
class UiParticleSystem;
}  // namespace platform

namespace hearts {

class PlayerStatsView;
struct GameEndEventArgs;

class EndGameScreenStateView : public UIView {
public:
    // By default a style has no image, and glm::vec4{1.0f} fills all four components, so the
    // subtitle colour opens as opaque white (1, 1, 1, 1).
    struct PlacementStyle {
        platform::Image* titleImage = nullptr;
        std::string subtitleText;
        glm::vec4 subtitleColor{1.0f};
        std::vector<platform::UiParticleSystem*> particleSystems;
    };

    // Placements count from 0: 0 wins, 1 is second and 3 loses. Third place is 2 and has no
    // constant here.
    static constexpr int YouWinPlacementThreshold = 0;
    static constexpr int SecondPlacementThreshold = 1;
    static constexpr int YouLosePlacementThreshold = 3;
    // Matched by its text, so a rename has to be made in the authored animator as well.
    static constexpr const char* moveInAnimatorBool = "moveIn";
    static constexpr const char* rewardTitleMultipleOptions = "CHOOSE A REWARD";
    static constexpr const char* rewardTitleOneOption = "COLLECT YOUR REWARD";
    static constexpr RewardedVideoLocation VideoLocation = RewardedVideoLocation::RV_GO_DoubleXP;

    // Separate from the event of the same name on EndGameScreenState; adding a listener to one
    // does not add it to the other.
    platform::Event<> OnExitGame;

    void Initialize() override;
    void OnEnter() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnExit() override;
    void Uninitialize() override;

    void OnNormalRewardButtonClicked();
    void OnVideoRewardButtonClicked();
    // The location has the same type as VideoLocation, so a result can be compared with the place
    // this screen asks for.
    void OnRewardedVideoRewarded(bool success, const std::string& message,
                                 RewardedVideoLocation location, const std::string& rewardName,
                                 int rewardAmount);

    // Cues.
    void OnGameEndMoveInAnimationStart();
    void OnGameEndMoveInAnimationEnd();
    void OnAnimationPlayYouWinAudio();
    void OnAnimationPlayCheerAudio();
    void OnAnimationPlayFireworksAudio();
    void OnAnimationPlayIntroAudio();
    void OnAnimationPlayOutroAudio();
    void OnMoveOutAnimationFinished();
    // Static because the table takes member functions of the class, not of one object.
    static void RegisterCues(platform::CueTable<EndGameScreenStateView>& table);

    // Read by tests and the host.
    int Placement() const { return placement_; }
    int EndScreenPlacement() const { return endScreenPlacement_; }
    int NormalXpGain() const { return normalXpGain_; }
    int RewardVideoXpGain() const { return rewardVideoXpGain_; }
    bool RewardChosen() const { return rewardChosen_; }
    bool IsVideoShowing() const { return videoShowing_; }
    // Returns a list by value, so a caller may change its copy without touching the view.
    std::vector<int> DisplayOrder() const;
    platform::Button* NormalRewardButton() const { return normalRewardButton_; }
    platform::Button* VideoRewardButton() const { return videoRewardButton_; }
    platform::Text* RewardTitle() const { return rewardTitle_; }
    platform::Text* PlacementSubtext() const { return placementSubtext_; }
    const std::vector<PlacementStyle>& PlacementStyles() const { return placementStyles_; }

    std::vector<std::string> MissingReferences() const override;
    std::vector<std::string> EndCues() const override;
    void LoadFields(platform::FieldReader& reader) override;

private:
    void OnGameEndScoresSet(const void* sender, const GameEndEventArgs& args);
    void ShowRewardedVideo();
    void ContinueWith(int xp);
    void SetMoveIn(bool moveIn);
    // The result is a pointer and so can be null; check it before use.
    const PlacementStyle* StyleFor(int position) const;
    PlayerStatsView* Panel(int seat) const;

    // Authored references.
    std::vector<platform::RectTransform*> slots_;
    std::vector<PlayerStatsView*> playerStats_;
    std::vector<PlacementStyle> placementStyles_;
    // Two pairs of colours, score and total score, first for ordinary rows and then for last
    // place.
    glm::vec4 defaultScoreTextColor_{1.0f};
    glm::vec4 defaultTotalScoreTextColor_{1.0f};
    glm::vec4 lastPlaceScoreTextColor_{1.0f};
    glm::vec4 lastPlaceTotalScoreTextColor_{1.0f};
    platform::Text* placementSubtext_ = nullptr;
    platform::Text* rewardTitle_ = nullptr;
    platform::Text* normalRewardText_ = nullptr;
    platform::Text* videoRewardText_ = nullptr;
    platform::Button* normalRewardButton_ = nullptr;
    platform::Button* videoRewardButton_ = nullptr;
    platform::GameObject* videoRewardParticles_ = nullptr;
    platform::Animator* animator_ = nullptr;
    AudioClipData normalRewardButtonClickedAudio_;
    AudioClipData videoRewardButtonClickedAudio_;
    AudioClipData youWinAudio_;
    AudioClipData youLoseAudio_;
    AudioClipData cheerAudio_;
    AudioClipData fireworksStartAudio_;
    AudioClipData fireworksLoopAudio_;
    AudioClipData introAudio_;
    AudioClipData outroAudio_;

    // Run-time.
    std::vector<PlayerStatsView*> orderedStats_;
    int normalXpGain_ = 0;
    int rewardVideoXpGain_ = 0;
    // -1 stands for "not known yet", because 0 is already a real placement, the winning one.
    int placement_ = -1;
    int endScreenPlacement_ = -1;
    // The first choice counts; a video under way or finished holds off
    // later presses, and a failed one opens the choice again.
    bool rewardChosen_ = false;
    // Kept apart from rewardChosen_ because a video that is showing may still fail.
    bool videoShowing_ = false;
    // Kept apart from subscriptions_, so either set can be cleared without dropping the other.
    platform::SubscriptionSet buttons_;
    platform::SubscriptionSet subscriptions_;
};

class EndGameScreenState : public UIGameObjectState {
public:
    platform::Event<> OnExitGame;

    ePrefabTypes FactoryObjectType() const override { return ePrefabTypes::GameEndStateView; }
    void LoadCanvasView(bool loadChildren) override;
    // Null until the view has been loaded.
    EndGameScreenStateView* View() const { return endGameScreenStateView_; }

private:
    EndGameScreenStateView* endGameScreenStateView_ = nullptr;
    // Declared last and therefore destroyed first, before OnExitGame and the view pointer.
    platform::Subscription exit_;
};

}  // namespace hearts
