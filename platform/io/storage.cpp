/*
 * Stores named files in the persistent-data folder and keeps typed preferences on top of them. A
 * write goes to a temporary file that is then renamed over the target, so a reader finds either
 * the old content or the new. Syncing happens at once or is queued until SyncDeferredWrites or
 * quitting. Preferences are loaded on first access, changed in memory, and reach the disk through
 * Save or Flush. Both halves follow the data folder when it moves: the file side sweeps the new
 * folder for leftovers, and the preference side reloads from it.
 */
#include "platform/io/storage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <unordered_set>
#include <utility>
#include <variant>

#include "platform/core/event.h"
#include "platform/io/application.h"
#include "platform/io/json.h"
#include "platform/io/log.h"

namespace platform {
namespace {

constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempSuffixDigits = 16;

// Makes a write stop once its temporary file is complete but the target is still untouched, as a
// crash at that point would.
bool failBeforeRename = false;

// Files renamed into place without a sync, waiting for SyncDeferredWrites.
// The set keeps a write's lookup constant: a queue that writes a file a frame
// would otherwise scan every earlier name until the next pause.
struct DeferredSyncs {
    // Holds the order of first writing, while the set beside it only answers whether a path is
    // queued. The two must be filled and emptied together.
    std::vector<std::filesystem::path> files;
    std::unordered_set<std::string> known;
    Subscription onQuit;
};

DeferredSyncs& Deferred() {
    static DeferredSyncs deferred;
    return deferred;
}

// Owns one POSIX descriptor.
class UniqueFd {
public:
    // Takes over the descriptor, and a negative one is allowed: it stands for a failed open, which
    // Valid reports and the destructor skips.
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    // Closes now so that the close error (late write-back failures) can be seen.
    int Close() {
        const int result = ::close(fd_);
        // Cleared even when close fails, because the number may already belong to another open
        // file and the destructor must not close it again.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Removes a half-written temporary file unless the write went through.
class TempFileGuard {
public:
    explicit TempFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    // Runs on every early return after the file is created. Errors are dropped because the caller
    // is already reporting the failure that led here.
    ~TempFileGuard() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
        }
    }
    void Release() { path_.clear(); }

private:
    std::filesystem::path path_;
};

// Takes the error number as an argument so that the caller reads errno before any later call can
// change it.
std::string ErrnoText(std::string_view what, int error) {
    return std::string(what) + ": " + std::generic_category().message(error);
}

std::string RandomSuffix() {
    // Not the global Random: seeding that for a replay must not make
    // temporary names collide or change the replayed draws.
    std::random_device device;
    // Two draws fill the upper and lower 32 bits. That gives 64 bits, exactly the 16 digits of 4
    // bits each that the suffix needs.
    const std::uint64_t bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text(kTempSuffixDigits, '0');
    for (std::size_t i = 0; i < kTempSuffixDigits; ++i) {
        // Takes the lowest four bits first, so a value ending in hex 2f gives text that starts
        // with "f2". The order does not matter for uniqueness.
        text[i] = kHex[(bits >> (4 * i)) & 0xF];
    }
    return text;
}

// The last marker counts, and something must stand before it. "save.json.tmp-0123456789abcdef"
// matches with the marker at 9 and 16 digits after it; one digit fewer, or an upper-case digit,
// makes it an ordinary name.
bool IsTempName(std::string_view name) {
    const auto at = name.rfind(kTempMarker);
    if (at == std::string_view::npos || at == 0) {
        return false;
    }
    const auto suffix = name.substr(at + kTempMarker.size());
    return suffix.size() == kTempSuffixDigits &&
           std::all_of(suffix.begin(), suffix.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// On failure errno is left for the caller to report. Empty text makes no write call and counts as
// success.
bool WriteAll(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        // One call may take only part of the text. With 10 bytes left and 4 written, the pointer
        // moves on by 4 and the loop tries again with 6.
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

void SyncFolder(const std::filesystem::path& folder) {
    // Makes the rename itself durable; the data is already safe if this fails.
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Valid()) {
        ::fsync(dir.Get());
    }
}

// A write killed between creating its temporary file and the rename leaves
// the file behind; no write of ours is under way when the folder is first
// used, so every such file there is stale. Only names of our own pattern
// ("<valid name>.tmp-<16 hex digits>"), only regular files, only this folder.
void RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) {
        return;
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            break;
        }
        std::error_code typeError;
        // is_regular_file follows links, so the second test is what keeps a link to a regular file
        // from being swept.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            continue;
        }
        const auto name = it->path().filename().string();
        if (!IsTempName(name) || !FileStore::IsValidName(name.substr(0, name.rfind(kTempMarker)))) {
            continue;
        }
        std::error_code removeError;
        // A false result without an error means that the file had already gone, which needs no
        // message.
        if (std::filesystem::remove(it->path(), removeError)) {
            Log::Warning("FileStore: removed the stale temporary file \"" + name + "\"");
        } else if (removeError) {
            Log::Error("FileStore: cannot remove the stale temporary file \"" + name +
                       "\": " + removeError.message());
        }
    }
}

