#pragma once

#include <cstddef>

/// What the test program holds through operator new: the bytes held now, and the most held
/// since the last resetPeak().
namespace AllocationCount {
std::size_t held();
std::size_t peak();
void resetPeak();
} // namespace AllocationCount
