#include <Vex/DiffIndex.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <sys/mman.h>
static size_t mapped;

namespace Vex {

namespace {

// The rolling hash: the window's bytes as the digits of a number in base
// kMultiplier, modulo 2^64, then mixed so that every bit depends on every
// byte.
const uint64 kMultiplier = 0x9E3779B97F4A7C15ull;

inline uint64 Mix(uint64 h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// A slot's tag: hash bits that neither the region nor the home slot use much.
inline uint Tag(uint64 hash) {
  return static_cast<uint>((hash >> 32) & 0xFFFF) | static_cast<uint>(hash << 16);
}

const uint64 kSmallIndex = 1u << 20;        // below this many positions: one region, one thread
const uint kLargeRegions = 240;             // divisible by most thread counts
const uint kSlice = 1u << 18;               // positions one thread hashes per round
const uint kPrefetchDistance = 16;

// The slots hold at most three quarters of their capacity.
uint64 SlotsFor(uint64 positions) { return positions + positions / 3 + 16; }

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

} // namespace

DiffIndex::DiffIndex(const uchar* source, uint size, uint windowSize, uint threads)
    : source(source), positions(size > windowSize ? size - windowSize : 0), window(windowSize), power(1),
      regions(1), regionSlots(0), slots(nullptr), windows(0) {
  if (positions == 0 || window == 0) {
    positions = 0;
    return;
  }
  for (uint i = 0; i < window; ++i) power *= kMultiplier;
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  if (positions < kSmallIndex) threads = 1;
  threads = std::min(threads, kLargeRegions);
  Allocate(positions < kSmallIndex ? 1 : kLargeRegions);
  if (!Build(threads)) {
    // Some region got far more than its share: only windows whose hashes
    // collide outright do that. One region over the whole table always fits.
    Allocate(1);
    Build(1);
  }
}

DiffIndex::~DiffIndex() { if (slots) munmap(slots, mapped); }

void DiffIndex::Allocate(uint regionCount) {
  if (slots) munmap(slots, mapped);
  regions = regionCount;
  regionSlots = SlotsFor(positions) / regions + 1;
  windows = 0;
  const uint64 count = static_cast<uint64>(regions) * regionSlots;
  if (count > SIZE_MAX / sizeof(uint64)) throw std::bad_alloc();
  // Zeroed pages come straight from the system; each thread faults in its own regions.
  slots = static_cast<uint64*>(mmap(nullptr, count*8, PROT_READ|PROT_WRITE, MAP_PRIVATE|MAP_ANONYMOUS, -1, 0));
  madvise(slots, count*8, MADV_HUGEPAGE); mapped = count*8;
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

inline uint64 DiffIndex::Home(uint64 hash, uint& region) const {
  region = static_cast<uint>((static_cast<uint64>(static_cast<uint>(hash >> 32)) * regions) >> 32);
  const uint64 inner = regionSlots <= (1ull << 32)
                           ? (static_cast<uint64>(static_cast<uint>(hash)) * regionSlots) >> 32
                           : hash % regionSlots;
  return region * regionSlots + inner;
}

void DiffIndex::Prefetch(uint64 hash) const {
  if (!slots) return;
  uint region;
  __builtin_prefetch(slots + Home(hash, region));
}

bool DiffIndex::Find(const uchar* bytes, uint64 hash, uint& position) const {
  if (!slots) return false;
  uint region;
  uint64 k = Home(hash, region);
  const uint64 first = static_cast<uint64>(region) * regionSlots, end = first + regionSlots;
  const uint tag = Tag(hash);
  for (;;) {
    const uint64 v = slots[k];
    if (v == 0) return false;
    if (static_cast<uint>(v >> 32) == tag) {
      const uint candidate = static_cast<uint>(v) - 1;
      if (std::memcmp(source + candidate, bytes, window) == 0) {
        position = candidate;
        return true;
      }
    }
    if (++k == end) k = first;
  }
}

bool DiffIndex::Build(uint threads) {
  const uint64 rounds = (positions + static_cast<uint64>(kSlice) * threads - 1) / (static_cast<uint64>(kSlice) * threads);
  // buffers[round % 2][hashing thread][owning thread]: the hashes of one
  // round, sorted by the thread that owns their region. Each thread inserts
  // what it owns from every hashing thread in turn, so positions arrive in
  // ascending order and the first stored copy of a window is its lowest.
  std::vector<std::vector<Entry>> buffers(2 * threads * threads);
  auto list = [&](uint64 round, uint from, uint to) -> std::vector<Entry>& {
    return buffers[((round % 2) * threads + from) * threads + to];
  };
  std::vector<uint64> fill(regions, 0);
  std::atomic<bool> overflow(false);
  Barrier barrier(threads);
  const uint64 limit = regionSlots - 1;  // a region keeps one empty slot so that probes end

  auto owner = [&](uint region) { return static_cast<uint>(static_cast<uint64>(region) * threads / regions); };

  auto hashSlice = [&](uint64 round, uint self) {
    for (uint to = 0; to < threads; ++to) list(round, self, to).clear();
    const uint64 begin = (round * threads + self) * kSlice;
    if (begin >= positions) return;
    const uint64 end = std::min(positions, begin + kSlice);
    uint64 h = 0;
    for (uint i = 0; i < window; ++i) h = h * kMultiplier + source[begin + i];
    for (uint64 i = begin; i < end; ++i) {
      const uint64 hash = Mix(h);
      uint region;
      Home(hash, region);
      list(round, self, owner(region)).push_back(Entry{hash, static_cast<uint>(i)});
      // i + window < size for every indexed i, so the next byte exists.
      h = h * kMultiplier - source[i] * power + source[i + window];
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
      if (static_cast<uint>(v >> 32) == tag &&
          std::memcmp(source + (static_cast<uint>(v) - 1), source + entry.position, window) == 0)
        return;  // an earlier position holds this window already
      if (++k == end) k = first;
    }
  };

  auto insertOwned = [&](uint64 round, uint self) {
    for (uint from = 0; from < threads && !overflow; ++from) {
      const std::vector<Entry>& entries = list(round, from, self);
      const size_t count = entries.size();
      for (size_t j = 0; j < std::min<size_t>(count, kPrefetchDistance); ++j) Prefetch(entries[j].hash);
      for (size_t j = 0; j < count; ++j) {
        if (j + kPrefetchDistance < count) Prefetch(entries[j + kPrefetchDistance].hash);
        insert(entries[j]);
      }
    }
  };

  auto run = [&](uint self) {
    for (uint64 step = 0; step <= rounds; ++step) {
      if (step < rounds) hashSlice(step, self);
      if (step > 0) insertOwned(step - 1, self);
      if (threads > 1) barrier.Wait();
    }
  };

  if (threads == 1) {
    run(0);
  } else {
    std::vector<std::thread> workers;
    for (uint t = 1; t < threads; ++t) workers.emplace_back(run, t);
    run(0);
    for (std::thread& worker : workers) worker.join();
  }
  if (overflow) return false;
  windows = 0;
  for (uint64 count : fill) windows += count;
  return true;
}

} // namespace Vex
