// The HTTP client over the collector on a loopback port: answers on a later
// poll, status errors, refused connections and timeouts.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "analytics_service/analytics_collector.h"
#include "platform/net/http_client.h"
#include "tests/support/temp_data_dir.h"

namespace {

using platform::net::HttpClient;
using platform::net::HttpRequest;
using platform::net::HttpResponse;

// Members are destroyed in reverse order: the client goes first, then the collector, and the
// folder holding the collector's database last.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        analytics_service::CollectorOptions options;
        options.registrationFile =
            std::filesystem::path(HEARTS_DEFAULT_DATA_DIR) / "analytics" / "registration.json";
        options.databasePath = dir_.Path() / "collector.sqlite";
        collector_ = std::make_unique<analytics_service::AnalyticsCollector>(options);
        ASSERT_TRUE(collector_->Start());
    }
    // Turns the callback into a plain return value. The callback runs inside Poll, so the loop
    // polls up to 5000 times with a 1 ms pause, which allows at least five seconds.
    HttpResponse Send(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client_.Send(std::move(request), [&](const HttpResponse& r) { answer = r; });
        EXPECT_FALSE(answer.has_value());  // never within the call
        for (int i = 0; i < 5000 && !answer; ++i) {
            client_.Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(answer.has_value());
        // An empty response lets the caller's checks go on after the failure recorded above.
        return answer.value_or(HttpResponse{});
    }
    hearts::test_support::TempDataDir dir_;
    std::unique_ptr<analytics_service::AnalyticsCollector> collector_;
    HttpClient client_;
};

TEST_F(HttpClientTest, AnswersStatusesRefusalsAndTimeouts) {
    HttpRequest ok;
    ok.url = collector_->RegisterUrl();
    ok.body = R"({"applicationId":"a","installationId":"i"})";
    const auto answer = Send(ok);
    EXPECT_EQ(answer.status, 200);
    EXPECT_FALSE(answer.IsError());
    EXPECT_NE(answer.body.find("\"variables\""), std::string::npos);

    // A copy of the good request, so only the address can explain the different result.
    HttpRequest missing = ok;
    missing.url = collector_->BaseUrl() + "/nowhere";
    const auto notFound = Send(missing);
    EXPECT_EQ(notFound.status, 404);
    EXPECT_TRUE(notFound.isHttpError);
    EXPECT_FALSE(notFound.isNetworkError);

    HttpRequest refused = ok;
    refused.url = "http://127.0.0.1:9/dev/prod";
    // With no server to answer there is no status, so this counts as a network error and not an
    // HTTP one.
    EXPECT_TRUE(Send(refused).isNetworkError);

    // The collector answers after 400 ms and the request waits 100 ms. This comes last because the
    // delay stays set on the collector.
    collector_->SetLatencyMs(400);
    HttpRequest slow = ok;
    slow.timeoutSeconds = 0.1;
    const auto timedOut = Send(slow);
    EXPECT_TRUE(timedOut.isNetworkError);
    EXPECT_TRUE(timedOut.timedOut);
}

TEST(HttpClientUrlTest, LoopbackHosts) {
    EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://127.0.0.1:8080/x"));
    EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://LOCALHOST/x"));
    EXPECT_TRUE(HttpClient::IsLoopbackUrl("http://[::1]:80/"));
    // The host only begins like a loopback address, so the whole host must be compared and not a
    // prefix.
    EXPECT_FALSE(HttpClient::IsLoopbackUrl("https://127.0.0.1.example.com/"));
    EXPECT_FALSE(HttpClient::IsLoopbackUrl("https://analytics.example.com/dev/prod"));
}

}  // namespace
