#pragma once

#include <Vex/Types.h>

#include <cstddef>
#include <vector>

namespace Vex {

// The source windows a diff can refer to: for every distinct run of
// `windowSize` bytes that starts at a position i with i + windowSize < size
// (so the window ending exactly at the end of the source is left out), the
// lowest such i. Windows are found by a rolling hash and confirmed by
// comparing their bytes, so the answers depend only on the bytes, never on the
// hash or on the number of threads that built the index.
//
// Memory: 8 bytes per slot, about 1.33 slots per indexed position. The source
// must outlive the index.
class DiffIndex {
public:
  // threads: 0 picks the machine's core count.
  DiffIndex(const uchar* source, uint size, uint windowSize, uint threads = 0);
  ~DiffIndex();
  DiffIndex(const DiffIndex&) = delete;
  DiffIndex& operator=(const DiffIndex&) = delete;

  // The hash of the windowSize bytes at window (any memory).
  uint64 HashWindow(const uchar* window) const;
  // Asks the memory system for the slot a hash lands in.
  void Prefetch(uint64 hash) const;
  // True, and the lowest position of the window in the source, when the
  // window occurs there; hash is HashWindow(window).
  bool Find(const uchar* window, uint64 hash, uint& position) const;
  bool Find(const uchar* window, uint& position) const { return Find(window, HashWindow(window), position); }

  // The number of distinct windows stored.
  uint64 GetWindowCount() const { return windows; }

private:
  void Allocate(uint regionCount);
  bool Build(uint threads);
  uint64 Home(uint64 hash, uint& region) const;

  const uchar* source;
  uint64 positions;       // indexed positions: 0 .. positions - 1
  uint window;
  uint64 power;           // multiplier^(window) for the rolling step
  uint regions;           // the table is cut into equal regions, each probed on its own
  uint64 regionSlots;
  uint64* slots;          // (tag << 32) | (position + 1); 0 is empty
  uint64 windows;
};

} // namespace Vex
