/*
 * Checks the engine's diff against a slow, direct computation of the same blocks. MatchesReference
 * drives the whole path: both diffs are made from the same arrays and block size, Flatten turns
 * the engine's block objects into plain values, and SameDiff compares the two lists in order.
 * Apply is tried only after the blocks agree, so a failure there concerns rebuilding and not
 * matching.
 */
#include "support/DiffReference.h"

#include "support/Bytes.h"

#include <Vex/Hash.h>

#include <sstream>

namespace VexTest {

using Vex::uchar;
using Vex::uint;

// b must be at least 1, or the walk could stand still. With b = 4, source "abcdefgh" and target
// "xxxxabcdefgh", the first window has no match and becomes 4 literal bytes; at p = 4 the match at
// 0 grows to 8 bytes, giving "D 4" and "I 0 8".
PlainDiff ReferenceDiff(const Vex::Array<uchar>& S, const Vex::Array<uchar>& T, uint b) {
  const uint kBuckets = 17408;
  PlainDiff diff;
  diff.sourceSize = S.size;
  diff.targetSize = T.size;

  // Every position i with i + b < |S|, in increasing order.
  std::vector<std::vector<uint>> table(kBuckets);
  // The sum is made in 64 bits so that it cannot wrap. The strict comparison leaves out the window
  // that ends exactly at the source's end: 10 bytes with b = 4 index positions 0 to 5.
  for (uint i = 0; static_cast<Vex::uint64>(i) + b < S.size; ++i) table[Vex::Hash(S.data + i, b) % kBuckets].push_back(i);

  std::vector<uchar> pending;
  uint p = 0;
  while (static_cast<Vex::uint64>(p) + b < T.size) {
    const std::vector<uint>& bucket = table[Vex::Hash(T.data + p, b) % kBuckets];
    bool found = false;
    uint c = 0, m = 0;
    // Different windows can share a bucket, so bytes decide, not the hash. The first candidate
    // matching at least b bytes wins, even if a later one would match more; changing this order
    // would change the blocks.
    for (uint candidate : bucket) {
      m = 0;
      while (candidate + m < S.size && p + m < T.size && S[candidate + m] == T[p + m]) ++m;
      if (m >= b) {
        found = true;
        c = candidate;
        break;
      }
    }
    if (found) {
      // Literals gathered so far precede this run in the target, so they must become a block
      // first.
      if (!pending.empty()) {
        diff.blocks.push_back(PlainBlock{true, pending, 0, 0});
        pending.clear();
      }
      diff.blocks.push_back(PlainBlock{false, {}, c, m});
      p += m;
    } else {
      // A miss moves on by a whole block, not by one byte, so matches starting in between are not
      // looked for.
      pending.insert(pending.end(), T.data + p, T.data + p + b);
      p += b;
    }
  }
  // At most b bytes remain here. They join any waiting literals in one block.
  pending.insert(pending.end(), T.data + p, T.data + T.size);
  if (!pending.empty()) diff.blocks.push_back(PlainBlock{true, pending, 0, 0});
  return diff;
}

PlainDiff Flatten(const Vex::DiffImpl& diff) {
  PlainDiff plain;
  plain.sourceSize = diff.sourceSize;
  plain.targetSize = diff.targetSize;
  for (const Vex::DiffBlock* block : diff.blocks) {
    if (const Vex::DirectBlock* direct = dynamic_cast<const Vex::DirectBlock*>(block))
      plain.blocks.push_back(PlainBlock{true, direct->bytes, 0, 0});
    else if (const Vex::IndirectBlock* indirect = dynamic_cast<const Vex::IndirectBlock*>(block))
      plain.blocks.push_back(PlainBlock{false, {}, indirect->offset, indirect->length});
  }
  return plain;
}

namespace {
std::string Line(const PlainBlock& block) {
  std::ostringstream out;
  if (block.direct)
    out << "D " << block.bytes.size();
  else
    out << "I " << block.offset << " " << block.length;
  return out.str();
}
} // namespace

std::string Describe(const PlainDiff& diff) {
  std::string text;
  for (const PlainBlock& block : diff.blocks) text += Line(block) + "\n";
  return text;
}

::testing::AssertionResult SameDiff(const PlainDiff& expected, const PlainDiff& actual) {
  if (expected.sourceSize != actual.sourceSize || expected.targetSize != actual.targetSize)
    return ::testing::AssertionFailure() << "sizes " << actual.sourceSize << "/" << actual.targetSize << ", expected "
                                         << expected.sourceSize << "/" << expected.targetSize;
  const size_t common = std::min(expected.blocks.size(), actual.blocks.size());
  // Line prints only the number of literal bytes, so two direct blocks of equal length look alike
  // in the message; the suffix tells them apart.
  for (size_t i = 0; i < common; ++i)
    if (!(expected.blocks[i] == actual.blocks[i]))
      return ::testing::AssertionFailure() << "block " << i << " is " << Line(actual.blocks[i]) << ", expected "
                                           << Line(expected.blocks[i])
                                           << (expected.blocks[i].direct && actual.blocks[i].direct ? " (bytes differ)" : "");
  if (expected.blocks.size() != actual.blocks.size())
    return ::testing::AssertionFailure() << actual.blocks.size() << " blocks, expected " << expected.blocks.size();
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult MatchesReference(const std::vector<uchar>& sourceBytes, const std::vector<uchar>& targetBytes,
                                            uint blockSize) {
  const Vex::Array<uchar> source = Bytes(sourceBytes), target = Bytes(targetBytes);
  Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, target, blockSize);
  const ::testing::AssertionResult same =
      SameDiff(ReferenceDiff(source, target, blockSize), Flatten(dynamic_cast<const Vex::DiffImpl&>(*diff)));
  if (!same) return same;
  Vex::AutoPtr<Vex::Array<uchar>> rebuilt = diff->Apply(source);
  if (!rebuilt.Get() || *rebuilt != target) return ::testing::AssertionFailure() << "Apply does not rebuild the target";
  return ::testing::AssertionSuccess();
}

} // namespace VexTest
