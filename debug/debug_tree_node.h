/*
 * Declares a component that ties a button on screen to one simulation node. LoadFields supplies
 * the widgets, then Initialize supplies the data and the callback. The callback receives the
 * component itself, so its owner can read TreeNode and TreeLevel from whichever node was clicked.
 */
#pragma once
// One node of the AI screen's tree: a button labelled with a card id.
#include <functional>
#include <string>

#include "platform/core/event.h"
#include "platform/engine/component.h"

namespace platform {
class Button;
class Image;
class Text;
}  // namespace platform

namespace hearts {

class AISimulationTreeNode;

class DebugTreeNode : public platform::Component {
public:
    // Put before the card id to name the game object, so the id "X" gives "Debug Node X".
    static constexpr const char* NamePrefix = "Debug Node ";

    void Initialize(const std::string& cardID, int treeLevel, const AISimulationTreeNode* treeNode,
                    std::function<void(DebugTreeNode&)> onTreeNodeClicked);
    void SetSelected(bool selected);
    bool IsSelected() const;

    int TreeLevel() const { return treeLevel_; }
    const AISimulationTreeNode* TreeNode() const { return treeNode_; }
    platform::Button* GetButton() const { return button_; }
    platform::Text* CardIDLabel() const { return cardIDLabel_; }

    // "button", "cardIDLabel", "selectedImage": refs.
    void LoadFields(platform::FieldReader& reader) override;

protected:
    void OnDestroy() override;

private:
    platform::Button* button_ = nullptr;
    platform::Text* cardIDLabel_ = nullptr;
    platform::Image* selectedImage_ = nullptr;
    // Not owned: whoever calls Initialize must keep the node alive for as long as this pointer is
    // used.
    const AISimulationTreeNode* treeNode_ = nullptr;
    // Stays -1 until Initialize sets a level.
    int treeLevel_ = -1;
    std::function<void(DebugTreeNode&)> onTreeNodeClicked_;
    platform::Subscription click_;
};

}  // namespace hearts
