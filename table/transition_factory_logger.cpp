/*
 * Moves the timing of a transition between the factory's live settings and JSON files. Save and
 * Load find the entry through EntryOf and leave the file work to SaveTransition and
 * LoadTransition, which know nothing of the factory. A failure is logged or passed over, and the
 * entry then keeps its values.
 */
#include "table/transition_factory_logger.h"

#include <filesystem>

#include "foundation/debug_logger.h"
#include "foundation/json_logger.h"
#include "table/transition_factory.h"

namespace hearts {

// The short name "dealFlip" becomes "transition_dealFlip_.txt".
std::string TransitionFactoryLogger::GetFileName(std::string_view name) {
    return std::string(FileNameBase) + std::string(name) + std::string(FileNameEnding);
}

void TransitionFactoryLogger::SaveTransition(std::string_view name,
                                             const SmoothTransitionSettings& settings) {
    JsonLogger::Write(GetFileName(name), settings, /*indented=*/true, /*typeName=*/false,
                      DataType::PersistentData);
}

std::shared_ptr<SmoothTransitionSettings> TransitionFactoryLogger::LoadTransition(
    std::string_view name) {
    // Having no saved file is normal, so this returns without logging.
    if (JsonLogger::GetLogs(name).empty()) {
        return nullptr;
    }
    try {
        return JsonLogger::Read<SmoothTransitionSettings>(GetFileName(name),
                                                          DataType::PersistentData,
                                                          /*typeName=*/true);
    } catch (const std::filesystem::filesystem_error& e) {
        // Another file's name contains the short name, but this kind's own
        // file is not there.
        DebugLogger::LogError("TransitionFactoryLogger: " + GetFileName(name) +
                              " could not be read: " + e.what());
        return nullptr;
    }
}

// The factory holds its settings as const, but the entries point to objects that can be changed,
// which is what allows retuning here. The lookup is repeated on each call, so settings replaced in
// the factory are picked up.
CardTransitionSettingsScriptableObject* TransitionFactoryLogger::EntryOf(EntryGetter entry) const {
    const auto& settings = transitionFactory_->Settings();
    return settings ? ((*settings).*entry)().get() : nullptr;
}

void TransitionFactoryLogger::Save(std::string_view name, EntryGetter entry) {
    if (CardTransitionSettingsScriptableObject* target = EntryOf(entry)) {
        SaveTransition(name, target->Settings());
    } else {
        DebugLogger::LogError("TransitionFactoryLogger: no transition settings to save");
    }
}

void TransitionFactoryLogger::Load(std::string_view name, EntryGetter entry) {
    CardTransitionSettingsScriptableObject* target = EntryOf(entry);
    if (target == nullptr) {
        DebugLogger::LogError("TransitionFactoryLogger: no transition settings to load into");
        return;
    }
    // An unreadable file (already reported) keeps the tuned timing rather
    // than zeroing it.
    if (auto loaded = LoadTransition(name)) {
        // Replaces the timing as a whole. Transitions made from now on use it; those already made
        // hold copies.
        target->SetSettings(*loaded);
    }
}

}  // namespace hearts
