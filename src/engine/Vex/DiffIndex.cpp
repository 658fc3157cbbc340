#include <Vex/DiffIndex.h>
#include <Vex/Platform/Platform.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

namespace Vex {

namespace {

// The rolling hash: the window's bytes as the digits of a number in base
// kMultiplier, modulo 2^64, then mixed so that every bit depends on every
// byte.
const uint64 kMultiplier = 0x9E3779B97F4A7C15ull;

// The hash of the window at bytes before mixing.
inline uint64 Unmixed(const uchar* bytes, uint window) {
  uint64 h = 0;
  for (uint i = 0; i < window; ++i) h = h * kMultiplier + bytes[i];
  return h;
}

// The unmixed hash of the next window: `out` leaves it (its digit weighs
// power = kMultiplier^window), `in` joins it.
inline uint64 Roll(uint64 h, uchar out, uchar in, uint64 power) { return h * kMultiplier - out * power + in; }

inline uint64 Mix(uint64 h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

const uint64 kRegionSlots = 1u << 16;  // 512 KiB of slots per region
const uint64 kParallelPositions = 1u << 20;  // smaller sources are indexed by one thread
const uint kSlice = 1u << 16;          // positions one thread hashes per round
const uint kPrefetchDistance = 16;
const uint kRecentHashes = 1u << 13;

// The slots hold at most five sixths of their capacity.
uint64 SlotsFor(uint64 positions) { return positions + positions / 5 + 16; }

// Runs body(0) .. body(threads - 1) at once, body(0) on the calling thread.
template <typename Body>
void RunOnThreads(uint threads, const Body& body) {
  std::vector<std::thread> workers;
  for (uint t = 1; t < threads; ++t) workers.emplace_back(body, t);
  body(0);
  for (std::thread& worker : workers) worker.join();
}

// A reusable barrier for a fixed number of threads.
class Barrier {
public:
  explicit Barrier(uint count) : count(count), waiting(0), generation(0) {}
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex);
    const uint64 mine = generation;
    if (++waiting == count) {
      waiting = 0;
      ++generation;
      condition.notify_all();
      return;
    }
    condition.wait(lock, [&] { return generation != mine; });
  }

private:
  std::mutex mutex;
  std::condition_variable condition;
  uint count;
  uint waiting;
  uint64 generation;
};

struct Entry {
  uint64 hash;
  uint position;
};

// One thread's hashes of one round, sorted by region.
struct Batch {
  std::vector<uint64> hashes;
  std::vector<uint> positions;
  std::vector<Entry> sorted;
  std::vector<uint> start;  // start[r] .. start[r + 1]: the entries of region r
};

} // namespace

DiffIndex::DiffIndex(const uchar* source, uint size, uint windowSize, uint threads, uint tagBits,
                     uint64 distinctWindows)
    : source(source), positions(size > windowSize ? size - windowSize : 0), window(windowSize),
      tagMask(tagBits >= 32 ? 0xFFFFFFFFu : (1u << std::max(tagBits, 1u)) - 1), power(1), regions(1),
      regionSlots(0), slotTarget(0), slots(nullptr), slotBytes(0), used(0) {
  if (positions == 0 || window == 0) {
    positions = 0;
    return;
  }
  for (uint i = 0; i < window; ++i) power *= kMultiplier;
  if (threads == 0) threads = Platform::CountUsableProcessors();
  if (positions < kParallelPositions) threads = 1;
  // The table is sized for the distinct windows (often far fewer than the
  // positions), with a margin for the estimate's error; when it still turns
  // out too small, a larger one is built.
  const uint64 distinct = std::min(positions, distinctWindows ? distinctWindows : EstimateDistinct(threads));
  slotTarget = std::min(SlotsFor(positions), SlotsFor(distinct + distinct / 16));
  bool oneRegion = false;
  for (;;) {
    const uint64 regionCount = oneRegion ? 1 : std::max<uint64>(1, slotTarget / kRegionSlots);
    const uint building = static_cast<uint>(std::min<uint64>(threads, regionCount));
    Allocate(static_cast<uint>(regionCount));
    if (Build(building)) break;
    if (slotTarget < SlotsFor(positions)) {
      slotTarget = std::min(SlotsFor(positions), slotTarget + slotTarget / 4);
    } else {
      // Some region got far more than its share: only windows whose hashes
      // collide outright do that. One region over the whole table always fits.
      oneRegion = true;
    }
  }
}

