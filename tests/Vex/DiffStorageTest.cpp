#include "support/Bytes.h"
#include "support/DiffInputs.h"
#include "support/DiffReference.h"

#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/Location.h>
#include <Vex/Patch.h>
#include <Vex/PatchDigests.h>
#include <Vex/Serializer.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace VexTest;
using Vex::Array;
using Vex::uchar;
using Vex::uint;

namespace {

// The stream SaveObject writes for one diff, cut to its content.
ByteVector SavedBytes(Vex::Diff* diff) {
  Vex::LocationMemory location;
  Vex::SaveObject(diff, location, 0);
  return ByteVector(location.data.begin(), location.data.end());
}

// Loads one diff from stream bytes; null pointer in the result when the
// stream did not load.
struct Loaded {
  bool ok;
  Vex::AutoPtr<Vex::Diff> diff;
};

Loaded Load(const ByteVector& bytes) {
  Vex::LocationMemory location(Bytes(bytes));
  Loaded loaded;
  loaded.ok = Vex::LoadObject(loaded.diff, location, 0);
  return loaded;
}

void PutCompact(ByteVector& out, uint value) {
  if (value < 254) {
    out.push_back(static_cast<uchar>(value));
  } else if (value <= 65535) {
    out.insert(out.end(), {0xFE, static_cast<uchar>(value), static_cast<uchar>(value >> 8)});
  } else {
    out.insert(out.end(), {0xFF, static_cast<uchar>(value), static_cast<uchar>(value >> 8),
                           static_cast<uchar>(value >> 16), static_cast<uchar>(value >> 24)});
  }
}

TEST(DiffStorage, SaveAndLoadGiveTheSameBlocksAndOutput) {
  for (const DiffPair& pair : MakeDiffPairs(3000, 300)) {
    const Array<uchar> source = Bytes(pair.source), target = Bytes(pair.target);
    Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, target, 16);
    Loaded loaded = Load(SavedBytes(diff.Get()));
    ASSERT_TRUE(loaded.ok) << pair.name;
    ASSERT_NE(loaded.diff.Get(), nullptr) << pair.name;
    EXPECT_TRUE(SameDiff(Flatten(dynamic_cast<const Vex::DiffImpl&>(*diff)),
                         Flatten(dynamic_cast<const Vex::DiffImpl&>(*loaded.diff))))
        << pair.name;
    Vex::AutoPtr<Array<uchar>> rebuilt = loaded.diff->Apply(source);
    ASSERT_NE(rebuilt.Get(), nullptr) << pair.name;
    EXPECT_TRUE(*rebuilt == target) << pair.name;
  }
}

TEST(DiffStorage, StreamLayoutIsIdsClassIdsAndCompactFields) {
  // 1163 blocks, the first a source run of 130 bytes at 0, the second 112
  // literal bytes, then runs and literals in turn.
  Vex::DiffImpl diff(5000, 0);
  const ByteVector literal = RandomBytes(112, 400);
  for (uint i = 0; i < 1163; ++i) {
    if (i % 2 == 0)
      diff.blocks.push_back(new Vex::IndirectBlock(i == 0 ? 0 : 300 + i, i == 0 ? 130 : 20));
    else
      diff.blocks.push_back(new Vex::DirectBlock(literal.data(), 112));
    diff.targetSize += diff.blocks.back()->GetLength();
  }
  ByteVector expected = {0, 0, 0, 0,  // version 0
                         2,           // id of the new diff; no class id
                         0xFE, 0x8B, 0x04,  // 1163 blocks
                         3, 1, 0, 0x82,     // block 3: IndirectBlock, offset 0, length 130
                         4, 0, 0x70};       // block 4: DirectBlock of 112 bytes
  expected.insert(expected.end(), literal.begin(), literal.end());
  expected.insert(expected.end(), {5, 1});  // block 5: IndirectBlock
  PutCompact(expected, 302);
  PutCompact(expected, 20);

  const ByteVector saved = SavedBytes(&diff);
  ASSERT_GE(saved.size(), expected.size());
  EXPECT_EQ(ByteVector(saved.begin(), saved.begin() + expected.size()), expected);

  // The stream ends with the sizes, followed by the saver's slack up to 16 * 2^k.
  ByteVector tail;
  PutCompact(tail, 5000);
  PutCompact(tail, diff.targetSize);
  // The content's length: what a loader reads back.
  uint content = 0;
  {
    Vex::LocationMemory location(Bytes(saved));
    Vex::AutoPtr<Vex::Serializer> loader(Vex::CreateLoader(location));
    Vex::AutoPtr<Vex::Diff> back;
    Vex::Serialize(back, *loader);
    ASSERT_TRUE(loader->IsValid());
    content = static_cast<uint>(saved.size()) - loader->GetBytesLeft();
  }
  ASSERT_GE(content, tail.size());
  EXPECT_EQ(ByteVector(saved.begin() + content - tail.size(), saved.begin() + content), tail);
  EXPECT_EQ(saved.size() & (saved.size() - 1), 0u) << "a power of two: " << saved.size();
  EXPECT_GT(saved.size(), content);
}

