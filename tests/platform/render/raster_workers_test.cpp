// The renderer's helper threads: every part of a job runs once, the job is
// over when Run returns, and the helpers serve job after job.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/render/raster_workers.h"

namespace {

using platform::RasterWorkers;

TEST(RasterWorkers, EveryPartRunsOnceBeforeRunReturns) {
    for (const int threads : {1, 3}) {
        RasterWorkers workers(threads);
        EXPECT_EQ(workers.Threads(), threads);
        for (const int count : {0, 1, 7, 500}) {
            for (int job = 0; job < 20; ++job) {
                std::vector<int> runs(static_cast<std::size_t>(count), 0);
                workers.Run(count, [&](int i) { ++runs[static_cast<std::size_t>(i)]; });
                EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(count), 1))
                    << threads << " threads, " << count << " parts";
            }
        }
    }
}

TEST(RasterWorkers, OneThreadRunsEveryPartOnTheCaller) {
    RasterWorkers workers(1);
    const auto caller = std::this_thread::get_id();
    bool elsewhere = false;
    workers.Run(10, [&](int) { elsewhere = elsewhere || std::this_thread::get_id() != caller; });
    EXPECT_FALSE(elsewhere);
    EXPECT_GE(RasterWorkers::DefaultThreads(), 1);
    EXPECT_LE(RasterWorkers::DefaultThreads(), 4);
}

}  // namespace
