/*
 * Keeps the unanswered requests in a list and mirrors them to one JSON file, so that a later run
 * can pick up what this one leaves. Add, Remove and SetAccount change only the list and mark it
 * dirty; Flush then writes the whole list, or removes the file when the list is empty. The file is
 * read before the list is first used, and entries that came from it are marked earlier, which is
 * what Earlier and EarlierOfOtherAccounts select by.
 */
#include "backend/pending_request_journal.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/debug_logger.h"
#include "platform/io/storage.h"

namespace hearts {

namespace {

using Json = platform::json::Json;

// Flush writes this number and Load accepts no other, so raising it makes Load set aside the files
// already on disk.
constexpr int kFormatVersion = 1;
// One entry whose Call is not in this list makes Load reject the whole file, so dropping a name
// also costs the other requests saved beside it.
constexpr std::array<std::string_view, 5> kCalls = {"PurchaseItem", "ConsumeItem", "UpdateUserData",
                                                    "ExecuteCloudScript", "UnlockContainerItem"};

// Throws instead of returning a default; Load catches it and gives up the file. An empty text
// passes, which Account needs, since a request saved before the login has none.
std::string RequireString(const Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string()) {
        throw std::runtime_error(std::string("an entry has no text \"") + key + "\"");
    }
    return it->get<std::string>();
}

PendingRequest EntryFromJson(const Json& entry) {
    if (!entry.is_object()) {
        throw std::runtime_error("an entry is not an object");
    }
    PendingRequest request;
    request.RequestId = RequireString(entry, "RequestId");
    request.Account = RequireString(entry, "Account");
    request.Name = RequireString(entry, "Name");
    request.Call = RequireString(entry, "Call");
    if (request.RequestId.empty()) {
        throw std::runtime_error("an entry has an empty request id");
    }
    if (!PendingRequestJournal::IsKnownCall(request.Call)) {
        throw std::runtime_error("an entry names the unknown call \"" + request.Call + "\"");
    }
    auto body = entry.find("Body");
    if (body == entry.end() || !body->is_object()) {
        throw std::runtime_error("an entry has no body");
    }
    request.Body = *body;
    return request;
}

// The earlier mark is not saved: whatever is in the file counts as earlier to the run that reads
// it.
Json EntryToJson(const PendingRequest& request) {
    return Json{{"RequestId", request.RequestId},
                {"Account", request.Account},
                {"Name", request.Name},
                {"Call", request.Call},
                {"Body", request.Body}};
}

}  // namespace

bool PendingRequestJournal::IsKnownCall(std::string_view call) {
    return std::find(kCalls.begin(), kCalls.end(), call) != kCalls.end();
}

void PendingRequestJournal::EnsureLoaded() {
    if (!loaded_) {
        // Set before Load so that a failed read is not repeated; the journal then carries on with
        // an empty list.
        loaded_ = true;
        Load();
    }
}

