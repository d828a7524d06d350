// The event system through the real touch path: which element a touch
// reaches, when a press is a click, the pointer-over-UI test, and the
// controls (buttons, toggles, sliders, dropdowns) of a view template.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/random.h"
#include "platform/engine/animator.h"
#include "platform/engine/object_template.h"
#include "platform/input/input.h"
#include "platform/render/texture.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_dropdown.h"
#include "platform/ui/ui_event_system.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_particles.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_text.h"
#include "platform/ui/ui_toggle.h"
#include "tests/support/ui_fixture.h"

using namespace platform;

namespace {

// A view class bound to its template's controls by named references.
class TestUiView : public Component {
public:
    Button* okButton = nullptr;
    Text* title = nullptr;
    Toggle* music = nullptr;
    Slider* speed = nullptr;
    Dropdown* seat = nullptr;
    int shown = 0;

    void OnShown() { ++shown; }
    static void RegisterCues(CueTable<TestUiView>& cues) {
        cues.Add("OnShown", &TestUiView::OnShown);
    }

    void LoadFields(FieldReader& r) override {
        r.Ref("okButton", okButton);
        r.Ref("title", title);
        r.Ref("music", music);
        r.Ref("speed", speed);
        r.Ref("seat", seat);
    }
};

class UiEventTest : public testing_support::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ComponentRegistry::Register<TestUiView>("TestUiView");
        GameObject::Create("EventSystem").AddComponent<EventSystem>();
    }

    Button& MakeButton(Transform& parent, const std::string& name, glm::vec2 center, glm::vec2 size,
                       std::vector<std::string>& clicks) {
        RectTransform& r = MakeRect(parent, name, {0, 0}, {0, 0}, {0.5f, 0.5f}, center, size);
        r.GetGameObject().AddComponent<Image>();
        auto& b = r.GetGameObject().AddComponent<Button>();
        subscriptions_ += b.AddClickListener([&clicks, name] { clicks.push_back(name); });
        return b;
    }

    TestUiView& LoadView() {
        GameObject* g = Instantiate("ui/TestView");
        EXPECT_NE(g, nullptr);
        engine().Step();
        return *g->GetComponent<TestUiView>();
    }

    SubscriptionSet subscriptions_;
};

TEST_F(UiEventTest, TheTopmostElementTakesTheTouch) {
    std::vector<std::string> clicks;
    Canvas& low = MakeCanvas(0, 0.0f, "low");
    MakeButton(low.GetTransform(), "back", {100, 100}, {100, 100}, clicks);
    MakeButton(low.GetTransform(), "front", {120, 120}, {100, 100}, clicks);
    Canvas& high = MakeCanvas(2, 0.0f, "high");
    MakeButton(high.GetTransform(), "overlay", {300, 300}, {100, 100}, clicks);
    // Sort order beats creation order: the low canvas was made first but a
    // later low canvas still goes under the high one.
    Canvas& later = MakeCanvas(1, 0.0f, "later");
    MakeButton(later.GetTransform(), "under", {300, 300}, {100, 100}, clicks);

    Tap({60, 60});    // only the back one is there
    Tap({110, 110});  // both: the later sibling is on top
    Tap({300, 300});  // both canvases: the higher sort order is on top
    EXPECT_EQ(clicks, (std::vector<std::string>{"back", "front", "overlay"}));

    // Moving the back one last puts it on top.
    low.GetTransform().GetChild(0)->SetAsLastSibling();
    Tap({110, 110});
    EXPECT_EQ(clicks.back(), "back");
}

TEST_F(UiEventTest, AClickNeedsPressAndReleaseOverTheSameButton) {
    std::vector<std::string> clicks;
    Canvas& canvas = MakeCanvas();
    Button& a = MakeButton(canvas.GetTransform(), "a", {100, 100}, {100, 100}, clicks);
    MakeButton(canvas.GetTransform(), "b", {300, 100}, {100, 100}, clicks);

    Drag({100, 100}, {300, 100});  // out of a into b
    Drag({300, 300}, {100, 100});  // from nothing into a
    EXPECT_TRUE(clicks.empty());
    Drag({90, 90}, {130, 120});  // moved, but released over a again
    EXPECT_EQ(clicks, std::vector<std::string>{"a"});

    // Pressed, the button's graphic is tinted; released, it is not.
    auto* image = a.GetGameObject().GetComponent<Image>();
    Input::PointerDown({100, 100});
    engine().Step();
    EXPECT_TRUE(a.IsPressed());
    EXPECT_EQ(image->Tint(), a.PressedColor());
    EXPECT_EQ(image->Color(), glm::vec4(1.0f));  // the authored colour stays
    Input::PointerCancel();
    engine().Step();
    EXPECT_FALSE(a.IsPressed());
    EXPECT_EQ(image->Tint(), a.NormalColor());
    EXPECT_EQ(clicks.size(), 1u);  // a cancelled touch never clicks
}

