#pragma once
// Shared set-up of the fuzz targets: the logs stay quiet, and the registries
// that a read resolves classes through are filled once.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace hearts::fuzz {

// Registers every library's components and commands; silences the log.
void InitOnce();

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace hearts::fuzz
