/*
 * Reads and writes JSON text files in the persistent or packaged data folder, and splits
 * tab-separated tables into rows of cells. A file name and folder kind first become a path, where
 * an empty path means the request was refused and logged, so callers just stop. Writes pass one
 * more gate that turns down the packaged folder. The templates in the header convert records to
 * and from text and hand their caught exceptions to the two failure loggers here. The table parser
 * works on views into its input and copies only the finished cells.
 */
#include "foundation/json_logger.h"

#include <exception>
#include <system_error>

#include "platform/io/application.h"
#include "platform/io/storage.h"

namespace hearts {
namespace {

using platform::FileStore;
using platform::Log;

// Walks the chain made by std::throw_with_nested, outermost first, giving "outer <- inner <-
// innermost". An exception with nothing nested makes rethrow_if_nested return quietly, which ends
// the recursion.
std::string DescribeWithCauses(const std::exception& e) {
    std::string text = e.what();
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& inner) {
        text += " <- " + DescribeWithCauses(inner);
    } catch (...) {
        text += " <- unknown error";
    }
    return text;
}

}  // namespace

std::filesystem::path JsonLogger::GetFilePath(std::string_view filename, DataType type) {
    std::filesystem::path folder;
    switch (type) {
        case DataType::PersistentData:
            folder = platform::Application::PersistentDataPath();
            break;
        case DataType::StreamingAsset:
            folder = platform::Application::PackagedDataPath();
            break;
        default:
            Log::Error("File type not supported yet");
            return {};
    }
    // Joining an unchecked name could reach outside the folder ("../x", "/etc/x").
    if (!FileStore::IsValidName(filename)) {
        Log::Error("JsonLogger: refused invalid file name \"" + std::string(filename) + "\"");
        return {};
    }
    return folder / std::filesystem::path(filename);
}

platform::json::Json JsonLogger::GetJObject(std::string_view json) {
    auto node = platform::json::Parse(json);
    if (!node.is_object()) {
        // A root such as [1,2] or 5 parses without error, so it needs this check; syntax errors
        // come from Parse itself.
        throw platform::json::Error("expected a JSON object, got " + std::string(node.type_name()));
    }
    return node;
}

// Extra gate for writing only: reads call GetFilePath directly, so packaged files stay readable.
std::filesystem::path JsonLogger::WritablePath(std::string_view filename, DataType type) {
    if (type == DataType::StreamingAsset) {
        // Packaged files are read-only on the device; the desktop copy is the
        // repository's own data and must not be rewritten by a run either.
        Log::Error("JsonLogger: the packaged data folder is read-only, \"" + std::string(filename) +
                   "\" not written");
        return {};
    }
    return GetFilePath(filename, type);
}

void JsonLogger::Write(std::string_view filename, std::string_view json, DataType type) {
    const auto path = WritablePath(filename, type);
    if (!path.empty()) {
        WriteToFile(path, json);
    }
}

// Takes the path as given: the name check and the read-only rule are applied in WritablePath,
// before this call.
void JsonLogger::WriteToFile(const std::filesystem::path& path, std::string_view json) {
    std::string error;
    if (!FileStore::WriteFileAtomically(path, json, error)) {
        Log::Exception("JsonLogger: cannot write \"" + path.string() + "\": " + error);
    }
}

std::optional<std::string> JsonLogger::Read(std::string_view filename, DataType type) {
    const auto path = GetFilePath(filename, type);
    if (path.empty()) {
        return std::nullopt;
    }
    return ReadToString(path, type);
}

// The two folders fail differently: an unreadable persistent file throws, while a packaged one is
// logged and gives nullopt. An empty file is a success in both, since the test is on the optional
// and not on its text.
std::optional<std::string> JsonLogger::ReadToString(const std::filesystem::path& path,
                                                    DataType type) {
    std::error_code error;
    switch (type) {
        case DataType::PersistentData: {
            auto text = FileStore::ReadFile(path, error);
            if (!text) {
                throw std::filesystem::filesystem_error("JsonLogger: cannot read file", path,
                                                        error);
            }
            return text;
        }
        case DataType::StreamingAsset: {
            Log::Info("Reading game data from Streaming Assets");
            auto text = FileStore::ReadFile(path, error);
            if (!text) {
                Log::Error(error.message() + "{ might because (" + path.string() +
                           ") doesn't exist in StreamingAssets. }");
            }
            return text;
        }
        default:
            Log::Error("File type not supported yet");
            return std::nullopt;
    }
}