// A diff of `count` blocks built to reach every compact form: source runs
// and literal runs in turn, now and then a missing block (saved as null),
// offsets and lengths of one, three and five bytes, literals from 1 to 600
// bytes and one of 70,000.
Vex::DiffImpl* ManyBlocks(uint count, unsigned seed) {
  const ByteVector literal = RandomBytes(70000, seed);
  Vex::DiffImpl* diff = new Vex::DiffImpl(0x01000000, 0);
  const uint steps[] = {1, 253, 254, 255, 65535, 65536, 0x00FFFFFF};
  for (uint i = 0; i < count; ++i) {
    Vex::DiffBlock* block = nullptr;
    if (i % 997 == 500) {
      block = nullptr;
    } else if (i % 2 == 0) {
      const uint offset = (i * 2654435761u) % (0x01000000 - 70000);
      block = new Vex::IndirectBlock(offset, steps[(i / 2) % 7] % 70000 + 16);
    } else if (i == 40001) {
      block = new Vex::DirectBlock(literal.data(), 70000);
    } else {
      block = new Vex::DirectBlock(literal.data() + i % 1000, 1 + (i * 7) % 600);
    }
    diff->blocks.push_back(block);
    if (block) diff->targetSize += block->GetLength();
  }
  return diff;
}

// The saver's whole output (version, content and slack) for streams of
// diffs of tens of thousands of blocks, against the digests of what the
// saver wrote before it took diffs in bulk: ids of three and five bytes, the
// ids of a second diff and of a diff met again, the sizes of the buffer.
TEST(DiffStorage, StreamsOfManyBlocksKeepTheirBytes) {
  struct Case {
    const char* name;
    std::function<void(Vex::Serializer&)> body;
    const char* digest;
    uint size;
  };
  Vex::AutoPtr<Vex::Diff> large(ManyBlocks(70000, 410)), second(ManyBlocks(1500, 411)), small(ManyBlocks(7, 412));
  const Case cases[] = {
      {"one diff of 70,000 blocks", [&](Vex::Serializer& s) { Vex::Serialize(large, s); },
       "a74826e2c9520b55bd53ebcd40439bd0", 16777216},
      {"a diff of 1,500 blocks after one of 70,000, then the first again",
       [&](Vex::Serializer& s) {
         std::vector<Vex::Diff*> diffs = {large.Get(), second.Get(), large.Get()};
         Vex::Serialize(diffs, s);
       },
       "ced0b870851cd05a7bd9cda73f4524ee", 16777216},
      {"a text, a diff by reference and a diff through its pointer",
       [&](Vex::Serializer& s) {
         std::string text(300, 'x');
         Vex::Serialize(text, s);
         Vex::Serialize(*small, s);
         Vex::Serialize(second, s);
       },
       "ed7184f982bf14dcc2b60ca9e9bab325", 262144},
  };
  for (const Case& c : cases) {
    Vex::LocationMemory location;
    {
      Vex::AutoPtr<Vex::Serializer> saver(Vex::CreateSaver(location, 0));
      c.body(*saver);
    }
    EXPECT_EQ(Vex::ComputeDigest(location.data).ToString(), c.digest) << c.name;
    EXPECT_EQ(location.data.size, c.size) << c.name;
  }
  // The diff stream vex-patch writes, and what loads from it.
  Vex::LocationMemory file;
  uint size = 0;
  ASSERT_TRUE(Vex::SaveDiffStream(large, file, size));
  EXPECT_EQ(Vex::ComputeDigest(file.data).ToString(), "a74826e2c9520b55bd53ebcd40439bd0");
  EXPECT_EQ(size, file.data.size);
  Loaded loaded = Load(ByteVector(file.data.begin(), file.data.end()));
  ASSERT_TRUE(loaded.ok);
  EXPECT_TRUE(SameDiff(Flatten(dynamic_cast<const Vex::DiffImpl&>(*large)),
                       Flatten(dynamic_cast<const Vex::DiffImpl&>(*loaded.diff))));
}

} // namespace

// A block of a class of its own (a run of one byte value), which the bulk
// writer and reader hand to the pointer form.
class RepeatBlock : public Vex::DiffBlock {
public:
  RepeatBlock() {}
  RepeatBlock(uchar value, uint count) : value(value), count(count) {}
  VEX_SERIALIZABLE_CLASS();
  void OnSerialize(Vex::Serializer& serializer) override {
    Vex::Serialize(value, serializer);
    Vex::Serialize(count, serializer);
  }
  void Apply(uchar*& cursor, const Array<uchar>&) const override {
    for (uint i = 0; i < count; ++i) *cursor++ = value;
  }
  uint GetLength() const override { return count; }
  bool IsInside(uint) const override { return true; }
  uchar value = 0;
  uint count = 0;
};
VEX_REGISTER_CLASS(Vex::DiffBlock, RepeatBlock, 200);

