/*
 * Draws the tree of card plays that one seat's AI explored, as columns of clickable nodes. A seat
 * arrives from the dropdown or from the game's current player when the view is enabled; its
 * reasoning system supplies the tree, strategy and variant, and DisplayFrom fills the columns from
 * left to right, following the selected node of each level. debugTreeNodes_ remembers that
 * selected node per level and must stay in step with the nodes on screen. DisplayFrom only
 * appends, so the columns it will fill have to be emptied with DestroyTreeFrom first.
 */
#include "debug/debug_player_controller_logs_state.h"

#include "ai/ai_simulation_result.h"
#include "ai/reasoning_system.h"
#include "ai/strategy_modifier.h"
#include "debug/debug_tree_node.h"
#include "debug/debug_view_support.h"
#include "foundation/game_instance_manager.h"
#include "game/card.h"
#include "game/game_events.h"
#include "game/hearts_game.h"
#include "game/player_controller.h"
#include "game/player_info.h"
#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/engine/transform.h"
#include "platform/io/log.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_rect_transform.h"
#include "platform/ui/ui_text.h"

namespace hearts {
namespace {

// Returns null both without a manager and without a current game, so callers need a single check.
HeartsGame* RunningGame() {
    auto* games = GameInstanceManager::Instance();
    return games != nullptr ? games->CurrentGame() : nullptr;
}

// Turns a seat index into its AI. Null covers a seat out of range, an empty player slot, a player
// without a controller and a controller without a reasoning system, so callers treat them alike.
// The pointer is borrowed and must not be deleted.
AIReasoningSystem* ReasoningOf(const HeartsGame& game, int seat) {
    const auto& players = game.PlayerInfos();
    if (seat < 0 || seat >= static_cast<int>(players.size())) {
        return nullptr;
    }
    const auto& player = players[static_cast<std::size_t>(seat)];
    PlayerController* controller = player ? player->GetPlayerController() : nullptr;
    return controller != nullptr ? controller->ReasoningSystem().get() : nullptr;
}

std::string StrategyName(AIStrategyType type) {
    switch (type) {
        case AIStrategyType::AvoidPoints:
            return "AvoidPoints";
        case AIStrategyType::PreventShootTheMoon:
            return "PreventShootTheMoon";
        case AIStrategyType::ShootTheMoon:
            return "ShootTheMoon";
    }
    // A value outside the three cases is shown as its number instead of being hidden.
    return std::to_string(static_cast<int>(type));
}

}  // namespace

// Seats for which ReasoningOf gives null are skipped. The flag has to be set before a seat
// decides, since it is read while the simulation runs, not when the tree is drawn.
void DebugPlayerControllerLogsStateView::RecordDecisionTrees(HeartsGame& game) {
    for (int seat = 0; seat < static_cast<int>(game.PlayerInfos().size()); ++seat) {
        if (AIReasoningSystem* reasoning = ReasoningOf(game, seat)) {
            reasoning->SetRecordSimulationTree(true);
        }
    }
}

void DebugPlayerControllerLogsStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("playerIDSelection", playerIDSelection_);
    reader.Field("nodePrefab", nodePrefab_);
    reader.Ref("nodeParent", nodeParent_);
    reader.Ref("strategyText", strategyText_);
    reader.Ref("variantText", variantText_);
}

std::vector<std::string> DebugPlayerControllerLogsStateView::MissingReferences() const {
    std::vector<std::string> m;
    debug_view::Require(m, playerIDSelection_, "playerIDSelection");
    debug_view::Require(m, nodeParent_, "nodeParent");
    debug_view::Require(m, strategyText_, "strategyText");
    debug_view::Require(m, variantText_, "variantText");
    // A name alone is not enough: the template is loaded as well, so a name that leads to no
    // template is also reported as missing.
    if (nodePrefab_.empty() || platform::ObjectTemplate::Load(nodePrefab_) == nullptr) {
        m.emplace_back("nodePrefab");
    }
    return m;
}

// Clearing lifetime_ before subscribing keeps a repeated call from handling each event twice. The
// handlers capture this, so Uninitialize has to drop them before the view goes away.
void DebugPlayerControllerLogsStateView::Initialize() {
    UIView::Initialize();
    lifetime_.Clear();
    if (auto* games = GameInstanceManager::Instance()) {
        lifetime_ += games->GetGameEvents().OnGameInitialized.Add(
            [this](HeartsGame& game) { OnGameInitialized(game); });
    }
    if (playerIDSelection_ != nullptr) {
        lifetime_ +=
            playerIDSelection_->OnValueChanged().Add([this](int seat) { OnSeatChosen(seat); });
    }
    // The menu's views may arrive after the game was announced.
    if (HeartsGame* game = RunningGame()) {
        OnGameInitialized(*game);
    }
}

