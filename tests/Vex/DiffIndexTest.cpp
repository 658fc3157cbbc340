// The index of source windows that CreateDiff builds, on its own: the lowest
// position of every window, with any number of threads and with windows that
// share an entry.

#include "support/DiffInputs.h"

#include <Vex/DiffIndex.h>

#include <gtest/gtest.h>

#include <cstring>
#include <unordered_map>
#include <vector>

using namespace VexTest;
using Vex::uchar;
using Vex::uint;

namespace {

// The lowest position of every 8-byte window that starts before size - 8.
std::unordered_map<Vex::uint64, uint> LowestWindows(const ByteVector& source) {
  std::unordered_map<Vex::uint64, uint> lowest;
  for (uint i = 0; i + 8 < source.size(); ++i) {
    Vex::uint64 key;
    std::memcpy(&key, source.data() + i, 8);
    lowest.emplace(key, i);
  }
  return lowest;
}

// The number of windows of queries (at every position from `first`, `step`
// apart) for which the index's answer differs from the lowest position, both
// through Find and through FindCandidates and Confirm.
size_t WrongAnswers(const Vex::DiffIndex& index, const std::unordered_map<Vex::uint64, uint>& lowest,
                    const ByteVector& queries, size_t step, size_t& found) {
  const uint count = static_cast<uint>((queries.size() - 8) / step + 1);
  std::vector<uint> candidates(count);
  index.FindCandidates(queries.data(), step, count, candidates.data());
  size_t wrong = 0;
  found = 0;
  for (uint j = 0; j < count; ++j) {
    const uchar* window = queries.data() + j * step;
    Vex::uint64 key;
    std::memcpy(&key, window, 8);
    const auto expected = lowest.find(key);
    uint position = 0, confirmed = 0;
    const bool hit = index.Find(window, position);
    const bool hitToo = index.Confirm(window, candidates[j], confirmed);
    found += hit;
    if (hit != (expected != lowest.end()) || (hit && position != expected->second)) ++wrong;
    if (hitToo != hit || (hit && confirmed != position)) ++wrong;
  }
  return wrong;
}

// Built in parallel: the same answers with any number of threads.
TEST(DiffIndex, FindsTheLowestPositionWithAnyThreadCount) {
  ByteVector source = RandomBytes(1200000, 21, 16);
  const ByteVector repeated = RandomBytes(5000, 22);
  for (size_t at = 100000; at + repeated.size() < source.size(); at += 150000)
    std::copy(repeated.begin(), repeated.end(), source.begin() + at);
  std::fill(source.begin() + 700000, source.begin() + 760000, 0);
  const std::unordered_map<Vex::uint64, uint> lowest = LowestWindows(source);
  ByteVector queries = Edited(ByteVector(source.begin(), source.begin() + 300000), 23, 200, 50);
  const ByteVector last(source.end() - 8, source.end());  // the window never indexed
  queries.insert(queries.end(), last.begin(), last.end());

  for (uint threads : {1u, 2u, 3u, 7u}) {
    const Vex::DiffIndex index(source.data(), static_cast<uint>(source.size()), 8, threads);
    EXPECT_GE(index.GetEntryCount(), lowest.size()) << threads << ": every window has an entry";
    for (size_t step : {1u, 8u, 13u}) {
      size_t found = 0;
      EXPECT_EQ(WrongAnswers(index, lowest, queries, step, found), 0u) << threads << " threads, step " << step;
      EXPECT_GT(found, queries.size() / step / 2);
    }
  }
}

// With hashes cut to a few bits most entries stand for several windows; the
// answers must not change.
TEST(DiffIndex, WindowsThatShareAnEntryStillGiveTheLowestPosition) {
  ByteVector source = RandomBytes(12000, 24, 4);
  std::fill(source.begin() + 3000, source.begin() + 3500, 7);
  const std::unordered_map<Vex::uint64, uint> lowest = LowestWindows(source);
  ByteVector queries = Edited(source, 25, 100, 20);
  for (uint hashBits : {1u, 3u, 8u}) {
    const Vex::DiffIndex index(source.data(), static_cast<uint>(source.size()), 8, 1, hashBits);
    EXPECT_LE(index.GetEntryCount(), 1u << hashBits) << hashBits << ": windows share entries";
    size_t found = 0;
    EXPECT_EQ(WrongAnswers(index, lowest, queries, 1, found), 0u) << hashBits << " hash bits";
    EXPECT_GT(found, queries.size() / 2);
  }
}

// A source that repeats a block of more distinct windows than the builder
// remembers: every window comes a hundred times over and its copies crowd its
// bucket, where all but the lowest are dropped. (A thread that does remember
// a window adds one entry for it, so there may be one per thread.)
TEST(DiffIndex, WindowsRepeatedFarApartKeepTheirFirstPosition) {
  const ByteVector block = RandomBytes(12000, 26);
  ByteVector source;
  for (int copy = 0; copy < 100; ++copy) source.insert(source.end(), block.begin(), block.end());
  source.push_back(1);
  const std::unordered_map<Vex::uint64, uint> lowest = LowestWindows(source);
  ASSERT_EQ(lowest.size(), block.size()) << "every window of the block, once";
  const ByteVector queries = Edited(ByteVector(source.begin() + 100000, source.begin() + 300000), 27, 200, 50);
  for (uint threads : {1u, 3u}) {
    const Vex::DiffIndex index(source.data(), static_cast<uint>(source.size()), 8, threads);
    EXPECT_GE(index.GetEntryCount(), lowest.size()) << threads << " threads";
    EXPECT_LE(index.GetEntryCount(), lowest.size() * threads) << threads << " threads: copies are dropped";
    size_t found = 0;
    EXPECT_EQ(WrongAnswers(index, lowest, queries, 1, found), 0u) << threads << " threads";
    EXPECT_GT(found, queries.size() / 2);
  }
  // With 20-bit hashes some of the block's windows share a hash, and a
  // crowded bucket keeps one entry for both: the other is still found.
  const Vex::DiffIndex narrow(source.data(), static_cast<uint>(source.size()), 8, 1, 20);
  size_t found = 0;
  EXPECT_EQ(WrongAnswers(narrow, lowest, queries, 1, found), 0u) << "20-bit hashes";
  EXPECT_LT(narrow.GetEntryCount(), lowest.size()) << "20-bit hashes: windows share entries";
}

} // namespace