TEST_F(UiEventTest, ANonInteractableButtonIgnoresTouchesAndBlocksWhatIsUnder) {
    std::vector<std::string> clicks;
    Canvas& canvas = MakeCanvas();
    Button& parent = MakeButton(canvas.GetTransform(), "parent", {200, 200}, {300, 300}, clicks);
    Button& child = MakeButton(parent.GetTransform(), "child", {150, 150}, {100, 100}, clicks);
    child.SetInteractable(false);
    EXPECT_EQ(child.GetGameObject().GetComponent<Image>()->Tint(), child.DisabledColor());

    Tap({200, 200});  // on the disabled child: nobody
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(Input::IsPointerOverUI({200, 200}));
    child.Click();  // a disabled button does not click from code either
    EXPECT_TRUE(clicks.empty());
    Tap({80, 80});  // on the parent only
    EXPECT_EQ(clicks, std::vector<std::string>{"parent"});

    child.SetInteractable(true);
    Tap({200, 200});
    EXPECT_EQ(clicks.back(), "child");
    // An inactive button is not there at all.
    child.GetGameObject().SetActive(false);
    Tap({200, 200});
    EXPECT_EQ(clicks.back(), "parent");
}

TEST_F(UiEventTest, PointerOverUiIsTrueOverTargetsAndFalseElsewhere) {
    std::vector<std::string> clicks;
    Canvas& canvas = MakeCanvas();
    MakeButton(canvas.GetTransform(), "button", {100, 100}, {100, 100}, clicks);
    RectTransform& label =
        MakeRect(canvas.GetTransform(), "label", {0, 0}, {0, 0}, {0, 0}, {400, 400}, {200, 50});
    label.GetGameObject().AddComponent<Text>().SetRaycastTarget(false);

    EXPECT_TRUE(Input::IsPointerOverUI({100, 100}));
    EXPECT_FALSE(Input::IsPointerOverUI({300, 300}));
    EXPECT_FALSE(Input::IsPointerOverUI({450, 420}));  // a text that takes no touches

    // A touch that begins on the button is over the UI for the game too.
    Input::PointerDown({100, 100});
    engine().Step();
    ASSERT_TRUE(Input::GetTouch().has_value());
    EXPECT_TRUE(Input::IsPointerOverUI(Input::GetTouch()->position));
    Input::PointerUp({100, 100});
    engine().Step();

    // Without an event system nothing answers.
    GameObject::Destroy(GameObject::Find("EventSystem"));
    engine().Step();
    EXPECT_EQ(EventSystem::Current(), nullptr);
    EXPECT_FALSE(Input::IsPointerOverUI({100, 100}));
}