void DebugPlayerControllerLogsStateView::Uninitialize() {
    UIView::Uninitialize();
    lifetime_.Clear();
    game_ = nullptr;
}

// Can run more than once for the same game, from the event and from Initialize, so it replaces the
// dropdown's options instead of adding to them.
void DebugPlayerControllerLogsStateView::OnGameInitialized(HeartsGame& game) {
    game_ = &game;
    RecordDecisionTrees(game);
    if (playerIDSelection_ == nullptr) {
        return;
    }
    playerIDSelection_->ClearOptions();
    std::vector<std::string> options;
    for (const auto& player : game.PlayerInfos()) {
        PlayerController* controller = player ? player->GetPlayerController() : nullptr;
        // The option's position is the seat and its text the player ID. A seat without a
        // controller still gets an entry, "-1", because skipping it would shift the later ones:
        // with seat 2 of four empty, seat 3 must stay at position 3.
        options.push_back(std::to_string(controller != nullptr ? controller->PlayerID() : -1));
    }
    playerIDSelection_->AddOptions(options);
}

void DebugPlayerControllerLogsStateView::OnEnable() {
    // The game announced at initialisation may be gone by now.
    if (game_ != nullptr && game_ != RunningGame()) {
        game_ = nullptr;
    }
    if (game_ == nullptr || playerIDSelection_ == nullptr) {
        return;
    }
    const int seat = game_->CurrentPlayerIndex();
    DisplaySeatTree(seat);
    // Without a matching option the dropdown is left alone. Otherwise OnSeatChosen runs and
    // empties the columns before drawing, so the tree drawn just above is not doubled.
    if (seat >= 0 && seat < static_cast<int>(playerIDSelection_->Options().size())) {
        if (playerIDSelection_->Value() == seat) {
            OnSeatChosen(seat);  // the same value raises no change
        } else {
            playerIDSelection_->SetValue(seat);
        }
    }
}

void DebugPlayerControllerLogsStateView::OnDisable() {
    selectedPlayerID_ = -1;
    // The nodes go first, while the map can still tell which are selected. The clear that follows
    // drops entries DestroyTreeFrom did not reach, as it does nothing without nodeParent_ and
    // visits only levels that have a column.
    DestroyTreeFrom(0);
    debugTreeNodes_.clear();
}

void DebugPlayerControllerLogsStateView::OnSeatChosen(int seat) {
    DestroyTreeFrom(0);
    DisplaySeatTree(seat);
    // Holds the seat index, not the player ID shown in the dropdown. It is set even when there is
    // no game.
    selectedPlayerID_ = seat;
    if (game_ == nullptr) {
        return;
    }
    if (AIReasoningSystem* reasoning = ReasoningOf(*game_, seat)) {
        debug_view::SetText(strategyText_,
                            StrategyName(reasoning->CurrentStrategy().StrategyType()));
        debug_view::SetText(variantText_, reasoning->Variant());
    } else {
        // A seat without an AI blanks both texts, so the previous seat's values do not stay beside
        // an empty tree.
        debug_view::SetText(strategyText_, "");
        debug_view::SetText(variantText_, "");
    }
}

void DebugPlayerControllerLogsStateView::DisplaySeatTree(int seat) {
    if (game_ == nullptr) {
        return;
    }
    if (AIReasoningSystem* reasoning = ReasoningOf(*game_, seat)) {
        // The root itself gets no node on screen; its children fill column 0.
        DisplayFrom(0, MaxTreeLevel, &reasoning->LastSimResult().GetRootNode());
    }
}

// Columns are the direct children of nodeParent_, found by position, so their order in the layout
// is the order of the levels. A level without a column gives null.
platform::Transform* DebugPlayerControllerLogsStateView::ColumnTransform(int level) const {
    if (nodeParent_ == nullptr || level < 0) {
        return nullptr;
    }
    platform::Transform& parent = nodeParent_->GetGameObject().GetTransform();
    return level < parent.ChildCount() ? parent.GetChild(level) : nullptr;
}

