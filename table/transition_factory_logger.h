/*
 * Offers one save and one load call per tunable move, each a pairing of a short file name with the
 * getter of a settings entry. Save and Load do the shared work on whatever settings the factory
 * holds at that moment. DealNoFlip, TrickCollect and the two golden hand entries have no calls
 * here.
 */
#pragma once
// Developer tuning of the card moves on a device: saves six kinds of move's
// timing to files in the persistent-data folder and loads them back into the
// factory's settings, for the rest of the run. The curves stay as authored.
#include <string>
#include <string_view>

#include "table/transition_settings.h"

namespace hearts {

// A forward declaration is enough, as this header only keeps a pointer; the source file includes
// the full class.
class TransitionFactory;

class TransitionFactoryLogger {
public:
    // The base and the ending enclose the short name to form the file name.
    static constexpr std::string_view FileNameBase = "transition_";
    static constexpr std::string_view FileNameEnding = "_.txt";
    // These names are part of the file names on disk: after a change to one, files saved under the
    // old name are no longer found.
    static constexpr std::string_view DealName = "dealFlip";
    static constexpr std::string_view SendPassName = "send_pass";
    static constexpr std::string_view ReceivePassName = "receive_pass";
    static constexpr std::string_view LocalPlayName = "local_play";
    static constexpr std::string_view OpponentPlayName = "opponent_play";
    static constexpr std::string_view TrickWonName = "trick_won";

    // The factory is not owned and has to outlive this object.
    explicit TransitionFactoryLogger(TransitionFactory& transitionFactory)
        : transitionFactory_(&transitionFactory) {}

    // Both calls of a pair must use the same name and the same getter, or one move's timing would
    // be loaded into another's entry.
    void SaveDealTransition() { Save(DealName, &TransitionSettingsScriptableObject::DealFlip); }
    void LoadDealTransition() { Load(DealName, &TransitionSettingsScriptableObject::DealFlip); }
    void SaveSendPassTransition() {
        Save(SendPassName, &TransitionSettingsScriptableObject::SendPass);
    }
    void LoadSendPassTransition() {
        Load(SendPassName, &TransitionSettingsScriptableObject::SendPass);
    }
    void SaveReceivePassTransition() {
        Save(ReceivePassName, &TransitionSettingsScriptableObject::ReceivePass);
    }
    void LoadReceivePassTransition() {
        Load(ReceivePassName, &TransitionSettingsScriptableObject::ReceivePass);
    }
    void SaveLocalPlayTransition() {
        Save(LocalPlayName, &TransitionSettingsScriptableObject::LocalPlay);
    }
    void LoadLocalPlayTransition() {
        Load(LocalPlayName, &TransitionSettingsScriptableObject::LocalPlay);
    }
    void SaveOpponentPlayTransition() {
        Save(OpponentPlayName, &TransitionSettingsScriptableObject::OpponentPlay);
    }
    void LoadOpponentPlayTransition() {
        Load(OpponentPlayName, &TransitionSettingsScriptableObject::OpponentPlay);
    }
    void SaveTrickWonTransition() {
        Save(TrickWonName, &TransitionSettingsScriptableObject::TrickWon);
    }
    void LoadTrickWonTransition() {
        Load(TrickWonName, &TransitionSettingsScriptableObject::TrickWon);
    }

    static std::string GetFileName(std::string_view name);
    // Takes the short name, as LoadTransition does; GetFileName is applied inside.
    static void SaveTransition(std::string_view name, const SmoothTransitionSettings& settings);
    // Null when no file of that name is listed, or it cannot be read.
    static std::shared_ptr<SmoothTransitionSettings> LoadTransition(std::string_view name);

private:
    using EntryGetter = const TransitionSettingsScriptableObject::Entry& (
        TransitionSettingsScriptableObject::*)() const;
    // Null when the factory has no settings or the entry is empty. The pointer is borrowed from
    // the settings.
    CardTransitionSettingsScriptableObject* EntryOf(EntryGetter entry) const;
    void Save(std::string_view name, EntryGetter entry);
    void Load(std::string_view name, EntryGetter entry);

    TransitionFactory* transitionFactory_;
};

}  // namespace hearts
