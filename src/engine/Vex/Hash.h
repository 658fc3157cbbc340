#pragma once

#include <Vex/Types.h>

namespace Vex {

// 32-bit FNV-1 over the bytes read as signed values (bytes 0x80..0xFF
// sign-extend, so they also flip the upper 24 bits). Shared by the diff, the
// noise functions and the shader cache; the result depends only on the bytes.
uint Hash(const void* data, uint length);

} // namespace Vex
