#pragma once

// The check that tools make before the engine opens an archive file, whose
// wrong magic or entry count the engine treats as a broken invariant.

#include <Vex/Archive.h>
#include <Vex/ByteOrder.h>

#include <cstddef>
#include <cstdint>

namespace VexFuzz {

// The entry count of the header, or -1 when the engine would refuse the file.
inline int ArchiveEntryCount(const uint8_t* data, size_t size) {
  if (size < 8) return -1;
  const Vex::uint64 magic = Vex::LoadLittleEndian(data, 4);
  const Vex::uint64 count = Vex::LoadLittleEndian(data + 4, 4);
  if (magic != Vex::kArchiveMagic || count > static_cast<Vex::uint64>(Vex::kArchiveMaximumFiles)) return -1;
  return static_cast<int>(count);
}

} // namespace VexFuzz