TEST_F(UiEventTest, WithTwoEventSystemsTheNewestRoutesEachTouchOnce) {
    std::vector<std::string> clicks;
    Canvas& canvas = MakeCanvas();
    MakeButton(canvas.GetTransform(), "button", {100, 100}, {100, 100}, clicks);
    auto& second = GameObject::Create("Second").AddComponent<EventSystem>();
    EXPECT_EQ(EventSystem::Current(), &second);
    Tap({100, 100});
    EXPECT_EQ(clicks.size(), 1u);
    // When it goes, the first one answers again.
    GameObject::Destroy(&second.GetGameObject());
    engine().Step();
    EXPECT_NE(EventSystem::Current(), nullptr);
    EXPECT_TRUE(Input::IsPointerOverUI({100, 100}));
    Tap({100, 100});
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UiEventTest, AViewTemplateBindsItsControls) {
    TestUiView& view = LoadView();
    ASSERT_NE(view.okButton, nullptr);
    ASSERT_NE(view.title, nullptr);
    ASSERT_NE(view.music, nullptr);
    ASSERT_NE(view.speed, nullptr);
    ASSERT_NE(view.seat, nullptr);
    EXPECT_EQ(view.title->GetText(), "BLOCK <color=yellow>3</color> PTS");
    EXPECT_EQ(view.title->Alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(view.okButton->TargetGraphic()->Color(), glm::vec4(0.2f, 0.6f, 0.2f, 1));
    EXPECT_EQ(view.seat->CaptionText()->GetText(), "0");
    EXPECT_EQ(view.seat->Options().size(), 4u);
    EXPECT_FALSE(view.seat->Template()->GetGameObject().ActiveSelf());

    int clicks = 0;
    auto sub = view.okButton->AddClickListener([&] { ++clicks; });
    Tap({360, 440});
    EXPECT_EQ(clicks, 1);
    sub.Reset();  // a removed listener hears nothing
    Tap({360, 440});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventTest, AnAnimatorClipFadesAndMovesTheViewAndCallsItsCue) {
    TestUiView& view = LoadView();
    auto* animator = view.GetGameObject().GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    animator->SetTrigger("show");
    engine().RunFrames(6);
    const float alpha = view.title->Alpha();
    EXPECT_GT(alpha, 0.1f);
    EXPECT_LT(alpha, 0.9f);
    const float y = RectTransform::Of(view.okButton->GetGameObject()).AnchoredPosition().y;
    EXPECT_GT(y, -600.0f);
    EXPECT_LT(y, -200.0f);
    EXPECT_EQ(view.shown, 0);
    engine().RunFrames(6);
    EXPECT_EQ(view.shown, 1);
    EXPECT_NEAR(view.title->Alpha(), 1.0f, 1e-4f);
    // Where the clip left it, the button takes touches.
    int clicks = 0;
    auto sub = view.okButton->AddClickListener([&] { ++clicks; });
    Tap({360, 440});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiEventTest, AToggleFlipsOnClickAndShowsItsGraphic) {
    TestUiView& view = LoadView();
    Toggle& toggle = *view.music;
    std::vector<bool> heard;
    auto sub = toggle.OnValueChanged().Add([&](bool on) { heard.push_back(on); });
    ASSERT_TRUE(toggle.IsOn());
    EXPECT_TRUE(toggle.GetGraphic()->Enabled());

    Tap({360, 640});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(toggle.GetGraphic()->Enabled());
    Tap({370, 650});  // on the check mark area: it takes no touches, the toggle does
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));

    toggle.SetIsOnWithoutNotify(false);
    toggle.SetIsOn(false);  // no change, no call
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_FALSE(toggle.GetGraphic()->Enabled());
}

TEST_F(UiEventTest, ASliderFollowsPressAndDragAlongItsTrack) {
    TestUiView& view = LoadView();
    Slider& slider = *view.speed;
    EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
    EXPECT_NEAR(slider.FillRect()->AnchorMax().x, 0.9f / 2.9f, 1e-5f);
    std::vector<float> heard;
    auto sub = slider.OnValueChanged().Add([&](float v) { heard.push_back(v); });

    // The track runs from x 160 to 560.
    Input::PointerDown({160, 840});
    engine().Step();
    EXPECT_NEAR(slider.Value(), 0.1f, 1e-5f);
    Input::PointerMove({460, 900});  // off the track vertically still drags
    engine().Step();
    EXPECT_NEAR(slider.Value(), 0.1f + 2.9f * 0.75f, 1e-4f);
    EXPECT_NEAR(slider.FillRect()->AnchorMax().x, 0.75f, 1e-4f);
    Input::PointerMove({900, 840});  // past the end: the maximum
    engine().Step();
    EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
    Input::PointerUp({900, 840});
    engine().Step();
    EXPECT_EQ(heard.size(), 3u);

    // Values from code are clamped, and rounded with whole numbers.
    slider.SetValue(-5.0f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.1f);
    slider.SetMinValue(0.0f);
    slider.SetMaxValue(10.0f);
    slider.SetWholeNumbers(true);
    slider.SetValue(4.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 5.0f);
}

