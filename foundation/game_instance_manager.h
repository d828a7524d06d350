#pragma once
// Owner of the Hearts game being played: turns a game request into a stamped
// set-up record and the change to the table scene, builds the game and its
// companions once the table is up, drives it once per frame, ends it when the
// scene changes, deletes the save file of a finished game and logs the
// game's outcome. It also holds the authored set-ups, the rules and the three
// power-up records that the screens and the back end look up.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/singleton.h"
#include "meta/powerup_data.h"
#include "platform/core/event.h"
#include "platform/engine/object.h"

namespace platform {
class AsyncOperation;
class GameObject;
class SceneRef;
}  // namespace platform

namespace hearts {

class Card;
class GameEvents;
class HeartsDataModel;
class HeartsDataModelScriptableObject;
class HeartsGame;
class HeartsRulesScriptableObject;
class LevelInfo;
class TableKeeper;
class TransitionFactory;
class TutorialHeartsRulesScriptableObject;
struct GameEndEventArgs;

// One set-up on its way from the lobby or the start-up to the manager.
class GameRequest {
public:
    explicit GameRequest(std::shared_ptr<hearts::HeartsDataModel> heartsDataModel)
        : heartsDataModel_(std::move(heartsDataModel)) {}

    const std::shared_ptr<hearts::HeartsDataModel>& HeartsDataModel() const {
        return heartsDataModel_;
    }

private:
    std::shared_ptr<hearts::HeartsDataModel> heartsDataModel_;
};

class GameInstanceManager : public Singleton<GameInstanceManager> {
public:
    static constexpr const char* GameSceneName = "Game";
    static constexpr const char* LobbySceneName = "Lobby";
    static constexpr const char* SaveFileName = "hearts_save.txt";
    // Where the authored assets are read from when the scene sets none.
    static constexpr const char* NormalSetupPath = "Databases/GameSetups/Normal";
    static constexpr const char* TutorialOneSetupPath = "Databases/GameSetups/TutorialOne";
    static constexpr const char* TutorialTwoSetupPath = "Databases/GameSetups/TutorialTwo";
    static constexpr const char* RulesPath = "Databases/Rules/HeartsRules";
    static constexpr const char* TutorialRulesPath = "Databases/Rules/TutorialHeartsRules";

    GameInstanceManager();
    ~GameInstanceManager() override;

    void Initialize() override;

    // ---- authored data (set before Initialize, or loaded by it) ----
    void SetGameSetups(std::shared_ptr<const HeartsDataModelScriptableObject> normal,
                       std::shared_ptr<const HeartsDataModelScriptableObject> tutorialOne,
                       std::shared_ptr<const HeartsDataModelScriptableObject> tutorialTwo);
    void SetRules(std::shared_ptr<const HeartsRulesScriptableObject> rules,
                  std::shared_ptr<const TutorialHeartsRulesScriptableObject> tutorialRules);
    void SetPowerupData(PowerupData undo, PowerupData goldenHand, PowerupData pointsBlocker);

    const std::shared_ptr<const HeartsDataModelScriptableObject>& HeartsLocalGameData() const {
        return heartsLocalGameData_;
    }
    const std::shared_ptr<const HeartsDataModelScriptableObject>& HeartsLocalGameOneData() const {
        return heartsLocalGameOneData_;
    }
    const std::shared_ptr<const HeartsDataModelScriptableObject>& HeartsLocalGameTwoData() const {
        return heartsLocalGameTwoData_;
    }
    const PowerupData& UndoPowerUpData() const { return undoPowerUpData_; }
    const PowerupData& GoldenHandPowerUpData() const { return goldenHandPowerUpData_; }
    const PowerupData& PointsBlockerPowerUpData() const { return pointsBlockerPowerUpData_; }
    // The record whose power-up id or item id is the text; null (logged) if none.
    const PowerupData* GetPowerupData(std::string_view poweridOrItemid) const;

    // ---- run-time state ----
    HeartsGame* CurrentGame() const { return currentGame_.get(); }
    GameEvents& GetGameEvents() { return *gameEvents_; }
    const std::shared_ptr<GameRequest>& LastRequestedGame() const { return lastRequestedGame_; }
    // The table scene's anchor as last announced; null once it is gone.
    LevelInfo* GetLevelInfo() const { return loadedLevelInfo_.Get(); }
    void SetLevelInfo(LevelInfo* levelInfo);
    bool LastGameCompleted() const { return lastGameCompleted_; }
    void SetLastGameCompleted(bool completed) { lastGameCompleted_ = completed; }

