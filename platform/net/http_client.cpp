/*
 * Runs HTTP transfers on one libcurl multi handle without blocking. Send fills a Transfer,
 * configures its easy handle and joins it to the multi handle. Poll drives the sockets, turns each
 * finished transfer into a response, frees it and then runs the callbacks. libcurl keeps raw
 * pointers into the Transfer, so it must stay at one address until Release has run.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <list>

namespace platform::net {

namespace {

// The function-local static runs curl_global_init once per process, even if clients are
// constructed on several threads. It must come before curl_multi_init.
void GlobalInit() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// libcurl may call this many times per response, one chunk each. Returning any count other than
// the bytes offered would make it abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Cuts a URL down to its bare host. "u@[::1]:80/x" becomes "u@[::1]:80", then "[::1]:80", then
// "::1". Without a scheme the search starts at 0.
std::string HostOf(const std::string& url) {
    auto start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    auto end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    // User info ends at the last '@', so a host name placed before it is not taken for the host.
    if (auto at = authority.rfind('@'); at != std::string::npos) {
        authority = authority.substr(at + 1);
    }
    // An IPv6 literal contains colons itself, so it is cut at the bracket and not at the first
    // ':'.
    if (!authority.empty() && authority.front() == '[') {
        auto close = authority.find(']');
        return authority.substr(1, close == std::string::npos ? close : close - 1);
    }
    return authority.substr(0, authority.find(':'));
}

}  // namespace

struct HttpClient::Impl {
    struct Transfer {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string requestBody;
        std::string responseBody;
        Callback callback;
    };
    CURLM* multi = nullptr;
    // A list keeps element addresses stable while others come and go; a vector would move the
    // buffers libcurl points to.
    std::list<Transfer> transfers;

    // The handle leaves the multi handle before cleanup, and the header list goes last because
    // libcurl uses it uncopied. The list entry itself stays for the caller to erase.
    void Release(Transfer& t) {
        curl_multi_remove_handle(multi, t.easy);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headers);
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {
    GlobalInit();
    impl_->multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    for (auto& t : impl_->transfers) {
        impl_->Release(t);
    }
    curl_multi_cleanup(impl_->multi);
}

bool HttpClient::IsLoopbackUrl(const std::string& url) {
    std::string host = HostOf(url);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool dottedNumbers =
        !host.empty() && host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || host == "::1" || (dottedNumbers && host.rfind("127.", 0) == 0);
}

// Queues the request; the transfer advances when Poll next runs.
void HttpClient::Send(HttpRequest request, Callback callback) {
    auto& t = impl_->transfers.emplace_back();
    t.callback = std::move(callback);
    t.requestBody = std::move(request.body);
    t.easy = curl_easy_init();
    curl_easy_setopt(t.easy, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsafe in a threaded process.
    curl_easy_setopt(t.easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(t.easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Certificates and host names are always checked; a loopback stand-in
    // speaks plain HTTP and needs no exception.
    curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(t.easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // libcurl reads 0 as no limit, so zero or negative seconds become 1 ms; 2.5 becomes 2500.
    const auto timeoutMs = static_cast<long>(std::max(0.001, request.timeoutSeconds) * 1000.0);
    curl_easy_setopt(t.easy, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(t.easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(t.easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST" || !t.requestBody.empty()) {
        // The body is not copied, hence its home in the Transfer. The explicit size lets it hold
        // zero bytes, and an empty POST still sends a length of 0.
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.requestBody.data());
        curl_easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t.requestBody.size()));
    } else if (request.method == "HEAD") {
        // Without this libcurl would wait for a body that a HEAD answer never carries.
        curl_easy_setopt(t.easy, CURLOPT_NOBODY, 1L);
    }
    for (const auto& [name, value] : request.headers) {
        t.headers = curl_slist_append(t.headers, (name + ": " + value).c_str());
    }
    // No "Expect: 100-continue" round trip for larger bodies.
    t.headers = curl_slist_append(t.headers, "Expect:");
    curl_easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(t.easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(t.easy, CURLOPT_WRITEDATA, &t.responseBody);
    // Lets Poll get from a finished easy handle back to its Transfer.
    curl_easy_setopt(t.easy, CURLOPT_PRIVATE, &t);
    curl_multi_add_handle(impl_->multi, t.easy);
}

void HttpClient::Poll() {
    if (impl_->transfers.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(impl_->multi, &running);
    std::vector<std::pair<Callback, HttpResponse>> done;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
        if (msg->msg != CURLMSG_DONE) {
            continue;
        }
        Impl::Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        HttpResponse response;
        // Copied now because the message becomes invalid once Release removes the handle.
        const CURLcode code = msg->data.result;
        if (code != CURLE_OK) {
            response.isNetworkError = true;
            response.timedOut = code == CURLE_OPERATION_TIMEDOUT;
            response.error = curl_easy_strerror(code);
        } else {
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &response.status);
            response.body = std::move(t->responseBody);
            if (response.status >= 400) {
                response.isHttpError = true;
                response.error = "HTTP/1.1 " + std::to_string(response.status);
            }
        }
        done.emplace_back(std::move(t->callback), std::move(response));
        // Release comes before the erase, which destroys the buffers the easy handle points to.
        // The callback and body were already moved out.
        impl_->Release(*t);
        impl_->transfers.remove_if([t](const Impl::Transfer& x) { return &x == t; });
    }
    // Callbacks run after the bookkeeping, so one may send a new request.
    for (auto& [callback, response] : done) {
        if (callback) {
            callback(response);
        }
    }
}

// Counts transfers until Poll collects them; inside a callback, its own request is no longer
// included.
std::size_t HttpClient::InFlight() const {
    return impl_->transfers.size();
}

}  // namespace platform::net