TEST_F(UiEventTest, ADropdownOpensItsListAndChoosesAnOption) {
    TestUiView& view = LoadView();
    Dropdown& dropdown = *view.seat;
    std::vector<int> heard;
    auto sub = dropdown.OnValueChanged().Add([&](int v) { heard.push_back(v); });

    Tap({360, 1040});
    ASSERT_TRUE(dropdown.IsExpanded());
    const auto items = dropdown.ListItems();
    ASSERT_EQ(items.size(), 4u);
    // The list takes the template's place, one row per option from the top.
    EXPECT_NEAR(items[2]->ScreenRect().max.y, 1010.0f - 100.0f, 0.5f);
    EXPECT_NEAR(items[2]->ScreenRect().min.x, 210.0f, 0.5f);

    Tap(items[2]->ScreenRect().Center());
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(dropdown.CaptionText()->GetText(), "2");
    EXPECT_EQ(heard, std::vector<int>{2});

    // A click beside the open list closes it and changes nothing, and does
    // not reach the slider under it.
    const float before = view.speed->Value();
    Tap({360, 1040});
    ASSERT_TRUE(dropdown.IsExpanded());
    Tap({600, 840});
    EXPECT_FALSE(dropdown.IsExpanded());
    EXPECT_EQ(dropdown.Value(), 2);
    EXPECT_EQ(view.speed->Value(), before);

    // Options rebuilt from code, as the debug screens do.
    dropdown.ClearOptions();
    EXPECT_EQ(dropdown.CaptionText()->GetText(), "");
    dropdown.AddOptions({"Rarity_01", "Rarity_02"});
    dropdown.SetValue(7);
    EXPECT_EQ(dropdown.Value(), 1);
    EXPECT_EQ(dropdown.CaptionText()->GetText(), "Rarity_02");
    dropdown.SetInteractable(false);
    Tap({360, 1040});
    EXPECT_FALSE(dropdown.IsExpanded());
}

TEST_F(UiEventTest, SpriteSwapShowsThePressedSpriteAndRestoresTheCurrentOne) {
    auto sprite = [](std::uint8_t shade) {
        return Sprite::FromTexture(
            std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{shade, shade, shade, 255}));
    };
    const auto on = sprite(200);
    const auto off = sprite(50);
    const auto pressed = sprite(120);
    std::vector<std::string> clicks;
    Canvas& canvas = MakeCanvas();
    Button& button = MakeButton(canvas.GetTransform(), "sfx", {100, 100}, {100, 100}, clicks);
    auto* image = button.GetGameObject().GetComponent<Image>();
    image->SetSprite(on);
    button.SetTransition(Selectable::Transition::SpriteSwap);
    button.SetPressedSprite(pressed);

    Input::PointerDown({100, 100});
    engine().Step();
    EXPECT_EQ(image->GetSprite(), pressed);
    Input::PointerUp({100, 100});
    engine().Step();
    EXPECT_EQ(image->GetSprite(), on);

    // The view changes the picture (sound off); a later press comes back to it.
    image->SetSprite(off);
    Tap({100, 100});
    EXPECT_EQ(image->GetSprite(), off);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(UiEventTest, ParticlesBurstLoopAndExpire) {
    Canvas& canvas = MakeCanvas();
    RectTransform& r = MakeRect(canvas.GetTransform(), "sparks", {0.5f, 0.5f}, {0.5f, 0.5f},
                                {0.5f, 0.5f}, {0, 0}, {10, 10});
    auto& sparks = r.GetGameObject().AddComponent<UiParticleSystem>();
    EXPECT_FALSE(sparks.RaycastTarget());
    EXPECT_EQ(sparks.ParticleCount(), 10);  // the burst of playOnAwake

    sparks.Stop(true);
    sparks.burstCount = 5;
    sparks.rateOverTime = 10.0f;
    sparks.lifetime = {0.5f, 0.5f};
    sparks.duration = 1.0f;
    sparks.loop = true;
    sparks.Play();
    EXPECT_EQ(sparks.ParticleCount(), 5);
    sparks.Simulate(0.25f);  // 2.5 emitted by rate: 2 now
    EXPECT_EQ(sparks.ParticleCount(), 7);
    sparks.Simulate(0.3f);  // the burst has lived 0.55 s and is gone; 3 more by rate
    EXPECT_EQ(sparks.ParticleCount(), 5);
    sparks.Simulate(0.5f);  // a new cycle: its burst
    EXPECT_TRUE(sparks.IsPlaying());
    EXPECT_GE(sparks.ParticleCount(), 5);
    sparks.Stop();
    sparks.Simulate(0.6f);
    EXPECT_FALSE(sparks.IsAlive());

    // The same seed flies the same way.
    auto flight = [&]() {
        Random::InitState(7);
        sparks.Clear();
        sparks.Emit(3);
        sparks.Simulate(0.1f);
        return sparks.Particles()[2].position;
    };
    EXPECT_EQ(flight(), flight());
}

}  // namespace
