#pragma once
// The request layer: every back-end call is a named APIAction that either
// waits in a strict one-at-a-time queue or starts at once, and whose failure
// is classified by the service's error code and handled by the request's
// policy (retry behind the retrying popup, ask the player, or report).
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/backend_client.h"
#include "backend/pending_request_journal.h"
#include "platform/core/event.h"
#include "platform/io/json.h"

namespace hearts {

class PlayFabStore;
class PlayFabCatalog;
struct UIPrizeBoxReward;
enum class ePrizeBoxType;

enum class APIActionFailureType {
    None = 0,
    Unknown = 1,
    ConnectionFailure = 2,
    RemoteError = 3,
    LocalError = 4,
    InsufficientFunds = 5
};
enum class APIActionFailureHandlingType { None = 0, AutoRetry = 1, ManualRetry = 2 };
enum class ApiActionSpinnerType { Never = 0, Always = 1 };
enum class ConnectionPopupType { Retrying = 0, Failure = 1, Spinner = 2 };
enum class LoginType { Custom = 0, Social = 1, Platform = 2 };

const char* ToString(APIActionFailureHandlingType type);
const char* ToString(ApiActionSpinnerType type);

class APIActionData {
public:
    using Overrides = std::map<APIActionFailureType, APIActionFailureHandlingType>;

    APIActionData(std::string name, bool useQueue, ApiActionSpinnerType spinnerType,
                  APIActionFailureHandlingType defaultFailureHandling,
                  std::optional<Overrides> failureHandlingOverrides = std::nullopt)
        : name_(std::move(name)),
          useQueue_(useQueue),
          spinnerType_(spinnerType),
          defaultFailureHandling_(defaultFailureHandling),
          overrides_(std::move(failureHandlingOverrides)) {}

    const std::string& Name() const { return name_; }
    bool UseQueue() const { return useQueue_; }
    ApiActionSpinnerType SpinnerType() const { return spinnerType_; }
    APIActionFailureHandlingType DefaultFailureHandling() const { return defaultFailureHandling_; }
    const std::optional<Overrides>& FailureHandlingOverrides() const { return overrides_; }

    // The most automatic retries before the request layer gives up and
    // reports the request as failed; -1 for no limit. A queued request holds
    // up every later one while it retries, so by default it gets a limit; one
    // that starts at once (the login and the loading chain) keeps trying.
    static constexpr int kQueuedRetryLimit = 20;
    int RetryLimit() const {
        return retryLimit_ ? *retryLimit_ : (useQueue_ ? kQueuedRetryLimit : -1);
    }
    APIActionData WithRetryLimit(int limit) const {
        APIActionData copy = *this;
        copy.retryLimit_ = limit;
        return copy;
    }

private:
    std::string name_;
    bool useQueue_;
    ApiActionSpinnerType spinnerType_;
    APIActionFailureHandlingType defaultFailureHandling_;
    std::optional<Overrides> overrides_;
    std::optional<int> retryLimit_;
};

class PlayFabBridge {
public:
    static constexpr float retryDelay = 1.5f;
    static constexpr const char* cloudScriptModifyCurrencyFunction = "modifyCurrency";
    static constexpr const char* cloudScriptGrantItemsFunction = "grantItems";
    static constexpr const char* cloudScriptRevokeItemsFunction = "revokeItems";
    static constexpr const char* RequestGetInventoryAPIAction = ":ReqInven";

    enum class APIActionStatus {
        None = 0,
        WaitingToRun = 1,
        Running = 2,
        CompleteSuccess = 3,
        CompleteFailure = 4
    };

    class APIAction {
    public:
        using Call = std::function<void(APIAction&)>;

        APIAction(APIActionData data, Call apiAction, std::function<void()> onSuccess,
                  std::function<void()> onFailure, std::string requestId = NewRequestId())
            : apiAction_(std::move(apiAction)),
              OnSuccess(std::move(onSuccess)),
              OnFailure(std::move(onFailure)),
              data_(std::move(data)),
              createdTime_(std::chrono::system_clock::now()),
              requestId_(std::move(requestId)) {}

