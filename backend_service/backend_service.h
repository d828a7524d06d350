#pragma once
// The local stand-in of the hosted game back-end service. It keeps accounts
// by custom id in a SQLite file of its own, in a folder beside (not inside)
// the app's persistent-data folder, so that deleting the app's data is like a
// reinstall and the account survives. It serves the title's content from the
// seed folder, checks what a hosted service checks (known items, stores,
// currencies and prices, funds, bounded script amounts), and answers on a
// later frame through the engine, never inside the call.
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/client/backend_answer_queue.h"
#include "backend/client/backend_client.h"
#include "backend_service/backend_content.h"
#include "backend_service/backend_database.h"

namespace platform::backend {

struct LocalBackendServiceSettings {
    // Empty: "backend" in the packaged data folder.
    std::filesystem::path seedPath;
    // Empty: LocalBackendService::DefaultDatabasePath().
    std::filesystem::path databasePath;
    // How long an answer takes; zero answers on the next frame.
    double latencySeconds = 0;
    LatencyClock latencyClock = LatencyClock::Realtime;
    // Largest amount, either way, that "modifyCurrency" moves at once.
    int maxScriptAmount = 10000;
    // Most item ids one "grantItems" or "revokeItems" run takes.
    int maxScriptItems = 100;
    // Most keys one user-data update writes or removes.
    int maxUserDataKeys = 10;
    std::size_t maxUserDataKeyLength = 128;
    std::size_t maxUserDataValueBytes = 64 * 1024;
    std::size_t maxEventBodyBytes = 16 * 1024;
    std::size_t maxCustomIdLength = 100;
};

class LocalBackendService final : public BackendClient {
public:
    static constexpr std::string_view kDatabaseFileName = "service.db";
    static constexpr std::string_view kFolderSuffix = "-service";

    // A service whose content or database cannot be opened logs why and
    // answers every call with InternalServerError.
    explicit LocalBackendService(LocalBackendServiceSettings settings = {});
    ~LocalBackendService() override;

    // "<persistent folder>-service/service.db", beside the persistent folder.
    static std::filesystem::path DefaultDatabasePath();

    void SetTitleId(std::string titleId) override { titleId_ = std::move(titleId); }
    const std::string& TitleId() const override { return titleId_; }
    bool IsClientLoggedIn() const override { return !session_.empty(); }

    void LoginWithCustomID(const LoginWithCustomIDRequest& request,
                           ResultCallback<LoginResult> onSuccess, ErrorCallback onError) override;
    void GetCatalogItems(const GetCatalogItemsRequest& request,
                         ResultCallback<GetCatalogItemsResult> onSuccess,
                         ErrorCallback onError) override;
    void GetStoreItems(const GetStoreItemsRequest& request,
                       ResultCallback<GetStoreItemsResult> onSuccess,
                       ErrorCallback onError) override;
    void PurchaseItem(const PurchaseItemRequest& request,
                      ResultCallback<PurchaseItemResult> onSuccess, ErrorCallback onError) override;
    void ConsumeItem(const ConsumeItemRequest& request, ResultCallback<ConsumeItemResult> onSuccess,
                     ErrorCallback onError) override;
    void GetUserInventory(const GetUserInventoryRequest& request,
                          ResultCallback<GetUserInventoryResult> onSuccess,
                          ErrorCallback onError) override;
    void GetTitleData(const GetTitleDataRequest& request,
                      ResultCallback<GetTitleDataResult> onSuccess, ErrorCallback onError) override;
    void GetUserData(const GetUserDataRequest& request, ResultCallback<GetUserDataResult> onSuccess,
                     ErrorCallback onError) override;
    void UpdateUserData(const UpdateUserDataRequest& request,
                        ResultCallback<UpdateUserDataResult> onSuccess,
                        ErrorCallback onError) override;
    void ExecuteCloudScript(const ExecuteCloudScriptRequest& request,
                            ResultCallback<ExecuteCloudScriptResult> onSuccess,
                            ErrorCallback onError) override;
    void UnlockContainerItem(const UnlockContainerItemRequest& request,
                             ResultCallback<UnlockContainerItemResult> onSuccess,
                             ErrorCallback onError) override;
    void WritePlayerEvent(const WriteClientPlayerEventRequest& request,
                          ResultCallback<WriteEventResponse> onSuccess,
                          ErrorCallback onError) override;

    // ---- for tests and the developer tools ----

    // The next `count` calls named `call` fail with `code` (a negative count:
    // every call until cleared). `call` is a call's name ("PurchaseItem",
    // "LoginWithCustomID", ...) or a server script's ("modifyCurrency").
    // Normally the call is refused before it does anything; with
    // `afterApplying` it takes effect and only its answer is lost.
    void InjectFailure(std::string call, PlayFabErrorCode code, int count = 1,
                       bool afterApplying = false);
    void ClearInjectedFailures() { injections_.clear(); }
    // Calls of that name that reached the service (answered or failed).
    int CallCount(std::string_view call) const;

    void SetLatency(double seconds, LatencyClock clock) { answers_.SetLatency(seconds, clock); }
    std::size_t PendingAnswers() const { return answers_.Pending(); }

    bool Available() const { return content_ != nullptr && database_ != nullptr; }
    const LocalBackendServiceSettings& Settings() const { return settings_; }
    // What the service holds, read and changed directly (as a title's admin
    // tools would). Throws std::logic_error when the service is unavailable.
    const BackendContent& Content() const;
    BackendDatabase& Database();
    const std::filesystem::path& DatabasePath() const { return databasePath_; }
    // The account the client is logged in to; empty before a login.
    const std::string& SessionPlayFabId() const { return session_; }

    struct Injection {
        PlayFabErrorCode code;
        int remaining;
        bool afterApplying;
    };

private:
    template <class R>
    void Serve(std::string call, std::string alias, std::function<R()> work,
               ResultCallback<R> onSuccess, ErrorCallback onError);
    std::optional<Injection> TakeInjection(const std::string& call, const std::string& alias);

    LoginResult DoLogin(const LoginWithCustomIDRequest& request);
    PurchaseItemResult DoPurchase(const PurchaseItemRequest& request);
    ConsumeItemResult DoConsume(const ConsumeItemRequest& request);
    UpdateUserDataResult DoUpdateUserData(const UpdateUserDataRequest& request);
    ExecuteCloudScriptResult DoScript(const ExecuteCloudScriptRequest& request);
    UnlockContainerItemResult DoUnlock(const UnlockContainerItemRequest& request);
    WriteEventResponse DoWriteEvent(const WriteClientPlayerEventRequest& request);
    const std::string& RequireLogin() const;
    const CatalogContent& RequireCatalog(std::string_view version) const;

    Json ModifyCurrency(const Json& args);
    Json GrantItems(const Json& args);
    Json RevokeItems(const Json& args);

    LocalBackendServiceSettings settings_;
    std::filesystem::path databasePath_;
    std::unique_ptr<BackendContent> content_;
    std::unique_ptr<BackendDatabase> database_;
    std::string startupError_;
    std::string titleId_;
    std::string session_;
    std::map<std::string, std::vector<Injection>, std::less<>> injections_;
    std::map<std::string, int, std::less<>> callCounts_;
    // Last member: answers still queued are dropped before anything they use.
    BackendAnswerQueue answers_;
};

}  // namespace platform::backend