// The persistent-data folder, swept of stale temporary files the first time
// it is used (and again whenever the host moves it).
const std::filesystem::path& OpenFolder() {
    static std::filesystem::path swept;
    static bool sweptOnce = false;
    const auto& folder = Application::PersistentDataPath();
    if (!sweptOnce || folder != swept) {
        // Both marks are set before the sweep because the sweep logs, and a log hook that uses the
        // store would come back here. It then finds the folder marked and does not start another
        // sweep.
        swept = folder;
        sweptOnce = true;
        RemoveStaleTemporaries(folder);
    }
    return folder;
}

// Returns true when the name is refused, so callers leave at once. The logging sits here because
// PathOf reports a bad name only through an empty path.
bool RefuseInvalid(std::string_view name) {
    if (FileStore::IsValidName(name)) {
        return false;
    }
    Log::Error("FileStore: refused invalid file name \"" + std::string(name) + "\"");
    return true;
}

}  // namespace

// ---- FileStore ----------------------------------------------------------------

void FileStore::Open() {
    // Sweeps on every call, even if OpenFolder has already swept this folder. It must therefore
    // not run while a write is under way, or that write's temporary file would be removed.
    RemoveStaleTemporaries(OpenFolder());
}

bool FileStore::IsValidName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    // The explicit length of 3 keeps the null character in the search set; without it the literal
    // would end before that character.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        return false;
    }
    // Refuses two dots anywhere, so "a..b" is invalid too, although it would not leave the folder.
    if (name.find("..") != std::string_view::npos) {
        return false;
    }
    const std::filesystem::path path(name);
    // Slashes are already excluded; this also stops a name that the platform reads as having a
    // root, such as a drive prefix.
    return !path.is_absolute() && !path.has_root_path();
}

std::filesystem::path FileStore::PathOf(std::string_view name) {
    if (!IsValidName(name)) {
        return {};
    }
    return OpenFolder() / std::filesystem::path(name);
}

bool FileStore::Exists(std::string_view name) {
    if (RefuseInvalid(name)) {
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(name), ec);
}

std::optional<std::string> FileStore::ReadText(std::string_view name) {
    if (RefuseInvalid(name)) {
        return std::nullopt;
    }
    std::error_code ec;
    auto text = ReadFile(PathOf(name), ec);
    // A missing file is a normal answer and stays silent. Other failures are logged, yet the
    // caller gets the same empty result for both.
    if (!text && ec != std::errc::no_such_file_or_directory) {
        Log::Error("FileStore: cannot read \"" + std::string(name) + "\": " + ec.message());
    }
    return text;
}

bool FileStore::WriteText(std::string_view name, std::string_view text, WriteSync sync) {
    if (RefuseInvalid(name)) {
        return false;
    }
    std::string error;
    if (!WriteFileAtomically(PathOf(name), text, error, sync)) {
        Log::Error("FileStore: cannot write \"" + std::string(name) + "\": " + error);
        return false;
    }
    return true;
}

bool FileStore::Delete(std::string_view name) {
    if (RefuseInvalid(name)) {
        return false;
    }
    const auto path = PathOf(name);
    std::error_code ec;
    // remove would also delete an empty folder, so anything but a regular file is turned away
    // first. A missing file ends here too, with false and no message.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return false;
    }
    const bool removed = std::filesystem::remove(path, ec);
    if (ec) {
        Log::Error("FileStore: cannot delete \"" + std::string(name) + "\": " + ec.message());
    }
    return removed;
}

