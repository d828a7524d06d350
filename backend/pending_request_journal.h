#pragma once
// The state-changing requests that have not been answered yet, kept in a
// small file in the persistent-data folder so that a request the process did
// not live to see answered is sent again at the next start, with the same
// request id: the service applies each id once and answers a repeat with the
// answer it stored, so nothing is lost and nothing is applied twice.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/json.h"

namespace hearts {

// One request as the service receives it, enough to send it again.
struct PendingRequest {
    std::string RequestId;
    // The account that issued it (its PlayFab id); empty until the login.
    std::string Account;
    // The request's name, for the logs and the popup of the resend.
    std::string Name;
    // The service call: "PurchaseItem", "ConsumeItem", "UpdateUserData",
    // "ExecuteCloudScript" or "UnlockContainerItem".
    std::string Call;
    // The call's fields without the request id, as the service names them.
    platform::json::Json Body;
};

class PendingRequestJournal {
public:
    static constexpr std::string_view kFileName = "PendingRequests.json";
    // A file larger than this is not one this client wrote.
    static constexpr std::size_t kMaxFileBytes = 1u << 20;

    // The calls a journal entry may name.
    static bool IsKnownCall(std::string_view call);

    // Adds a request; it reaches the file at the next Flush.
    void Add(PendingRequest request);
    // Forgets an answered request; unknown ids are ignored.
    void Remove(const std::string& requestId);
    // This run's entries issued before the login get the account once it is
    // known.
    void SetAccount(const std::string& account);

    // The entries that an earlier run left in the file for `account`, oldest
    // first; this run's own requests are still in its queue.
    std::vector<PendingRequest> Earlier(const std::string& account);
    // Entries an earlier run left for other accounts.
    std::size_t EarlierOfOtherAccounts(const std::string& account);

    // Writes the file when something changed since the last write: replaced
    // atomically (a kill mid-write leaves the previous file), removed when
    // nothing is pending. False when the write failed; it is tried again at
    // the next call.
    bool Flush();

private:
    // Reads the file once, before the first use: a write must never replace
    // entries that were not read. A file that cannot be read is moved aside.
    void EnsureLoaded();
    void Load();

    struct Entry {
        PendingRequest request;
        bool earlier = false;  // read from the file, not issued by this run
    };

    bool loaded_ = false;
    std::vector<Entry> entries_;
    bool dirty_ = false;
    bool writeFailed_ = false;
};

}  // namespace hearts