    // ---- games ----
    // Stamps a copy of the request's set-up and changes to the table scene.
    void RequestGame(const GameRequest& gameRequest);
    // Changes to the table scene to continue a saved game as saved.
    void ResumeGame(const GameRequest& gameRequest);
    // Builds the game of the last request on the loaded table; false (logged)
    // when it cannot. The scene-loaded handler calls it for the table scene.
    bool SetUpGame();
    void EndGame();
    void DeleteSaveGame();
    // Ends the running game first, then loads the scene; carried out at the
    // manager's next update so a game never ends inside its own call.
    void RequestSceneChange(std::string sceneName);
    // Whether an AI-only game's return to the lobby hides its table for the
    // next AI-only game to take back, instead of unloading it (only where the
    // scene changes are bare, not behind the loading screen). On by default;
    // tests turn it off to compare with tables of their own.
    void SetKeepsTableBetweenAutoGames(bool keeps) { keepsTableBetweenAutoGames_ = keeps; }
    bool KeepsTableBetweenAutoGames() const { return keepsTableBetweenAutoGames_; }

    bool IsActiveGameFirstGame() const;
    bool IsActiveGameSecondGame() const;
    bool IsActiveGameTutorial() const;
    // The same tests for any set-up record.
    bool IsFirstGame(const HeartsDataModel* model) const;
    bool IsSecondGame(const HeartsDataModel* model) const;

    // Null-safe forms for code that may run without a manager (tests).
    static bool IsFirstTutorialGame(const HeartsDataModel* model);
    static bool IsSecondTutorialGame(const HeartsDataModel* model);

    void OnGameEnd(const void* sender, const GameEndEventArgs& args);

protected:
    void Update(float deltaTime) override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(const platform::SceneRef& scene);
    static bool UsesSceneTransitions();
    void LoadGameScene();
    void LoadAuthoredData();
    std::vector<Card*> CreateCards();
    // The kept table's cards put back as new; empty when any is gone.
    std::vector<Card*> ReuseCards();
    void DestroyCards();
    void EndGame(bool keepCards);
    // The bare scene changes of an AI-only game onto and off a kept table;
    // false when the change is a plain scene load.
    bool ParkTableFor(const std::string& scene);
    bool TakeBackTableFor(const std::string& scene);

    std::shared_ptr<const HeartsDataModelScriptableObject> heartsLocalGameData_;
    std::shared_ptr<const HeartsDataModelScriptableObject> heartsLocalGameOneData_;
    std::shared_ptr<const HeartsDataModelScriptableObject> heartsLocalGameTwoData_;
    std::shared_ptr<const HeartsRulesScriptableObject> heartsRules_;
    std::shared_ptr<const TutorialHeartsRulesScriptableObject> tutorialHeartsRules_;
    PowerupData undoPowerUpData_{"Undo", "Consumable.Undo"};
    PowerupData goldenHandPowerUpData_{"GoldenHand", "Consumable.GoldenHand"};
    PowerupData pointsBlockerPowerUpData_{"PointsBlocker", "Consumable.PointBlocker"};

    std::unique_ptr<HeartsGame> currentGame_;
    std::unique_ptr<GameEvents> gameEvents_;
    std::shared_ptr<GameRequest> lastRequestedGame_;
    platform::WeakRef<LevelInfo> loadedLevelInfo_;
    bool lastGameCompleted_ = false;
    std::vector<platform::WeakRef<platform::GameObject>> cardObjects_;
    std::optional<std::string> pendingScene_;
    std::unique_ptr<TableKeeper> tableKeeper_;
    bool keepsTableBetweenAutoGames_ = true;
    // Set when the next set-up plays on the kept table and its cards.
    bool reuseTable_ = false;
    std::shared_ptr<platform::AsyncOperation> lobbyLoad_;

    platform::Subscription gameEndObserver_;
    platform::Subscription levelInfoLoaded_;
    platform::Subscription sceneLoaded_;
    platform::Subscription uiChangePostSceneLoad_;
};

}  // namespace hearts
