/*
 * Park records the roots it hides, and TakeBack shows those same roots again; both go through
 * Forget to clear the record. ReturnCardsToNewState is independent of that state and works on the
 * cards alone.
 */
#include "table/table_keeper.h"

#include <algorithm>

#include "game/card.h"
#include "platform/engine/game_object.h"
#include "table/card_container.h"

namespace hearts {

bool TableKeeper::Park(platform::SceneRef scene) {
    Forget();
    if (!scene.IsLoaded()) {
        return false;
    }
    scene_ = scene;
    for (platform::GameObject* root : scene.RootObjects()) {
        // Roots that were already inactive are not recorded, so TakeBack leaves them inactive.
        if (root->ActiveSelf()) {
            hidden_.emplace_back(root);
            root->SetActive(false);
        }
    }
    return true;
}

bool TableKeeper::IsParked() const {
    return scene_.IsValid() && scene_.IsLoaded();
}

bool TableKeeper::TakeBack() {
    if (!IsParked()) {
        Forget();
        return false;
    }
    for (auto& root : hidden_) {
        if (platform::GameObject* alive = root.Get()) {
            alive->SetActive(true);
        }
    }
    // Copied first because Forget resets scene_.
    const platform::SceneRef scene = scene_;
    Forget();
    platform::SceneManager::SetActiveScene(scene);
    return true;
}

void TableKeeper::Forget() {
    scene_ = platform::SceneRef();
    hidden_.clear();
}

void TableKeeper::ReturnCardsToNewState(const std::vector<Card*>& cards) {
    // Containers are gathered, each once, before any is released, because releasing may change
    // what CurrentContainer returns. Null cards are skipped here and below.
    std::vector<CardContainer*> holders;
    for (Card* card : cards) {
        CardContainer* holder = card != nullptr ? card->CurrentContainer() : nullptr;
        if (holder != nullptr &&
            std::find(holders.begin(), holders.end(), holder) == holders.end()) {
            holders.push_back(holder);
        }
    }
    for (CardContainer* holder : holders) {
        holder->ReleaseCards();
    }
    for (Card* card : cards) {
        if (card != nullptr) {
            card->ReturnToNewState();
        }
    }
}

}  // namespace hearts
