/*
 * Carries a requested game from set-up to its end. RequestGame or ResumeGame stores a clone of the
 * set-up in lastRequestedGame_ and asks for the table scene; once that scene is up, SetUpGame
 * builds the rules, cards and game from the stored request, and Update drives the game until a
 * scene change ends it. Bare scene changes wait in pendingScene_ for the next Update, while
 * running transitions are asked to load the scene themselves. A simulated game's table can be
 * parked beside the lobby and taken back with its cards. Initialize must come first, because it
 * subscribes the handlers that call SetUpGame.
 */
#include "foundation/game_instance_manager.h"

#include <exception>
#include <set>
#include <utility>

#include "ai/ai_data.h"
#include "backend/backend_manager.h"
#include "foundation/audio_manager.h"
#include "foundation/composite_format.h"
#include "foundation/json_logger.h"
#include "foundation/notification_manager.h"
#include "foundation/scene_enums.h"
#include "foundation/scene_transition_manager.h"
#include "game/auto_hearts_game.h"
#include "game/card.h"
#include "game/command_registry.h"
#include "game/flow_commands.h"
#include "game/game_events.h"
#include "game/game_records.h"
#include "game/hearts_data_model.h"
#include "game/hearts_rules.h"
#include "game/local_hearts_game.h"
#include "game/tutorial_rules.h"
#include "meta/locations.h"
#include "platform/engine/game_object.h"
#include "platform/engine/scene.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/storage.h"
#include "services/analytics_manager.h"
#include "services/variable_manager.h"
#include "table/card_container.h"
#include "table/card_factory.h"
#include "table/level_info.h"
#include "table/table_keeper.h"
#include "table/transition_factory.h"

