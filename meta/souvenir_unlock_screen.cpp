/*
 * Puts the souvenir choice on screen and turns clicks and animation cues into calls on a
 * SouvenirUnlockFlow, which holds the rules. Initialize must come first, since it creates the flow
 * that the other steps use without a check. OnEnter then fills the button views from the flow's
 * choices and plays the intro, whose end cue arms the flow and connects the clicks. A grant comes
 * back as OnPlayOuttro, the outro's end cue hands control to the flow again, and the flow's
 * closing is passed on through OnCloseSouvenirUnlock to the state and its listeners.
 */
#include "meta/souvenir_unlock_screen.h"

#include "backend/backend_manager.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_progression.h"
#include "foundation/audio_manager.h"
#include "meta/locations.h"
#include "meta/souvenir_points_bar.h"
#include "meta/view_helpers.h"
#include "platform/engine/animator.h"
#include "platform/engine/game_object.h"
#include "platform/engine/transform.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_text.h"

namespace hearts {

using view_helpers::Play;
using view_helpers::SetActive;
using view_helpers::SetText;

namespace {

// Joins the overload set of the imported helper, so that buttons can be switched by pointer like
// the other parts; a null button is skipped.
void SetActive(platform::Button* button, bool active) {
    if (button != nullptr) {
        button->GetGameObject().SetActive(active);
    }
}

}  // namespace

// ---- one choice ----

void SouvenirUnlockButtonView::LoadFields(platform::FieldReader& reader) {
    // The strings are the keys under which the references are stored, so renaming one here also
    // needs the stored data to change.
    reader.Ref("souvenirPreview", souvenirPreview_);
    reader.Ref("freeButton", freeButton_);
    reader.Ref("adButton", adButton_);
    reader.Ref("premiumButton", premiumButton_);
    reader.Ref("premiumPriceDiamonds", premiumPriceDiamonds_);
    reader.Ref("premiumPriceText", premiumPriceText_);
    reader.Ref("premiumPriceFree", premiumPriceFree_);
    reader.Ref("saleOrigPriceObject", saleOrigPriceObject_);
    reader.Ref("saleOrigPriceText", saleOrigPriceText_);
    reader.Ref("saleImage", saleImage_);
    reader.Ref("foregroundDarken", foregroundDarken_);
}

std::vector<std::string> SouvenirUnlockButtonView::MissingReferences() const {
    std::vector<std::string> missing;
    // Takes any pointer type as const void*, since only null or not null matters.
    const auto need = [&missing](const void* ref, const char* name) {
        if (ref == nullptr) {
            missing.emplace_back(name);
        }
    };
    need(freeButton_, "freeButton");
    need(adButton_, "adButton");
    need(premiumButton_, "premiumButton");
    need(premiumPriceDiamonds_, "premiumPriceDiamonds");
    need(premiumPriceText_, "premiumPriceText");
    need(premiumPriceFree_, "premiumPriceFree");
    need(saleOrigPriceObject_, "saleOrigPriceObject");
    need(saleOrigPriceText_, "saleOrigPriceText");
    need(saleImage_, "saleImage");
    need(foregroundDarken_, "foregroundDarken");
    return missing;
}

void SouvenirUnlockButtonView::Initialize() {
    // Dropping the old listeners first keeps a repeated Initialize from reporting one click twice.
    clicks_.Clear();
    // All three buttons share one handler: SetSouvenir shows just one of them, and the payment is
    // already known from the option.
    for (platform::Button* button : {freeButton_, adButton_, premiumButton_}) {
        if (button != nullptr) {
            clicks_ += button->AddClickListener([this]() { OnSouvenirSelected(); });
        }
    }
}

void SouvenirUnlockButtonView::Uninitialize() {
    clicks_.Clear();
    // The callback set by the screen captures that screen, so it must not stay behind after the
    // teardown.
    SouvenirSelectedEvent = nullptr;
}

void SouvenirUnlockButtonView::SetSouvenir(const SouvenirOption& option, PaymentOption payment,
                                           bool isDarkened, bool isOnSale, int origPrice) {
    // Only the address is kept. It points into the flow's option list, so it holds until the flow
    // is next entered and fetches new options.
    souvenir_ = &option;
    activePaymentOption_ = payment;
    isDarkened_ = isDarkened;
    if (souvenirPreview_ != nullptr) {
        auto* locations = LocationsManager::Instance();
        const SouvenirData* data =
            locations != nullptr ? locations->GetSouvenirDataInCurrentLocation(option.SouvenirId)
                                 : nullptr;
        // A souvenir the client does not have gets no picture.
        souvenirPreview_->SetSprite(data != nullptr && !data->SouvenirSprite.empty()
                                        ? platform::Sprite::Load(data->SouvenirSprite)
                                        : nullptr);
        souvenirPreview_->GetGameObject().SetActive(data != nullptr);
    }
    SetActive(foregroundDarken_, isDarkened);
    const auto amount = option.Price.second;
    // Exactly one of the three pay buttons ends up active, chosen by payment and not by the price.
    SetActive(freeButton_, payment == PaymentOption::Free);
    SetActive(adButton_, payment == PaymentOption::Ads);
    SetActive(premiumButton_, payment == PaymentOption::Premium);
    // The price labels follow the amount alone. A tutorial offer priced {"HC", 0} is Premium, so
    // it shows the premium button with the free label, no diamonds and an empty price text; at
    // {"HC", 20} it shows the diamonds and "20" instead.
    SetActive(premiumPriceFree_, amount == 0);
    SetActive(premiumPriceDiamonds_, amount > 0);
    SetText(premiumPriceText_, amount > 0 ? std::to_string(amount) : std::string());
    SetActive(saleImage_, isOnSale);
    SetActive(saleOrigPriceObject_, isOnSale);
    // Written outside a sale too: origPrice is then 0 and the text becomes "0", while
    // saleOrigPriceObject_ is switched off.
    SetText(saleOrigPriceText_, std::to_string(origPrice));
}

// Follows the stored payment, not the active flags of the buttons. It gives freeButton_ before the
// first SetSouvenir, as Free is the initial value, and null if the matching button was not set.
platform::Button* SouvenirUnlockButtonView::ShownButton() const {
    switch (activePaymentOption_) {
        case PaymentOption::Ads:
            return adButton_;
        case PaymentOption::Premium:
            return premiumButton_;
        case PaymentOption::Free:
            break;
    }
    return freeButton_;
}

void SouvenirUnlockButtonView::OnSouvenirSelected() {
    // An empty std::function throws when called, so the disarmed state has to be checked here. A
    // darkened choice stops here as well, before the screen can play its click sound.
    if (isDarkened_ || !SouvenirSelectedEvent || souvenir_ == nullptr) {
        return;
    }
    SouvenirSelectedEvent(*souvenir_);
}

// ---- the screen ----

platform::Event<>& SouvenirUnlockStateView::OnSouvenirUnlockScreenOpen() {
    // A function-local static is created on first use and shared by all views, so a listener can
    // subscribe before a screen exists and stays subscribed across screens.
    static platform::Event<> event;
    return event;
}

void SouvenirUnlockStateView::LoadFields(platform::FieldReader& reader) {
    reader.Ref("hardCurrencyText", hardCurrencyText_);
    reader.Ref("hardCurrencyButton", hardCurrencyButton_);
    // The order of this list is the order of the choices: entry i shows choice i of the flow.
    reader.Refs("souvenirChoices", souvenirChoices_);
    reader.Ref("souvenirSlotArrow", souvenirSlotArrow_);
    reader.Ref("gameSouvenirPointsBarUI", gameSouvenirPointsBarUI_);
    reader.Ref("unlockStateAnimator", unlockStateAnimator_);
    reader.Field("souvenirButtonClickedAudio", souvenirButtonClickedAudio_);
    reader.Field("souvenirParticleWooshAudio", souvenirParticleWooshAudio_);
    reader.Field("souvenirFreeRevealAudio", souvenirFreeRevealAudio_);
    reader.Field("souvenirRewardedVideoRevealAudio", souvenirRewardedVideoRevealAudio_);
    reader.Field("souvenirPremiumRevealAudio", souvenirPremiumRevealAudio_);
}

std::vector<std::string> SouvenirUnlockStateView::MissingReferences() const {
    std::vector<std::string> missing;
    const auto need = [&missing](const void* ref, const std::string& name) {
        if (ref == nullptr) {
            missing.push_back(name);
        }
    };
    need(hardCurrencyText_, "hardCurrencyText");
    need(hardCurrencyButton_, "hardCurrencyButton");
    need(souvenirSlotArrow_, "souvenirSlotArrow");
    need(gameSouvenirPointsBarUI_, "gameSouvenirPointsBarUI");
    need(unlockStateAnimator_, "unlockStateAnimator");
    if (souvenirChoices_.empty()) {
        missing.emplace_back("souvenirChoices");
    }
    // Faults inside a part are reported with their path, for example "souvenirChoices[1].adButton"
    // for the second view. A null entry is reported by its index alone, as it has no parts to ask.
    for (std::size_t i = 0; i < souvenirChoices_.size(); ++i) {
        const std::string name = "souvenirChoices[" + std::to_string(i) + "]";
        need(souvenirChoices_[i], name);
        if (souvenirChoices_[i] != nullptr) {
            for (const auto& m : souvenirChoices_[i]->MissingReferences()) {
                missing.push_back(name + "." + m);
            }
        }
    }
    if (gameSouvenirPointsBarUI_ != nullptr) {
        for (const auto& m : gameSouvenirPointsBarUI_->MissingReferences()) {
            missing.push_back("gameSouvenirPointsBarUI." + m);
        }
    }
    return missing;
}

void SouvenirUnlockStateView::RegisterCues(platform::CueTable<SouvenirUnlockStateView>& table) {
    // The names are matched as text with the cues of the animations. The first two move the
    // sequence on; the others only drive the points bar and sounds.
    table.Add("OnIntroEnded", &SouvenirUnlockStateView::OnIntroEnded);
    table.Add("OnOuttroEnded", &SouvenirUnlockStateView::OnOuttroEnded);
    table.Add("PlaySouvenirPointsBarIntro", &SouvenirUnlockStateView::PlaySouvenirPointsBarIntro);
    table.Add("PlaySouvenirPointsBarOutro", &SouvenirUnlockStateView::PlaySouvenirPointsBarOutro);
    table.Add("OnAnimationPlaySouvenirParticleWooshAudio",
              &SouvenirUnlockStateView::OnAnimationPlaySouvenirParticleWooshAudio);
    table.Add("OnAnimationPlaySouvenirFreeRevealAudio",
              &SouvenirUnlockStateView::OnAnimationPlaySouvenirFreeRevealAudio);
    table.Add("OnAnimationPlaySouvenirRewardedVideoRevealAudio",
              &SouvenirUnlockStateView::OnAnimationPlaySouvenirRewardedVideoRevealAudio);
    table.Add("OnAnimationPlaySouvenirPremiumRevealAudio",
              &SouvenirUnlockStateView::OnAnimationPlaySouvenirPremiumRevealAudio);
}

void SouvenirUnlockStateView::Initialize() {
    // The old subscriptions go before the flow they belong to is replaced below.
    flowEvents_.Clear();
    // The number of views limits the offer: with three views and five options the flow keeps the
    // first three. Null entries are counted too, so that the indices of views and choices stay
    // aligned.
    flow_ = std::make_unique<SouvenirUnlockFlow>(static_cast<int>(souvenirChoices_.size()));
    flowEvents_ += flow_->OnPlayOuttro.Add([this]() { OnPlayOuttro(); });
    flowEvents_ += flow_->OnCloseSouvenirUnlock.Add([this]() { OnFlowClosed(); });
    currency_.Reset();
    // The event reports changes only, so the opening balance is read once here. It stays 0 without
    // a backend or an inventory.
    int balance = 0;
    if (auto* backend = BackendManager::Instance()) {
        currency_ = backend->Events().OnCurrencyChanged.Add(
            this, &SouvenirUnlockStateView::OnCurrencyChanged);
        if (backend->Inventory() != nullptr) {
            balance = backend->Inventory()->GetCurrency(currencyID);
        }
    }
    SetPlayerDiamonds(balance);
    // Null entries are skipped here and in the other loops over the views, so a gap in the list
    // does not shift the choices behind it.
    for (auto* choice : souvenirChoices_) {
        if (choice != nullptr) {
            choice->Initialize();
        }
    }
    if (unlockStateAnimator_ != nullptr) {
        // The animator is kept off between animations; PlayAnimation turns it on and the end cues
        // turn it off again.
        unlockStateAnimator_->SetEnabled(false);
    }
}

// The flow itself is kept, so Flow() still answers after this; it is replaced by the next
// Initialize.
void SouvenirUnlockStateView::Uninitialize() {
    currency_.Reset();
    flowEvents_.Clear();
    for (auto* choice : souvenirChoices_) {
        if (choice != nullptr) {
            choice->Uninitialize();
        }
    }
}

void SouvenirUnlockStateView::SetPlayerDiamonds(int amount) {
    SetText(hardCurrencyText_, std::to_string(amount));
}

void SouvenirUnlockStateView::OnCurrencyChanged(const std::string& code, int /*change*/,
                                                int total) {
    // Changes of other currencies are ignored. The total is shown as reported, not added up from
    // the change, so a missed event cannot leave a lasting error.
    if (code == currencyID) {
        SetPlayerDiamonds(total);
    }
}

void SouvenirUnlockStateView::PlayAnimation(const char* state) {
    if (unlockStateAnimator_ != nullptr) {
        // Enabled first, because the animator is off whenever no animation of this screen is
        // running.
        unlockStateAnimator_->SetEnabled(true);
        unlockStateAnimator_->Play(state);
    }
}

void SouvenirUnlockStateView::OnEnter() {
    if (auto* audio = AudioManager::Instance()) {
        audio->SetCurrentSnapshot(audio->Settings().GameSouvenirUnlockSnapshot());
    }
    // Has to be set before flow_->OnEnter(), which can close the flow at once, for example when
    // the location has no options. OnFlowClosed then only notes the closing instead of raising it
    // in the middle of the entry.
    entering_ = true;
    closePending_ = false;
    SetButtonListeners(false);
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->ShowParts();
        gameSouvenirPointsBarUI_->Enable();
    }
    flow_->OnEnter();
    // A flow that closed at once has no new choices to show, so the views, the arrow and the intro
    // are left alone.
    if (!flow_->Closed()) {
        SetupSouvenirChoices();
        PositionSouvenirArrow();
        PlayAnimation(introAnimationName);
    }
    entering_ = false;
}

