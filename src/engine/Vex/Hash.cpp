/*
 * Folds a byte range into 32 bits, multiplying before each XOR; a zero length returns the starting
 * value.
 */
#include <Vex/Hash.h>

namespace Vex {

uint Hash(const void* data, uint length) {
  const signed char* bytes = static_cast<const signed char*>(data);
  uint h = 0x811C9DC5u;
  for (uint i = 0; i < length; ++i) {
    h *= 0x01000193u;
    h ^= static_cast<uint>(static_cast<int>(bytes[i]));
  }
  return h;
}

} // namespace Vex