namespace hearts {

using platform::Log;

namespace {

// A missing asset gives null instead of a crash. The raw pointer owns nothing, so callers use it
// only for the comparison at hand.
const HeartsDataModel* ModelOf(
    const std::shared_ptr<const HeartsDataModelScriptableObject>& asset) {
    return asset ? asset->Model().get() : nullptr;
}

// Compares by id and not by address, so the clone a game plays can still match the authored set-up
// it came from. A missing record on either side is no match: with no tutorial set-up loaded, no
// game counts as a tutorial.
bool SameSetup(const HeartsDataModel* model, const HeartsDataModel* setup) {
    return model != nullptr && setup != nullptr && model->CompareID({setup});
}

// Falls back to 0 when there is no back end or no AI data for the user. The same value picks the
// seats' AI in RequestGame and labels the analytics in OnGameEnd.
int PlayerAIDifficulty() {
    auto* backend = BackendManager::Instance();
    if (backend == nullptr || !backend->UserData().UserAIData) {
        return 0;
    }
    return backend->UserData().UserAIData->AIDifficulty();
}

}  // namespace

// Both are made here and not in Initialize, so GetGameEvents can be dereferenced from construction
// on. The events object outlives the single games, which lets listeners stay attached from one
// game to the next.
GameInstanceManager::GameInstanceManager()
    : gameEvents_(std::make_unique<GameEvents>()), tableKeeper_(std::make_unique<TableKeeper>()) {}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
GameInstanceManager::~GameInstanceManager() = default;

void GameInstanceManager::Initialize() {
    // A repeated call returns here, before the commands and handlers are registered again.
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    RegisterGameCommands();
    RegisterFlowCommands();
    LoadAuthoredData();
    gameEndObserver_ = NotificationManager::RegisterObserverToEvent<GameEndEventArgs>(
        &NotificationManager::GameEndEvent(), this, &GameInstanceManager::OnGameEnd);
    levelInfoLoaded_ = LevelInfo::OnLevelInfoLoaded().Add(
        [this](LevelInfo& levelInfo) { SetLevelInfo(&levelInfo); });
    sceneLoaded_ = platform::SceneManager::SceneLoaded().Add(
        [this](platform::SceneRef scene) { OnSceneLoaded(scene); });
    // Builds the game when transitions run, since OnSceneLoaded then steps aside. Without the
    // check for a request, a table shown on its own would end in SetUpGame's error.
    uiChangePostSceneLoad_ =
        AppUIEvents::OnUIChangePostSceneLoad().Add([this](SceneEnums::Scenes scene) {
            if (scene == SceneEnums::Scenes::Game && lastRequestedGame_) {
                SetUpGame();
            }
        });
    SetInitialized(true);
}

// Fills only the empty slots, so records given through SetGameSetups or SetRules before Initialize
// are kept. A slot still empty afterwards is handled where it is used: SetUpGame refuses to run
// without rules, and the tutorial tests answer false.
void GameInstanceManager::LoadAuthoredData() {
    using platform::Resources;
    if (!heartsLocalGameData_) {
        heartsLocalGameData_ = Resources::Load<HeartsDataModelScriptableObject>(NormalSetupPath);
    }
    if (!heartsLocalGameOneData_) {
        heartsLocalGameOneData_ =
            Resources::Load<HeartsDataModelScriptableObject>(TutorialOneSetupPath);
    }
    if (!heartsLocalGameTwoData_) {
        heartsLocalGameTwoData_ =
            Resources::Load<HeartsDataModelScriptableObject>(TutorialTwoSetupPath);
    }
    if (!heartsRules_) {
        heartsRules_ = Resources::Load<HeartsRulesScriptableObject>(RulesPath);
    }
    if (!tutorialHeartsRules_) {
        tutorialHeartsRules_ =
            Resources::Load<TutorialHeartsRulesScriptableObject>(TutorialRulesPath);
    }
}

// Replaces all three slots at once. A null passed before Initialize leaves that slot to
// LoadAuthoredData; one passed later stays null.
void GameInstanceManager::SetGameSetups(
    std::shared_ptr<const HeartsDataModelScriptableObject> normal,
    std::shared_ptr<const HeartsDataModelScriptableObject> tutorialOne,
    std::shared_ptr<const HeartsDataModelScriptableObject> tutorialTwo) {
    heartsLocalGameData_ = std::move(normal);
    heartsLocalGameOneData_ = std::move(tutorialOne);
    heartsLocalGameTwoData_ = std::move(tutorialTwo);
}

void GameInstanceManager::SetRules(
    std::shared_ptr<const HeartsRulesScriptableObject> rules,
    std::shared_ptr<const TutorialHeartsRulesScriptableObject> tutorialRules) {
    heartsRules_ = std::move(rules);
    tutorialHeartsRules_ = std::move(tutorialRules);
}

void GameInstanceManager::SetPowerupData(PowerupData undo, PowerupData goldenHand,
                                         PowerupData pointsBlocker) {
    undoPowerUpData_ = std::move(undo);
    goldenHandPowerUpData_ = std::move(goldenHand);
    pointsBlockerPowerUpData_ = std::move(pointsBlocker);
}

void GameInstanceManager::SetLevelInfo(LevelInfo* levelInfo) {
    loadedLevelInfo_ = levelInfo;
}

// Either kind of id finds the record: with the default records, "PointsBlocker" and
// "Consumable.PointBlocker" give the same one. The result points at a member of the manager, so it
// must not be deleted, and SetPowerupData changes what it shows.
const PowerupData* GameInstanceManager::GetPowerupData(std::string_view poweridOrItemid) const {
    for (const PowerupData* data :
         {&goldenHandPowerUpData_, &pointsBlockerPowerUpData_, &undoPowerUpData_}) {
        if (data->PowerupID == poweridOrItemid || data->PlayfabItemID == poweridOrItemid) {
            return data;
        }
    }
    Log::Error(FormatComposite("poweridOrItemid passed in is not valid: {0}",
                               std::string(poweridOrItemid)));
    return nullptr;
}

// ---- games ----

void GameInstanceManager::RequestGame(const GameRequest& gameRequest) {
    // The authored set-up is never changed: the game plays a stamped copy.
    auto model = Cloner::Clone(gameRequest.HeartsDataModel());
    // Nothing has been stored yet, so the previous request stays the last one and no scene change
    // starts.
    if (!model) {
        Log::Error("GameInstanceManager: the requested game has no set-up");
        return;
    }
    // Without a current location the copy keeps the location id it was authored with.
    if (auto* locations = LocationsManager::Instance()) {
        if (const LocationData* location = locations->CurrentLocationData()) {
            model->SetLocationID(location->LocationID);
        }
    }
    model->SetGameEndScore(VariableManager::GetGameEndScore(model->GameEndScore()));
    // Works on the clone because the test goes by id. Only the first tutorial has its start score
    // replaced; the second keeps the authored one.
    if (IsFirstGame(model.get())) {
        model->SetGameStartScore(VariableManager::GetTutorialStartScore(model->GameStartScore()));
    }
    auto* backend = BackendManager::Instance();
    // Every seat gets an AI of the same difficulty, looked up by seat index, seat 0 included: four
    // players give seats 0 to 3. Without AI data the copy keeps its authored levels.
    if (backend != nullptr && backend->TitleData().AIData) {
        const int difficulty = PlayerAIDifficulty();
        for (int seat = 0; seat < static_cast<int>(model->Players().size()); ++seat) {
            model->SetPlayerDifficultyLevel(
                seat, backend->TitleData().AIData->GetAIForDifficultyLevel(difficulty, seat));
        }
    }
    // Stored before the scene change, because the handlers that build the game read the request
    // from here.
    lastRequestedGame_ = std::make_shared<GameRequest>(std::move(model));
    LoadGameScene();
}

// Nothing is stamped here: the location, scores and AI levels stay as they were saved, where
// RequestGame would overwrite them with today's values. The clone keeps the caller's record apart
// from the one stored for play.
void GameInstanceManager::ResumeGame(const GameRequest& gameRequest) {
    auto model = Cloner::Clone(gameRequest.HeartsDataModel());
    if (!model) {
        Log::Error("GameInstanceManager: the resumed game has no record");
        return;
    }
    lastRequestedGame_ = std::make_shared<GameRequest>(std::move(model));
    LoadGameScene();
}

// A transition manager that exists but is not initialized counts as absent. The answer is worked
// out at each call, so it follows the transitions if they start later.
bool GameInstanceManager::UsesSceneTransitions() {
    auto* transitions = SceneTransitionManager::Instance();
    return transitions != nullptr && transitions->Initialized();
}

void GameInstanceManager::LoadGameScene() {
    // Behind the loading screen when the app's transitions run; the bare
    // scene change otherwise (the AI-only host, headless tests).
    if (UsesSceneTransitions()) {
        SceneTransitionManager::Instance()->LoadNextScene(SceneEnums::Scenes::Game);
        return;
    }
    RequestSceneChange(GameSceneName);
}

// One slot and not a queue: a request for "Lobby" followed by one for "Game" before the next
// update loads "Game" alone.
void GameInstanceManager::RequestSceneChange(std::string sceneName) {
    pendingScene_ = std::move(sceneName);
}

void GameInstanceManager::OnSceneLoaded(const platform::SceneRef& scene) {
    // The table scene builds the game it was loaded for; nothing else does.
    // Behind the transitions the root screen machine says when.
    if (UsesSceneTransitions()) {
        return;
    }
    if (scene.Name() == GameSceneName && lastRequestedGame_) {
        SetUpGame();
    } else if (scene.Name() == LobbySceneName && tableKeeper_->IsParked()) {
        // Loaded beside the hidden table, the lobby is where new objects go.
        platform::SceneManager::SetActiveScene(scene);
    }
}

// The checks for a request and for rules come before the running game is ended, so a refusal there
// leaves that game untouched. An unsupported game type is found only later, when the old game is
// already gone.
bool GameInstanceManager::SetUpGame() {
    if (!lastRequestedGame_ || !lastRequestedGame_->HeartsDataModel()) {
        Log::Error("GameInstanceManager: no game was requested");
        return false;
    }
    // Checked here because CreateCards and ReuseCards dereference the rules without a test of
    // their own.
    if (!heartsRules_ || !heartsRules_->HeartsRules()) {
        Log::Error("GameInstanceManager: the rules are missing");
        return false;
    }
    if (currentGame_) {
        EndGame();
    }
    // Cleared only after EndGame, which reads the flag to decide whether the finished game's save
    // file goes.
    lastGameCompleted_ = false;
    const auto& model = lastRequestedGame_->HeartsDataModel();

    std::unique_ptr<HeartsGame> game;
    switch (model->GameType()) {
        case GameType::Local:
            game = std::make_unique<LocalHeartsGame>();
            break;
        case GameType::Auto:
            game = std::make_unique<AutoHeartsGame>();
            break;
        default:
            Log::Error(FormatComposite("Game type {0} not supported.",
                                       static_cast<int>(model->GameType())));
            return false;
    }

    std::vector<Card*> cards;
    // The flag serves one set-up only. It is dropped before the attempt, so a failed reuse does
    // not carry over to a later game.
    if (reuseTable_) {
        reuseTable_ = false;
        cards = ReuseCards();
    }
    // An empty list also means that the kept cards could not be used. CreateCards destroys what is
    // left of them before it makes a new deck.
    if (cards.empty()) {
        cards = CreateCards();
    }
    auto transitionFactory = std::make_shared<TransitionFactory>();
    transitionFactory->Initialize();

    // Tutorial games switch to the tutorial rules if those are loaded; otherwise the normal rules
    // stay in place. Both tutorial set-ups are handed over before the rules are initialized with
    // the game.
    std::shared_ptr<HeartsRules> rules = heartsRules_->HeartsRules();
    if ((IsFirstGame(model.get()) || IsSecondGame(model.get())) && tutorialHeartsRules_ &&
        tutorialHeartsRules_->TutorialHeartsRules()) {
        const auto& tutorialRules = tutorialHeartsRules_->TutorialHeartsRules();
        tutorialRules->SetTutorialSetups(
            heartsLocalGameOneData_ ? heartsLocalGameOneData_->Model() : nullptr,
            heartsLocalGameTwoData_ ? heartsLocalGameTwoData_->Model() : nullptr);
        rules = tutorialRules;
    }

    // Current before Initialize: the play state asks the manager at
    // construction whether this is a tutorial game.
    currentGame_ = std::move(game);
    rules->Initialize(currentGame_.get(), model.get());
    try {
        currentGame_->Initialize(model, GetLevelInfo(), std::move(cards), transitionFactory, rules,
                                 gameEvents_.get());
    } catch (const std::exception& e) {
        // A failed start is undone here: with the game reset and its cards destroyed, CurrentGame
        // returns null and Update has nothing to drive. The request is kept, so SetUpGame can be
        // tried again.
        Log::Error(e.what());
        currentGame_.reset();
        DestroyCards();
        return false;
    }
    rules->SetMinMaxHandRankValues();
    if (auto* audio = AudioManager::Instance(); audio != nullptr && audio->Initialized()) {
        audio->SetCurrentSnapshot(audio->Settings().GamePlayingSnapshot());
    }
    // Announced last, so listeners receive a game whose cards, rules and events are already in
    // place.
    if (gameEvents_->OnGameInitialized.HasListeners()) {
        gameEvents_->OnGameInitialized.Invoke(*currentGame_);
    }
    return true;
}

// Hands the raw pointers to the caller and keeps weak references to the card objects, through
// which ReuseCards and DestroyCards find them later. Weak, because a scene unload can destroy the
// objects first. Clearing the old set beforehand keeps cardObjects_ to one deck.
std::vector<Card*> GameInstanceManager::CreateCards() {
    DestroyCards();
    // The normal rules' deck for every game, tutorials included.
    const auto& deck = heartsRules_->HeartsRules()->DeckData();
    if (!deck) {
        Log::Error("GameInstanceManager: the rules have no deck");
        return {};
    }
    std::vector<Card*> cards = CardFactory().CreateCards(deck->Cards());
    for (Card* card : cards) {
        cardObjects_.emplace_back(&card->GetGameObject());
    }
    return cards;
}

// All or nothing: if one of 52 card objects is gone or has lost its Card component, the result is
// empty and SetUpGame builds a new deck.
std::vector<Card*> GameInstanceManager::ReuseCards() {
    std::vector<Card*> cards;
    cards.reserve(cardObjects_.size());
    for (auto& object : cardObjects_) {
        platform::GameObject* alive = object.Get();
        Card* card = alive != nullptr ? alive->GetComponent<Card>() : nullptr;
        if (card == nullptr) {
            return {};
        }
        cards.push_back(card);
    }
    const auto& deck = heartsRules_->HeartsRules()->DeckData();
    // The rules can have been replaced since the cards were made, so their number must still fit
    // the deck. The cards are put back to new only after this test, which leaves a rejected set
    // unchanged.
    if (!deck || cards.size() != deck->Cards().size()) {
        return {};
    }
    TableKeeper::ReturnCardsToNewState(cards);
    return cards;
}

void GameInstanceManager::DestroyCards() {
    // Containers let go of their cards before the objects are destroyed, so none is left pointing
    // at a destroyed card. The set names each container once: 13 cards in one hand lead to a
    // single release.
    std::set<CardContainer*> holders;
    for (auto& object : cardObjects_) {
        if (platform::GameObject* alive = object.Get()) {
            if (Card* card = alive->GetComponent<Card>(); card && card->CurrentContainer()) {
                holders.insert(card->CurrentContainer());
            }
        }
    }
    for (CardContainer* container : holders) {
        container->ReleaseCards();
    }
    for (auto& object : cardObjects_) {
        if (platform::GameObject* alive = object.Get()) {
            platform::GameObject::Destroy(alive);
        }
    }
    cardObjects_.clear();
}

void GameInstanceManager::EndGame() {
    EndGame(false);
}

void GameInstanceManager::EndGame(bool keepCards) {
    // An AI-only game never writes the save file, so the one there belongs
    // to the player's unfinished game and outlives any simulated game.
    if (dynamic_cast<AutoHeartsGame*>(currentGame_.get()) != nullptr) {
        lastGameCompleted_ = false;
    }
    if (currentGame_) {
        // The game closes while its cards still exist; they are destroyed only after it is gone.
        currentGame_->Uninitialize();
        currentGame_.reset();
        if (!keepCards) {
            DestroyCards();
        }
    }
    // Stands outside the test for a running game, so a completed game's save is deleted even if
    // the game itself is already gone. A later call that finds no file returns quietly.
    if (lastGameCompleted_) {
        DeleteSaveGame();
    }
}

// False leaves everything as it was, so Update can go on to the plain load. On success the game
// has ended but its cards remain, and the lobby is loaded additively, because a single load would
// unload the table.
bool GameInstanceManager::ParkTableFor(const std::string& scene) {
    if (!keepsTableBetweenAutoGames_ || scene != LobbySceneName ||
        dynamic_cast<AutoHeartsGame*>(currentGame_.get()) == nullptr) {
        return false;
    }
    const platform::SceneRef table = platform::SceneManager::GetActiveScene();
    // The active scene is the one that gets parked, so it has to be the table itself.
    if (table.Name() != GameSceneName) {
        return false;
    }
    EndGame(true);
    tableKeeper_->Park(table);
    lobbyLoad_ = platform::SceneManager::LoadSceneAsync(scene, platform::LoadSceneMode::Additive);
    return true;
}

// Can take several updates. While the lobby is loading, the scene name goes back into
// pendingScene_; once loaded, the lobby is unloaded and the name goes back again; with the lobby
// gone, the table is taken back. True therefore means handled or still under way, and false asks
// Update for a plain load.
bool GameInstanceManager::TakeBackTableFor(const std::string& scene) {
    const auto& request = lastRequestedGame_;
    if (!keepsTableBetweenAutoGames_ || scene != GameSceneName || !tableKeeper_->IsParked() ||
        !request || !request->HeartsDataModel() ||
        request->HeartsDataModel()->GameType() != GameType::Auto) {
        return false;
    }
    // The lobby goes first, as a plain load would unload it before the
    // table is up; the table is taken back on the update after.
    if (lobbyLoad_ && !lobbyLoad_->IsDone()) {
        pendingScene_ = scene;
        return true;
    }
    lobbyLoad_.reset();
    if (const platform::SceneRef lobby = platform::SceneManager::GetSceneByName(LobbySceneName);
        lobby.IsLoaded()) {
        platform::SceneManager::UnloadSceneAsync(lobby.BuildIndex());
        pendingScene_ = scene;
        return true;
    }
    if (!tableKeeper_->TakeBack()) {
        return false;
    }
    // Must be set before SetUpGame, which reads it. The call is made directly because the table
    // scene was never unloaded, so no scene-loaded event will start the set-up.
    reuseTable_ = true;
    SetUpGame();
    return true;
}

void GameInstanceManager::DeleteSaveGame() {
    const auto files = JsonLogger::GetLogs(SaveFileName);
    if (files.empty()) {
        return;
    }
    // A failed deletion is logged and not passed on, so it cannot stop the scene change that is
    // ending the game.
    try {
        if (!platform::FileStore::Delete(files.front())) {
            Log::Exception("GameInstanceManager: could not delete " + files.front());
        }
    } catch (const std::exception& e) {
        Log::Exception(e.what());
    }
}

void GameInstanceManager::Update(float deltaTime) {
    if (pendingScene_) {
        // Every scene change ends the running game before the scene goes.
        const std::string scene = std::move(*pendingScene_);
        pendingScene_.reset();
        if (UsesSceneTransitions()) {
            // The transition ends the game at its first step.
            SceneTransitionManager::Instance()->LoadNextScene(SceneEnums::FromName(scene));
            return;
        }
        if (ParkTableFor(scene) || TakeBackTableFor(scene)) {
            return;
        }
        // The plain load unloads a hidden table with everything else.
        tableKeeper_->Forget();
        lobbyLoad_.reset();
        EndGame();
        platform::SceneManager::LoadSceneAsync(scene, platform::LoadSceneMode::Single);
        return;
    }
    if (currentGame_) {
        currentGame_->Update(deltaTime);
    }
}

// Closes the game without EndGame's further steps: the save file and the card objects are not
// touched here.
void GameInstanceManager::OnDestroy() {
    if (currentGame_) {
        currentGame_->Uninitialize();
        currentGame_.reset();
    }
}

// ---- which game ----

bool GameInstanceManager::IsFirstGame(const HeartsDataModel* model) const {
    return SameSetup(model, ModelOf(heartsLocalGameOneData_));
}

bool GameInstanceManager::IsSecondGame(const HeartsDataModel* model) const {
    return SameSetup(model, ModelOf(heartsLocalGameTwoData_));
}

bool GameInstanceManager::IsActiveGameFirstGame() const {
    return currentGame_ && IsFirstGame(currentGame_->Model());
}

bool GameInstanceManager::IsActiveGameSecondGame() const {
    return currentGame_ && IsSecondGame(currentGame_->Model());
}

bool GameInstanceManager::IsActiveGameTutorial() const {
    return IsActiveGameFirstGame() || IsActiveGameSecondGame();
}

bool GameInstanceManager::IsFirstTutorialGame(const HeartsDataModel* model) {
    const auto* manager = Instance();
    return manager != nullptr && manager->IsFirstGame(model);
}

bool GameInstanceManager::IsSecondTutorialGame(const HeartsDataModel* model) {
    const auto* manager = Instance();
    return manager != nullptr && manager->IsSecondGame(model);
}

// ---- analytics of the game's end ----

void GameInstanceManager::OnGameEnd(const void* sender, const GameEndEventArgs& args) {
    (void)sender;
    HeartsGame* game = currentGame_.get();
    if (game == nullptr) {
        return;
    }
    const int difficulty = PlayerAIDifficulty();
    if (args.Placement == GameEndEventArgs::ForfeitPlacement) {
        // A forfeit carries a marker in place of a placement, so the standing of seat 0 is worked
        // out from the points so far. One is added for the log: a result of 0 is reported as 1.
        const int placement = HeartsGame::GetPlacement(0, game->GetPlayerTotalPoints());
        AnalyticsManager::LogForfeit(placement + 1, game->SPEarnedThisGame(), difficulty,
                                     game->CurrentRound());
        return;
    }
    // Tutorials are logged by their number, 1 or 2, and return here, which keeps them out of the
    // game-over, AI-result and game-length figures.
    if (IsActiveGameTutorial()) {
        AnalyticsManager::LogFTUEGameOverDisplay(IsActiveGameFirstGame() ? 1 : 2, args.Placement,
                                                 game->CurrentRound());
        return;
    }
    AnalyticsManager::LogGameOver(args.Placement, game->SPEarnedThisGame(), difficulty,
                                  game->CurrentRound());
    AnalyticsManager::LogAIResult(difficulty, args.Placement);
    AnalyticsManager::LogGameLength(game->GameStartTime());
}

}  // namespace hearts