        void Run() {
            ++attemptCount_;
            if (apiAction_) {
                apiAction_(*this);
            }
        }
        void SetStatus(APIActionStatus status) { status_ = status; }
        void SetRawDetails(std::string details) { rawDetails_ = std::move(details); }
        void SetMessage(std::string message) { message_ = std::move(message); }

        const APIActionData& Data() const { return data_; }
        std::chrono::system_clock::time_point CreatedTime() const { return createdTime_; }
        int AttemptCount() const { return attemptCount_; }
        APIActionStatus Status() const { return status_; }
        const std::string& CallbackRawDetails() const { return rawDetails_; }
        const std::string& CallbackFormattedMessage() const { return message_; }
        // Sent with every attempt of a state-changing call, so that the service
        // applies the request once however often its answer is lost.
        const std::string& RequestId() const { return requestId_; }
        static std::string NewRequestId();
        // Kept in the pending-request file until it has ended.
        bool Journaled() const { return journaled_; }
        void SetJournaled(bool journaled) { journaled_ = journaled; }

    private:
        Call apiAction_;

    public:
        std::function<void()> OnSuccess;
        std::function<void()> OnFailure;

    private:
        APIActionData data_;
        std::chrono::system_clock::time_point createdTime_;
        int attemptCount_ = 0;
        APIActionStatus status_ = APIActionStatus::None;
        std::string rawDetails_;
        std::string message_;
        std::string requestId_;
        bool journaled_ = false;
    };
    using APIActionPtr = std::shared_ptr<APIAction>;

    // The service the requests go to: the installed client.
    static IBackendClient& Client() { return IBackendClient::Current(); }
    static bool HasClient() { return IBackendClient::HasInstalled(); }

    // A state-changing call as the pending-request file keeps it: the
    // service call and its fields without the request id.
    struct ResendableCall {
        std::string Call;
        platform::json::Json Body;
    };

    // ---- the request layer ----
    // With `resendable`, the request is kept in the pending-request file
    // (written before its first attempt is sent) until it has ended, so that
    // a later start can send it again under the same request id.
    APIActionPtr QueueAction(APIActionData data, APIAction::Call apiAction,
                             std::function<void()> onSuccess, std::function<void()> onFailure,
                             std::optional<ResendableCall> resendable = std::nullopt);
    void Update();
    void RunAction(const APIActionPtr& apiAction);
    void OnRequestAttemptSuccess(APIAction& apiAction, const std::string& message,
                                 const std::string& details);
    void OnRequestAttemptFailure(APIAction& apiAction, const PlayFabError& error);
    static APIActionFailureType GetFailureTypeFromPlayFabError(const PlayFabError& error);
    static APIActionFailureHandlingType GetFailureHandlingTypeForFailure(
        const APIAction& apiAction, APIActionFailureType failureType);
    // Whether another attempt can succeed: connection trouble, a busy or
    // failing server and the game's own refresh failure can pass; a refusal
    // (a script's own error, invalid arguments, insufficient funds, an item
    // or price the service does not know) answers the same every time.
    static bool CanRetryHelp(APIActionFailureType failureType, const PlayFabError& error);
    bool APIQueueContainsSpinnerTypes(const std::vector<ApiActionSpinnerType>& spinnerTypes) const;
    bool CanRunNextQueuedAction() const { return canRunNextActionInQueue_ && !apiQueue_.empty(); }
    bool GateOpen() const { return canRunNextActionInQueue_; }
    std::size_t QueueSize() const { return apiQueue_.size(); }
    // Actions started and not yet finished (in flight or awaiting a retry).
    std::size_t LiveActions() const { return live_.size(); }
    // Failure popups still waiting for the player's answer.
    int PendingAnswers() const { return pendingAnswers_; }
    // Requests that change balances or items and have not finished yet.
    int EconomyActionsLive() const { return economyLive_; }
    // True while a failed economy request's outcome is still to be read back
    // from the service (the mirror may differ until then).
    bool ResyncPending() const { return resyncWanted_ || resyncInFlight_; }
    // Raised when the request layer gives a request up: its name and why.
    platform::Event<const std::string&, const std::string&> OnActionGaveUp;
    int GaveUpCount() const { return gaveUp_; }
    static constexpr const char* ResyncInventoryAPIAction = "ResyncInventory";

