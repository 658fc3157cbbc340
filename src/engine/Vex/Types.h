/*
 * Short names for unsigned types and exact 64-bit integers.
 */
#pragma once

#include <cstdint>

namespace Vex {

typedef unsigned char uchar;
typedef unsigned short ushort;
typedef unsigned int uint;
typedef std::int64_t int64;
typedef std::uint64_t uint64;

} // namespace Vex
