#include "services/ad_manager.h"

namespace hearts {

void AdManager::Initialize() {
    if (Initialized()) {
        return;
    }
    Singleton::Initialize();
    SetInitialized(true);
}

void AdManager::ShowRewardedVideo(RewardedVideoLocation location, Completion completion) {
    auto* manager = Instance();
    if (manager == nullptr) {
        if (completion) {
            completion(false, "No ads available.", location, {}, 0);
        }
        return;
    }
    manager->pending_.emplace_back(location, std::move(completion));
}

void AdManager::Update(float /*deltaTime*/) {
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& [location, completion] : due) {
        if (completion) {
            completion(succeeds_, succeeds_ ? std::string() : failureMessage_, location, {}, 0);
        }
    }
}

}  // namespace hearts