// A HyperLogLog sketch of the windows' hashes: 2^14 registers, each the
// longest run of leading zeros seen among the hashes that pick it, give the
// number of distinct hashes within about one percent. The registers of the
// threads merge by their maximum, so the estimate does not depend on the
// number of threads.
uint64 DiffIndex::EstimateDistinct(uint threads) const {
  const uint kBits = 14, kRegisters = 1u << kBits;
  std::vector<std::vector<uchar>> registers(threads, std::vector<uchar>(kRegisters, 0));
  auto sketch = [&](uint self) {
    const uint64 begin = positions * self / threads, end = positions * (self + 1) / threads;
    std::vector<uchar>& mine = registers[self];
    const uchar* bytes = source + begin;
    uint64 h = Unmixed(bytes, window);
    for (uint64 j = 0; j < end - begin; ++j) {
      const uint64 hash = Mix(h);
      h = Roll(h, bytes[j], bytes[j + window], power);
      const uint64 rest = hash << kBits;
      const uchar rank = static_cast<uchar>(rest ? __builtin_clzll(rest) + 1 : 64 - kBits + 1);
      uchar& slot = mine[hash >> (64 - kBits)];
      if (rank > slot) slot = rank;
    }
  };
  RunOnThreads(threads, sketch);
  double sum = 0;
  uint zeros = 0;
  for (uint k = 0; k < kRegisters; ++k) {
    uchar top = 0;
    for (uint t = 0; t < threads; ++t) top = std::max(top, registers[t][k]);
    sum += std::ldexp(1.0, -static_cast<int>(top));
    zeros += top == 0;
  }
  const double m = kRegisters;
  double estimate = 0.7213 / (1 + 1.079 / m) * m * m / sum;
  if (estimate <= 2.5 * m && zeros) estimate = m * std::log(m / zeros);  // small counts: linear counting
  return static_cast<uint64>(estimate) + 1;
}

DiffIndex::~DiffIndex() { Platform::FreeLargeBlock(slots, slotBytes); }

void DiffIndex::Allocate(uint regionCount) {
  Platform::FreeLargeBlock(slots, slotBytes);
  slots = nullptr;
  regions = regionCount;
  regionSlots = slotTarget / regions + 1;
  used = 0;
  const uint64 count = static_cast<uint64>(regions) * regionSlots;
  if (count > SIZE_MAX / sizeof(uint64)) throw std::bad_alloc();
  slotBytes = static_cast<std::size_t>(count * sizeof(uint64));
  slots = static_cast<uint64*>(Platform::AllocateLargeBlock(slotBytes));
  if (!slots) throw std::bad_alloc();
}

uint64 DiffIndex::HashWindow(const uchar* bytes) const {
  // Four bytes per step keep the multiplications independent.
  const uint64 m2 = kMultiplier * kMultiplier, m3 = m2 * kMultiplier, m4 = m3 * kMultiplier;
  uint64 h = 0;
  uint i = 0;
  for (; i + 4 <= window; i += 4)
    h = h * m4 + (bytes[i] * m3 + bytes[i + 1] * m2 + bytes[i + 2] * kMultiplier + bytes[i + 3]);
  for (; i < window; ++i) h = h * kMultiplier + bytes[i];
  return Mix(h);
}

// The region comes from the top bits of the hash, the home slot inside it
// from the low half, the tag from the bits between.
inline uint64 DiffIndex::Home(uint64 hash, uint& region) const {
  region = static_cast<uint>((static_cast<uint64>(static_cast<uint>(hash >> 32)) * regions) >> 32);
  const uint64 inner = regionSlots <= (1ull << 32)
                           ? (static_cast<uint64>(static_cast<uint>(hash)) * regionSlots) >> 32
                           : hash % regionSlots;
  return region * regionSlots + inner;
}

inline uint DiffIndex::Tag(uint64 hash) const {
  return ((static_cast<uint>(hash >> 32) & 0xFFFF) | static_cast<uint>(hash << 16)) & tagMask;
}