// Pairs views and choices by index. With three views and two choices the third view is hidden and
// not filled. The flow never holds more choices than there are views, so each choice has its
// entry.
void SouvenirUnlockStateView::SetupSouvenirChoices() {
    const auto& choices = flow_->Choices();
    for (std::size_t i = 0; i < souvenirChoices_.size(); ++i) {
        SouvenirUnlockButtonView* view = souvenirChoices_[i];
        if (view == nullptr) {
            continue;
        }
        // A view beyond the offered options stays hidden.
        view->GetGameObject().SetActive(i < choices.size());
        if (i < choices.size()) {
            const SouvenirChoice& c = choices[i];
            view->SetSouvenir(*c.option, c.payment, c.isDarkened, c.isOnSale, c.origPrice);
        }
    }
}

void SouvenirUnlockStateView::PositionSouvenirArrow() {
    if (souvenirSlotArrow_ == nullptr) {
        return;
    }
    // The slot is null when the location gave none for the first option, and the arrow is then
    // hidden.
    SouvenirSlot* slot = flow_->SlotPointedAt();
    souvenirSlotArrow_->SetActive(slot != nullptr);
    if (slot != nullptr) {
        // UI and the location's slots share screen space: the arrow stands
        // over the slot.
        glm::vec3 at = souvenirSlotArrow_->GetTransform().Position();
        // Only x is taken from the slot; the arrow keeps its own height and depth.
        at.x = slot->GetTransform().Position().x;
        souvenirSlotArrow_->GetTransform().SetPosition(at);
    }
}

