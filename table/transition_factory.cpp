/*
 * Hands out the object that carries a card move, either a smooth one built from a settings entry
 * or a snap. The named getters go through FromEntry, which looks up the entry and adds the skip
 * switch, and then through GetTransition, which makes the choice. Settings must be in place first,
 * through Initialize or SetSettings, or each move snaps with an error logged. Snaps come from one
 * pool shared by all factories.
 */
#include "table/transition_factory.h"

#include "foundation/debug_logger.h"
#include "platform/io/resources.h"
#include "table/smooth_transition.h"

namespace hearts {

void TransitionFactory::Initialize() {
    settings_ = platform::Resources::Load<TransitionSettingsScriptableObject>(SettingsPath);
}

// Created on first use and kept for the rest of the run, so snaps outlive the factory that made
// them.
std::vector<std::shared_ptr<SnapTransition>>& TransitionFactory::SnapPool() {
    static std::vector<std::shared_ptr<SnapTransition>> pool;
    return pool;
}

std::shared_ptr<CardTransition> TransitionFactory::GetSnapTransition() const {
    auto& pool = SnapPool();
    for (const auto& snap : pool) {
        // A count of one means that only the pool still holds the snap. The returned pointer
        // raises it to two, so the next call passes this snap over until its holder lets go.
        if (snap.use_count() == 1) {
            snap->Recycle();
            return snap;
        }
    }
    auto snap = std::make_shared<SnapTransition>();
    // Once the pool is full, a further snap is handed out without being kept and dies with its
    // last holder.
    if (pool.size() < kSnapPoolSize) {
        pool.push_back(snap);
    }
    return snap;
}

// Looks only at its own argument, not at the factory's skip switch, which FromEntry passes in.
std::shared_ptr<CardTransition> TransitionFactory::GetTransition(
    bool skipTransition, const CardTransitionSettingsScriptableObject* settings) const {
    if (skipTransition) {
        return GetSnapTransition();
    }
    if (settings == nullptr) {
        // The game must not stall on missing data: the cards still arrive.
        DebugLogger::LogError("TransitionFactory: no transition settings; the move snaps");
        return GetSnapTransition();
    }
    return std::make_shared<SmoothTransition>(settings->Settings(), settings->Curves(),
                                              settings->RotationCurves());
}

// The entry is borrowed as a raw pointer for this call only. A missing asset and an empty entry
// both arrive as null and end in the logged snap, unless skipping is on, which is checked first.
std::shared_ptr<CardTransition> TransitionFactory::FromEntry(EntryGetter entry) const {
    const CardTransitionSettingsScriptableObject* settings =
        settings_ ? ((*settings_).*entry)().get() : nullptr;
    return GetTransition(skipTransitions_, settings);
}

// The getters differ only in the entry they name. The switch and the settings are read on each
// call, so a change reaches the next transition, not those already handed out.
std::shared_ptr<CardTransition> TransitionFactory::GetDealTransitionFlip() const {
    return FromEntry(&TransitionSettingsScriptableObject::DealFlip);
}
std::shared_ptr<CardTransition> TransitionFactory::GetDealTransitionNoFlip() const {
    return FromEntry(&TransitionSettingsScriptableObject::DealNoFlip);
}
std::shared_ptr<CardTransition> TransitionFactory::GetSendPassTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::SendPass);
}
std::shared_ptr<CardTransition> TransitionFactory::GetReceivePassTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::ReceivePass);
}
std::shared_ptr<CardTransition> TransitionFactory::GetLocalPlayTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::LocalPlay);
}
std::shared_ptr<CardTransition> TransitionFactory::GetOpponentPlayTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::OpponentPlay);
}
std::shared_ptr<CardTransition> TransitionFactory::GetTrickCollectTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::TrickCollect);
}
std::shared_ptr<CardTransition> TransitionFactory::GetTrickWonTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::TrickWon);
}
std::shared_ptr<CardTransition> TransitionFactory::GetGoldenHandMoveInTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::GoldenHandIn);
}
std::shared_ptr<CardTransition> TransitionFactory::GetGoldenHandMoveOutTransition() const {
    return FromEntry(&TransitionSettingsScriptableObject::GoldenHandOut);
}

}  // namespace hearts
