#pragma once

// The block-matching walk written as plainly as possible: a table of 17,408
// buckets of source positions keyed by Vex::Hash of each window, and a walk
// that scans the target's bucket in order. The engine's CreateDiff must build
// exactly the same blocks.

#include <Vex/Array.h>
#include <Vex/DiffImpl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace VexTest {

struct PlainBlock {
  bool direct;
  std::vector<Vex::uchar> bytes;  // direct
  Vex::uint offset, length;       // indirect

  bool operator==(const PlainBlock& other) const {
    return direct == other.direct && (direct ? bytes == other.bytes : offset == other.offset && length == other.length);
  }
};

struct PlainDiff {
  std::vector<PlainBlock> blocks;
  Vex::uint sourceSize = 0, targetSize = 0;
};

PlainDiff ReferenceDiff(const Vex::Array<Vex::uchar>& source, const Vex::Array<Vex::uchar>& target, Vex::uint blockSize);

// The blocks of an engine diff in the same form.
PlainDiff Flatten(const Vex::DiffImpl& diff);

// Equal blocks and sizes, or the first difference spelled out.
::testing::AssertionResult SameDiff(const PlainDiff& expected, const PlainDiff& actual);

// One line per block: "D 16" for 16 literal bytes, "I 0 100" for a source run.
std::string Describe(const PlainDiff& diff);

// Builds the engine's diff of the pair: its blocks must be the reference's,
// and applying it must rebuild the target.
::testing::AssertionResult MatchesReference(const std::vector<Vex::uchar>& source, const std::vector<Vex::uchar>& target,
                                            Vex::uint blockSize);

} // namespace VexTest
