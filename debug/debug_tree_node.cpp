/*
 * Fills one node of the debug tree and reports clicks on it. Initialize sets the label, stores the
 * node's data and subscribes to the button, and a click passes this component to the stored
 * callback. Each widget is optional, and a missing one only loses its own part.
 */
#include "debug/debug_tree_node.h"

#include "platform/engine/game_object.h"
#include "platform/engine/object_template.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"

namespace hearts {

void DebugTreeNode::LoadFields(platform::FieldReader& reader) {
    reader.Ref("button", button_);
    reader.Ref("cardIDLabel", cardIDLabel_);
    reader.Ref("selectedImage", selectedImage_);
}

void DebugTreeNode::Initialize(const std::string& cardID, int treeLevel,
                               const AISimulationTreeNode* treeNode,
                               std::function<void(DebugTreeNode&)> onTreeNodeClicked) {
    GetGameObject().SetName(NamePrefix + cardID);
    if (cardIDLabel_ != nullptr) {
        cardIDLabel_->SetText(cardID);
    }
    treeNode_ = treeNode;
    treeLevel_ = treeLevel;
    onTreeNodeClicked_ = std::move(onTreeNodeClicked);
    if (button_ != nullptr) {
        // Looks up the callback at the click, so an empty one is simply ignored.
        click_ = button_->AddClickListener([this]() {
            if (onTreeNodeClicked_) {
                onTreeNodeClicked_(*this);
            }
        });
    }
}

void DebugTreeNode::SetSelected(bool selected) {
    if (selectedImage_ != nullptr) {
        selectedImage_->GetGameObject().SetActive(selected);
    }
}

bool DebugTreeNode::IsSelected() const {
    // Selection has no flag of its own: the image's active state is the record. Without an image,
    // SetSelected does nothing and this stays false.
    return selectedImage_ != nullptr && selectedImage_->GetGameObject().ActiveSelf();
}

void DebugTreeNode::OnDestroy() {
    // The listener goes first, then the callback it would use.
    click_.Reset();
    onTreeNodeClicked_ = nullptr;
}

}  // namespace hearts
