/*
 * Declares the three layers that show the souvenir choice. A SouvenirUnlockButtonView draws one
 * option and reports its clicks through a single callback. SouvenirUnlockStateView owns the flow
 * and links it to the button views, the animation cues, the currency display and the points bar.
 * SouvenirUnlockState loads that view and repeats its close event. Options go down from the flow
 * to the buttons as pointers, while clicks come up as an index into the flow's choices.
 */
#pragma once
// The souvenir choice screen of the table: one button view per offered
// souvenir, an arrow at the slot it will stand in, the payment, and the
// souvenir's unlock in the location scene before the round goes on.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/audio_records.h"
#include "foundation/game_object_state.h"
#include "meta/souvenir_unlock.h"
#include "platform/core/event.h"
#include "platform/engine/object_template.h"

namespace platform {
class Animator;
class Button;
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace hearts {

class SouvenirOption;
class SouvenirPointsBar;

class SouvenirUnlockButtonView : public platform::Component {
public:
    static constexpr const char* invalidPaymentOptionError =
        "Invalid payment option for souvenir choice button: ";

    // Called with the option on a click while armed; none while disarmed.
    std::function<void(const SouvenirOption&)> SouvenirSelectedEvent;

    void Initialize();
    void Uninitialize();
    // Can be called again to reuse the view for another option. The option must outlive its
    // display, as only a pointer to it is kept.
    void SetSouvenir(const SouvenirOption& option, PaymentOption payment, bool isDarkened,
                     bool isOnSale, int origPrice);
    // Shared handler of the three pay buttons; does nothing while darkened, without a receiver or
    // before SetSouvenir.
    void OnSouvenirSelected();

    PaymentOption ActivePaymentOption() const { return activePaymentOption_; }
    bool IsDarkened() const { return isDarkened_; }
    // The one pay button shown.
    platform::Button* ShownButton() const;
    platform::Text* PremiumPriceText() const { return premiumPriceText_; }
    std::vector<std::string> MissingReferences() const;
    void LoadFields(platform::FieldReader& reader) override;

private:
    platform::Image* souvenirPreview_ = nullptr;
    platform::Button* freeButton_ = nullptr;
    platform::Button* adButton_ = nullptr;
    platform::Button* premiumButton_ = nullptr;
    // Shown for an amount above 0, with premiumPriceFree_ taking its place at exactly 0.
    platform::GameObject* premiumPriceDiamonds_ = nullptr;
    platform::Text* premiumPriceText_ = nullptr;
    platform::GameObject* premiumPriceFree_ = nullptr;
    platform::GameObject* saleOrigPriceObject_ = nullptr;
    platform::Text* saleOrigPriceText_ = nullptr;
    platform::GameObject* saleImage_ = nullptr;
    platform::GameObject* foregroundDarken_ = nullptr;
    // Not owned; null until the first SetSouvenir.
    const SouvenirOption* souvenir_ = nullptr;
    PaymentOption activePaymentOption_ = PaymentOption::Free;
    bool isDarkened_ = false;
    // Click listeners of the buttons, held from Initialize to Uninitialize.
    platform::SubscriptionSet clicks_;
};

class SouvenirUnlockStateView : public UIView {
public:
    static constexpr const char* introAnimationName = "Intro";
    static constexpr const char* outtroAnimationName = "Outtro";
    // Price key and balance code of the hard currency; has the same value as the flow's currencyID
    // and must stay equal to it.
    static constexpr const char* currencyID = "HC";

    // Raised when the intro has ended.
    static platform::Event<>& OnSouvenirUnlockScreenOpen();
    // Raised at most once per entry: directly when the flow closes, or on the next update if it
    // closed during OnEnter.
    platform::Event<> OnCloseSouvenirUnlock;

    void Initialize() override;
    void OnEnter() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnUpdate(float deltaTime) override;
    void OnExit() override;
    void Uninitialize() override;

    void SetPlayerDiamonds(int amount);
    // Shows the total if the code is the hard currency; the change is not used.
    void OnCurrencyChanged(const std::string& code, int change, int total);

    // Animation cues.
    void OnIntroEnded();
    void OnOuttroEnded();
    void PlaySouvenirPointsBarIntro();
    void PlaySouvenirPointsBarOutro();
    void OnAnimationPlaySouvenirParticleWooshAudio();
    void OnAnimationPlaySouvenirFreeRevealAudio();
    void OnAnimationPlaySouvenirRewardedVideoRevealAudio();
    void OnAnimationPlaySouvenirPremiumRevealAudio();
    static void RegisterCues(platform::CueTable<SouvenirUnlockStateView>& table);

    // Null until Initialize has run, and replaced by each further Initialize.
    const SouvenirUnlockFlow* Flow() const { return flow_.get(); }
    const std::vector<SouvenirUnlockButtonView*>& SouvenirChoices() const {
        return souvenirChoices_;
    }
    platform::GameObject* SouvenirSlotArrow() const { return souvenirSlotArrow_; }
    platform::Text* HardCurrencyText() const { return hardCurrencyText_; }
    SouvenirPointsBar* PointsBar() const { return gameSouvenirPointsBarUI_; }
    std::vector<std::string> MissingReferences() const override;
    // The two cues that the sequence waits for: without the first the choices never take clicks,
    // and without the second a granted souvenir is not unlocked in the scene.
    std::vector<std::string> EndCues() const override { return {"OnIntroEnded", "OnOuttroEnded"}; }
    void LoadFields(platform::FieldReader& reader) override;

private:
    void SetupSouvenirChoices();
    void PositionSouvenirArrow();
    // Sets or clears the callback of each view; whether a click counts is still up to the flow.
    void SetButtonListeners(bool armed);
    void PlayAnimation(const char* state);
    void OnPlayOuttro();
    void OnFlowClosed();

    platform::Text* hardCurrencyText_ = nullptr;
    platform::GameObject* hardCurrencyButton_ = nullptr;
    // Not owned; position i belongs to choice i, and the length sets how many options are offered.
    std::vector<SouvenirUnlockButtonView*> souvenirChoices_;
    platform::GameObject* souvenirSlotArrow_ = nullptr;
    SouvenirPointsBar* gameSouvenirPointsBarUI_ = nullptr;
    platform::Animator* unlockStateAnimator_ = nullptr;
    AudioClipData souvenirButtonClickedAudio_;
    AudioClipData souvenirParticleWooshAudio_;
    AudioClipData souvenirFreeRevealAudio_;
    AudioClipData souvenirRewardedVideoRevealAudio_;
    AudioClipData souvenirPremiumRevealAudio_;

    std::unique_ptr<SouvenirUnlockFlow> flow_;
    // True only during OnEnter, to tell a closing at entry from a later one.
    bool entering_ = false;
    // A closing noted during OnEnter that OnUpdate still has to raise; OnExit discards it.
    bool closePending_ = false;
    // Declared after flow_ and so destroyed before it, as these subscriptions belong to the flow's
    // events.
    platform::SubscriptionSet flowEvents_;
    platform::Subscription currency_;
};

// Adapter between the state machine and the view: it names the prefab to create and offers the
// close event at state level.
class SouvenirUnlockState : public UIGameObjectState {
public:
    platform::Event<> OnCloseSouvenirUnlock;

    ePrefabTypes FactoryObjectType() const override {
        return ePrefabTypes::SouvenirUnlockStateView;
    }
    void LoadCanvasView(bool loadChildren) override;
    SouvenirUnlockStateView* View() const { return souvenirUnlockStateView_; }

private:
    SouvenirUnlockStateView* souvenirUnlockStateView_ = nullptr;
    // Link to the view's close event, renewed each time the load callback runs.
    platform::Subscription closing_;
};

}  // namespace hearts
