#pragma once

// The check that tools make before the engine opens an archive file, whose
// wrong magic or entry count the engine treats as a broken invariant.

#include <Vex/Archive.h>

#include <cstddef>
#include <cstdint>

namespace VexFuzz {

// The entry count of the header, or -1 when the engine would refuse the file.
inline int ArchiveEntryCount(const uint8_t* data, size_t size) {
  if (size < 8) return -1;
  const uint32_t magic = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                         (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
  const uint32_t count = static_cast<uint32_t>(data[4]) | (static_cast<uint32_t>(data[5]) << 8) |
                         (static_cast<uint32_t>(data[6]) << 16) | (static_cast<uint32_t>(data[7]) << 24);
  if (magic != Vex::kArchiveMagic || count > static_cast<uint32_t>(Vex::kArchiveMaximumFiles)) return -1;
  return static_cast<int>(count);
}

} // namespace VexFuzz
