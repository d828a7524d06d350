#pragma once
// Small sound files and a fixed-step engine for the audio tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/engine.h"
#include "platform/io/log.h"

namespace hearts::test_support {

inline void PutLE(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// A silent 8-bit mono PCM WAV of the given length.
inline std::string WavBytes(double seconds, int rate = 8000) {
    const auto samples = static_cast<std::uint32_t>(seconds * rate);
    std::string b = "RIFF";
    PutLE(b, 36 + samples, 4);
    b += "WAVEfmt ";
    PutLE(b, 16, 4);
    PutLE(b, 1, 2);  // PCM
    PutLE(b, 1, 2);  // mono
    PutLE(b, static_cast<std::uint64_t>(rate), 4);
    PutLE(b, static_cast<std::uint64_t>(rate), 4);
    PutLE(b, 1, 2);  // block align
    PutLE(b, 8, 2);
    b += "data";
    PutLE(b, samples, 4);
    b.append(samples, static_cast<char>(128));
    return b;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// An engine at a 0.1 s fixed step over a packaged-data folder of its own.
class AudioEngine {
public:
    explicit AudioEngine(const std::filesystem::path& packaged) {
        platform::EngineConfig config;
        config.fixedStep = true;
        config.fixedDelta = 0.1;
        config.seed = 99;
        config.packagedDataPath = packaged;
        engine_ = std::make_unique<platform::Engine>(config);
    }
    platform::Engine& operator*() { return *engine_; }
    platform::Engine* operator->() { return engine_.get(); }

private:
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace hearts::test_support