// Lists the children of node in one column, selects the first and repeats one level deeper with
// that child. It ends at a node without children, at maxLevel, or with a logged error when the
// column or template is missing. Called with 0 and 4, it can fill levels 0 to 4.
void DebugPlayerControllerLogsStateView::DisplayFrom(int level, int maxLevel,
                                                     const AISimulationTreeNode* node) {
    if (node == nullptr || node->Children().empty()) {
        return;
    }
    platform::Transform* column = ColumnTransform(level);
    auto tmpl = platform::ObjectTemplate::Load(nodePrefab_);
    if (column == nullptr || tmpl == nullptr) {
        platform::Log::Error("DebugPlayerControllerLogsStateView: no column or node for level " +
                             std::to_string(level));
        return;
    }
    const AISimulationTreeNode* first = nullptr;
    int index = 0;
    for (const AISimulationTreeNode* child : node->Children()) {
        platform::GameObject* object = platform::Instantiate(*tmpl, column);
        auto* treeNode =
            object != nullptr ? object->GetComponentInChildren<DebugTreeNode>(true) : nullptr;
        if (treeNode == nullptr) {
            platform::Log::Error(
                "DebugPlayerControllerLogsStateView: the node template has no "
                "DebugTreeNode");
            // The object is already in the column, so it is destroyed before giving up; the
            // remaining children and deeper levels are not drawn.
            if (object != nullptr) {
                platform::GameObject::Destroy(object);
            }
            return;
        }
        const std::string cardID = child->GetCard() != nullptr ? child->GetCard()->CardID() : "?";
        treeNode->Initialize(cardID, level, child,
                             [this](DebugTreeNode& clicked) { OnTreeNodeClicked(clicked); });
        object->GetTransform().SetLocalScale(glm::vec3(1.0f));
        // Each node sits 48 units below the one before: index 0 at y 0, index 1 at -48, index 2 at
        // -96.
        platform::RectTransform::Of(*object).SetAnchoredPosition(
            glm::vec2(0.0f, -NodeSpacing * static_cast<float>(index++)));
        treeNode->SetSelected(false);
        // The first child is the default path. Selecting it here records it for this level, and
        // its own children fill the next column.
        if (first == nullptr) {
            first = child;
            Select(*treeNode);
        }
    }
    if (level < maxLevel) {
        DisplayFrom(level + 1, maxLevel, first);
    }
}

// Keeps one selected node per level. try_emplace leaves an existing entry untouched, so the old
// node can still be deselected before the entry is replaced; choosing the same node again skips
// that step.
void DebugPlayerControllerLogsStateView::Select(DebugTreeNode& node) {
    auto [at, inserted] = debugTreeNodes_.try_emplace(node.TreeLevel(), &node);
    if (!inserted) {
        if (at->second != nullptr && at->second != &node) {
            at->second->SetSelected(false);
        }
        at->second = &node;
    }
    node.SetSelected(true);
}

void DebugPlayerControllerLogsStateView::OnTreeNodeClicked(DebugTreeNode& node) {
    Select(node);
    // Only deeper columns are rebuilt: a click on level 1 keeps columns 0 and 1 and redraws from
    // 2. The clicked node therefore survives its own click handler.
    const int below = node.TreeLevel() + 1;
    DestroyTreeFrom(below);
    DisplayFrom(below, MaxTreeLevel, node.TreeNode());
    Select(node);
}

void DebugPlayerControllerLogsStateView::DestroyTreeFrom(int level) {
    if (nodeParent_ == nullptr) {
        return;
    }
    const int columns = nodeParent_->GetGameObject().GetTransform().ChildCount();
    for (int k = level; k < columns; ++k) {
        // The map entry goes before its object is destroyed, so no later Select or SelectedNode
        // meets a dead node.
        if (auto it = debugTreeNodes_.find(k); it != debugTreeNodes_.end()) {
            if (it->second != nullptr) {
                it->second->SetSelected(false);
            }
            debugTreeNodes_.erase(it);
        }
        platform::Transform* column = ColumnTransform(k);
        // Off the column at once, so a rebuild in the same frame starts
        // from an empty column; the objects go at the frame's end.
        const std::vector<platform::Transform*> nodes = column->Children();
        // The loop runs over a copy of the child list because SetParent takes each child out of
        // the column.
        for (platform::Transform* child : nodes) {
            platform::GameObject& object = child->GetGameObject();
            object.SetActive(false);
            child->SetParent(nullptr, false);
            platform::GameObject::Destroy(&object);
        }
    }
}

// Destroyed nodes are detached at once, so they no longer appear here even before the frame ends.
// A missing column gives an empty list.
std::vector<DebugTreeNode*> DebugPlayerControllerLogsStateView::Column(int level) const {
    std::vector<DebugTreeNode*> nodes;
    if (platform::Transform* column = ColumnTransform(level)) {
        for (platform::Transform* child : column->Children()) {
            if (auto* node = child->GetGameObject().GetComponent<DebugTreeNode>()) {
                nodes.push_back(node);
            }
        }
    }
    return nodes;
}

// Uses find so that asking about a level adds no entry; null means nothing is selected there.
DebugTreeNode* DebugPlayerControllerLogsStateView::SelectedNode(int level) const {
    auto it = debugTreeNodes_.find(level);
    return it != debugTreeNodes_.end() ? it->second : nullptr;
}

void DebugPlayerControllerLogsState::LoadCanvasView(bool /*loadChildren*/) {
    // No set-up callback is needed: the view makes its own subscriptions and has no events for the
    // state to pass on.
    LoadView<DebugPlayerControllerLogsStateView>(debugPlayerControllerLogsStateView_, nullptr);
}

}  // namespace hearts
