// CreateDiff against the plain reference walk on large and highly repetitive
// inputs: sources big enough to be indexed in parallel, many regions of the
// index, long runs and periodic data.

#include "support/DiffInputs.h"
#include "support/DiffReference.h"

#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>

#include <gtest/gtest.h>

using namespace VexTest;
using Vex::uchar;
using Vex::uint;

namespace {

TEST(CreateDiffAtScale, MatchesTheReferenceOnMegabytePairs) {
  for (size_t size : {2u << 20, 6u << 20}) {
    for (const DiffPair& pair : MakeDiffPairs(size, static_cast<unsigned>(size))) {
      for (uint blockSize : {8u, 16u, 32u})
        ASSERT_TRUE(MatchesReference(pair.source, pair.target, blockSize)) << pair.name << ", " << size << " bytes, block size " << blockSize;
    }
  }
}

TEST(CreateDiffAtScale, MatchesTheReferenceOnEveryBlockSizeOfAQuarterMegabyte) {
  const std::vector<DiffPair> pairs = MakeDiffPairs(256u << 10, 7);
  for (uint blockSize = 1; blockSize <= 32; ++blockSize)
    for (const DiffPair& pair : pairs)
      ASSERT_TRUE(MatchesReference(pair.source, pair.target, blockSize)) << pair.name << ", block size " << blockSize;
}

TEST(CreateDiffAtScale, ExecutableLikeReleases) {
  // Records that look like code, with a region whose 32-bit offsets all move.
  ByteVector source;
  const ByteVector noise = RandomBytes(1u << 22, 9, 64);
  for (size_t i = 0; source.size() < (24u << 20); ++i) {
    const uint offset = static_cast<uint>(i * 40 % (24u << 20));
    const uchar record[] = {0x48, 0x8B, 0x05, uchar(offset), uchar(offset >> 8), uchar(offset >> 16), 0x00, 0xE8,
                            noise[i % noise.size()], noise[(i * 7) % noise.size()], 0xFF, 0xFF, 0xC3, 0xCC, 0xCC, 0xCC};
    source.insert(source.end(), record, record + sizeof(record));
    if (i % 97 == 0) source.insert(source.end(), noise.begin() + i % 4096, noise.begin() + i % 4096 + 300);
  }
  ByteVector target = Edited(source, 10, 300, 2000);
  for (size_t at = target.size() / 4; at + 4 < target.size() / 2; at += 16) target[at + 3] += 0x40;
  for (uint blockSize : {8u, 16u})
    ASSERT_TRUE(MatchesReference(source, target, blockSize)) << "block size " << blockSize;
}

} // namespace
