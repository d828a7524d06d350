#pragma once
// A fresh card transition for every kind of card move on the table, timed by
// the authored settings asset, and the global switch that turns every move
// into a snap.
#include <memory>
#include <string_view>
#include <vector>

#include "table/card_transition.h"
#include "table/transition_settings.h"

namespace hearts {

class TransitionFactory {
public:
    static constexpr std::string_view SettingsPath = "Databases/CardTransitions/TransitionSettings";

    // Loads the settings asset; a missing or unreadable one leaves none.
    void Initialize();

    const std::shared_ptr<const TransitionSettingsScriptableObject>& Settings() const {
        return settings_;
    }
    void SetSettings(std::shared_ptr<const TransitionSettingsScriptableObject> settings) {
        settings_ = std::move(settings);
    }
    bool SkipTransitions() const { return skipTransitions_; }
    void SetSkipTransitions(bool skip) { skipTransitions_ = skip; }

    // A snap no one else holds: a new one, or one made before that has
    // ended and been let go (a game makes thousands).
    std::shared_ptr<CardTransition> GetSnapTransition() const;
    // A snap when asked to skip; otherwise a smooth move from copies of the
    // entry's timing and curves. Without an entry the move snaps, logged.
    std::shared_ptr<CardTransition> GetTransition(
        bool skipTransition, const CardTransitionSettingsScriptableObject* settings) const;

    std::shared_ptr<CardTransition> GetDealTransitionFlip() const;
    std::shared_ptr<CardTransition> GetDealTransitionNoFlip() const;
    std::shared_ptr<CardTransition> GetSendPassTransition() const;
    std::shared_ptr<CardTransition> GetReceivePassTransition() const;
    std::shared_ptr<CardTransition> GetLocalPlayTransition() const;
    std::shared_ptr<CardTransition> GetOpponentPlayTransition() const;
    std::shared_ptr<CardTransition> GetTrickCollectTransition() const;
    std::shared_ptr<CardTransition> GetTrickWonTransition() const;
    std::shared_ptr<CardTransition> GetGoldenHandMoveInTransition() const;
    std::shared_ptr<CardTransition> GetGoldenHandMoveOutTransition() const;

private:
    using EntryGetter = const TransitionSettingsScriptableObject::Entry& (
        TransitionSettingsScriptableObject::*)() const;
    std::shared_ptr<CardTransition> FromEntry(EntryGetter entry) const;

    std::shared_ptr<const TransitionSettingsScriptableObject> settings_;
    bool skipTransitions_ = false;
    // Every container keeps its last move until its next step, so a table
    // holds a couple of dozen at most. Shared by every factory: a game makes
    // its own factory, and the AI-only games follow each other by hundreds.
    static constexpr std::size_t kSnapPoolSize = 32;
    static std::vector<std::shared_ptr<SnapTransition>>& SnapPool();
};

}  // namespace hearts
