// The saved game as the start-up reads it: any text either reads as a record
// that passed every check, or as nothing.
#include <cstddef>
#include <cstdint>

#include "foundation/json_logger.h"
#include "fuzz_support.h"
#include "game/hearts_data_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hearts::fuzz::InitOnce();
    auto model = hearts::JsonLogger::GetJsonObject<hearts::HeartsDataModel>(
        hearts::fuzz::AsText(data, size), true);
    if (model) {
        // What was read must write again.
        (void)hearts::JsonLogger::GetJsonString(*model, false, true);
    }
    return 0;
}
