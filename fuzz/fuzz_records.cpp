// The back end's title and user records. The input is one JSON object of
// record key to record text (a value that is not a text stands for its JSON).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include "backend/hearts_records.h"
#include "fuzz_support.h"
#include "platform/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hearts::fuzz::InitOnce();
    std::map<std::string, std::string> values;
    try {
        const auto root = platform::json::Parse(hearts::fuzz::AsText(data, size));
        if (!root.is_object()) {
            return 0;
        }
        for (auto it = root.begin(); it != root.end(); ++it) {
            values[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
        }
    } catch (const std::exception&) {
        return 0;
    }
    hearts::HeartsTitleData title(&values);
    try {
        // A user record whose Initialize fails raises to the back end, which logs it.
        hearts::HeartsUserData user(&values);
    } catch (const std::exception&) {
    }
    return 0;
}