std::vector<std::string> FileStore::List() {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(OpenFolder(), ec);
    if (ec) {
        return names;
    }
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            break;
        }
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        auto name = it->path().filename().string();
        // Names the other calls would refuse are of no use to a caller.
        if (IsValidName(name) && !IsTempName(name)) {
            names.push_back(std::move(name));
        }
    }
    // Directory order is unspecified, so sorting gives callers the same list for the same files.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FileStore::ListContaining(std::string_view fragment) {
    auto names = List();
    std::erase_if(names, [fragment](const std::string& name) {
        return name.find(fragment) == std::string::npos;
    });
    return names;
}

std::optional<std::string> FileStore::ReadFile(const std::filesystem::path& path,
                                               std::error_code& error) {
    error.clear();
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    struct stat info {};
    // Asks about the open descriptor, not the path, so the type checked belongs to the very file
    // that is read, even if the name is replaced meanwhile.
    if (::fstat(fd.Get(), &info) != 0) {
        error = std::error_code(errno, std::generic_category());
        return std::nullopt;
    }
    // Opening a folder for reading succeeds, so it has to be told apart here to give a clear
    // error.
    if (!S_ISREG(info.st_mode)) {
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory
                                                           : std::errc::invalid_argument);
        return std::nullopt;
    }
    std::string text;
    // The size only saves reallocations. The loop reads until end of file, so a file that grew or
    // shrank since is still read to its end.
    text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof(buffer));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = std::error_code(errno, std::generic_category());
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    // An empty file gives an empty string, which callers can tell from the missing value of a
    // failed read.
    return text;
}

bool FileStore::WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                    std::string& error, WriteSync sync) {
    error.clear();
    if (path.empty() || !path.has_filename()) {
        error = "no file name";
        return false;
    }
    const auto folder =
        path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create folder \"" + folder.string() + "\": " + ec.message();
        return false;
    }

    std::filesystem::path temp;
    int fd = -1;
    // O_EXCL never reuses a name; a clash only asks for another one.
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        // The temporary file sits in the target's own folder because a rename cannot cross file
        // systems.
        temp = folder / (path.filename().string() + std::string(kTempMarker) + RandomSuffix());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Any error but a name clash would only repeat, so the loop stops and leaves errno for the
        // message below. After eight clashes that message reports EEXIST.
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        error = ErrnoText("cannot create a temporary file", errno);
        return false;
    }
    UniqueFd file(fd);
    // From here each failing return removes the temporary file and leaves the target as it was.
    TempFileGuard guard(temp);

    if (!WriteAll(file.Get(), text)) {
        error = ErrnoText("write failed", errno);
        return false;
    }
    if (sync == WriteSync::Now) {
        // The data must be on disk before the rename; otherwise a power loss could leave the final
        // name pointing at incomplete content.
        if (::fsync(file.Get()) != 0) {
            error = ErrnoText("fsync failed", errno);
            return false;
        }
    } else {
#ifdef __linux__
        // Starts the write-back without waiting for it, so that the data
        // usually reaches the disk before the rename does.
        (void)::sync_file_range(file.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    }
    // Closing before the rename lets a late write error still keep the old file.
    if (file.Close() != 0) {
        error = ErrnoText("close failed", errno);
        return false;
    }
    if (failBeforeRename) {
        error = "simulated failure before rename";
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = ErrnoText("rename failed", errno);
        return false;
    }
    // The temporary name no longer exists, so the guard has nothing left to remove.
    guard.Release();
    if (sync == WriteSync::Now) {
        SyncFolder(folder);
        return true;
    }
    auto& deferred = Deferred();
    // A path enters the queue once until the next sync: 60 writes of one file leave one entry, and
    // one sync of the file then in place covers the last of them.
    if (deferred.known.insert(path.string()).second) {
        deferred.files.push_back(path);
    }
    if (!deferred.onQuit.Connected()) {
        deferred.onQuit = Application::Quitting().Add([] { FileStore::SyncDeferredWrites(); });
    }
    return true;
}

