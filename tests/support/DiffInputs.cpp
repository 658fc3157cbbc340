/*
 * Derives reproducible byte arrays from seeded generators and pairs them up as sources and targets
 * for the diff. MakeDiffPairs builds the plain material first, then shapes it with Repeat, Concat
 * and Edited. Each call gets its bytes from its seed alone, so passing a seed twice yields the
 * same bytes on both sides of a pair, while a different offset to the seed gives unrelated ones.
 */
#include "support/DiffInputs.h"

#include <algorithm>
#include <random>

namespace VexTest {

ByteVector RandomBytes(size_t count, unsigned seed, unsigned alphabet) {
  std::mt19937 random(seed);
  ByteVector bytes(count);
  // Taking the generator's raw output modulo alphabet, with no library distribution, gives the
  // same bytes with every standard library. An alphabet of 2 yields only 0 and 1; 0 would divide
  // by zero.
  for (Vex::uchar& byte : bytes) byte = static_cast<Vex::uchar>(random() % alphabet);
  return bytes;
}

ByteVector Edited(const ByteVector& bytes, unsigned seed, unsigned edits, unsigned maxRun) {
  std::mt19937 random(seed);
  ByteVector result = bytes;
  for (unsigned e = 0; e < edits; ++e) {
    // The position may equal the size: 10 bytes allow 0 to 10. There an insertion appends, while a
    // removal or rewrite changes nothing.
    const size_t at = result.empty() ? 0 : random() % (result.size() + 1);
    const size_t run = 1 + random() % maxRun;
    switch (random() % 3) {
    case 0: {
      const ByteVector inserted = RandomBytes(run, random());
      result.insert(result.begin() + at, inserted.begin(), inserted.end());
      break;
    }
    case 1:
      // The end is clamped to the array: with 10 bytes, position 8 and run 5, only bytes 8 and 9
      // go.
      result.erase(result.begin() + at, result.begin() + std::min(result.size(), at + run));
      break;
    default:
      for (size_t i = at; i < std::min(result.size(), at + run); ++i) result[i] = static_cast<Vex::uchar>(random());
      break;
    }
  }
  return result;
}

namespace {

// Appends whole units, then cuts the excess: a 12-byte unit and a count of 30 give 36 bytes, cut
// to 30. The unit must not be empty, or the loop would not end for a count above 0.
ByteVector Repeat(const ByteVector& unit, size_t count) {
  ByteVector bytes;
  while (bytes.size() < count) bytes.insert(bytes.end(), unit.begin(), unit.end());
  bytes.resize(count);
  return bytes;
}

ByteVector Concat(ByteVector a, const ByteVector& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

} // namespace

std::vector<DiffPair> MakeDiffPairs(size_t size, unsigned seed) {
  std::vector<DiffPair> pairs;
  const ByteVector random = RandomBytes(size, seed);
  const ByteVector other = RandomBytes(size, seed + 1);
  const size_t quarter = size / 4;

  pairs.push_back({"both empty", {}, {}});
  pairs.push_back({"empty source", {}, RandomBytes(size % 97 + 3, seed)});
  pairs.push_back({"empty target", random, {}});
  for (size_t tiny = 1; tiny <= 34; tiny += 3)
    pairs.push_back({"tiny equal " + std::to_string(tiny), RandomBytes(tiny, seed + 7), RandomBytes(tiny, seed + 7)});
  pairs.push_back({"tiny edited", RandomBytes(40, seed + 8), Edited(RandomBytes(40, seed + 8), seed, 2, 3)});
  pairs.push_back({"identical", random, random});
  pairs.push_back({"unrelated", random, other});
  pairs.push_back({"edited lightly", random, Edited(random, seed + 2, 8, 40)});
  pairs.push_back({"edited heavily", random, Edited(random, seed + 3, static_cast<unsigned>(size / 50 + 1), 20)});
  pairs.push_back({"shifted right", random, Concat(RandomBytes(13, seed + 4), random)});
  // The clamp keeps the start iterator inside the array when size is below 29; the target is then
  // empty.
  pairs.push_back({"shifted left", random, ByteVector(random.begin() + std::min<size_t>(size, 29), random.end())});
  pairs.push_back({"halves swapped", random,
                   Concat(ByteVector(random.begin() + size / 2, random.end()), ByteVector(random.begin(), random.begin() + size / 2))});
  pairs.push_back({"doubled", random, Concat(random, random)});
  pairs.push_back({"runs of one byte", ByteVector(size, 'a'), ByteVector(size + 5, 'a')});
  pairs.push_back({"run against runs", ByteVector(size, 0),
                   Concat(Concat(ByteVector(quarter, 0), ByteVector(quarter, 1)), ByteVector(2 * quarter, 0))});
  pairs.push_back({"alternating runs", Repeat(Concat(ByteVector(7, 0x11), ByteVector(5, 0xEE)), size),
                   Edited(Repeat(Concat(ByteVector(7, 0x11), ByteVector(5, 0xEE)), size), seed + 5, 6, 9)});
  for (size_t unit : {1u, 3u, 16u, 17u, 40u}) {
    const ByteVector block = RandomBytes(unit, seed + 10 + static_cast<unsigned>(unit));
    // Before its edits the target is half a block longer than the source, so a 16-byte block adds
    // 8 bytes.
    pairs.push_back({"repeated block of " + std::to_string(unit), Repeat(block, size),
                     Edited(Repeat(block, size + unit / 2), seed + 6, 5, 12)});
  }
  pairs.push_back({"two-letter alphabet", RandomBytes(size, seed + 20, 2),
                   Edited(RandomBytes(size, seed + 20, 2), seed + 21, 10, 10)});
  pairs.push_back({"four-letter alphabet", RandomBytes(size, seed + 22, 4), RandomBytes(size, seed + 23, 4)});
  // Code-like: a source of repeated records with small variations, and a
  // target that shifts every record by one byte.
  ByteVector records;
  // Records are 8 bytes long and are added whole, so a size of 100 gives 13 records, 104 bytes.
  for (size_t i = 0; records.size() < size; ++i) {
    ByteVector record = {0x55, 0x48, 0x89, 0xE5, static_cast<Vex::uchar>(i), static_cast<Vex::uchar>(i >> 8), 0xC3, 0x90};
    records.insert(records.end(), record.begin(), record.end());
  }
  pairs.push_back({"records shifted", records, Edited(Concat(ByteVector(1, 0xCC), records), seed + 24, 4, 6)});
  return pairs;
}

} // namespace VexTest
