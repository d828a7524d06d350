/*
 * Gives service tests an engine, a private data folder and, on request, a running collector, and
 * puts the SDK's static state back before and after each test. A test usually calls
 * StartCollector(), then UseCollector(), then creates Analytics, because the addresses are copied
 * into the settings at the moment UseCollector() runs. Pump() then moves the engine and real time
 * forward together until a condition holds. Restart() replaces the engine but keeps the data
 * folder and the collector, so a second run meets what the first one left.
 */
#pragma once
// A fixed-step engine over a fresh data folder, with the analytics
// collector on a free loopback port and every SDK stand-in reset.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "analytics_service/analytics_collector.h"
#include "platform/io/application.h"
#include "platform/io/storage.h"
#include "services/ad_manager.h"
#include "services/ad_sdk_standin.h"
#include "services/sdk_bridges.h"
#include "services/vantree_analytics.h"
#include "services/vantree_data_logger.h"
#include "services/vantree_event_queue.h"
#include "services/vantree_storage.h"
#include "services/vantree_system_info.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_data_dir.h"

namespace hearts::test_support {

// All of this is static and would otherwise leak from one test into the next in the same process.
// A new static setting that tests change belongs here too.
inline void ResetServiceStandIns() {
    vantree::AnalyticsSettings::Current() = vantree::AnalyticsSettings{};
    vantree::internal::AnalyticsService::Shutdown();
    vantree::internal::DataLogger::SetClientFactoryForTests(nullptr);
    vantree::internal::UtcClock::SetNowForTests(std::nullopt);
    vantree::SystemInfoManager::SetAutomaticChecks(false);
    vantree::SystemInfoManager::SetCheckAddresses({});
    SocialSdk::ResetForTests();
    AttributionSdk::ResetForTests();
    PushSdk::ResetForTests();
    FacebookManager::ResetForTests();
    AppsFlyerManager::ResetForTests();
    MoPubConfiguration::ResetForTests();
    AdSdkSettings::Current() = AdSdkSettings{};
}

class ServicesTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::Application::SetPackagedDataPath(HEARTS_DEFAULT_DATA_DIR);
        dataDir_ = std::make_unique<TempDataDir>();
        ResetServiceStandIns();
    }
    // The order matters: StopEngine() still writes queued events and preferences, and the
    // collector's database lies inside the data folder, so the folder goes after both.
    void TearDown() override {
        StopEngine();
        ResetServiceStandIns();
        collector_.reset();
        dataDir_.reset();
        EngineTest::TearDown();
    }

    // The collector's file beside the data folder; it outlives restarts.
    analytics_service::AnalyticsCollector& StartCollector() {
        analytics_service::CollectorOptions options;
        options.registrationFile =
            std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "analytics" / "registration.json";
        options.databasePath = dataDir_->Path() / "collector" / "analytics.sqlite";
        collector_ = std::make_unique<analytics_service::AnalyticsCollector>(options);
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a reference.
        EXPECT_TRUE(collector_->Start(&error)) << error;
        return *collector_;
    }

    // Points the SDK at the collector (or at a closed port when none runs).
    void UseCollector(const std::string& appId = "test-app") {
        auto& s = vantree::AnalyticsSettings::Current();
        s.appIdentifier = appId;
        // What counts is whether a collector object exists, not whether it is running: after
        // Stop() its own address is still used.
        s.registerUrl = collector_ ? collector_->RegisterUrl() : "http://127.0.0.1:9/dev/prod";
        s.streamUrl = collector_ ? collector_->StreamUrl() : "http://127.0.0.1:9/streams";
        s.requestTimeoutSeconds = 2.0;
    }

    // Frames until done, letting real time pass for answers over sockets.
    bool Pump(const std::function<bool()>& done, int maxFrames = 2000) {
        // The condition is tested before each step, so one that already holds costs no frame, and
        // once more after the last step. The default limit gives sockets at least one second of
        // real time (2000 sleeps of 0.5 ms).
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) {
                return true;
            }
            engine().Step();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }

    // Ends this run's engine (objects and routines) and starts another on
    // the same data folder: a restart of the app.
    void Restart() {
        StopEngine();
        // StopEngine() has just saved the preferences, so the reload finds this run's values.
        platform::PlayerPrefs::ReloadForTests();
        platform::EngineConfig config;
        config.fixedStep = true;
        config.fixedDelta = 0.1;
        config.seed = 99;
        config.packagedDataPath = HEARTS_DEFAULT_DATA_DIR;
        engine_ = std::make_unique<platform::Engine>(config);
    }

    void StopEngine() {
        // Flushing and saving come before the engine is destroyed. With no engine left, a second
        // call skips them and just shuts the service down.
        if (engine_) {
            vantree::internal::AnalyticsEventQueue::FlushToDisk(true);
            platform::PlayerPrefs::Save();
            engine_.reset();
        }
        vantree::internal::AnalyticsService::Shutdown();
    }

    std::size_t QueueFileCount() const {
        return vantree::StorageManager::ListFiles(
                   vantree::internal::AnalyticsEventQueue::QueueStoragePath)
            .size();
    }

    // Declared before the collector, so it is also destroyed after it.
    std::unique_ptr<TempDataDir> dataDir_;
    std::unique_ptr<analytics_service::AnalyticsCollector> collector_;
};

}  // namespace hearts::test_support
