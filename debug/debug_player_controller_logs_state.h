#pragma once
// The developer's AI screen: for one seat of the running game, the tree of
// plays its AI explored in its last decision, one column per level, with
// the seat's strategy and AI data variant.
#include <map>
#include <string>
#include <vector>

#include "foundation/game_object_state.h"
#include "platform/core/event.h"

namespace platform {
class Dropdown;
class RectTransform;
class Text;
}  // namespace platform

namespace hearts {

class AISimulationTreeNode;
class DebugTreeNode;
class HeartsGame;

class DebugPlayerControllerLogsStateView : public UIView {
public:
    // The deepest level a display goes to (a trick has at most four plays).
    static constexpr int MaxTreeLevel = 4;
    // A column lists its nodes top down, this far apart.
    static constexpr float NodeSpacing = 48.0f;

    // Has every computer seat of the game keep the tree of its decisions,
    // which its play simulations skip unless asked.
    static void RecordDecisionTrees(HeartsGame& game);

    void Initialize() override;
    void Uninitialize() override;

    void OnGameInitialized(HeartsGame& game);
    void OnSeatChosen(int seat);
    void OnTreeNodeClicked(DebugTreeNode& node);

    int SelectedPlayerID() const { return selectedPlayerID_; }
    platform::Dropdown* PlayerIDSelection() const { return playerIDSelection_; }
    platform::Text* StrategyText() const { return strategyText_; }
    platform::Text* VariantText() const { return variantText_; }
    // The live nodes of a level's column, in order.
    std::vector<DebugTreeNode*> Column(int level) const;
    DebugTreeNode* SelectedNode(int level) const;

    std::vector<std::string> MissingReferences() const override;
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void DisplaySeatTree(int seat);
    void DisplayFrom(int level, int maxLevel, const AISimulationTreeNode* node);
    void Select(DebugTreeNode& node);
    void DestroyTreeFrom(int level);
    platform::Transform* ColumnTransform(int level) const;

    platform::Dropdown* playerIDSelection_ = nullptr;
    std::string nodePrefab_;
    platform::RectTransform* nodeParent_ = nullptr;
    platform::Text* strategyText_ = nullptr;
    platform::Text* variantText_ = nullptr;
    int selectedPlayerID_ = -1;
    HeartsGame* game_ = nullptr;
    std::map<int, DebugTreeNode*> debugTreeNodes_;
    platform::SubscriptionSet lifetime_;
};

class DebugPlayerControllerLogsState : public UIGameObjectState {
public:
    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::DebugPlayerMemoryLogsStateView;
    }
    void LoadCanvasView(bool loadChildren) override;
    DebugPlayerControllerLogsStateView* View() const { return debugPlayerControllerLogsStateView_; }

private:
    DebugPlayerControllerLogsStateView* debugPlayerControllerLogsStateView_ = nullptr;
};

}  // namespace hearts
