// The AI tuning record, read and initialised as the back end does.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "ai/ai_data.h"
#include "fuzz_support.h"
#include "platform/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hearts::fuzz::InitOnce();
    platform::json::Json root;
    try {
        root = platform::json::Parse(hearts::fuzz::AsText(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    try {
        (void)hearts::AIData::Load(root);
    } catch (const std::exception&) {
        // Table and variant faults raise, as the record's Parts say.
    }
    return 0;
}