// Connects or disconnects the clicks as a whole. They stay connected while a payment runs, and the
// flow's armed state does the blocking, so after a failed payment the buttons work again without
// another call here.
void SouvenirUnlockStateView::SetButtonListeners(bool armed) {
    for (std::size_t i = 0; i < souvenirChoices_.size(); ++i) {
        if (souvenirChoices_[i] == nullptr) {
            continue;
        }
        if (!armed) {
            souvenirChoices_[i]->SouvenirSelectedEvent = nullptr;
            continue;
        }
        // The index is captured by value, as the flow is told the position of the choice and not
        // the option passed in.
        souvenirChoices_[i]->SouvenirSelectedEvent = [this, i](const SouvenirOption&) {
            // The flow stays disarmed while a payment runs.
            if (!flow_->Armed()) {
                return;
            }
            Play(souvenirButtonClickedAudio_);
            flow_->OnSouvenirSelected(i);
        };
    }
}

void SouvenirUnlockStateView::OnIntroEnded() {
    if (unlockStateAnimator_ != nullptr) {
        unlockStateAnimator_->SetEnabled(false);
    }
    // The flow is armed before the buttons are connected and the event is raised, so a listener
    // already finds the screen ready for clicks.
    flow_->OnIntroEnded();
    SetButtonListeners(true);
    if (OnSouvenirUnlockScreenOpen().HasListeners()) {
        OnSouvenirUnlockScreenOpen().Invoke();
    }
}