// The position held by the first slot on the hash's probe path with its tag,
// or kNone when an empty slot comes first. When a window was indexed, this is
// either its lowest position or a lower one of another window with the same
// hash and tag (every slot before the empty one it took had another tag, and
// tags never change).
inline uint DiffIndex::Probe(uint64 hash) const {
  uint region;
  uint64 k = Home(hash, region);
  const uint64 first = static_cast<uint64>(region) * regionSlots, end = first + regionSlots;
  const uint tag = Tag(hash);
  for (;;) {
    const uint64 v = slots[k];
    if (v == 0) return kNone;
    if (static_cast<uint>(v >> 32) == tag) return static_cast<uint>(v) - 1;
    if (++k == end) k = first;
  }
}

bool DiffIndex::Confirm(const uchar* bytes, uint candidate, uint& position) const {
  if (candidate == kNone) return false;
  if (std::memcmp(source + candidate, bytes, window) == 0) {
    position = candidate;
    return true;
  }
  // The slot belongs to another window: a rare collision, settled by reading
  // the source.
  return FindDirectly(bytes, position);
}

bool DiffIndex::FindDirectly(const uchar* bytes, uint& position) const {
  const uchar* at = source;
  const uchar* const last = source + positions;  // one past the last indexed position
  while (at < last) {
    at = static_cast<const uchar*>(std::memchr(at, bytes[0], static_cast<std::size_t>(last - at)));
    if (!at) return false;
    if (std::memcmp(at, bytes, window) == 0) {
      position = static_cast<uint>(at - source);
      return true;
    }
    ++at;
  }
  return false;
}

bool DiffIndex::Find(const uchar* bytes, uint64 hash, uint& position) const {
  if (!slots) return false;
  return Confirm(bytes, Probe(hash), position);
}

void DiffIndex::FindCandidates(const uchar* first, std::size_t step, uint count, uint* candidates) const {
  if (!slots) {
    std::fill(candidates, candidates + count, kNone);
    return;
  }
  std::vector<uint64>& hashes = scratch.hashes;
  std::vector<uint>& order = scratch.order;
  std::vector<uint>& home = scratch.regions;
  hashes.resize(count);
  order.resize(count);
  home.resize(count);
  for (uint j = 0; j < count; ++j) {
    hashes[j] = HashWindow(first + j * step);
    Home(hashes[j], home[j]);
  }
  if (count >= 256 && regions > 1) {
    // Visit the slots region by region so that the table is read in order.
    std::vector<uint>& start = scratch.start;
    start.assign(regions + 1, 0);
    for (uint j = 0; j < count; ++j) ++start[home[j] + 1];
    for (uint r = 0; r < regions; ++r) start[r + 1] += start[r];
    for (uint j = 0; j < count; ++j) order[start[home[j]]++] = j;
  } else {
    for (uint j = 0; j < count; ++j) order[j] = j;
  }
  uint region;
  for (uint k = 0; k < std::min(count, kPrefetchDistance); ++k) __builtin_prefetch(slots + Home(hashes[order[k]], region));
  for (uint k = 0; k < count; ++k) {
    if (k + kPrefetchDistance < count) __builtin_prefetch(slots + Home(hashes[order[k + kPrefetchDistance]], region));
    candidates[order[k]] = Probe(hashes[order[k]]);
  }
}