    // ---- requests that outlived an earlier process ----
    PendingRequestJournal& Journal() { return journal_; }
    // Queues the pending requests of `account` ahead of everything queued,
    // each under its original request id, and runs `done` once every one of
    // them has ended. False (and `done` is not run) when there is none.
    // Requests of other accounts stay in the file and are not sent.
    bool ResendPending(const std::string& account, std::function<void()> done);
    static constexpr const char* ResendAPIActionPrefix = "Resend:";
    // Raised when a request of an earlier run has been answered with success:
    // what its issuer would have done next never ran in that run.
    platform::Event<const PendingRequest&> OnPendingResent;

    // ---- the account, from the login answer ----
    void SetLoginInfo(LoginResult result) { loginResult_ = std::move(result); }
    const std::optional<LoginResult>& GetLoginResult() const { return loginResult_; }
    std::string GetCustomId() const;
    std::string GetPlayfabId() const;
    std::chrono::system_clock::time_point GetAccountCreationDate() const;
    double GetAccountTotalValueUSD() const;
    std::string GetPlayerDisplayName() const;

    // ---- the request catalogue ----
    using LoginSuccess = std::function<void(const LoginResult&)>;
    using LoginFailure = std::function<void(const PlayFabError&)>;
    void Login(const std::string& id, const APIActionData& actionData, LoginType type,
               LoginSuccess onSuccess, LoginFailure onFailure);
    void RequestLoginWithCustomId(const std::string& id, const APIActionData& actionData,
                                  LoginSuccess onSuccess, LoginFailure onFailure);
    void RequestGetCatlog(const std::string& catalogId, const APIActionData& actionData,
                          std::function<void(const std::vector<CatalogItem>&)> onSuccess);
    void RequestGetStore(const std::string& storeId, bool createUIData,
                         const APIActionData& actionData,
                         std::function<void(std::shared_ptr<PlayFabStore>)> onSuccess,
                         std::function<void()> onFailure, const std::string& catalog = "");
    void RequestPurchaseItem(const std::string& itemId, const PlayFabStore& store,
                             const APIActionData& actionData, std::function<void()> onSuccess,
                             std::function<void()> onFailure);
    void RequestConsumeItem(const std::string& itemInstanceId, const APIActionData& actionData,
                            std::function<void()> onSuccess, std::function<void()> onFailure,
                            int amount);
    void RequestUpdateUserData(const std::string& key, const std::string& data,
                               const APIActionData& actionData, std::function<void()> onSuccess,
                               std::function<void()> onFailure);
    void RequestUpdateUserData(const std::map<std::string, std::string>& data,
                               const APIActionData& actionData, std::function<void()> onSuccess,
                               std::function<void()> onFailure);
    void RequestGetInventory(
        const APIActionData& actionData,
        std::function<void(const std::map<std::string, int>&, const std::vector<ItemInstance>&)>
            onSuccess,
        std::function<void()> onFailure);
    void RequestExecuteCloudScript(const std::string& functionName, platform::json::Json args,
                                   const APIActionData& actionData,
                                   std::function<void(const platform::json::Json&)> onSuccess,
                                   std::function<void()> onFailure);
    void RequestRevokeItems(const std::vector<std::string>& items, const APIActionData& actionData,
                            std::function<void()> onSuccess, std::function<void()> onFailure);
    void RequestGrantItems(const std::string& itemId, int amount, const APIActionData& actionData,
                           std::function<void()> onSuccess, std::function<void()> onFailure,
                           const std::string& catalogId = "");
    void RequestGrantItems(const APIActionData& actionData, const std::vector<std::string>& itemIds,
                           std::function<void()> onSuccess, std::function<void()> onFailure,
                           const std::string& catalogId = "");
    void RequestAddCurrency(const std::string& currency, int amount,
                            const APIActionData& actionData, std::function<void()> onSuccess,
                            std::function<void()> onFailure);
    void RequestSubtractCurrency(const std::string& currency, int amount,
                                 const APIActionData& actionData, std::function<void()> onSuccess,
                                 std::function<void()> onFailure);