void SouvenirUnlockStateView::OnPlayOuttro() {
    // The grant has arrived and the choice is made, so the clicks are cut before the outro starts.
    SetButtonListeners(false);
    PlayAnimation(outtroAnimationName);
}

void SouvenirUnlockStateView::OnOuttroEnded() {
    if (unlockStateAnimator_ != nullptr) {
        unlockStateAnimator_->SetEnabled(false);
    }
    // From here the souvenir's own unlock animation runs in the scene, and the screen waits for
    // the flow to close.
    flow_->OnOuttroEnded();
}

void SouvenirUnlockStateView::OnFlowClosed() {
    if (entering_) {
        // Closed while being entered: the machine pops it on the next update.
        closePending_ = true;
        return;
    }
    // The points bar is stopped before the closing is announced, since a listener may take the
    // screen down.
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->StopOutro();
    }
    if (OnCloseSouvenirUnlock.HasListeners()) {
        OnCloseSouvenirUnlock.Invoke();
    }
}

void SouvenirUnlockStateView::OnUpdate(float /*deltaTime*/) {
    if (closePending_) {
        // Cleared before the event, so that the delayed closing is raised once even if a listener
        // causes another update.
        closePending_ = false;
        if (OnCloseSouvenirUnlock.HasListeners()) {
            OnCloseSouvenirUnlock.Invoke();
        }
    }
}

