// The save written after each human play, from the texts of the groups that
// did not change, is the same text as the whole record written at once, also
// after the undo power-up took groups back, and it reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/support/game_scenario_fixture.h"

namespace hearts {
namespace {

using scenario::SaveFile;
using SaveFileTextTest = scenario::GameScenarioTest;

// HEARTS_SAVE_SEEDS_DIR keeps some of the saves this test sees, as seeds
// for the save loader's fuzz target.
void KeepAsSeed(const std::string& text, int save) {
    const char* folder = std::getenv("HEARTS_SAVE_SEEDS_DIR");
    if (folder != nullptr && save % 8 == 1) {
        std::ofstream(std::filesystem::path(folder) / ("save_" + std::to_string(save) + ".json"))
            << text;
    }
}

TEST_F(SaveFileTextTest, EverySaveEqualsTheWholeRecordAndOnlyNewGroupsAreSerialised) {
    auto setup = Setup("Normal");
    ASSERT_TRUE(setup);
    manager_->RequestGame(GameRequest(setup));
    std::optional<std::string> last;
    int saves = 0;
    bool undone = false;
    bool checkedAfterUndo = false;
    const bool reached = engine().RunUntil(
        [&]() {
            ActForHuman();
            HeartsGame* game = Game();
            auto text = platform::FileStore::ReadText(SaveFile);
            if (game != nullptr && text && text != last) {
                last = text;
                ++saves;
                KeepAsSeed(*text, saves);
                EXPECT_EQ(*text, JsonLogger::GetJsonString(*game->Model(), false, true))
                    << "save " << saves;
                // Only the groups done since the previous save, and those still
                // running then, are serialised again, not the whole history.
                const std::size_t history = game->Model()->Commands().size();
                if (history > 60) {
                    EXPECT_LT(game->Model()->LastSaveSerialisedGroups() * 2, history)
                        << "save " << saves;
                }
                checkedAfterUndo = checkedAfterUndo || undone;
            }
            // Once, in the second round: back to the previous human turn.
            if (game != nullptr && !undone && game->CurrentRound() == 2 && HumanToPlay() &&
                game->CanUndoToLastUndoPoint()) {
                undone = game->UndoToLastUndoPoint();
            }
            return checkedAfterUndo && saves >= 30;
        },
        40000);
    ASSERT_TRUE(reached);
    const auto saved = HeartsDataModel::Read(SaveFile);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Commands().size(), Game()->GetCommandStack().UndoStack().size());
}

}  // namespace
}  // namespace hearts
