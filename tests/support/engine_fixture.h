#pragma once
// A fresh engine at a fixed step over the test data folder.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/io/log.h"
#include "tests/support/test_components.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetStderrMinLevel(platform::LogLevel::Error);
        platform::EngineConfig config;
        config.fixedStep = true;
        config.fixedDelta = 0.1;
        config.seed = 1234;
        config.packagedDataPath = HEARTS_TEST_DATA_DIR;
        engine_ = std::make_unique<platform::Engine>(config);
        RegisterTestComponents();
    }
    void TearDown() override { engine_.reset(); }

    platform::Engine& engine() { return *engine_; }

    std::unique_ptr<platform::Engine> engine_;
};

// Records the calls it sees into a shared trace.
inline std::vector<std::string>& Trace() {
    static std::vector<std::string> trace;
    return trace;
}

}  // namespace testing_support
