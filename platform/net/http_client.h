#pragma once
// Non-blocking HTTP requests. A client owns its transfers; Poll() (called once
// per frame on the main thread) moves them on and calls the callbacks of the
// finished ones, on that thread. Destroying the client cancels what is left
// without calling back.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform::net {

struct HttpRequest {
    std::string method = "POST";
    std::string url;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    // The whole transfer, connection included; every request has one.
    double timeoutSeconds = 10.0;
};

struct HttpResponse {
    long status = 0;
    // A status of 400 or above.
    bool isHttpError = false;
    // No answer at all: refused, unreachable, timed out, TLS failure.
    bool isNetworkError = false;
    bool timedOut = false;
    std::string error;
    std::string body;
    bool IsError() const { return isHttpError || isNetworkError; }
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void Send(HttpRequest request, Callback callback);
    // Never waits: runs what the sockets allow and delivers finished answers.
    void Poll();
    std::size_t InFlight() const;

    // Whether a URL's host is this machine (127.0.0.0/8, ::1, localhost).
    static bool IsLoopbackUrl(const std::string& url);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform::net