bool JsonLogger::FileExists(std::string_view filename, DataType /*type*/) {
    return FileStore::Exists(filename);
}

std::vector<std::string> JsonLogger::GetLogs(std::string_view fileName) {
    return FileStore::ListContaining(fileName);
}

void JsonLogger::LogReadFailure(const std::exception& e) {
    Log::Exception("JsonLogger: cannot read JSON: " + DescribeWithCauses(e));
}

void JsonLogger::LogWriteFailure(const std::exception& e) {
    Log::Exception("JsonLogger: cannot write JSON: " + DescribeWithCauses(e));
}

// ---- TSVParser ----------------------------------------------------------------

namespace {

// Byte length of the white-space character starting at `at`, or 0. Covers
// ASCII white space and the UTF-8 forms of the other Unicode spaces, line
// and paragraph separators.
std::size_t WhiteSpaceAt(std::string_view text, std::size_t at) {
    // Past the end this gives 0, which matches none of the bytes below, so a sequence cut off by
    // the end of the text is not taken for white space and nothing is read out of bounds.
    const auto byte = [&](std::size_t i) {
        return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
    };
    const unsigned char c = byte(0);
    // The range from '\t' to '\r' also takes in line feed, vertical tab and form feed.
    if (c == ' ' || (c >= '\t' && c <= '\r')) {
        return 1;
    }
    if (c == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0)) {
        return 2;
    }
    if (c == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80) {
        return 3;
    }
    // The third byte stops at 0x8A, so the zero-width space, E2 80 8B, is kept as text.
    if (c == 0xE2 && byte(1) == 0x80 &&
        ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xA8 || byte(2) == 0xA9 ||
         byte(2) == 0xAF)) {
        return 3;
    }
    if (c == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F) {
        return 3;
    }
    if (c == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {
        return 3;
    }
    return 0;
}

// Length of the white-space character that ends text[0, end), or 0.
std::size_t WhiteSpaceEndingAt(std::string_view text, std::size_t end) {
    for (std::size_t length = 1; length <= 3 && length <= end; ++length) {
        // The length must match exactly so that the character ends at end. For text ending in C2
        // A0, length 1 sees a lone A0 and fails, then length 2 matches.
        if (WhiteSpaceAt(text, end - length) == length) {
            return length;
        }
    }
    return 0;
}

std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        const auto n = WhiteSpaceAt(text, begin);
        if (n == 0) {
            break;
        }
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const auto n = WhiteSpaceEndingAt(text, end);
        // The second test keeps end from passing begin, which would make the length in substr wrap
        // around.
        if (n == 0 || end - n < begin) {
            break;
        }
        end -= n;
    }
    return text.substr(begin, end - begin);
}

// Gives one piece more than there are separators: "a\t\tb" gives "a", "" and "b", and empty text
// gives one empty piece. The pieces point into text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

std::vector<std::vector<std::string>> TSVParser::Parse(std::string_view tsvString) {
    std::vector<std::vector<std::string>> rows;
    try {
        for (const auto line : Split(tsvString, CarriageReturn)) {
            std::vector<std::string> cells;
            // Trimming removes the '\n' left by a "\r\n" ending, so "a\tb\r\nc\td\r" gives {a,b},
            // {c,d} and a last row with one empty cell. Tabs at either end of a line go too:
            // "a\t\t" is one cell. The cells themselves are not trimmed, and a '\n' without '\r'
            // starts no row.
            for (const auto cell : Split(Trim(line), Tab)) {
                cells.emplace_back(cell);
            }
            rows.push_back(std::move(cells));
        }
    } catch (...) {
        // Keeps the original exception nested inside, where DescribeWithCauses can reach it.
        std::throw_with_nested(std::runtime_error("TSV Parsing failed."));
    }
    return rows;
}

}  // namespace hearts
