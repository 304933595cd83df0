#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The pieces of a fuzz input that holds several files: its bytes after `skip` control bytes,
/// cut at every two-byte marker FF FE. (FF FE also starts a UTF-16 file, which the program does
/// not read as text anyway.) Seeds are written in this form by scripts/make_fuzz_seeds.py.
inline std::vector<std::string> splitPieces(const std::uint8_t* data, std::size_t size,
                                            std::size_t skip)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = skip; i < size; ++i) {
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0xFE) {
            parts.emplace_back();
            ++i;
            continue;
        }
        parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}