void PendingRequestJournal::Load() {
    const auto path = platform::FileStore::PathOf(kFileName);
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        return;
    }
    // Filled apart from entries_: if the third entry is bad, the two already read are dropped with
    // it.
    std::vector<Entry> read;
    std::string why;
    // The size is tested before the text is read, which keeps an oversized file out of memory;
    // exactly 1048576 bytes still passes.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        why = ec.message();
    } else if (size > kMaxFileBytes) {
        why = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else if (auto text = platform::FileStore::ReadFile(path, ec); !text) {
        why = ec ? ec.message() : "it could not be read";
    } else {
        try {
            const Json root = Json::parse(*text);
            // A missing Version reads as 0, which is not 1, so such a file is refused too.
            if (!root.is_object() || root.value("Version", 0) != kFormatVersion) {
                throw std::runtime_error("it is not a version " + std::to_string(kFormatVersion) +
                                         " file");
            }
            auto requests = root.find("Requests");
            if (requests == root.end() || !requests->is_array()) {
                throw std::runtime_error("it has no list of requests");
            }
            for (const auto& entry : *requests) {
                read.push_back({EntryFromJson(entry), true});
            }
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    if (!why.empty()) {
        // Kept, not deleted: what it holds may still be worth a look.
        const auto aside = path.string() + ".unreadable";
        std::filesystem::rename(path, aside, ec);
        DebugLogger::LogError(std::string(kFileName) + " could not be read (" + why + "); " +
                              (ec ? "it could not be moved aside either (" + ec.message() + ")"
                                  : "moved aside to " + std::string(kFileName) + ".unreadable") +
                              " and nothing is sent again");
        return;
    }
    // Entries added before the first read are newer than the file's.
    read.insert(read.end(), entries_.begin(), entries_.end());
    entries_ = std::move(read);
}

void PendingRequestJournal::Add(PendingRequest request) {
    EnsureLoaded();
    entries_.push_back({std::move(request), false});
    dirty_ = true;
}

void PendingRequestJournal::Remove(const std::string& requestId) {
    EnsureLoaded();
    const auto removed = std::erase_if(
        entries_, [&requestId](const Entry& e) { return e.request.RequestId == requestId; });
    // Keeps a change that is still unsaved: after an Add, removing an unknown id gives true || 0 >
    // 0, still true.
    dirty_ = dirty_ || removed > 0;
}

void PendingRequestJournal::SetAccount(const std::string& account) {
    EnsureLoaded();
    for (auto& entry : entries_) {
        // Entries from the file are skipped even when their Account is empty, because nothing in
        // them tells that this account issued them.
        if (!entry.earlier && entry.request.Account.empty()) {
            entry.request.Account = account;
            dirty_ = true;
        }
    }
}

std::vector<PendingRequest> PendingRequestJournal::Earlier(const std::string& account) {
    EnsureLoaded();
    std::vector<PendingRequest> mine;
    for (const auto& entry : entries_) {
        // An empty account matches nothing, not even entries saved with an empty Account.
        if (entry.earlier && !account.empty() && entry.request.Account == account) {
            mine.push_back(entry.request);
        }
    }
    return mine;
}

std::size_t PendingRequestJournal::EarlierOfOtherAccounts(const std::string& account) {
    EnsureLoaded();
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [&account](const Entry& e) {
            // The opposite of the test in Earlier, so an earlier entry is counted by exactly one
            // of the two. With entries for A, A and B, asking for A gives two there and one here;
            // an empty account counts all three here.
            return e.earlier && (account.empty() || e.request.Account != account);
        }));
}

bool PendingRequestJournal::Flush() {
    if (!dirty_) {
        return true;
    }
    EnsureLoaded();
    bool ok = true;
    std::string error;
    if (entries_.empty()) {
        const auto path = platform::FileStore::PathOf(kFileName);
        std::error_code ec;
        // A file that is not there is no error to remove, so a request added and answered between
        // two flushes ends here successfully.
        std::filesystem::remove(path, ec);
        ok = !ec;
        error = ec.message();
    } else {
        Json requests = Json::array();
        // Entries of every account go back in, since the write replaces the whole file and one
        // left out would be lost.
        for (const auto& entry : entries_) {
            requests.push_back(EntryToJson(entry.request));
        }
        const Json root{{"Version", kFormatVersion}, {"Requests", std::move(requests)}};
        // Deferred like the saved game: the rename is atomic at once, the
        // disk sync waits for the engine's pause or quit.
        ok = platform::FileStore::WriteFileAtomically(platform::FileStore::PathOf(kFileName),
                                                      root.dump(), error,
                                                      platform::WriteSync::Deferred);
    }
    if (!ok) {
        // Logged once per run of failures: it is tried again every frame.
        if (!writeFailed_) {
            DebugLogger::LogError(std::string(kFileName) + " could not be written: " + error);
        }
        // dirty_ stays set on this path, which is what brings the next call back to the write. A
        // success clears both flags, so a later failure is logged again.
        writeFailed_ = true;
        return false;
    }
    writeFailed_ = false;
    dirty_ = false;
    return true;
}

}  // namespace hearts
