#include "support/Bytes.h"
#include "support/ChildProcess.h"
#include "support/DiffInputs.h"
#include "support/DiffReference.h"
#include "support/TempDir.h"
#include "support/UserData.h"

#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace VexTest;
using Vex::Array;
using Vex::uchar;
using Vex::uint;

namespace {

PlainDiff EngineDiff(const Array<uchar>& source, const Array<uchar>& target, uint blockSize) {
  Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, target, blockSize);
  return Flatten(dynamic_cast<const Vex::DiffImpl&>(*diff));
}

// Bytes in which no window of 16 or more bytes occurs twice.
ByteVector Unique(size_t count, unsigned seed) { return RandomBytes(count, seed); }

struct WalkCase {
  const char* name;
  ByteVector source, target;
  const char* blocks;  // Describe() of the expected diff
};

std::vector<WalkCase> WalkCases() {
  std::vector<WalkCase> cases;
  const ByteVector hundred = Unique(100, 1);
  cases.push_back({"equal arrays of 100 bytes are one source run", hundred, hundred, "I 0 100\n"});
  const ByteVector sixteen = Unique(16, 2);
  cases.push_back({"equal arrays of one block are never probed", sixteen, sixteen, "D 16\n"});
  const ByteVector seventeen = Unique(17, 3);
  cases.push_back({"equal arrays of 17 bytes are one source run", seventeen, seventeen, "I 0 17\n"});
  cases.push_back({"an empty source gives literal bytes", {}, Unique(40, 4), "D 40\n"});
  cases.push_back({"an empty target has no blocks", hundred, {}, ""});

  // The window at 0 of the target occurs at 25 and at 1000; from 1000 the
  // bytes agree much longer, but the lowest position wins.
  ByteVector twice = Unique(2000, 5);
  std::copy(twice.begin() + 25, twice.begin() + 41, twice.begin() + 1000);
  twice[41] = static_cast<uchar>(twice[1016] ^ 0xFF);
  cases.push_back({"the lowest matching position wins over the longest", twice,
                   ByteVector(twice.begin() + 1000, twice.begin() + 1060), "I 25 16\nI 1016 44\n"});

  ByteVector tail = hundred;
  for (size_t i = 95; i < 100; ++i) tail[i] ^= 0x5A;
  cases.push_back({"a changed tail is a run and the literal rest", hundred, tail, "I 0 95\nD 5\n"});

  // The source's last window (at |S| - b) is never indexed.
  ByteVector last(hundred.begin() + 84, hundred.end());
  const ByteVector extra = Unique(10, 6);
  last.insert(last.end(), extra.begin(), extra.end());
  cases.push_back({"the last window of the source is never found", hundred, last, "D 26\n"});

  // A miss moves on by a whole block, and matches never extend backwards.
  ByteVector shifted = Unique(5, 7);
  shifted.insert(shifted.end(), hundred.begin(), hundred.begin() + 50);
  cases.push_back({"after a miss the walk moves by a whole block", hundred, shifted, "D 16\nI 11 39\n"});
  return cases;
}

TEST(CreateDiff, WalkFollowsTheBlockMatchingRules) {
  for (const WalkCase& c : WalkCases()) {
    const Array<uchar> source = Bytes(c.source), target = Bytes(c.target);
    // The reference is held to the rules as much as the engine is.
    EXPECT_EQ(Describe(ReferenceDiff(source, target, 16)), c.blocks) << "reference: " << c.name;
    EXPECT_EQ(Describe(EngineDiff(source, target, 16)), c.blocks) << "engine: " << c.name;
    EXPECT_TRUE(MatchesReference(c.source, c.target, 16)) << c.name;
  }
}

TEST(CreateDiff, LiteralRunsAreWholeBlocksExceptTheLast) {
  const ByteVector source = RandomBytes(3000, 11);
  const ByteVector target = Edited(source, 12, 40, 30);
  const PlainDiff diff = EngineDiff(Bytes(source), Bytes(target), 16);
  ASSERT_FALSE(diff.blocks.empty());
  for (size_t i = 0; i < diff.blocks.size(); ++i) {
    if (i > 0) {
      EXPECT_FALSE(diff.blocks[i].direct && diff.blocks[i - 1].direct) << "two literal runs at " << i;
    }
    if (diff.blocks[i].direct && i + 1 < diff.blocks.size()) {
      EXPECT_EQ(diff.blocks[i].bytes.size() % 16, 0u) << i;
    }
  }
}

TEST(CreateDiff, MatchesTheReferenceOnEveryBlockSize) {
  const std::vector<DiffPair> pairs = MakeDiffPairs(700, 100);
  for (uint blockSize = 1; blockSize <= 32; ++blockSize) {
    for (const DiffPair& pair : pairs)
      ASSERT_TRUE(MatchesReference(pair.source, pair.target, blockSize)) << pair.name << ", block size " << blockSize;
    // A target that starts with the source's last window, which is never indexed.
    const ByteVector source = RandomBytes(300, 101);
    ByteVector target(source.end() - blockSize, source.end());
    const ByteVector rest = RandomBytes(7, 102);
    target.insert(target.end(), rest.begin(), rest.end());
    ASSERT_TRUE(MatchesReference(source, target, blockSize)) << "source tail, block size " << blockSize;
  }
}

