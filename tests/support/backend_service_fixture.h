/*
 * Gives each test its own service over a temporary data folder and turns the service's callback
 * answers into values a test can read. A call is given both callbacks of one Answer, and Await
 * then steps the engine until one of them has run. Login wraps that sequence for the common case.
 * The engine, the folder and the service are made in SetUp in that order and released in reverse,
 * so nothing here may be used before SetUp has run.
 */
#pragma once
// A local back-end service over the packaged seed content, with its database
// beside a fresh persistent-data folder, on a fixed-step engine. Calls are
// awaited by running frames.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "backend_service/backend_service.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_data_dir.h"

namespace hearts::test_support {

// Collects the one answer of a call.
template <class R>
struct Answer {
    std::optional<R> result;
    std::optional<platform::backend::PlayFabError> error;
    int answers = 0;

    // Both callbacks capture this object's address, so the Answer must stay in place until the
    // call has been answered.
    platform::backend::ResultCallback<R> Ok() {
        return [this](const R& r) {
            result = r;
            ++answers;
        };
    }
    platform::backend::ErrorCallback Err() {
        return [this](const platform::backend::PlayFabError& e) {
            error = e;
            ++answers;
        };
    }
    bool Done() const { return answers > 0; }
    // Zero means either success or no answer yet, so check Done() first.
    int Code() const { return error ? error->Error : 0; }
};

class BackendServiceTest : public testing_support::EngineTest {
protected:
    using Service = platform::backend::LocalBackendService;

    void SetUp() override {
        EngineTest::SetUp();
        dataDir_ = std::make_unique<TempDataDir>();
        // Kept as a member because TearDown still needs the path after dataDir_ is gone.
        serviceFolder_ = Service::DefaultDatabasePath().parent_path();
        service_ = MakeService();
    }

    void TearDown() override {
        // The service goes first, so it no longer exists when its database folder is deleted.
        service_.reset();
        dataDir_.reset();
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(serviceFolder_, ignored);
        EngineTest::TearDown();
    }

    static platform::backend::LocalBackendServiceSettings SeedSettings() {
        platform::backend::LocalBackendServiceSettings settings;
        settings.seedPath = std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "backend";
        return settings;
    }

    std::unique_ptr<Service> MakeService(
        platform::backend::LocalBackendServiceSettings settings = SeedSettings()) {
        auto service = std::make_unique<Service>(std::move(settings));
        if (service->Available()) {
            service->SetTitleId(service->Content().TitleId());
        }
        return service;
    }

    Service& service() { return *service_; }

    // Runs frames until the answer is in; fails the test after `maxFrames`.
    template <class R>
    void Await(const Answer<R>& answer, int maxFrames = 10) {
        // A failed ASSERT leaves just this function, so a caller such as Login carries on and must
        // cope with an empty answer.
        ASSERT_TRUE(engine().RunUntil([&answer]() { return answer.Done(); }, maxFrames))
            << "no answer within " << maxFrames << " frames";
    }

    platform::backend::LoginResult Login(const std::string& customId, Service* on = nullptr) {
        // A test with a second service passes it as `on`; null means the fixture's own.
        Service& target = on != nullptr ? *on : service();
        platform::backend::LoginWithCustomIDRequest request;
        request.CustomId = customId;
        request.CreateAccount = true;
        request.InfoRequestParameters = platform::backend::GetPlayerCombinedInfoRequestParams{
            true, true, true, true, {}, true, {}, true};
        Answer<platform::backend::LoginResult> answer;
        target.LoginWithCustomID(request, answer.Ok(), answer.Err());
        Await(answer);
        EXPECT_TRUE(answer.result.has_value())
            << (answer.error ? answer.error->GenerateErrorReport() : "");
        return answer.result.value_or(platform::backend::LoginResult{});
    }

    std::unique_ptr<TempDataDir> dataDir_;
    std::filesystem::path serviceFolder_;
    std::unique_ptr<Service> service_;
};

}  // namespace hearts::test_support
