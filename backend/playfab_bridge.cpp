/*
 * Turns the game's backend calls into actions that run at once or one by one from a queue, with
 * retries, popups and a journal for resending after a restart. The request methods hand
 * QueueAction a call; RunAction starts it, and its answer must come back through
 * OnRequestAttemptSuccess or OnRequestAttemptFailure, which end the action or start it again.
 * Queued actions start from Update, so it has to be called regularly. canRunNextActionInQueue_ is
 * the gate that keeps them apart, live_ holds started actions until they end, and economyLive_
 * counts the balance or item changes that a read-back of the inventory must wait for.
 */
#include "backend/playfab_bridge.h"

#include <algorithm>

#include "backend/app_meta_data.h"
#include "backend/backend_manager.h"
#include "backend/playfab_catalog.h"
#include "backend/playfab_inventory.h"
#include "backend/playfab_store.h"
#include "foundation/debug_logger.h"
#include "meta/meta_records.h"
#include "platform/io/guid.h"

namespace hearts {

namespace {

using Json = platform::json::Json;

// The code of a failure that the game makes up itself.
constexpr int kLocalErrorCode = 0;
// What a server script's own error reports: the service refused the call,
// for want of funds or for its arguments.
constexpr int kScriptErrorCode = 1000;
// Has to stay a code that GetFailureTypeFromPlayFabError maps to InsufficientFunds, so that a
// script's refusal for want of funds meets the same overrides as one from a direct purchase.
constexpr int kScriptInsufficientFundsCode = 1059;

PlayFabError MakeError(int code, std::string message) {
    PlayFabError error;
    error.Error = code;
    error.ErrorMessage = std::move(message);
    return error;
}

// An explicit catalog wins; otherwise the one named by the title's metadata is used. The result is
// empty while there is no backend or its metadata has not been loaded, so the moment of the call
// matters.
std::string DefaultCatalog(const std::string& catalog) {
    if (!catalog.empty()) {
        return catalog;
    }
    auto* backend = BackendManager::Instance();
    if (backend != nullptr && backend->TitleData().AppMetaData) {
        return backend->TitleData().AppMetaData->GetCatalog();
    }
    return {};
}

}  // namespace

// The text goes to the log and, through ShowPopup, also to the popup's listeners as their message,
// so changing a word here changes what they receive.
const char* ToString(APIActionFailureHandlingType type) {
    switch (type) {
        case APIActionFailureHandlingType::None:
            return "None";
        case APIActionFailureHandlingType::AutoRetry:
            return "AutoRetry";
        case APIActionFailureHandlingType::ManualRetry:
            return "ManualRetry";
    }
    return "None";
}

const char* ToString(ApiActionSpinnerType type) {
    return type == ApiActionSpinnerType::Always ? "Always" : "Never";
}

// ---- the request layer ---------------------------------------------------------

void PlayFabBridge::Log(const char* step, const APIAction& action) {
    DebugLogger::Log(std::string("[PLAYFAB BRIDGE] - ") + step +
                     FormatComposite(" : {0}, {1}, {2}", action.Data().Name(),
                                     ToString(action.Data().SpinnerType()),
                                     ToString(action.Data().DefaultFailureHandling())));
}

// One id serves a request for its whole life: the attempts send it, and the journal entry is
// removed by it. A new id per attempt would leave Ended unable to find the entry.
std::string PlayFabBridge::APIAction::NewRequestId() {
    return platform::Guid::NewGuid().ToString();
}

// An empty callback is allowed and does nothing. What derives from std::exception is logged and
// stops here, so the steps that follow the callback in the caller still run.
void PlayFabBridge::Guarded(const std::function<void()>& callback) {
    if (!callback) {
        return;
    }
    // A throwing caller must not leave the gate shut or the popup stuck.
    try {
        callback();
    } catch (const std::exception& e) {
        DebugLogger::LogException(e);
    }
}

// Wraps one call in an action and either appends it to the queue or starts it before returning.
// With UseQueue false the answer may therefore arrive inside this call, and whatever the callbacks
// read must be in place beforehand. Passing a ResendableCall marks a request that changes
// something at the service and must survive a restart; plain reads leave it out.
PlayFabBridge::APIActionPtr PlayFabBridge::QueueAction(APIActionData data,
                                                       APIAction::Call apiAction,
                                                       std::function<void()> onSuccess,
                                                       std::function<void()> onFailure,
                                                       std::optional<ResendableCall> resendable) {
    auto action = std::make_shared<APIAction>(std::move(data), std::move(apiAction),
                                              std::move(onSuccess), std::move(onFailure));
    // Journaled before the action can start, because RunAction flushes the journal only for an
    // action already marked. The account id is stored with the entry, so that a later run under
    // another account does not send it.
    if (resendable) {
        action->SetJournaled(true);
        journal_.Add({action->RequestId(), GetPlayfabId(), action->Data().Name(),
                      std::move(resendable->Call), std::move(resendable->Body)});
    }
    // The spinner goes up when the request is issued, not when its turn comes, so the player sees
    // it for the time spent waiting in the queue too.
    if (action->Data().SpinnerType() == ApiActionSpinnerType::Always) {
        ShowPopup(true, ConnectionPopupType::Spinner, *action);
    }
    if (action->Data().UseQueue()) {
        Log("QueueAction", *action);
        action->SetStatus(APIActionStatus::WaitingToRun);
        apiQueue_.push_back(action);
    } else {
        RunAction(action);
    }
    return action;
}

// Starts at most one queued action per call, even if that action is answered at once. With three
// actions waiting, at least three calls are needed to start them all.
void PlayFabBridge::Update() {
    // Once a frame at most: what was queued or answered since the last one.
    journal_.Flush();
    if (CanRunNextQueuedAction()) {
        auto next = apiQueue_.front();
        // Taken out of the queue before it runs: an answer that arrives inside RunAction asks
        // whether the queue still holds spinner requests, and would otherwise find this very
        // action and leave the spinner up.
        apiQueue_.pop_front();
        RunAction(next);
    }
    ResyncIfIdle();
}

// Wraps a pair of callbacks so that the request counts as live from the moment it is issued,
// including its time in the queue, until one of the two runs. The pair has to be handed on to an
// action; if neither half were ever called, economyLive_ would stay above zero and no read-back
// could start again.
std::pair<std::function<void()>, std::function<void()>> PlayFabBridge::TrackEconomy(
    std::function<void()> onSuccess, std::function<void()> onFailure) {
    ++economyLive_;
    auto done = std::make_shared<bool>(false);
    // Both halves share one done flag, so the count drops once per request whichever callback
    // comes first and however often they are called.
    auto finish = [this, done](bool failed) {
        if (*done) {
            return;
        }
        *done = true;
        --economyLive_;
        // A failure leaves open what the service holds: an answer lost after
        // the change was applied, or a local change the service refused.
        resyncWanted_ = resyncWanted_ || failed;
    };
    // The count goes down before the caller's callback runs. A callback that issues another change
    // raises it from the right value: 1 falls to 0, then the new request makes it 1 again.
    return {[finish, onSuccess = std::move(onSuccess)]() {
                finish(false);
                if (onSuccess) {
                    onSuccess();
                }
            },
            [finish, onFailure = std::move(onFailure)]() {
                finish(true);
                if (onFailure) {
                    onFailure();
                }
            }};
}

// Reads the balances and items back once no balance- or item-changing
// request is left, so that nothing in flight can be counted twice.
void PlayFabBridge::ResyncIfIdle() {
    if (!resyncWanted_ || resyncInFlight_ || economyLive_ > 0) {
        return;
    }
    auto* backend = BackendManager::Instance();
    // The wish stays set when the backend, inventory or client is not there yet, so a later Update
    // tries again.
    if (backend == nullptr || backend->Inventory() == nullptr || !HasClient()) {
        return;
    }
    resyncWanted_ = false;
    // Set before the request goes out, since an unqueued request starts inside RequestGetInventory
    // and its answer may come before that returns. Set afterwards, the flag would stay true and
    // block every later read-back.
    resyncInFlight_ = true;
    RequestGetInventory(
        APIActionData(ResyncInventoryAPIAction, false, ApiActionSpinnerType::Never,
                      APIActionFailureHandlingType::AutoRetry),
        [this](const std::map<std::string, int>& currencies,
               const std::vector<ItemInstance>& items) {
            // Cleared first on both paths. A change issued while the read was under way, with
            // economyLive_ at 1 for instance, makes the answer unusable: it is dropped, and the
            // read is repeated once the count is back at 0.
            resyncInFlight_ = false;
            if (economyLive_ > 0) {
                resyncWanted_ = true;  // read while something changed: read again later
                return;
            }
            if (auto* manager = BackendManager::Instance();
                manager != nullptr && manager->Inventory() != nullptr) {
                manager->Inventory()->Resync(items, currencies);
            }
        },
        [this]() {
            // The wish is not renewed here, so a read-back that has used up its retries is not
            // started again in the next frame. The next failed balance or item request asks for a
            // new one.
            resyncInFlight_ = false;
            DebugLogger::LogError("[PLAYFAB BRIDGE] - the inventory could not be read back");
        });
}

// Only counts, logs and announces. The action is still live and its gate still shut afterwards, so
// the caller must go on to set the policy to None and let the failure path end it.
void PlayFabBridge::GiveUp(APIAction& apiAction, const std::string& why) {
    ++gaveUp_;
    DebugLogger::LogError(std::string("[PLAYFAB BRIDGE] - GaveUp") +
                          FormatComposite(" : {0}, {1}, {2}", apiAction.Data().Name(),
                                          ToString(apiAction.Data().SpinnerType()),
                                          ToString(apiAction.Data().DefaultFailureHandling())) +
                          " : " + why);
    if (OnActionGaveUp.HasListeners()) {
        OnActionGaveUp.Invoke(apiAction.Data().Name(), why);
    }
}

// Starts an attempt, the first as well as each retry. Retries come straight here and not through
// the queue, so a queued action keeps its place ahead of everything issued after it.
void PlayFabBridge::RunAction(const APIActionPtr& apiAction) {
    Log("RunAction", *apiAction);
    // Shut before Run, because the answer may arrive inside it and open the gate again; shutting
    // it afterwards would undo that and stop the queue.
    if (apiAction->Data().UseQueue()) {
        canRunNextActionInQueue_ = false;
    }
    apiAction->SetStatus(APIActionStatus::Running);
    if (apiAction->Journaled()) {
        // On disk before the service can see it, also for a request that
        // starts at once in the frame it was issued.
        journal_.Flush();
    }
    // The request lambdas capture the action by reference, and this entry is what keeps it alive
    // until its answer arrives. A retried action is still in the list, so the search keeps it from
    // being entered twice.
    if (std::find(live_.begin(), live_.end(), apiAction) == live_.end()) {
        live_.push_back(apiAction);
    }
    apiAction->Run();
}

// Turns the reference held by a request's callbacks back into a shared pointer, compared by
// address. The result is null once the action has ended and left live_, and callers check for that
// before they schedule anything with it.
PlayFabBridge::APIActionPtr PlayFabBridge::Find(const APIAction& action) const {
    for (const auto& live : live_) {
        if (live.get() == &action) {
            return live;
        }
    }
    return nullptr;
}

// Ends the action for good. The order counts: the local keep holds the action while it leaves
// live_, the journal entry goes before the caller's code runs, and the popup is looked at last.
void PlayFabBridge::OnRequestAttemptSuccess(APIAction& apiAction, const std::string& message,
                                            const std::string& details) {
    Log("OnRequestAttemptSuccess", apiAction);
    auto keep = Find(apiAction);
    apiAction.SetMessage(message);
    apiAction.SetRawDetails(details);
    apiAction.SetStatus(APIActionStatus::CompleteSuccess);
    std::erase(live_, keep);
    Ended(apiAction);
    // Runs before HideSpinnerIfIdle, so that when the callback queues another spinner request the
    // spinner stays up instead of closing and opening again.
    Guarded(apiAction.OnSuccess);
    OpenGateFor(apiAction);
    HideSpinnerIfIdle(apiAction);
}

// The action that has just ended does not count itself, as it left the queue before it ran. With
// another Always request still waiting the spinner stays, and the last one to end takes it down.
void PlayFabBridge::HideSpinnerIfIdle(const APIAction& action) {
    if (APIQueueContainsSpinnerTypes({ApiActionSpinnerType::Always})) {
        return;
    }
    // A failure popup still waiting for its answer stays up: closing it would
    // strand its request, and with a queued one the whole queue.
    if (pendingAnswers_ > 0) {
        return;
    }
    ShowPopup(false, ConnectionPopupType::Spinner, action);
}

// An action that bypassed the queue must not touch the gate: it may end while a queued one is
// running, and opening the gate then would let two queued actions overlap.
void PlayFabBridge::OpenGateFor(const APIAction& action) {
    if (action.Data().UseQueue()) {
        canRunNextActionInQueue_ = true;
    }
}

// Decides in stages what follows a failed attempt: the error code gives a failure type, the type
// gives a policy, and the policy drops to None if a retry cannot help. A retry returns early and
// leaves the action in live_, in the journal and, if queued, behind a shut gate. Otherwise the
// code falls through to the end, where the request is finished and OnFailure runs. Code 1059 under
// AutoRetry, for example, becomes InsufficientFunds, then None, and the caller hears of it after
// one attempt.
void PlayFabBridge::OnRequestAttemptFailure(APIAction& apiAction, const PlayFabError& error) {
    Log("OnRequestAttemptFailure", apiAction);
    auto keep = Find(apiAction);
    apiAction.SetMessage(error.ErrorMessage);
    apiAction.SetRawDetails(error.GenerateErrorReport());
    apiAction.SetStatus(APIActionStatus::CompleteFailure);
    const auto failureType = GetFailureTypeFromPlayFabError(error);
    auto policy = GetFailureHandlingTypeForFailure(apiAction, failureType);
    if (policy != APIActionFailureHandlingType::None && !CanRetryHelp(failureType, error)) {
        // Retrying a refusal would only hold the queue up: report it once.
        DebugLogger::LogWarning("[PLAYFAB BRIDGE] - " + apiAction.Data().Name() +
                                " was refused, not retried: " + error.ErrorMessage);
        policy = APIActionFailureHandlingType::None;
    }
    if (policy == APIActionFailureHandlingType::ManualRetry &&
        !BackendManager::OnSetConnectionPopup().HasListeners()) {
        // Nobody can be asked: retry on the automatic schedule, within its
        // limit, rather than give up at the first failure.
        policy = APIActionFailureHandlingType::AutoRetry;
    }

    if (policy == APIActionFailureHandlingType::AutoRetry) {
        auto* backend = BackendManager::Instance();
        // A negative limit means no limit. The comparison lets one attempt more than the limit
        // run: with a limit of 3, failures 1 to 3 each schedule another attempt and the fourth
        // gives up.
        const int limit = apiAction.Data().RetryLimit();
        if (backend == nullptr || !keep) {
            GiveUp(apiAction, "no retry can be scheduled");
            policy = APIActionFailureHandlingType::None;
        } else if (limit >= 0 && apiAction.AttemptCount() > limit) {
            GiveUp(apiAction, FormatComposite("{0} attempts failed, the last with: {1}",
                                              apiAction.AttemptCount(), error.ErrorMessage));
            policy = APIActionFailureHandlingType::None;
        } else {
            ShowPopup(true, ConnectionPopupType::Retrying, apiAction);
            // The lambda holds the shared pointer, not the reference, so the action exists when
            // the delay is over. Until then a queued action keeps the gate shut and later ones
            // wait behind it.
            backend->Delay(retryDelay, [this, keep]() { RunAction(keep); });
            return;
        }
    }
    if (policy == APIActionFailureHandlingType::ManualRetry) {
        if (!keep) {
            GiveUp(apiAction, "the request is no longer known");
            policy = APIActionFailureHandlingType::None;
        } else {
            // Counted before the popup is shown, since a listener may answer straight away. While
            // the count is above zero HideSpinnerIfIdle closes nothing, so another request that
            // ends cannot take this question away.
            ++pendingAnswers_;
            ShowPopup(true, ConnectionPopupType::Failure, apiAction,
                      [this, keep, answered = std::make_shared<bool>(false)](bool retry) {
                          if (*answered) {
                              return;  // one answer per popup
                          }
                          *answered = true;
                          --pendingAnswers_;
                          // A yes starts the same action again with the same id, and a further
                          // failure goes through all the stages once more. The retry limit is not
                          // consulted on this path; the player decides how often.
                          if (retry) {
                              ShowPopup(true, ConnectionPopupType::Spinner, *keep);
                              RunAction(keep);
                              return;
                          }
                          // A no ends the request here, because OnRequestAttemptFailure returned
                          // when it showed the popup. The same steps as at its end are needed:
                          // leave live_, drop the journal entry, open the gate, tell the caller.
                          std::erase(live_, keep);
                          Ended(*keep);
                          OpenGateFor(*keep);
                          Guarded(keep->OnFailure);
                      });
            return;
        }
    }
    // The end of a request that will not be tried again. Unlike on success, the gate and the popup
    // are dealt with before the caller's callback, so a popup raised by a request issued from
    // OnFailure is not closed by this one.
    std::erase(live_, keep);
    Ended(apiAction);
    OpenGateFor(apiAction);
    // A spinner shown for this request, or the retrying popup of its earlier
    // attempts, would otherwise stay up until some later success (a purchase
    // refused for insufficient funds).
    if (apiAction.Data().SpinnerType() == ApiActionSpinnerType::Always ||
        apiAction.AttemptCount() > 1) {
        HideSpinnerIfIdle(apiAction);
    }
    Guarded(apiAction.OnFailure);
}

// A final failure also removes the entry: the service has refused the request or the attempts are
// used up, and the caller has been or is about to be told. Entries remain only for requests with
// no outcome yet, and those are what ResendPending picks up.
void PlayFabBridge::Ended(const APIAction& apiAction) {
    if (apiAction.Journaled()) {
        journal_.Remove(apiAction.RequestId());
    }
}

// Gives a script's own error the shape of a service error, so that it takes the same failure path.
// Only the exact text InsufficientFunds yields 1059; other texts yield 1000. Function f failing
// with InsufficientFunds and message m gives code 1059 and the text "f: InsufficientFunds: m".
PlayFabError PlayFabBridge::ScriptError(const std::string& functionName,
                                        const platform::backend::ScriptExecutionError& error) {
    const int code =
        error.Error == "InsufficientFunds" ? kScriptInsufficientFundsCode : kScriptErrorCode;
    return MakeError(code, functionName + ": " + error.Error + ": " + error.Message);
}

// Queues again what an earlier run left without an outcome. False means that nothing was queued
// and done will not be called, so the caller must go on by itself. True means that done runs once,
// after the last of the requests has ended, whether it succeeded or failed.
bool PlayFabBridge::ResendPending(const std::string& account, std::function<void()> done) {
    journal_.SetAccount(account);
    const auto pending = journal_.Earlier(account);
    if (const auto others = journal_.EarlierOfOtherAccounts(account); others > 0) {
        DebugLogger::LogWarning(FormatComposite(
            "[PLAYFAB BRIDGE] - {0} pending requests belong to another account and are not sent",
            others));
    }
    if (pending.empty()) {
        return false;
    }
    DebugLogger::Log(FormatComposite(
        "[PLAYFAB BRIDGE] - {0} requests of an earlier run are sent again", pending.size()));
    // Shared by the callbacks of all resent actions. With 3 pending requests it falls 3, 2, 1, 0,
    // and the one that reaches 0 calls done; a refusal counts down like a success, so one bad
    // entry cannot hold done back.
    auto left = std::make_shared<std::size_t>(pending.size());
    auto finish = [left, done = std::move(done)]() {
        if (--*left == 0 && done) {
            done();
        }
    };
    std::vector<APIActionPtr> resent;
    for (const auto& request : pending) {
        // Retried quietly within the queue's limit: a start must not wait
        // for ever on one request, and a refusal ends it at once.
        auto action = std::make_shared<APIAction>(
            APIActionData(ResendAPIActionPrefix + request.Name, true, ApiActionSpinnerType::Never,
                          APIActionFailureHandlingType::AutoRetry),
            [this, request](APIAction& a) { SendPending(a, request); },
            [this, request, finish]() {
                // Listeners hear of a request before it is counted off, so by the time done runs
                // they have been told of every request that went through.
                if (OnPendingResent.HasListeners()) {
                    OnPendingResent.Invoke(request);
                }
                finish();
            },
            finish, request.RequestId);
        // These actions do not pass through QueueAction, which would add a second journal entry.
        // They carry the id of the first sending and are only marked, so that Ended removes the
        // entry already there.
        action->SetJournaled(true);
        action->SetStatus(APIActionStatus::WaitingToRun);
        Log("QueueAction", *action);
        resent.push_back(std::move(action));
    }
    // Ahead of anything queued since: they were issued first.
    apiQueue_.insert(apiQueue_.begin(), resent.begin(), resent.end());
    return true;
}

// Rebuilds a typed request from its journal entry. The call names and body keys must match those
// written by the request methods' ResendableCall; whoever changes one side has to change the
// other, and files written earlier still hold the old form. The callbacks of the first run are
// gone, so the answer's content is dropped and only success or failure counts.
void PlayFabBridge::SendPending(APIAction& action, const PendingRequest& request) {
    namespace be = platform::backend;
    const Json& body = request.Body;
    auto failed = [this, &action](const PlayFabError& error) {
        OnRequestAttemptFailure(action, error);
    };
    auto succeeded = [this, &action](const auto&) { OnRequestAttemptSuccess(action, {}, {}); };
    try {
        if (request.Call == "PurchaseItem") {
            be::PurchaseItemRequest r;
            // Json::at throws on a missing key and get on a wrong type; both land in the catch
            // below and end the request. Fields read with value() may be missing and fall back to
            // their default.
            r.ItemId = body.at("ItemId").get<std::string>();
            r.CatalogVersion = body.at("CatalogVersion").get<std::string>();
            r.StoreId = body.at("StoreId").get<std::string>();
            r.VirtualCurrency = body.at("VirtualCurrency").get<std::string>();
            r.Price = body.at("Price").get<int>();
            // The journaled id is sent again, not a fresh one, so the service receives the same id
            // as the first time.
            r.RequestId = action.RequestId();
            Client().PurchaseItem(r, succeeded, failed);
        } else if (request.Call == "ConsumeItem") {
            Client().ConsumeItem(
                be::ConsumeItemRequest{body.at("ItemInstanceId").get<std::string>(),
                                       body.at("ConsumeCount").get<int>(), action.RequestId()},
                succeeded, failed);
        } else if (request.Call == "UpdateUserData") {
            be::UpdateUserDataRequest r;
            r.Data = body.at("Data").get<std::map<std::string, std::string>>();
            r.KeysToRemove = body.value("KeysToRemove", std::vector<std::string>{});
            r.RequestId = action.RequestId();
            Client().UpdateUserData(r, succeeded, failed);
        } else if (request.Call == "ExecuteCloudScript") {
            const std::string function = body.at("FunctionName").get<std::string>();
            Client().ExecuteCloudScript(
                be::ExecuteCloudScriptRequest{function, body.at("FunctionParameter"),
                                              action.RequestId()},
                [this, &action, function](const ExecuteCloudScriptResult& answer) {
                    // The same rule as in RequestExecuteCloudScript: an answer that arrives but
                    // carries the script's own error is a failure, and must not be reported
                    // through OnPendingResent.
                    if (answer.Error) {
                        OnRequestAttemptFailure(action, ScriptError(function, *answer.Error));
                        return;
                    }
                    OnRequestAttemptSuccess(action, {}, {});
                },
                failed);
        } else if (request.Call == "UnlockContainerItem") {
            Client().UnlockContainerItem(
                be::UnlockContainerItemRequest{body.at("ContainerItemId").get<std::string>(),
                                               body.value("CatalogVersion", std::string()),
                                               action.RequestId()},
                succeeded, failed);
        } else {
            throw std::invalid_argument("unknown call " + request.Call);
        }
    } catch (const std::exception& e) {
        // The file is outside input: a body that does not fit its call is
        // refused here as the service would refuse it, and is not retried.
        OnRequestAttemptFailure(
            action, PlayFabError::Make(PlayFabErrorCode::InvalidParams,
                                       request.Call + " could not be sent again: " + e.what()));
    }
}

// Has the last word over the configured policy: where it says no, even AutoRetry or ManualRetry
// ends after one attempt. Among remote errors only an internal server error is worth another try,
// as a call refused for its content would be refused again.
bool PlayFabBridge::CanRetryHelp(APIActionFailureType failureType, const PlayFabError& error) {
    switch (failureType) {
        case APIActionFailureType::ConnectionFailure:
            return true;
        case APIActionFailureType::RemoteError:
            return error.Code() == PlayFabErrorCode::InternalServerError;
        case APIActionFailureType::InsufficientFunds:
            return false;
        default:
            // Errors the service knows but this table does not are treated as refusals. Errors
            // made up by the game carry code 0 and may be retried; the failed inventory refresh
            // after a purchase relies on this.
            return error.Error == kLocalErrorCode;
    }
}

// Sorts the codes by what the bridge does about them. An unlisted code, 0 included, is logged and
// becomes Unknown, for which CanRetryHelp allows a retry only if the code is 0. A code added to
// the first group becomes retryable without further change.
APIActionFailureType PlayFabBridge::GetFailureTypeFromPlayFabError(const PlayFabError& error) {
    switch (error.Error) {
        case 2:
        case 1123:
        case 1127:
        case 1131:
        case 1133:
        case 1199:
        case 1214:
        case 1287:
        case 1342:
            return APIActionFailureType::ConnectionFailure;
        case 1000:
        case 1110:
            return APIActionFailureType::RemoteError;
        case 1059:
            return APIActionFailureType::InsufficientFunds;
        default:
            DebugLogger::LogError("Unknown PlayFab Error : " + error.GenerateErrorReport());
            return APIActionFailureType::Unknown;
    }
}

// An override for this very failure type beats the default, also when it says None. Types without
// an override, and actions without overrides, use the default.
APIActionFailureHandlingType PlayFabBridge::GetFailureHandlingTypeForFailure(
    const APIAction& apiAction, APIActionFailureType failureType) {
    const auto& overrides = apiAction.Data().FailureHandlingOverrides();
    if (overrides) {
        if (auto it = overrides->find(failureType); it != overrides->end()) {
            return it->second;
        }
    }
    return apiAction.Data().DefaultFailureHandling();
}

// Looks at waiting actions only. Those that are running, or between two attempts, have already
// left the queue.
bool PlayFabBridge::APIQueueContainsSpinnerTypes(
    const std::vector<ApiActionSpinnerType>& spinnerTypes) const {
    return std::any_of(apiQueue_.begin(), apiQueue_.end(), [&](const APIActionPtr& a) {
        return std::find(spinnerTypes.begin(), spinnerTypes.end(), a->Data().SpinnerType()) !=
               spinnerTypes.end();
    });
}

// The one way to the popup listeners; without any, nothing happens. Playing offline holds back
// hiding as well as showing, except for the Failure type. onUserSubmit is passed on for the
// question that ManualRetry asks, and takes true for another try.
void PlayFabBridge::ShowPopup(bool visible, ConnectionPopupType type, const APIAction& action,
                              std::function<void(bool)> onUserSubmit) {
    auto& channel = BackendManager::OnSetConnectionPopup();
    if (!channel.HasListeners()) {
        return;
    }
    // Offline by the player's choice, the quiet retries show nothing; a
    // question still asks, since its request waits for the answer.
    if (auto* backend = BackendManager::Instance();
        backend != nullptr && backend->PlayingOffline() && type != ConnectionPopupType::Failure) {
        return;
    }
    // For a spinner or a retry notice the text is the name of the action's default policy, even if
    // an override chose another one for this failure. A Failure popup gets an empty text.
    const std::string message = type == ConnectionPopupType::Failure
                                    ? std::string()
                                    : ToString(action.Data().DefaultFailureHandling());
    channel.Invoke(visible, type, action.Data().Name(), message, onUserSubmit);
}

// ---- the account ---------------------------------------------------------------

std::string PlayFabBridge::GetCustomId() const {
    if (loginResult_ && loginResult_->InfoResultPayload &&
        loginResult_->InfoResultPayload->AccountInfo &&
        loginResult_->InfoResultPayload->AccountInfo->CustomIdInfo) {
        return loginResult_->InfoResultPayload->AccountInfo->CustomIdInfo->CustomId;
    }
    return {};
}

// Empty before a login. QueueAction writes this value into the journal, so a request issued
// earlier is filed under an empty account.
std::string PlayFabBridge::GetPlayfabId() const {
    return loginResult_ ? loginResult_->PlayFabId : std::string();
}

// Without login data this is a default time_point, the clock's epoch, and not the current time; a
// caller that computes an account's age has to check for it.
std::chrono::system_clock::time_point PlayFabBridge::GetAccountCreationDate() const {
    if (loginResult_ && loginResult_->InfoResultPayload &&
        loginResult_->InfoResultPayload->AccountInfo &&
        loginResult_->InfoResultPayload->AccountInfo->TitleInfo) {
        return loginResult_->InfoResultPayload->AccountInfo->TitleInfo->Created;
    }
    return {};
}

double PlayFabBridge::GetAccountTotalValueUSD() const {
    if (loginResult_ && loginResult_->InfoResultPayload &&
        loginResult_->InfoResultPayload->PlayerProfile &&
        loginResult_->InfoResultPayload->PlayerProfile->TotalValueToDateInUSD) {
        return static_cast<double>(
            *loginResult_->InfoResultPayload->PlayerProfile->TotalValueToDateInUSD / 100);
    }
    return 0.0;
}

// Taken from the account's Username. Empty without login data.
std::string PlayFabBridge::GetPlayerDisplayName() const {
    if (loginResult_ && loginResult_->InfoResultPayload &&
        loginResult_->InfoResultPayload->AccountInfo) {
        return loginResult_->InfoResultPayload->AccountInfo->Username;
    }
    return {};
}

// ---- the request catalogue --------------------------------------------------------

void PlayFabBridge::Login(const std::string& id, const APIActionData& actionData, LoginType type,
                          LoginSuccess onSuccess, LoginFailure onFailure) {
    if (type != LoginType::Custom) {
        return;
    }
    RequestLoginWithCustomId(id, actionData, std::move(onSuccess), std::move(onFailure));
}

// Asks for inventory, title data, user data, profile, currencies and account info along with the
// login, so one answer brings all that the getters above and a start need. The action gets no
// callbacks of its own; both are called from the answer handlers instead, since they take the
// result or the error as an argument.
void PlayFabBridge::RequestLoginWithCustomId(const std::string& id, const APIActionData& actionData,
                                             LoginSuccess onSuccess, LoginFailure onFailure) {
    QueueAction(
        actionData,
        [this, id, onSuccess, onFailure](APIAction& action) {
            platform::backend::LoginWithCustomIDRequest request;
            request.CustomId = id;
            // An id the service does not know yet gets a new account, so a first start needs no
            // separate registration.
            request.CreateAccount = true;
            platform::backend::GetPlayerCombinedInfoRequestParams info;
            info.GetUserInventory = true;
            info.GetTitleData = true;
            info.GetUserData = true;
            info.GetPlayerProfile = true;
            info.GetUserVirtualCurrency = true;
            info.GetUserAccountInfo = true;
            request.InfoRequestParameters = info;
            Client().LoginWithCustomID(
                request,
                [this, &action, onSuccess](const LoginResult& result) {
                    // Ends the action before the caller runs, so the gate is open and the spinner
                    // dealt with by then. The action may be destroyed by this call; nothing after
                    // it may use the reference.
                    OnRequestAttemptSuccess(action, {}, {});
                    if (onSuccess) {
                        onSuccess(result);
                    }
                },
                [this, &action, onFailure](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                    // Runs after each failed attempt, also when a retry has just been scheduled. A
                    // caller cannot take it as the final word on the login.
                    if (onFailure) {
                        onFailure(error);
                    }
                });
        },
        nullptr, nullptr);
}

// Reports success only. A failed fetch is retried or given up under the action's policy, and the
// caller is not told; OnActionGaveUp is the signal when the attempts run out.
void PlayFabBridge::RequestGetCatlog(
    const std::string& catalogId, const APIActionData& actionData,
    std::function<void(const std::vector<CatalogItem>&)> onSuccess) {
    QueueAction(
        actionData,
        [this, catalogId, onSuccess](APIAction& action) {
            Client().GetCatalogItems(
                platform::backend::GetCatalogItemsRequest{catalogId},
                [this, &action, onSuccess](const platform::backend::GetCatalogItemsResult& result) {
                    OnRequestAttemptSuccess(action, {}, {});
                    if (onSuccess) {
                        onSuccess(result.Catalog);
                    }
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        nullptr, nullptr);
}

void PlayFabBridge::RequestGetStore(const std::string& storeId, bool createUIData,
                                    const APIActionData& actionData,
                                    std::function<void(std::shared_ptr<PlayFabStore>)> onSuccess,
                                    std::function<void()> onFailure, const std::string& catalog) {
    // A slot shared by the answer and the callback: the answer handler fills it, and the action's
    // OnSuccess, which takes no arguments, reads it afterwards.
    auto store = std::make_shared<std::shared_ptr<PlayFabStore>>();
    QueueAction(
        actionData,
        [this, storeId, createUIData, catalog, store](APIAction& action) {
            // Worked out when the action runs, not when it is issued. A store request queued
            // behind the one that loads the title's metadata thus gets the catalog from it, and a
            // retry looks it up afresh.
            const std::string version = DefaultCatalog(catalog);
            Client().GetStoreItems(
                platform::backend::GetStoreItemsRequest{version, storeId},
                [this, &action, storeId, createUIData, version,
                 store](const platform::backend::GetStoreItemsResult& result) {
                    *store = std::make_shared<PlayFabStore>(storeId, version, result.Store,
                                                            createUIData);
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        [onSuccess, store]() {
            if (onSuccess) {
                onSuccess(*store);
            }
        },
        std::move(onFailure));
}

// Buys one item and then reads the balances back, all as a single action that succeeds only when
// both are done. A second purchase of an item still pending is refused on the spot, with onFailure
// called before this returns, so two quick taps buy once. The store is only read during the call
// and need not outlive it.
void PlayFabBridge::RequestPurchaseItem(const std::string& itemId, const PlayFabStore& store,
                                        const APIActionData& actionData,
                                        std::function<void()> onSuccess,
                                        std::function<void()> onFailure) {
    if (std::find(pendingPurchases_.begin(), pendingPurchases_.end(), itemId) !=
        pendingPurchases_.end()) {
        DebugLogger::LogWarning("[PLAYFAB BRIDGE] - " + actionData.Name() + ": a purchase of " +
                                itemId + " is still pending; this one is refused");
        Guarded(onFailure);
        return;
    }
    pendingPurchases_.push_back(itemId);
    // Called before the caller's own callback on both paths, so that the callback may buy the same
    // item again without being refused as a duplicate.
    auto release = [this, itemId]() {
        if (auto it = std::find(pendingPurchases_.begin(), pendingPurchases_.end(), itemId);
            it != pendingPurchases_.end()) {
            pendingPurchases_.erase(it);
        }
    };
    auto [tracked, trackedFailure] = TrackEconomy(
        [release, onSuccess = std::move(onSuccess)]() {
            release();
            if (onSuccess) {
                onSuccess();
            }
        },
        [release, onFailure = std::move(onFailure)]() {
            release();
            if (onFailure) {
                onFailure();
            }
        });
    // Price, store and catalog are fixed at the time of issue. Retries and a resend after a
    // restart use the price the player saw, even if the store has been loaded anew since.
    const auto price = store.GetItemPrice(itemId);
    const std::string storeId = store.StoreId();
    const std::string catalog = store.Catalog();
    // The purchase is made once. A failed inventory refresh is retried on its
    // own under the purchase's policy and never buys again.
    auto bought = std::make_shared<bool>(false);
    QueueAction(
        actionData,
        [this, itemId, price, storeId, catalog, actionData, bought](APIAction& action) {
            auto refresh = [this, &action, actionData]() {
                auto* backend = BackendManager::Instance();
                // Must not use the queue: the purchase itself may hold the gate shut until this
                // refresh is done, so a queued refresh would wait for its own end. Spinner and
                // failure handling are taken from the purchase.
                const APIActionData refreshData(actionData.Name() + RequestGetInventoryAPIAction,
                                                false, actionData.SpinnerType(),
                                                actionData.DefaultFailureHandling(),
                                                actionData.FailureHandlingOverrides());
                auto keep = Find(action);
                RequestGetInventory(
                    refreshData,
                    [this, keep, backend](const std::map<std::string, int>& currencies,
                                          const std::vector<ItemInstance>&) {
                        if (backend != nullptr && backend->Inventory()) {
                            // Only the balances are taken from the answer. The bought items were
                            // added from the purchase's own result, and the item list passed in is
                            // left aside.
                            backend->Inventory()->OverwriteCurrencies(currencies);
                        }
                        // Balances read while another change was in flight
                        // may miss it or count it twice.
                        if (economyLive_ > 1) {
                            resyncWanted_ = true;
                        }
                        if (keep) {
                            OnRequestAttemptSuccess(*keep, {}, {});
                        }
                    },
                    [this, keep]() {
                        if (keep) {
                            // Code 0 leads through Unknown to a retry if the purchase's policy
                            // allows one. That retry runs the action again, finds bought set and
                            // repeats only the refresh.
                            OnRequestAttemptFailure(
                                *keep, MakeError(kLocalErrorCode,
                                                 "Purchase Item Refresh Inventory Failed"));
                        }
                    });
            };
            if (*bought) {
                refresh();
                return;
            }
            platform::backend::PurchaseItemRequest request;
            request.ItemId = itemId;
            request.CatalogVersion = catalog;
            request.StoreId = storeId;
            request.VirtualCurrency = price.first;
            request.Price = static_cast<int>(price.second);
            request.RequestId = action.RequestId();
            Client().PurchaseItem(
                request,
                [bought, refresh](const platform::backend::PurchaseItemResult& result) {
                    *bought = true;
                    if (auto* backend = BackendManager::Instance();
                        backend != nullptr && backend->Inventory()) {
                        // Put into the local inventory at once and not after the refresh, so the
                        // items are there even if reading the balances fails. It runs once, since
                        // bought keeps a retry from coming back to this handler.
                        for (const auto& item : result.Items) {
                            backend->Inventory()->AddItem(item);
                        }
                    }
                    refresh();
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(tracked), std::move(trackedFailure),
        ResendableCall{"PurchaseItem", Json{{"ItemId", itemId},
                                            {"CatalogVersion", catalog},
                                            {"StoreId", storeId},
                                            {"VirtualCurrency", price.first},
                                            {"Price", static_cast<int>(price.second)}}});
}

// Tracked as a change of items, so a failure leads to a read-back. The local inventory is not
// touched here; a caller that lowers its own count in advance has it corrected by that read-back.
void PlayFabBridge::RequestConsumeItem(const std::string& itemInstanceId,
                                       const APIActionData& actionData,
                                       std::function<void()> onSuccess,
                                       std::function<void()> onFailure, int amount) {
    auto [tracked, trackedFailure] = TrackEconomy(std::move(onSuccess), std::move(onFailure));
    QueueAction(
        actionData,
        [this, itemInstanceId, amount](APIAction& action) {
            Client().ConsumeItem(
                platform::backend::ConsumeItemRequest{itemInstanceId, amount, action.RequestId()},
                [this, &action](const platform::backend::ConsumeItemResult&) {
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(tracked), std::move(trackedFailure),
        ResendableCall{"ConsumeItem",
                       Json{{"ItemInstanceId", itemInstanceId}, {"ConsumeCount", amount}}});
}

void PlayFabBridge::RequestUpdateUserData(const std::string& key, const std::string& data,
                                          const APIActionData& actionData,
                                          std::function<void()> onSuccess,
                                          std::function<void()> onFailure) {
    // The explicit map type picks the overload below, which does the work for one key as for many.
    RequestUpdateUserData(std::map<std::string, std::string>{{key, data}}, actionData,
                          std::move(onSuccess), std::move(onFailure));
}

// Journaled but not tracked: user data changes neither balances nor items, so a failure asks for
// no read-back. All keys of the map travel in one request and one journal entry.
void PlayFabBridge::RequestUpdateUserData(const std::map<std::string, std::string>& data,
                                          const APIActionData& actionData,
                                          std::function<void()> onSuccess,
                                          std::function<void()> onFailure) {
    QueueAction(
        actionData,
        [this, data](APIAction& action) {
            platform::backend::UpdateUserDataRequest request;
            request.Data = data;
            request.RequestId = action.RequestId();
            Client().UpdateUserData(
                request,
                [this, &action](const platform::backend::UpdateUserDataResult&) {
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(onSuccess), std::move(onFailure),
        ResendableCall{"UpdateUserData", Json{{"Data", data}, {"KeysToRemove", Json::array()}}});
}

// A read, so it is neither journaled nor tracked. ResyncIfIdle and the purchase build on it and
// decide for themselves what to do with the answer; the local inventory is not changed here.
void PlayFabBridge::RequestGetInventory(
    const APIActionData& actionData,
    std::function<void(const std::map<std::string, int>&, const std::vector<ItemInstance>&)>
        onSuccess,
    std::function<void()> onFailure) {
    // Holds a copy of the answer, because OnSuccess takes no arguments and runs from
    // OnRequestAttemptSuccess. It has to be filled before that call.
    auto answer = std::make_shared<GetUserInventoryResult>();
    QueueAction(
        actionData,
        [this, answer](APIAction& action) {
            Client().GetUserInventory(
                platform::backend::GetUserInventoryRequest{},
                [this, &action, answer](const GetUserInventoryResult& result) {
                    *answer = result;
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        [onSuccess, answer]() {
            if (onSuccess) {
                onSuccess(answer->VirtualCurrency, answer->Inventory);
            }
        },
        std::move(onFailure));
}

// The common path for granting, revoking and changing currency, which is why every script call is
// tracked whatever it does. Name and arguments are copied into both the action and the journal, so
// a resend runs the same function with the same arguments. onSuccess gets the script's return
// value, which may be null.
void PlayFabBridge::RequestExecuteCloudScript(const std::string& functionName, Json args,
                                              const APIActionData& actionData,
                                              std::function<void(const Json&)> onSuccess,
                                              std::function<void()> onFailure) {
    auto result = std::make_shared<Json>();
    auto [tracked, trackedFailure] = TrackEconomy(
        [onSuccess, result]() {
            if (onSuccess) {
                onSuccess(*result);
            }
        },
        std::move(onFailure));
    QueueAction(
        actionData,
        [this, functionName, args, result](APIAction& action) {
            Client().ExecuteCloudScript(
                platform::backend::ExecuteCloudScriptRequest{functionName, args,
                                                             action.RequestId()},
                [this, &action, result, functionName](const ExecuteCloudScriptResult& answer) {
                    // A script that reports its own error did not do its work:
                    // treating it as a success would grant or charge nothing
                    // while the caller goes on as if it had.
                    if (answer.Error) {
                        OnRequestAttemptFailure(action, ScriptError(functionName, *answer.Error));
                        return;
                    }
                    *result = answer.FunctionResult;
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(tracked), std::move(trackedFailure),
        ResendableCall{"ExecuteCloudScript",
                       Json{{"FunctionName", functionName}, {"FunctionParameter", args}}});
}

// Goes through the script function and leaves the local inventory alone; the script's return value
// is dropped. The argument key is Items with a capital, unlike the items used for grants, and the
// script receives it as written.
void PlayFabBridge::RequestRevokeItems(const std::vector<std::string>& items,
                                       const APIActionData& actionData,
                                       std::function<void()> onSuccess,
                                       std::function<void()> onFailure) {
    RequestExecuteCloudScript(
        cloudScriptRevokeItemsFunction, Json{{"Items", items}}, actionData,
        [onSuccess](const Json&) {
            if (onSuccess) {
                onSuccess();
            }
        },
        std::move(onFailure));
}

void PlayFabBridge::RequestGrantItems(const std::string& itemId, int amount,
                                      const APIActionData& actionData,
                                      std::function<void()> onSuccess,
                                      std::function<void()> onFailure,
                                      const std::string& catalogId) {
    // One entry per copy: amount 3 gives the id three times. A zero or negative amount is clamped
    // to 0 and gives an empty list, which is still sent and still leads to a callback.
    std::vector<std::string> items(static_cast<std::size_t>(std::max(amount, 0)), itemId);
    RequestGrantItems(actionData, items, std::move(onSuccess), std::move(onFailure), catalogId);
}

// Changes the local inventory only after the script has succeeded, using the items it returns.
// Since that happens in the success callback of this run, a grant resent after a restart does not
// add them here.
void PlayFabBridge::RequestGrantItems(const APIActionData& actionData,
                                      const std::vector<std::string>& itemIds,
                                      std::function<void()> onSuccess,
                                      std::function<void()> onFailure,
                                      const std::string& catalogId) {
    // The catalog is settled at the time of issue, unlike in RequestGetStore, because the
    // arguments go into the journal and a resend must name the same one.
    Json args{{"items", itemIds}, {"catalog", DefaultCatalog(catalogId)}};
    RequestExecuteCloudScript(
        cloudScriptGrantItemsFunction, std::move(args), actionData,
        [onSuccess](const Json& result) {
            auto* backend = BackendManager::Instance();
            // A script may return something else than an object, or no result list. Then nothing
            // is added and the request still counts as a success.
            if (result.is_object() && backend != nullptr && backend->Inventory()) {
                if (auto it = result.find("ItemGrantResults");
                    it != result.end() && it->is_array()) {
                    for (const auto& granted : *it) {
                        backend->Inventory()->AddItem(ItemInstanceFromJson(granted));
                    }
                }
            }
            if (onSuccess) {
                onSuccess();
            }
        },
        std::move(onFailure));
}

// Changes the local balance before the service has answered, so the player sees it at once. With
// 100 held and 50 added, 150 shows immediately; if the request finally fails, the tracked failure
// asks for a read-back and the service's figure replaces it. On success nothing more is added, as
// that would count the amount twice.
void PlayFabBridge::RequestAddCurrency(const std::string& currency, int amount,
                                       const APIActionData& actionData,
                                       std::function<void()> onSuccess,
                                       std::function<void()> onFailure) {
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Inventory()) {
        backend->Inventory()->AddCurrency(currency, amount);
    }
    RequestExecuteCloudScript(
        cloudScriptModifyCurrencyFunction, Json{{"Currency", currency}, {"Amount", amount}},
        actionData,
        [onSuccess](const Json&) {
            if (onSuccess) {
                onSuccess();
            }
        },
        std::move(onFailure));
}

// The mirror of RequestAddCurrency, with the local change first as well. It takes a positive
// amount and sends it negated to the same script function: 30 is sent as -30.
void PlayFabBridge::RequestSubtractCurrency(const std::string& currency, int amount,
                                            const APIActionData& actionData,
                                            std::function<void()> onSuccess,
                                            std::function<void()> onFailure) {
    if (auto* backend = BackendManager::Instance(); backend != nullptr && backend->Inventory()) {
        backend->Inventory()->UseCurrency(currency, amount);
    }
    RequestExecuteCloudScript(
        cloudScriptModifyCurrencyFunction, Json{{"Currency", currency}, {"Amount", -amount}},
        actionData,
        [onSuccess](const Json&) {
            if (onSuccess) {
                onSuccess();
            }
        },
        std::move(onFailure));
}

// A read without a journal entry. onSuccess says only that the call succeeded; the data is not
// passed to it.
void PlayFabBridge::RequestGetTitleData(const APIActionData& actionData,
                                        std::function<void()> onSuccess,
                                        std::function<void()> onFailure,
                                        const std::vector<std::string>& keys) {
    QueueAction(
        actionData,
        [this, keys](APIAction& action) {
            Client().GetTitleData(
                platform::backend::GetTitleDataRequest{keys},
                [this, &action](const platform::backend::GetTitleDataResult&) {
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(onSuccess), std::move(onFailure));
}

void PlayFabBridge::RequestGetUserData(const std::string& key, const APIActionData& actionData,
                                       std::function<void()> onSuccess,
                                       std::function<void()> onFailure) {
    RequestGetUserData(actionData, std::move(onSuccess), std::move(onFailure), {key});
}

// Works like RequestGetTitleData, for the player's own data. The overload above comes here with a
// list of one key.
void PlayFabBridge::RequestGetUserData(const APIActionData& actionData,
                                       std::function<void()> onSuccess,
                                       std::function<void()> onFailure,
                                       const std::vector<std::string>& keys) {
    QueueAction(
        actionData,
        [this, keys](APIAction& action) {
            Client().GetUserData(
                platform::backend::GetUserDataRequest{keys},
                [this, &action](const platform::backend::GetUserDataResult&) {
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(onSuccess), std::move(onFailure));
}

// Picks the item by box type and by how many boxes of that type were granted before, then grants
// it through RequestGrantItems. onSuccess receives the id of the item chosen.
void PlayFabBridge::RequestGrantPrizeBoxes(ePrizeBoxType prizeBoxType, int amount,
                                           const APIActionData& actionData,
                                           std::function<void(const std::string&)> onSuccess,
                                           std::function<void()> onFailure) {
    auto* backend = BackendManager::Instance();
    std::string itemId;
    if (backend != nullptr && backend->TitleData().PrizeBoxAwardingData &&
        backend->UserData().PrizeBoxesGrantedData) {
        // Read when the request is issued, while the counter moves only on success. Two requests
        // issued before the first is answered therefore see the same number.
        const int granted =
            backend->UserData().PrizeBoxesGrantedData->GetNumPrizeBoxesGranted(prizeBoxType);
        itemId = backend->TitleData().PrizeBoxAwardingData->GetPrizeBoxItemIdToGrant(prizeBoxType,
                                                                                     granted);
    }
    // Empty when the title or user data is not there, or when the awarding data has no item for
    // this type. Nothing is sent then, and onFailure runs before this method returns.
    if (itemId.empty()) {
        DebugLogger::Log("Error: PrizeBoxAwardingData doesn't have prizeBoxType: " +
                         ToString(prizeBoxType));
        if (onFailure) {
            onFailure();
        }
        return;
    }
    RequestGrantItems(
        itemId, amount, actionData,
        [onSuccess, itemId, prizeBoxType]() {
            if (onSuccess) {
                onSuccess(itemId);
            }
            // Looked up again instead of captured, as the answer comes later and the data may have
            // been replaced. The counter moves after onSuccess, so the caller's code still sees
            // the old number.
            if (auto* manager = BackendManager::Instance();
                manager != nullptr && manager->UserData().PrizeBoxesGrantedData) {
                manager->UserData().PrizeBoxesGrantedData->IncrementNumPrizeBoxesGranted(
                    prizeBoxType);
            }
        },
        std::move(onFailure));
}

void PlayFabBridge::RequestOpenPrizeBox(
    const std::string& itemId, const APIActionData& actionData,
    std::function<void(const std::vector<UIPrizeBoxReward>&)> onSuccess,
    std::function<void()> onFailure) {
    // Filled from the answer before the action is marked as successful, since the success callback
    // reads it inside that call.
    auto rewards = std::make_shared<std::vector<UIPrizeBoxReward>>();
    auto [tracked, trackedFailure] = TrackEconomy(
        [onSuccess, rewards]() {
            if (onSuccess) {
                onSuccess(*rewards);
            }
        },
        std::move(onFailure));
    QueueAction(
        actionData,
        [this, itemId, rewards](APIAction& action) {
            Client().UnlockContainerItem(
                platform::backend::UnlockContainerItemRequest{itemId, {}, action.RequestId()},
                [this, &action, rewards](const platform::backend::UnlockContainerItemResult& r) {
                    auto* backend = BackendManager::Instance();
                    *rewards = GetPrizeBoxRewards(
                        r.GrantedItems, backend != nullptr ? backend->Catalog().get() : nullptr);
                    OnRequestAttemptSuccess(action, {}, {});
                },
                [this, &action](const PlayFabError& error) {
                    OnRequestAttemptFailure(action, error);
                });
        },
        std::move(tracked), std::move(trackedFailure),
        ResendableCall{"UnlockContainerItem",
                       Json{{"ContainerItemId", itemId}, {"CatalogVersion", ""}}});
}

// Turns what an opened box granted into lines for display. Only the first granted item is
// examined: a plain item gives a single line, while a bundle is expanded from its catalog
// definition and not from the granted list. The result can be empty, and callers have to expect
// that.
std::vector<UIPrizeBoxReward> PlayFabBridge::GetPrizeBoxRewards(
    const std::vector<ItemInstance>& grantedItems, const PlayFabCatalog* catalog) {
    std::vector<UIPrizeBoxReward> lines;
    if (grantedItems.empty()) {
        return lines;
    }
    const ItemInstance& first = grantedItems.front();
    if (!first.BundleContents) {
        lines.push_back({first.ItemId, first.DisplayName, 1});
        return lines;
    }
    const CatalogItem* bundle = catalog != nullptr ? catalog->GetItem(first.ItemId) : nullptr;
    // Without a catalog, or with a bundle it does not describe, the contents cannot be named, so
    // no lines are returned.
    if (bundle == nullptr || !bundle->Bundle) {
        return lines;
    }
    // A vector of pairs instead of a map keeps the order in which ids first appear in the bundle.
    // Contents a, b, a give a with 2, then b with 1.
    std::vector<std::pair<std::string, int>> counts;
    for (const auto& id : bundle->Bundle->BundledItems) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&id](const auto& entry) { return entry.first == id; });
        if (it == counts.end()) {
            counts.emplace_back(id, 1);
        } else {
            ++it->second;
        }
    }
    for (const auto& [id, count] : counts) {
        // The catalog cannot be null here, because the bundle was found in it. An id it does not
        // know still gets its line, with an empty name.
        const CatalogItem* item = catalog->GetItem(id);
        lines.push_back({id, item != nullptr ? item->DisplayName : std::string(), count});
    }
    // Currencies follow the items, HC before PX, each under a fixed name and only if the bundle
    // contains it. A bundle with PX 50 and no HC adds the single line PX, XP, 50; other currency
    // codes add none.
    const auto& currencies = bundle->Bundle->BundledVirtualCurrencies;
    if (auto hc = FindAmount(currencies, "HC")) {
        lines.push_back({"HC", "Diamonds", static_cast<int>(*hc)});
    }
    if (auto px = FindAmount(currencies, "PX")) {
        lines.push_back({"PX", "XP", static_cast<int>(*px)});
    }
    return lines;
}

}  // namespace hearts