TEST(CreateDiff, MatchesTheReferenceOnLargerInputs) {
  const std::vector<DiffPair> pairs = MakeDiffPairs(40000, 200);
  for (uint blockSize : {1u, 2u, 4u, 7u, 8u, 16u, 31u, 64u})
    for (const DiffPair& pair : pairs)
      ASSERT_TRUE(MatchesReference(pair.source, pair.target, blockSize)) << pair.name << ", block size " << blockSize;
}

// Pairs where walking the target in parts goes wrong in different ways.
std::vector<DiffPair> PartPairs() {
  std::vector<DiffPair> pairs = MakeDiffPairs(6000, 300);
  const ByteVector source = RandomBytes(5000, 301);
  // Every part boundary lies inside one long match.
  pairs.push_back({"equal arrays", source, source});
  // A match early on leaves the walk off the grid the later parts probe on,
  // and nothing after it matches: the walk never meets their probes.
  ByteVector offGrid = RandomBytes(5, 302);
  offGrid.insert(offGrid.end(), source.begin(), source.begin() + 50);
  const ByteVector fresh = RandomBytes(4000, 303);
  offGrid.insert(offGrid.end(), fresh.begin(), fresh.end());
  pairs.push_back({"off the parts' grid after an early match", source, offGrid});
  // The same, with a match much later that brings the walk back onto a part's path.
  ByteVector back = offGrid;
  back.insert(back.end(), source.begin() + 2000, source.begin() + 3000);
  pairs.push_back({"back on a part's path at a late match", source, back});
  // Matches that end exactly where the next part starts, or just after.
  ByteVector seams;
  for (size_t i = 0; i < 8; ++i) {
    seams.insert(seams.end(), source.begin() + 400 * i, source.begin() + 400 * i + 256 + i);
    const ByteVector gap = RandomBytes(16 + i, 310 + static_cast<unsigned>(i));
    seams.insert(seams.end(), gap.begin(), gap.end());
  }
  pairs.push_back({"matches that end near part boundaries", source, seams});
  return pairs;
}

TEST(CreateDiff, WalkingInPartsGivesTheSameDiff) {
  const std::vector<DiffPair> pairs = PartPairs();
  for (uint parts : {2u, 3u, 7u, 16u, 500u}) {
    for (uint blockSize : {1u, 4u, 16u, 31u}) {
      for (const DiffPair& pair : pairs) {
        const Array<uchar> source = Bytes(pair.source), target = Bytes(pair.target);
        Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiffInParts(source, target, blockSize, parts);
        ASSERT_TRUE(SameDiff(ReferenceDiff(source, target, blockSize), Flatten(dynamic_cast<const Vex::DiffImpl&>(*diff))))
            << pair.name << ", block size " << blockSize << ", " << parts << " parts";
      }
    }
  }
}

// A target whose first window is the source's starts with a match at 0, the
// lowest position; when that match leaves no room for another probe, the diff
// is made without an index. Around that boundary a later probe must still be
// made: the tails below copy the source's start, so a probe there would hit.
TEST(CreateDiff, TargetsThatBeginAsTheSourceDoes) {
  const ByteVector source = RandomBytes(300, 40);
  for (uint b : {1u, 4u, 16u}) {
    std::vector<std::pair<std::string, ByteVector>> targets;
    targets.push_back({"the source itself", source});
    for (size_t length : {size_t(b) - 1, size_t(b), size_t(b) + 1, size_t(200)})
      targets.push_back({"the source's first " + std::to_string(length) + " bytes",
                         ByteVector(source.begin(), source.begin() + length)});
    for (size_t tail : {size_t(1), size_t(b) - 1, size_t(b), size_t(b) + 1, size_t(b) + 2, size_t(40)}) {
      ByteVector target(source.begin(), source.begin() + 100);
      target.insert(target.end(), source.begin(), source.begin() + tail);
      targets.push_back({"100 bytes of the source, then its first " + std::to_string(tail), target});
      ByteVector changed = source;
      for (size_t i = source.size() - tail; i < source.size(); ++i) changed[i] ^= 0x5A;
      targets.push_back({"the source with its last " + std::to_string(tail) + " bytes changed", changed});
    }
    ByteVector longer = source;
    longer.insert(longer.end(), source.begin(), source.begin() + 50);
    targets.push_back({"the source, then its first 50 bytes", longer});
    ByteVector first = source;
    first[b - 1] ^= 0x5A;
    targets.push_back({"the source with its first window changed", first});
    for (const auto& target : targets) EXPECT_TRUE(MatchesReference(source, target.second, b)) << target.first << ", block size " << b;
    // A source no longer than a block has no window at 0.
    const ByteVector shortSource(source.begin(), source.begin() + b);
    EXPECT_TRUE(MatchesReference(shortSource, source, b)) << "block size " << b;
    EXPECT_TRUE(MatchesReference(shortSource, ByteVector(source.begin(), source.begin() + b + 1), b)) << "block size " << b;
    EXPECT_TRUE(MatchesReference(shortSource, shortSource, b)) << "block size " << b;
  }
}