// Called by a cue of the screen's animation, which sets when the points bar moves in.
void SouvenirUnlockStateView::PlaySouvenirPointsBarIntro() {
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->PlayIntro();
    }
}

void SouvenirUnlockStateView::PlaySouvenirPointsBarOutro() {
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->PlayOutro();
    }
}

void SouvenirUnlockStateView::OnAnimationPlaySouvenirParticleWooshAudio() {
    Play(souvenirParticleWooshAudio_);
}

void SouvenirUnlockStateView::OnAnimationPlaySouvenirFreeRevealAudio() {
    Play(souvenirFreeRevealAudio_);
}

void SouvenirUnlockStateView::OnAnimationPlaySouvenirRewardedVideoRevealAudio() {
    Play(souvenirRewardedVideoRevealAudio_);
}

void SouvenirUnlockStateView::OnAnimationPlaySouvenirPremiumRevealAudio() {
    Play(souvenirPremiumRevealAudio_);
}

void SouvenirUnlockStateView::OnEnabled() {
    SetActive(hardCurrencyButton_, true);
}

void SouvenirUnlockStateView::OnDisabled() {
    SetActive(hardCurrencyButton_, false);
}

// Undoes OnEnter: clicks off, grant subscriptions dropped through the flow, points bar and
// animator disabled, and the audio snapshot set back to the one for play.
void SouvenirUnlockStateView::OnExit() {
    SetButtonListeners(false);
    flow_->OnExit();
    // A closing still waiting for the next update is dropped, because the screen is already being
    // left.
    closePending_ = false;
    if (gameSouvenirPointsBarUI_ != nullptr) {
        gameSouvenirPointsBarUI_->Disable();
    }
    if (unlockStateAnimator_ != nullptr) {
        unlockStateAnimator_->SetEnabled(false);
    }
    if (auto* audio = AudioManager::Instance()) {
        audio->SetCurrentSnapshot(audio->Settings().GamePlayingSnapshot());
    }
}

void SouvenirUnlockState::LoadCanvasView(bool /*loadChildren*/) {
    LoadView<SouvenirUnlockStateView>(souvenirUnlockStateView_,
                                      [this](SouvenirUnlockStateView& view) {
                                          // Passes the view's closing on as the state's own event,
                                          // so that listeners can subscribe to the state without
                                          // holding the view. Keeping the subscription in closing_
                                          // replaces the one to an earlier view.
                                          closing_ = view.OnCloseSouvenirUnlock.Add([this]() {
                                              if (OnCloseSouvenirUnlock.HasListeners()) {
                                                  OnCloseSouvenirUnlock.Invoke();
                                              }
                                          });
                                      });
}

}  // namespace hearts