void FileStore::SyncDeferredWrites() {
    // Takes the list out before any syncing, because logging an error may run a hook that writes
    // again. Such a write then joins a fresh queue instead of changing the list being walked.
    auto files = std::move(Deferred().files);
    Deferred().files.clear();
    Deferred().known.clear();
    std::vector<std::filesystem::path> folders;
    for (const auto& path : files) {
        // A file deleted or replaced since needs nothing more.
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd.Valid() && ::fsync(fd.Get()) != 0) {
            Log::Error("FileStore: cannot sync \"" + path.string() +
                       "\": " + std::generic_category().message(errno));
        }
        auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    // Folders come after all files, and each once, however many of the files share it.
    for (const auto& folder : folders) {
        SyncFolder(folder);
    }
}

void FileStore::SetFailBeforeRenameForTests(bool fail) {
    failBeforeRename = fail;
}

// ---- PlayerPrefs ----------------------------------------------------------------

namespace {

using PrefValue = std::variant<int, float, std::string>;

// ReadSection compares these by pointer, not by text, so it must be given these very constants and
// not an equal string.
constexpr const char* kIntSection = "int";
constexpr const char* kFloatSection = "float";
constexpr const char* kStringSection = "string";

// The folder is the one the values were read from, which is how a later move is noticed. The
// transparent comparison lets the map be searched with a string view without building a string.
struct PrefsState {
    bool loaded = false;
    bool dirty = false;
    std::filesystem::path folder;
    std::map<std::string, PrefValue, std::less<>> values;
    Subscription flushOnQuit;
};

PrefsState& Prefs() {
    static PrefsState state;
    return state;
}

std::optional<float> FloatFromJson(const json::Json& node) {
    if (node.is_number()) {
        // Whole numbers are accepted as well, so a value written as 1 loads as 1.0.
        return node.get<float>();
    }
    // FloatToJson writes the non-finite values as text.
    if (node.is_string()) {
        const auto text = node.get<std::string>();
        if (text == "NaN") {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (text == "Infinity") {
            return std::numeric_limits<float>::infinity();
        }
        if (text == "-Infinity") {
            return -std::numeric_limits<float>::infinity();
        }
    }
    return std::nullopt;
}

void ReadSection(const json::Json& root, const char* section, PrefsState& state) {
    auto it = root.find(section);
    if (it == root.end() || !it->is_object()) {
        return;
    }
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        const auto& node = entry.value();
        std::optional<PrefValue> value;
        if (section == kIntSection && node.is_number_integer()) {
            value = node.get<int>();
        } else if (section == kFloatSection) {
            if (auto f = FloatFromJson(node)) {
                value = *f;
            }
        } else if (section == kStringSection && node.is_string()) {
            value = node.get<std::string>();
        }
        if (value) {
            // A key found in several sections keeps the value read last: string wins over float,
            // and float over int.
            state.values.insert_or_assign(entry.key(), std::move(*value));
        } else {
            Log::Warning("PlayerPrefs: ignored malformed value of \"" + entry.key() + "\"");
        }
    }
}

void LoadFromDisk(PrefsState& state) {
    state.values.clear();
    const auto text = FileStore::ReadText(PlayerPrefs::kFileName);
    if (!text) {
        return;
    }
    try {
        const auto root = json::Parse(*text);
        if (!root.is_object()) {
            throw json::Error("the root is not an object");
        }
        ReadSection(root, kIntSection, state);
        ReadSection(root, kFloatSection, state);
        ReadSection(root, kStringSection, state);
    } catch (const std::exception& e) {
        // An error may come after some values were taken in; clearing them avoids starting from
        // half a file.
        state.values.clear();
        Log::Error(std::string("PlayerPrefs: \"") + std::string(PlayerPrefs::kFileName) +
                   "\" is unreadable, starting empty: " + e.what());
    }
}

// Every getter and setter enters through here, so a first access or a moved folder is dealt with
// before values are touched. The reference stays valid, but its contents may be reloaded by a
// later call.
PrefsState& Loaded() {
    auto& state = Prefs();
    const auto& folder = Application::PersistentDataPath();
    if (state.loaded && state.folder != folder) {
        // The cache belongs to the old folder; writing it into the new one
        // would overwrite that folder's own preferences.
        if (state.dirty) {
            Log::Warning("PlayerPrefs: unsaved preferences dropped, the data folder moved");
        }
        state.loaded = false;
    }
    if (!state.loaded) {
        state.folder = folder;
        state.dirty = false;
        LoadFromDisk(state);
        state.loaded = true;
        // The subscription outlives reloads, so a second load must not add another one.
        if (!state.flushOnQuit.Connected()) {
            state.flushOnQuit = Application::Quitting().Add([] { PlayerPrefs::Flush(); });
        }
    }
    return state;
}

json::Json ToDocument(const PrefsState& state) {
    json::Json root = json::Json::object();
    // All three sections are created up front, so they appear in the file even when empty.
    root[kIntSection] = json::Json::object();
    root[kFloatSection] = json::Json::object();
    root[kStringSection] = json::Json::object();
    for (const auto& entry : state.values) {
        const std::string& key = entry.first;
        // The held type picks the section: "volume" with the float 0.5 goes under "float". A key
        // holds one value, so it is written to one section only.
        std::visit(
            [&root, &key](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, int>) {
                    root[kIntSection][key] = v;
                } else if constexpr (std::is_same_v<V, float>) {
                    root[kFloatSection][key] = json::FloatToJson(v);
                } else {
                    root[kStringSection][key] = v;
                }
            },
            entry.second);
    }
    return root;
}

