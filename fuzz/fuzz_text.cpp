// The small text parsers, each given the whole input: tab-separated tables,
// dates, GUIDs, rich text, colour codes and composite formats.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "foundation/composite_format.h"
#include "foundation/json_logger.h"
#include "fuzz_support.h"
#include "platform/io/guid.h"
#include "platform/io/json.h"
#include "platform/ui/ui_rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto text = hearts::fuzz::AsText(data, size);
    try {
        (void)hearts::TSVParser::Parse(text);
    } catch (const std::exception&) {
    }
    if (auto date = platform::json::ParseUtc(text)) {
        // A date that reads must write and read back as the same instant.
        const auto again = platform::json::ParseUtc(platform::json::FormatUtc(*date));
        if (!again || std::chrono::floor<std::chrono::milliseconds>(again->value) !=
                          std::chrono::floor<std::chrono::milliseconds>(date->value)) {
            __builtin_trap();
        }
    }
    if (auto guid = platform::Guid::Parse(text)) {
        const auto again = platform::Guid::Parse(guid->ToString());
        if (!again || again->ToString() != guid->ToString()) {
            __builtin_trap();
        }
    }
    (void)platform::ParseRichText(text, true);
    (void)platform::ParseHtmlColor(text);
    try {
        (void)hearts::FormatComposite(text, 42, -7.25, std::string("x"), 3.5f);
    } catch (const std::exception&) {
    }
    return 0;
}