bool DiffIndex::Build(uint threads) {
  const uint64 perRound = static_cast<uint64>(kSlice) * threads;
  const uint64 rounds = (positions + perRound - 1) / perRound;
  // batches[round % 2][hashing thread]. Each thread inserts the entries of
  // its own regions from every hashing thread in turn, so positions arrive
  // in ascending order and the first slot of a hash keeps the lowest.
  std::vector<Batch> batches(2 * threads);
  std::vector<uint64> fill(regions, 0);
  // Per hashing thread: the hashes it met lately, one per slot by their low
  // bits.
  std::vector<std::vector<uint64>> recentHashes(threads, std::vector<uint64>(kRecentHashes));
  for (std::vector<uint64>& recent : recentHashes)
    for (uint k = 0; k < kRecentHashes; ++k) recent[k] = k ^ 1;  // no hash that maps to slot k equals k ^ 1
  std::atomic<bool> overflow(false);
  Barrier barrier(threads);
  const uint64 limit = regionSlots - 1;  // a region keeps an empty slot so that probes end

  auto hashSlice = [&](uint64 round, uint self) {
    Batch& batch = batches[(round % 2) * threads + self];
    batch.start.assign(regions + 1, 0);
    const uint64 begin = (round * threads + self) * kSlice;
    if (begin >= positions) {
      batch.sorted.clear();
      return;
    }
    const uint count = static_cast<uint>(std::min<uint64>(positions - begin, kSlice));
    batch.hashes.resize(count);
    batch.positions.resize(count);
    const uchar* bytes = source + begin;
    uint64 h = Unmixed(bytes, window);
    std::vector<uint64>& recent = recentHashes[self];
    uint kept = 0;
    for (uint j = 0; j < count; ++j) {
      const uint64 hash = Mix(h);
      // Every indexed position i has i + window < size, so the next byte exists.
      h = Roll(h, bytes[j], bytes[j + window], power);
      // A hash this thread met lately is already on its way in at a lower
      // position: inserting it again would change nothing.
      uint64& seen = recent[hash & (kRecentHashes - 1)];
      if (seen == hash) continue;
      seen = hash;
      batch.hashes[kept] = hash;
      batch.positions[kept++] = static_cast<uint>(begin + j);
      uint region;
      Home(hash, region);
      ++batch.start[region + 1];
    }
    for (uint r = 0; r < regions; ++r) batch.start[r + 1] += batch.start[r];
    std::vector<uint> cursor(batch.start.begin(), batch.start.end() - 1);
    batch.sorted.resize(kept);
    for (uint j = 0; j < kept; ++j) {
      uint region;
      Home(batch.hashes[j], region);
      batch.sorted[cursor[region]++] = Entry{batch.hashes[j], batch.positions[j]};
    }
  };

  auto insert = [&](const Entry& entry) {
    uint region;
    uint64 k = Home(entry.hash, region);
    const uint64 first = static_cast<uint64>(region) * regionSlots, end = first + regionSlots;
    const uint tag = Tag(entry.hash);
    for (;;) {
      const uint64 v = slots[k];
      if (v == 0) {
        if (++fill[region] >= limit) {
          overflow = true;
          return;
        }
        slots[k] = (static_cast<uint64>(tag) << 32) | (static_cast<uint64>(entry.position) + 1);
        return;
      }
      if (static_cast<uint>(v >> 32) == tag) return;  // a lower position holds this hash already
      if (++k == end) k = first;
    }
  };

  auto insertOwned = [&](uint64 round, uint self) {
    const uint firstRegion = static_cast<uint>(static_cast<uint64>(regions) * self / threads);
    const uint endRegion = static_cast<uint>(static_cast<uint64>(regions) * (self + 1) / threads);
    for (uint from = 0; from < threads && !overflow; ++from) {
      const Batch& batch = batches[(round % 2) * threads + from];
      if (batch.sorted.empty()) continue;
      const Entry* entries = batch.sorted.data() + batch.start[firstRegion];
      const std::size_t count = batch.start[endRegion] - batch.start[firstRegion];
      uint region;
      for (std::size_t j = 0; j < std::min<std::size_t>(count, kPrefetchDistance); ++j)
        __builtin_prefetch(slots + Home(entries[j].hash, region));
      for (std::size_t j = 0; j < count; ++j) {
        if (j + kPrefetchDistance < count) __builtin_prefetch(slots + Home(entries[j + kPrefetchDistance].hash, region));
        insert(entries[j]);
      }
    }
  };

  auto run = [&](uint self) {
    for (uint64 step = 0; step <= rounds; ++step) {
      // Hashing one round and inserting the one before use different batches;
      // the barrier hands both over at once.
      if (step < rounds) hashSlice(step, self);
      if (step > 0) insertOwned(step - 1, self);
      if (threads > 1) barrier.Wait();
    }
  };

  RunOnThreads(threads, run);
  if (overflow) return false;
  used = 0;
  for (uint64 count : fill) used += count;
  return true;
}

} // namespace Vex
