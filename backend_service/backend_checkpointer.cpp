#include "backend_service/backend_checkpointer.h"

#include <utility>

#include "platform/io/log.h"

namespace platform::backend {

BackendCheckpointer::BackendCheckpointer(const std::filesystem::path& path, int framesPerCheckpoint)
    : db_(path), framesPerCheckpoint_(framesPerCheckpoint), thread_() {
    // A connection finds the log only once it has read the database: until
    // then a checkpoint of it copies nothing and says so as a success.
    db_.ExecuteScript("PRAGMA journal_mode = WAL;");
    thread_ = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

BackendCheckpointer::~BackendCheckpointer() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool BackendCheckpointer::Committed(int frames) {
    std::string failure;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        failure = std::exchange(failure_, {});
        if (frames < wokenAt_) {
            wokenAt_ = 0;  // the log started again
        }
        // Once for every further run of frames, not at every commit while
        // the log is long.
        if (frames >= framesPerCheckpoint_ && frames >= wokenAt_ + framesPerCheckpoint_) {
            due_ = true;
            wokenAt_ = frames;
            wake = true;
        }
    }
    // The log and its hooks belong to the main thread: the failure is
    // reported here, not where it happened.
    if (!failure.empty()) {
        Log::Warning("[BackendService] " + failure);
    }
    if (wake) {
        wake_.notify_one();
    }
    return frames > framesPerCheckpoint_ * kRestartFactor;
}

int BackendCheckpointer::Checkpoints() {
    std::lock_guard lock(mutex_);
    return checkpoints_;
}

void BackendCheckpointer::Run(std::stop_token stop) {
    while (true) {
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [this]() { return due_; })) {
                return;
            }
            due_ = false;
        }
        std::string failure;
        try {
            db_.CheckpointPassive();
        } catch (const SqliteError& e) {
            failure = e.what();
        }
        std::lock_guard lock(mutex_);
        if (failure.empty()) {
            ++checkpoints_;
        } else {
            failure_ = std::move(failure);
        }
    }
}

}  // namespace platform::backend
