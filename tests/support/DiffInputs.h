#pragma once

// Source/target pairs for checking the diff: random bytes, runs of one byte,
// repeated blocks, shifted and edited copies, empty and tiny arrays.

#include <Vex/Types.h>

#include <string>
#include <vector>

namespace VexTest {

typedef std::vector<Vex::uchar> ByteVector;

struct DiffPair {
  std::string name;
  ByteVector source, target;
};

// count bytes from a seeded generator, each below alphabet (1..256).
ByteVector RandomBytes(size_t count, unsigned seed, unsigned alphabet = 256);
// The bytes with `edits` random changes the way a new release makes them:
// inserted, removed and rewritten runs of up to maxRun bytes.
ByteVector Edited(const ByteVector& bytes, unsigned seed, unsigned edits, unsigned maxRun);
// Pairs whose sizes scale with `size` (about the length of the larger array).
std::vector<DiffPair> MakeDiffPairs(size_t size, unsigned seed);

} // namespace VexTest
