#pragma once
// Copies the service database's write-ahead log back into the database file
// on a thread of its own, so that no call waits for the disk syncs that a
// checkpoint makes. The calls' connection never checkpoints after a commit;
// what a crash keeps is unchanged: a commit is whole in the log before its
// call answers, and the log is replayed when the file is next opened.
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "backend_service/backend_sqlite.h"

namespace platform::backend {

class BackendCheckpointer {
public:
    // SQLite's own threshold for a checkpoint after a commit.
    static constexpr int kFramesPerCheckpoint = 1000;
    // Under calls without a pause the thread's checkpoint never copies the
    // whole log (calls commit while it runs), so the log never starts again
    // from its beginning and grows: past this many times the threshold, the
    // calls' connection copies the little that is left itself, once.
    static constexpr int kRestartFactor = 8;

    // Opens a connection of its own to the database at `path`, which must
    // already be in WAL mode. Throws SqliteError.
    explicit BackendCheckpointer(const std::filesystem::path& path,
                                 int framesPerCheckpoint = kFramesPerCheckpoint);
    // Stops the thread (a checkpoint under way finishes first).
    ~BackendCheckpointer();
    BackendCheckpointer(const BackendCheckpointer&) = delete;
    BackendCheckpointer& operator=(const BackendCheckpointer&) = delete;

    // After a commit of the calls' connection, with the log's length in
    // frames: wakes the thread once the log is long enough. Logs, on the
    // caller's thread, a checkpoint failure the thread met since. True when
    // the caller's connection should checkpoint (passively) itself.
    bool Committed(int frames);
    // Checkpoints run so far (for tests and the logs).
    int Checkpoints();

private:
    void Run(std::stop_token stop);

    SqliteDatabase db_;
    const int framesPerCheckpoint_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    // Guarded by mutex_.
    bool due_ = false;
    // The log's length when the thread was last woken.
    int wokenAt_ = 0;
    int checkpoints_ = 0;
    std::string failure_;
    // Last: stopped and joined before anything it uses goes.
    std::jthread thread_;
};

}  // namespace platform::backend