namespace {

TEST(DiffStorage, BlocksOfAnotherClassPassThroughThePointerForm) {
  Vex::DiffImpl diff(100, 0);
  diff.blocks = {new Vex::IndirectBlock(0, 10), new RepeatBlock(0xAB, 300), new Vex::DirectBlock(Bytes({7, 8}).data, 2),
                 new RepeatBlock(0xCD, 5)};
  for (const Vex::DiffBlock* block : diff.blocks) diff.targetSize += block->GetLength();
  const ByteVector expected = {0, 0, 0, 0, 2, 4,  3, 1, 0, 10,  4, 200, 0xAB, 0xFE, 0x2C, 0x01,
                               5, 0, 2, 7, 8,  6, 200, 0xCD, 5,  100, 0xFE, 0x3D, 0x01};
  const ByteVector saved = SavedBytes(&diff);
  ASSERT_EQ(saved.size(), 32u);
  EXPECT_EQ(ByteVector(saved.begin(), saved.begin() + expected.size()), expected);
  EXPECT_EQ(ByteVector(saved.begin() + expected.size(), saved.end()), ByteVector(32 - expected.size(), 0));

  Loaded loaded = Load(saved);
  ASSERT_TRUE(loaded.ok);
  const Vex::AutoPtr<Array<uchar>> output = loaded.diff->Apply(Bytes(RandomBytes(100, 430)));
  ASSERT_NE(output.Get(), nullptr);
  ASSERT_EQ(output->size, 317u);
  EXPECT_EQ((*output)[10], 0xAB);
  EXPECT_EQ((*output)[309], 0xAB);
  EXPECT_EQ((*output)[310], 7);
  EXPECT_EQ((*output)[316], 0xCD);
}

// Streams that the saver does not write but the loader reads block by
// block: the bulk reader hands each such block to the pointer form, so
// they load or fail as they always did.
TEST(DiffStorage, BlocksOutsideTheSaversOrderLoadOrFailAsBefore) {
  struct Case {
    const char* name;
    ByteVector stream;
    bool loads;
    const char* blocks;  // Describe() of the loaded diff
  };
  const Case cases[] = {
      {"compact forms longer than needed",
       {0, 0, 0, 0, 2, 0xFE, 2, 0, 0xFE, 3, 0, 0xFE, 1, 0, 0xFF, 0, 0, 0, 0, 0xFE, 50, 0, 4, 0, 0xFF, 1, 0, 0, 0, 9, 100,
        51},
       true, "I 0 50\nD 1\n"},
      {"a missing block between two", {0, 0, 0, 0, 2, 3, 3, 1, 0, 10, 1, 4, 0, 2, 7, 7, 100, 12}, true, "I 0 10\nD 2\n"},
      {"ids out of the saver's order", {0, 0, 0, 0, 2, 2, 4, 1, 0, 10, 3, 1, 10, 10, 100, 20}, true, "I 0 10\nI 10 10\n"},
      {"a block that is the diff itself", {0, 0, 0, 0, 2, 1, 2, 100, 0}, false, ""},
      {"a block met twice", {0, 0, 0, 0, 2, 2, 3, 1, 0, 10, 3, 100, 20}, false, ""},
      {"a literal run longer than the stream", {0, 0, 0, 0, 2, 1, 3, 0, 0xFE, 0, 1, 7, 7, 7}, false, ""},
      {"a stream that ends inside a run's length", {0, 0, 0, 0, 2, 1, 3, 1, 0, 0xFE, 1}, false, ""},
  };
  for (const Case& c : cases) {
    Loaded loaded = Load(c.stream);
    EXPECT_EQ(loaded.ok, c.loads) << c.name;
    if (!c.loads || !loaded.diff) continue;
    Vex::DiffImpl& diff = dynamic_cast<Vex::DiffImpl&>(*loaded.diff);
    EXPECT_EQ(Describe(Flatten(diff)), c.blocks) << c.name;
    // A loaded diff also owns blocks made one by one, and frees both kinds.
    diff.blocks.push_back(new Vex::IndirectBlock(0, 1));
  }

  // One block handed to two diffs of one stream.
  const ByteVector twoDiffs = {0, 0, 0, 0, 2, 2, 1, 3, 1, 0, 10, 100, 10, 4, 1, 3, 100, 10};
  Vex::LocationMemory location(Bytes(twoDiffs));
  std::vector<Vex::AutoPtr<Vex::Diff>> diffs;
  EXPECT_FALSE(Vex::LoadObject(diffs, location, 0));
}

// A patch stream of diffs of hundreds of blocks cut anywhere before the end
// of the patch does not load, and the loader writes nothing back.
TEST(DiffStorage, PatchStreamsCutInsideThePatchDoNotLoad) {
  Vex::AutoPtr<Vex::Patch> patch(Vex::CreatePatch());
  for (unsigned seed = 420; seed < 422; ++seed) {
    const ByteVector old = RandomBytes(6000, seed);
    patch->Add(Vex::LocationMemory(Bytes(old)), Vex::LocationMemory(Bytes(Edited(old, seed + 10, 150, 12))));
  }
  Vex::LocationMemory saved;
  ASSERT_TRUE(Vex::SavePatchStream(patch, saved, 0));
  uint content = 0;
  {
    Vex::LocationMemory location(saved.data);
    Vex::AutoPtr<Vex::Serializer> loader(Vex::CreateLoader(location));
    Vex::AutoPtr<Vex::Patch> back;
    Vex::Serialize(back, *loader);
    ASSERT_TRUE(loader->IsValid());
    content = saved.data.size - loader->GetBytesLeft();
  }
  ASSERT_GT(content, 600u);
  for (uint cut = 4; cut < content; ++cut) {
    const Array<uchar> bytes(saved.data.data, cut);
    Vex::LocationMemory location(bytes);
    Vex::AutoPtr<Vex::Patch> loaded;
    std::string error;
    EXPECT_FALSE(Vex::LoadPatchStream(loaded, location, error)) << cut;
    EXPECT_EQ(error.rfind("corrupt patch file", 0), 0u) << cut << ": " << error;
    EXPECT_TRUE(location.data == bytes) << cut;
  }
}

TEST(DiffStorage, ABlockIdOutsideTheRegistryMakesTheLoadFail) {
  const ByteVector stream = {0, 0, 0, 0, 2, 1, 3, 2, 0, 0, 5, 5};
  EXPECT_FALSE(Load(stream).ok);
}

// Streams that load, but whose blocks break the diff's invariant.
TEST(DiffStorage, ApplyRefusesLoadedDiffsThatBreakTheInvariant) {
  const Array<uchar> source = Bytes(RandomBytes(100, 401));
  struct Case {
    const char* name;
    ByteVector stream;
  };
  const Case cases[] = {
      {"lengths short of the target", {0, 0, 0, 0, 2, 1, 3, 1, 0, 50, 100, 60}},
      {"lengths past the target", {0, 0, 0, 0, 2, 2, 3, 1, 0, 50, 4, 0, 2, 7, 7, 100, 51}},
      {"a run past the source", {0, 0, 0, 0, 2, 1, 3, 1, 90, 20, 100, 20}},
      {"a run wrapping around 32 bits", {0, 0, 0, 0, 2, 1, 3, 1, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 0x20, 100, 0x20}},
  };
  for (const Case& c : cases) {
    Loaded loaded = Load(c.stream);
    ASSERT_TRUE(loaded.ok) << c.name;
    ASSERT_NE(loaded.diff.Get(), nullptr) << c.name;
    EXPECT_EQ(loaded.diff->Apply(source), nullptr) << c.name;
  }
  // The well-formed neighbour applies.
  Loaded good = Load({0, 0, 0, 0, 2, 2, 3, 1, 0, 50, 4, 0, 2, 7, 7, 100, 52});
  ASSERT_TRUE(good.ok);
  Vex::AutoPtr<Array<uchar>> output = good.diff->Apply(source);
  ASSERT_NE(output.Get(), nullptr);
  EXPECT_EQ(output->size, 52u);
  EXPECT_EQ((*output)[50], 7);
}

TEST(DiffStorage, CorruptStreamsDoNotLoad) {
  const Array<uchar> source = Bytes(RandomBytes(300, 402));
  Vex::AutoPtr<Vex::Diff> diff = Vex::CreateDiff(source, Bytes(Edited(RandomBytes(300, 402), 403, 4, 20)), 16);
  const ByteVector stream = SavedBytes(diff.Get());
  // Every cut through the content fails to load.
  size_t content = stream.size();
  while (content > 0 && stream[content - 1] == 0) --content;
  for (size_t cut = 4; cut < content; ++cut)
    EXPECT_FALSE(Load(ByteVector(stream.begin(), stream.begin() + cut)).ok) << cut;

  // A block count far larger than the stream.
  EXPECT_FALSE(Load({0, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 3, 1, 0, 1}).ok);
  // One block handed to the diff twice.
  EXPECT_FALSE(Load({0, 0, 0, 0, 2, 2, 3, 1, 0, 10, 3, 100, 20}).ok);
}

} // namespace
