#pragma once

// Internal: unsigned integers in byte buffers, least significant byte first,
// as every stored format of the engine keeps them. Inline, so that a loop
// over fixed widths compiles to plain loads and stores.

#include <Vex/Types.h>

#include <vector>

namespace Vex {

// The count (1 to 8) bytes at bytes as a little-endian number.
inline uint64 LoadLittleEndian(const uchar* bytes, int count) {
  uint64 value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<uint64>(bytes[i]) << (8 * i);
  return value;
}

// Writes the low count (1 to 8) bytes of value to out, least significant first.
inline void StoreLittleEndian(uchar* out, uint64 value, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<uchar>(value >> (8 * i));
}

// Appends the low count (1 to 8) bytes of value, least significant first.
inline void AppendLittleEndian(std::vector<uchar>& out, uint64 value, int count) {
  for (int i = 0; i < count; ++i) out.push_back(static_cast<uchar>(value >> (8 * i)));
}

} // namespace Vex