    void RequestGetTitleData(const APIActionData& actionData, std::function<void()> onSuccess,
                             std::function<void()> onFailure, const std::vector<std::string>& keys);
    void RequestGetUserData(const std::string& key, const APIActionData& actionData,
                            std::function<void()> onSuccess, std::function<void()> onFailure);
    void RequestGetUserData(const APIActionData& actionData, std::function<void()> onSuccess,
                            std::function<void()> onFailure, const std::vector<std::string>& keys);
    void RequestGrantPrizeBoxes(ePrizeBoxType prizeBoxType, int amount,
                                const APIActionData& actionData,
                                std::function<void(const std::string&)> onSuccess,
                                std::function<void()> onFailure);
    void RequestOpenPrizeBox(const std::string& itemId, const APIActionData& actionData,
                             std::function<void(const std::vector<UIPrizeBoxReward>&)> onSuccess,
                             std::function<void()> onFailure);
    // The reward lines of an opened container: the first granted item's
    // bundle items, then its diamonds, then its experience.
    static std::vector<UIPrizeBoxReward> GetPrizeBoxRewards(
        const std::vector<ItemInstance>& grantedItems, const PlayFabCatalog* catalog);

private:
    void ShowPopup(bool visible, ConnectionPopupType type, const APIAction& action,
                   std::function<void(bool)> onUserSubmit = nullptr);
    void OpenGateFor(const APIAction& action);
    void HideSpinnerIfIdle(const APIAction& action);
    APIActionPtr Find(const APIAction& action) const;
    static void Log(const char* step, const APIAction& action);
    static void Guarded(const std::function<void()>& callback);
    // Wraps a balance- or item-changing request's callbacks: it counts as
    // live until one of them runs, and a failure asks for a resync.
    std::pair<std::function<void()>, std::function<void()>> TrackEconomy(
        std::function<void()> onSuccess, std::function<void()> onFailure);
    void GiveUp(APIAction& apiAction, const std::string& why);
    // The request has ended (success, final failure or given up): it is no
    // longer to be sent again at a later start.
    void Ended(const APIAction& apiAction);
    // Sends a journaled call as it was first sent, under the action's id.
    void SendPending(APIAction& action, const PendingRequest& request);
    // A server script that answers with its own error did not do its work.
    static PlayFabError ScriptError(const std::string& functionName,
                                    const platform::backend::ScriptExecutionError& error);
    void ResyncIfIdle();

    std::optional<LoginResult> loginResult_;
    bool canRunNextActionInQueue_ = true;
    std::deque<APIActionPtr> apiQueue_;
    // Actions in flight or waiting for a retry, so that an answer can find
    // the shared action that its reference names.
    std::vector<APIActionPtr> live_;
    int pendingAnswers_ = 0;
    int economyLive_ = 0;
    bool resyncWanted_ = false;
    bool resyncInFlight_ = false;
    int gaveUp_ = 0;
    // Items with a purchase issued and not finished: a second purchase of
    // the same item waits for nothing and is refused.
    std::vector<std::string> pendingPurchases_;
    PendingRequestJournal journal_;
};

}  // namespace hearts
