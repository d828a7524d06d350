// The developer's card-animations screen: a move's timing tuned from the
// controls, saved, reloaded and used by the next move of that kind, the
// skip switch, and the human's card selection mode.
#include <string>
#include <vector>

#include "debug/debug_card_animations_state_view.h"
#include "game/hearts_game.h"
#include "platform/io/storage.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_toggle.h"
#include "table/smooth_transition.h"
#include "table/transition_factory.h"
#include "tests/debug/debug_fixture.h"

namespace hearts::test_support {
namespace {

using Move = DebugCardAnimationsStateView::Move;

// Opens the screen over a running game and gives access to both ends of it: the view's controls
// and the settings records held by the game's transition factory. A test changes one end and looks
// at the other.
class DebugCardAnimationsTest : public DebugMenuTest {
protected:
    void SetUp() override {
        DebugMenuTest::SetUp();
        ASSERT_TRUE(BootTo(Scenes::Game));
        ASSERT_TRUE(OpenMenu());
        ShowScreen(DebugScreen::CardAnimations);
        ASSERT_TRUE(IsShown(DebugScreen::CardAnimations));
    }
    DebugCardAnimationsStateView& View() {
        return *ScreenState<DebugCardAnimationsState>(DebugScreen::CardAnimations)->View();
    }
    static TransitionFactory& Factory() { return *Games().CurrentGame()->GetTransitionFactory(); }
    static CardTransitionSettingsScriptableObject& Deal() {
        return *Factory().Settings()->DealFlip();
    }
    static CardTransitionSettingsScriptableObject& TrickWon() {
        return *Factory().Settings()->TrickWon();
    }
    // A record with every field away from its default.
    static SmoothTransitionSettings Distinct() {
        SmoothTransitionSettings s;
        s.reverseOrder = true;
        s.totalMovementTime = 0.7f;
        s.moveCardDelay = 0.2f;
        s.resetPositionDelay = 0.4f;
        s.positionOffset = glm::vec3(1.0f, 2.0f, 3.0f);
        s.autoUpdatePosition = true;
        s.useAnimation = true;
        s.totalRotationTime = 0.6f;
        s.rotateCardDelay = 0.1f;
        s.animationSpeed = 1.5f;
        AudioClipData clip;
        clip.audioClips = {"card_deal"};
        s.audioClips = {clip};
        s.freezeRotationY = true;
        return s;
    }
};

TEST_F(DebugCardAnimationsTest, EnteringShowsTheDealAndSelectingAMoveWritesNothing) {
    EXPECT_EQ(View().CurrentSettingsValue()->GetText(), "DealFlip");
    // Compares addresses: the screen edits the factory's own record, not a copy.
    EXPECT_EQ(View().CurrentSettings(), &Deal());
    const SmoothTransitionSettings& deal = Deal().Settings();
    // The slider runs from 0.1 to 3.0, so a longer time in the record, say 4.0, would show as 3.0.
    EXPECT_FLOAT_EQ(View().TotalMovementTimeSlider()->Value(),
                    std::clamp(deal.totalMovementTime, 0.1f, 3.0f));
    EXPECT_EQ(View().ReverseOrderToggle()->IsOn(), deal.reverseOrder);

    // Turns a record into text, so one comparison covers its fields together.
    const auto json = [](const CardTransitionSettingsScriptableObject& entry) {
        return JsonLogger::GetJsonString(entry.Settings(), false, false);
    };
    const std::string dealBefore = json(Deal());
    const std::string trickWonBefore = json(TrickWon());
    View().MoveButton(Move::TrickWon)->Click();
    EXPECT_EQ(View().CurrentSettingsValue()->GetText(), "Trick Won");
    // Going there and back fills the controls from each record in turn. If filling them counted as
    // a change, values could be written into either record.
    View().MoveButton(Move::Deal)->Click();
    EXPECT_EQ(json(Deal()), dealBefore);
    EXPECT_EQ(json(TrickWon()), trickWonBefore);
}

TEST_F(DebugCardAnimationsTest, AControlChangeWritesItsFieldsAndKeepsTheRecordsOthers) {
    Deal().SetSettings(Distinct());
    // Selecting the move again loads the new record into the controls. Without it they would still
    // hold the old values, and the next change would write those over the record.
    View().MoveButton(Move::Deal)->Click();
    View().TotalMovementTimeSlider()->SetValue(2.5f);
    View().UseAnimationToggle()->SetIsOn(false);

    SmoothTransitionSettings expected = Distinct();
    expected.totalMovementTime = 2.5f;
    expected.useAnimation = false;
    EXPECT_EQ(JsonLogger::GetJsonString(Deal().Settings(), false, false),
              JsonLogger::GetJsonString(expected, false, false))
        << "sounds, offset, reset delay and frozen axes stay";

    // A value outside a slider's range shows clamped and is written back so.
    SmoothTransitionSettings wide = Distinct();
    wide.animationSpeed = 9.0f;
    Deal().SetSettings(wide);
    View().MoveButton(Move::Deal)->Click();
    EXPECT_FLOAT_EQ(View().AnimationSpeedSlider()->Value(), 3.0f);
    EXPECT_FLOAT_EQ(Deal().Settings().animationSpeed, 9.0f) << "showing writes nothing";
    // A change to one control writes the other controls' values too, so this toggle turns the
    // speed of 9.0 into the 3.0 its slider shows. Distinct has reverseOrder true, which makes
    // setting it to false a real change.
    View().ReverseOrderToggle()->SetIsOn(false);
    EXPECT_FLOAT_EQ(Deal().Settings().animationSpeed, 3.0f);
}

TEST_F(DebugCardAnimationsTest, ATunedDealIsSavedReloadedAndUsedByTheNextDeal) {
    View().MoveButton(Move::Deal)->Click();
    View().LoadButton()->Click();  // no file yet: nothing changes
    const float authored = Deal().Settings().totalMovementTime;
    EXPECT_FLOAT_EQ(View().TotalMovementTimeSlider()->Value(), std::clamp(authored, 0.1f, 3.0f));

    View().TotalMovementTimeSlider()->SetValue(1.25f);
    View().SaveButton()->Click();
    EXPECT_TRUE(platform::FileStore::Exists("transition_dealFlip_.txt"));
    // Moves the record away from the saved 1.25, so that only the file can bring it back.
    View().TotalMovementTimeSlider()->SetValue(2.0f);
    View().LoadButton()->Click();
    EXPECT_FLOAT_EQ(Deal().Settings().totalMovementTime, 1.25f);
    EXPECT_FLOAT_EQ(View().TotalMovementTimeSlider()->Value(), 1.25f);

    auto next = std::dynamic_pointer_cast<SmoothTransition>(Factory().GetDealTransitionFlip());
    ASSERT_NE(next, nullptr);
    EXPECT_FLOAT_EQ(next->Settings().totalMovementTime, 1.25f);

    // Save all and load all keep every kind's fields.
    const std::string before = JsonLogger::GetJsonString(TrickWon().Settings(), false, false);
    // Trick Won is not the selected move at this point, so getting its record back later shows
    // that the save reached beyond the current one.
    View().SaveAllButton()->Click();
    View().MoveButton(Move::TrickWon)->Click();
    View().MoveCardDelaySlider()->SetValue(2.75f);
    View().LoadAllButton()->Click();
    EXPECT_EQ(JsonLogger::GetJsonString(TrickWon().Settings(), false, false), before);
    // The dealFlip file was already there from the single save; the other five come from saving
    // all.
    for (const char* name :
         {"dealFlip", "trick_won", "send_pass", "receive_pass", "local_play", "opponent_play"}) {
        EXPECT_TRUE(platform::FileStore::Exists(std::string("transition_") + name + "_.txt"))
            << name;
    }
}

TEST_F(DebugCardAnimationsTest, TheSkipSwitchAndTheSelectionModeReachTheGame) {
    View().SkipAllAnimationsToggle()->SetIsOn(true);
    EXPECT_TRUE(Factory().SkipTransitions());
    View().SkipAllAnimationsToggle()->SetIsOn(false);
    EXPECT_FALSE(Factory().SkipTransitions());

    std::vector<int> heard;
    // Declared after the list, so it is destroyed first, before the list its handler writes to.
    platform::Subscription listen = DebugCardAnimationsStateView::CardSelectionTypeChangedEvent.Add(
        [&heard](int type) { heard.push_back(type); });
    View().CardSelectionDropdown()->SetValue(1);
    View().CardSelectionDropdown()->SetValue(0);
    // Both changes must arrive once each and in order; an extra call would lengthen the list.
    EXPECT_EQ(heard, (std::vector<int>{1, 0}));
}

}  // namespace
}  // namespace hearts::test_support
