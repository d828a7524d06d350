#pragma once
// A few helper threads for the software renderer: a job of numbered parts
// (bands of a frame's rows) is shared out between them and the calling
// thread, and Run returns only when every part is done. Parts must touch
// disjoint memory; which thread draws a part never changes the result.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class RasterWorkers {
public:
    // threads counts the caller: 1 runs every part on the calling thread.
    explicit RasterWorkers(int threads);
    ~RasterWorkers();
    RasterWorkers(const RasterWorkers&) = delete;
    RasterWorkers& operator=(const RasterWorkers&) = delete;

    int Threads() const { return static_cast<int>(helpers_.size()) + 1; }
    // Calls part(i) once for every i in 0..count-1.
    void Run(int count, const std::function<void(int)>& part);

    // min(4, the machine's cores), at least 1.
    static int DefaultThreads();

private:
    void Help(const std::stop_token& stop);
    // Takes parts until none are left; true when it finished the last one.
    bool TakeParts();

    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;  // one per job
    const std::function<void(int)>* part_ = nullptr;
    int count_ = 0;
    int next_ = 0;      // the next part to hand out
    int finished_ = 0;  // parts done of this job
    std::vector<std::jthread> helpers_;
};

}  // namespace platform