TEST(CreateDiff, BlocksLongerThanTheArrays) {
  const ByteVector source = RandomBytes(20, 13);
  for (uint blockSize : {19u, 20u, 21u, 1000u, 0xFFFFFFFFu}) {
    EXPECT_TRUE(MatchesReference(source, source, blockSize)) << blockSize;
    EXPECT_TRUE(MatchesReference(source, RandomBytes(25, 14), blockSize)) << blockSize;
  }
}

TEST(CreateDiff, ZeroBlockSizeIsABrokenInvariant) {
  SandboxHome home;
  ChildResult run = RunChild({HelperPath("diff_probe"), "zero-block-size"}, home.Options());
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out.find("returned"), std::string::npos) << run.out;
  const std::string report = ReadFile(home.UserData() + "logAsserts.txt");
  EXPECT_NE(report.find(" Line : 110\n File : src/engine/Vex/Diff\n Statement : blockSize > 0"), std::string::npos) << report;
}

TEST(DiffApply, RefusesASourceOfAnotherLength) {
  const ByteVector bytes = RandomBytes(100, 31);
  const Array<uchar> source = Bytes(bytes);
  Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, source, 16);
  ByteVector longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(diff->Apply(Bytes(longer)), nullptr);
  EXPECT_EQ(diff->Apply(Bytes(ByteVector(bytes.begin(), bytes.end() - 1))), nullptr);
}

TEST(DiffApply, AnEmptyTargetGivesAnEmptyArray) {
  const Array<uchar> source = Bytes(RandomBytes(50, 32));
  Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, Array<uchar>(), 16);
  Vex::AutoPtr<Array<uchar>> result = diff->Apply(source);
  ASSERT_NE(result.Get(), nullptr);
  EXPECT_EQ(result->size, 0u);
}

TEST(DiffApply, ContentIsNotCheckedOnlyTheLength) {
  const Array<uchar> source = Bytes(RandomBytes(100, 33));
  Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, source, 16);
  const Array<uchar> other = Bytes(RandomBytes(100, 34));
  Vex::AutoPtr<Array<uchar>> result = diff->Apply(other);
  ASSERT_NE(result.Get(), nullptr);
  EXPECT_TRUE(*result == other);
}

struct CorruptCase {
  const char* name;
  uint sourceSize;
  std::vector<Vex::DiffBlock*> blocks;
  uint targetSize;
};

TEST(DiffApply, RefusesCorruptDiffs) {
  const uint sourceSize = 100;
  const uchar literal[4] = {1, 2, 3, 4};
  std::vector<CorruptCase> cases;
  cases.push_back({"blocks shorter than the target", sourceSize, {new Vex::IndirectBlock(0, 50)}, 60});
  cases.push_back({"blocks longer than the target", sourceSize,
                   {new Vex::IndirectBlock(0, 50), new Vex::DirectBlock(literal, 4)}, 50});
  cases.push_back({"a run past the end of the source", sourceSize, {new Vex::IndirectBlock(90, 20)}, 20});
  cases.push_back({"a run that starts outside the source", sourceSize, {new Vex::IndirectBlock(100, 1)}, 1});
  cases.push_back({"a run whose end wraps around 32 bits", sourceSize, {new Vex::IndirectBlock(0xFFFFFFF0u, 0x20)}, 0x20});
  cases.push_back({"a missing block", sourceSize, {new Vex::IndirectBlock(0, 10), nullptr}, 10});
  // Only the check itself: the source would need 4 GiB.
  cases.push_back({"lengths whose sum wraps around 32 bits", 0xFFFFFFFFu,
                   {new Vex::IndirectBlock(0, 0xFFFFFFFFu), new Vex::IndirectBlock(0, 2)}, 1});
  const Array<uchar> source = Bytes(RandomBytes(sourceSize, 35));
  for (CorruptCase& c : cases) {
    Vex::DiffImpl diff(c.sourceSize, c.targetSize);
    diff.blocks = c.blocks;
    EXPECT_FALSE(diff.IsConsistent()) << c.name;
    if (c.sourceSize == sourceSize) {
      EXPECT_EQ(diff.Apply(source), nullptr) << c.name;
    }
  }
  // The same blocks within bounds apply.
  Vex::DiffImpl good(sourceSize, 104);
  good.blocks = {new Vex::IndirectBlock(0, 100), new Vex::DirectBlock(literal, 4)};
  Vex::AutoPtr<Array<uchar>> result = good.Apply(source);
  ASSERT_NE(result.Get(), nullptr);
  EXPECT_EQ(std::memcmp(result->data, source.data, 100), 0);
  EXPECT_EQ(std::memcmp(result->data + 100, literal, 4), 0);
}

} // namespace
