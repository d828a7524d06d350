#pragma once
// The souvenir choice after a round, without its screen: how each offered
// souvenir is shown, the one payment at a time, and the unlock in the
// location scene, after which the round goes on.
#include <string>
#include <vector>

#include "backend/playfab_progression.h"
#include "platform/core/event.h"

namespace hearts {

class Souvenir;
class SouvenirSlot;
enum class SouvenirCostType;

enum class PaymentOption { Free = 0, Ads = 1, Premium = 2 };

struct SouvenirChoice {
    const SouvenirOption* option = nullptr;
    PaymentOption payment = PaymentOption::Free;
    bool isDarkened = false;
    bool isOnSale = false;
    int origPrice = 0;
};

class SouvenirUnlockFlow {
public:
    static constexpr const char* currencyID = "HC";
    static constexpr int tutorialOrigPrice = 100;

    explicit SouvenirUnlockFlow(int choiceViewCount = 3) : choiceViewCount_(choiceViewCount) {}

    static PaymentOption GetPaymentOption(const SouvenirOption& option);
    // The layout of the options on the choice views, in list order.
    static std::vector<SouvenirChoice> SetupSouvenirChoices(
        const std::vector<SouvenirOption>& options, bool souvenirTutorialSeen);

    // The screen entered: the current location's options, the slot to point at.
    void OnEnter();
    // The intro has ended: the choices take clicks.
    void OnIntroEnded();
    // A click on choice i; ignored while disarmed, darkened or out of range.
    void OnSouvenirSelected(std::size_t index);
    // The outro has ended: the souvenir's unlock plays in the scene.
    void OnOuttroEnded();
    void OnExit();

    const std::vector<SouvenirOption>& Options() const { return options_; }
    const std::vector<SouvenirChoice>& Choices() const { return choices_; }
    bool Armed() const { return armed_; }
    bool PlayingOuttro() const { return playingOuttro_; }
    SouvenirSlot* SlotPointedAt() const { return souvenirUnlockSlot_; }
    Souvenir* SouvenirGranted() const { return souvenirGranted_; }

    // Raised when the whole sequence has ended; the round then goes on.
    platform::Event<> OnCloseSouvenirUnlock;
    // Raised when the grant has arrived and the screen's outro should play.
    platform::Event<> OnPlayOuttro;
    bool Closed() const { return closed_; }

private:
    void OnSouvenirGranted(const SouvenirOption& option);
    void OnSouvenirGrantingFailed(const SouvenirOption& option, SouvenirCostType costType,
                                  const std::string& error);
    void OnPlaySouvenirUnlockAnimationFinished();
    void Close();

    int choiceViewCount_;
    std::vector<SouvenirOption> options_;
    std::vector<SouvenirChoice> choices_;
    bool armed_ = false;
    bool playingOuttro_ = false;
    bool closed_ = false;
    SouvenirSlot* souvenirUnlockSlot_ = nullptr;
    Souvenir* souvenirGranted_ = nullptr;
    platform::SubscriptionSet grantEvents_;
    platform::Subscription unlockFinished_;
};

}  // namespace hearts