template <class T>
void Store(std::string_view key, T value) {
    auto& state = Loaded();
    auto it = state.values.find(key);
    if (it != state.values.end()) {
        // A null result means that the key holds another type. Storing the float 3 over the int 3
        // therefore replaces the value and marks it as changed.
        if (const T* current = std::get_if<T>(&it->second)) {
            // Bitwise for floats would be stricter, but NaN never equals
            // itself and would make every frame write the file.
            if constexpr (std::is_same_v<T, float>) {
                if (*current == value || (std::isnan(*current) && std::isnan(value))) {
                    return;
                }
            } else if (*current == value) {
                return;
            }
        }
        it->second = std::move(value);
    } else {
        state.values.emplace(std::string(key), std::move(value));
    }
    state.dirty = true;
}

// Returns null both for a missing key and for a value of another type, so the getters fall back to
// their default in either case. The pointer is good only until the entry is changed or removed.
template <class T>
const T* Find(std::string_view key) {
    auto& state = Loaded();
    auto it = state.values.find(key);
    return it == state.values.end() ? nullptr : std::get_if<T>(&it->second);
}

}  // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store<int>(key, value);
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* value = Find<int>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store<float>(key, value);
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* value = Find<float>(key);
    return value != nullptr ? *value : defaultValue;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store<std::string>(key, std::string(value));
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* value = Find<std::string>(key);
    return value != nullptr ? *value : std::string(defaultValue);
}

// Ignores the type, so this can be true while a getter of another type still returns its default.
bool PlayerPrefs::HasKey(std::string_view key) {
    return Loaded().values.contains(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto& state = Loaded();
    if (auto it = state.values.find(key); it != state.values.end()) {
        state.values.erase(it);
        state.dirty = true;
    }
}

// Empties only the memory; the file keeps its old values until the next Save or Flush.
void PlayerPrefs::DeleteAll() {
    auto& state = Loaded();
    if (!state.values.empty()) {
        state.values.clear();
        state.dirty = true;
    }
}

// Writes even when nothing has changed. After a failure the dirty mark stays, so a later Flush
// tries again.
bool PlayerPrefs::Save() {
    auto& state = Loaded();
    if (!FileStore::WriteText(kFileName, json::Dump(ToDocument(state), true))) {
        return false;
    }
    state.dirty = false;
    return true;
}

void PlayerPrefs::Flush() {
    // Goes to the raw state because Loaded would read the file just to find nothing to write.
    // After a folder move it writes nothing, so old values cannot land in the new folder.
    auto& state = Prefs();
    if (state.loaded && state.dirty && state.folder == Application::PersistentDataPath()) {
        Save();
    }
}

bool PlayerPrefs::IsDirty() {
    const auto& state = Prefs();
    return state.loaded && state.dirty;
}

// Drops unsaved changes without a warning, and the next access reads the file again.
void PlayerPrefs::ReloadForTests() {
    auto& state = Prefs();
    state.loaded = false;
    state.dirty = false;
    state.values.clear();
}

}  // namespace platform
