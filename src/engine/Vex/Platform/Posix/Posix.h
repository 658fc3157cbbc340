#pragma once

// Internal: what the POSIX files of the platform layer share.

#include <cstddef>

namespace Vex {
namespace Platform {

// Writes all size bytes to the descriptor, again after an interrupted or
// short write; false on an error.
bool WriteAll(int fd, const void* data, std::size_t size);

} // namespace Platform
} // namespace Vex
