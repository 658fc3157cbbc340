/*
 * Checks the block of file digests that follows the first object in a saved stream: its byte
 * layout, its round trip, and how a missing or broken block is reported. Stream saves a small
 * first object and then, if given, the digests; Load reads both back and notes the loader's
 * validity after each step. FirstObjectSize gives the offset where the block starts, so the tests
 * can compare, cut or alter bytes there. A missing block must load as kAbsent and a broken one as
 * kDamaged, and neither may make the loader invalid.
 */
#include <Vex/Location.h>
#include <Vex/PatchDigests.h>
#include <Vex/Serializer.h>

#include "support/Bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace Vex;
using VexTest::ToBytes;

namespace {

// Stands for the patch: the first object of the stream.
std::vector<std::string> FirstObject() { return {"veldra.exe", "resources.bin"}; }

// Entry 0 is a changed file (12 old bytes, 13 new). Entry 1 has no old bytes, the form that a file
// created by the patch takes.
PatchDigests TwoEntries() {
  PatchDigests digests;
  digests.entries.resize(2);
  digests.entries[0].oldBytes = FileDigest::Of(ToBytes("old launcher"));
  digests.entries[0].newBytes = FileDigest::Of(ToBytes("new launcher!"));
  digests.entries[1].oldBytes = FileDigest::Of(Array<uchar>());
  digests.entries[1].newBytes = FileDigest::Of(ToBytes("a created file"));
  return digests;
}

// The saver's whole output: the first object, then (optionally) the digests.
Array<uchar> Stream(PatchDigests* digests) {
  LocationMemory out;
  {
    AutoPtr<Serializer> saver(CreateSaver(out, 0));
    std::vector<std::string> first = FirstObject();
    Serialize(first, *saver);
    if (digests) Serialize(*digests, *saver);
  }
  return out.data;
}

// Validity is kept for both stages, so that a failure of the first object can be told from one
// that reading the digests caused.
struct Loaded {
  bool firstValid = false;
  bool validAfterDigests = false;
  PatchDigests digests;
};

Loaded Load(const Array<uchar>& stream) {
  LocationMemory in(stream);
  AutoPtr<Serializer> loader(CreateLoader(in));
  Loaded loaded;
  std::vector<std::string> first;
  Serialize(first, *loader);
  loaded.firstValid = loader->IsValid() && first == FirstObject();
  // Both overwritten by the load.
  loaded.digests.status = PatchDigests::kPresent;
  // Three is no count that a test expects (0 or 2), so entries surviving from before the load
  // would show.
  loaded.digests.entries.resize(3);
  Serialize(loaded.digests, *loader);
  loaded.validAfterDigests = loader->IsValid();
  return loaded;
}

// The content bytes of the first object, after the version.
uint FirstObjectSize() {
  LocationMemory out;
  {
    AutoPtr<Serializer> saver(CreateSaver(out, 0));
    std::vector<std::string> first = FirstObject();
    Serialize(first, *saver);
  }
  LocationMemory in(out.data);
  AutoPtr<Serializer> loader(CreateLoader(in));
  std::vector<std::string> first;
  Serialize(first, *loader);
  // The whole buffer less what is still unread is the offset just past the object. The size alone
  // would be too large, since the saver's buffer has slack at its end.
  return out.data.size - loader->GetBytesLeft();
}

// The count bytes of value, least significant first.
std::string LittleEndian(uint64 value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// The low half comes first in the stream, the reverse of the order in which ToString prints.
std::string DigestBytes(const Digest& digest) { return LittleEndian(digest.low, 8) + LittleEndian(digest.high, 8); }

} // namespace

TEST(Digest, IsXxh3With128BitsPrintedHighHalfFirst) {
  // The values of the reference tool (xxh128sum) for the same bytes.
  EXPECT_EQ(ComputeDigest(ToBytes("abc")).ToString(), "06b05ab6733a618578af5f94892f3950");
  EXPECT_EQ(ComputeDigest(Array<uchar>()).ToString(), "99aa06d3014798d86001c324468d497f");
  EXPECT_EQ(ComputeDigest(Array<uchar>(1000)).ToString(), "3fb94aea6d09b97224c1ea6074dd588c");
}

TEST(FileDigest, MatchesOnlyTheSameLengthAndContent) {
  const FileDigest digest = FileDigest::Of(ToBytes("veldra 1.0"));
  EXPECT_EQ(digest.size, 10u);
  EXPECT_TRUE(digest.Matches(ToBytes("veldra 1.0")));
  EXPECT_FALSE(digest.Matches(ToBytes("veldra 1.1")));
  EXPECT_FALSE(digest.Matches(ToBytes("veldra 1.0 ")));
  EXPECT_FALSE(digest.Matches(Array<uchar>()));
  // Two empty contents match, which is what lets an entry describe a file that does not exist yet.
  EXPECT_TRUE(FileDigest::Of(Array<uchar>()).Matches(Array<uchar>()));
}

TEST(PatchDigests, FollowTheFirstObjectAsAMarkedCheckedBlock) {
  PatchDigests digests = TwoEntries();
  const Array<uchar> stream = Stream(&digests);
  const uint at = FirstObjectSize();
  // The block is a 28-byte header (8 marker, 4 body length, 16 check), a 4-byte count and 40 bytes
  // per entry: old and new, each a 4-byte length and a 16-byte digest. Stopping here keeps the
  // reads below inside the stream.
  ASSERT_GE(stream.size, at + 28 + 4 + 2 * 40);
  EXPECT_EQ(std::memcmp(kPatchDigestsMarker, "VexDigs\x01", 8), 0);
  // The whole block: every length and digest in its place, old before new.
  std::string body = LittleEndian(2, 4);
  for (const EntryDigests& entry : digests.entries)
    body += LittleEndian(entry.oldBytes.size, 4) + DigestBytes(entry.oldBytes.digest) +
            LittleEndian(entry.newBytes.size, 4) + DigestBytes(entry.newBytes.digest);
  ASSERT_EQ(body.size(), 4u + 2 * 40);
  // The check covers the body, count included, but not the marker or the length.
  const std::string block = std::string("VexDigs\x01") + LittleEndian(body.size(), 4) +
                            DigestBytes(ComputeDigest(body.data(), body.size())) + body;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data) + at, block.size()), block);
  // The first entry's old length, right after the count.
  EXPECT_EQ(stream[at + 32], 12u);
}

TEST(PatchDigests, RoundTripBesideTheFirstObject) {
  PatchDigests digests = TwoEntries();
  const Loaded loaded = Load(Stream(&digests));
  EXPECT_TRUE(loaded.firstValid);
  EXPECT_TRUE(loaded.validAfterDigests);
  ASSERT_EQ(loaded.digests.status, PatchDigests::kPresent);
  ASSERT_EQ(loaded.digests.entries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(loaded.digests.entries[i].oldBytes == digests.entries[i].oldBytes) << i;
    EXPECT_TRUE(loaded.digests.entries[i].newBytes == digests.entries[i].newBytes) << i;
  }
  EXPECT_EQ(loaded.digests.StatusText(), "present");

  // Also when the stream ends right after the block.
  const Array<uchar> whole = Stream(&digests);
  const Loaded exact = Load(Array<uchar>(whole.data, FirstObjectSize() + 28 + 4 + 2 * 40));
  EXPECT_EQ(exact.digests.status, PatchDigests::kPresent);
  EXPECT_EQ(exact.digests.entries.size(), 2u);

  // A reader that knows only the first object loads it as before.
  LocationMemory in(Stream(&digests));
  std::vector<std::string> first;
  EXPECT_TRUE(LoadObject(first, in, 0));
  EXPECT_EQ(first, FirstObject());
}

TEST(PatchDigests, AreAbsentAfterAStreamWrittenWithoutThem) {
  const Array<uchar> plain = Stream(nullptr);
  const uint end = FirstObjectSize();
  // A small stream with slack; the bounds also tell the compiler that no size below wraps.
  if (end >= (1u << 20) || plain.size >= (1u << 20) || end + 1 > plain.size) FAIL() << "the first object takes " << end << " bytes";
  struct Case {
    const char* what;
    Array<uchar> stream;
  };
  Array<uchar> oneByte(plain.data, end + 1);
  Array<uchar> noSlack(plain.data, end);
  Array<uchar> noise(plain.data, plain.size);
  // Neighbouring bytes differ by 37 (mod 256), while the marker's V (0x56) and e (0x65) differ by
  // 15, so this noise cannot spell the marker.
  for (uint i = end; i < noise.size; ++i) noise[i] = static_cast<uchar>(i * 37 + 11);
  Array<uchar> almostMarker(end + 8);
  std::memcpy(almostMarker.data, plain.data, end);
  // Seven of the marker's eight bytes are not enough: a partial marker counts as absent, not as
  // damaged.
  std::memcpy(almostMarker.data + end, kPatchDigestsMarker, 7);
  const Case cases[] = {
      {"zero slack up to the buffer's size", plain},
      {"one byte of slack", oneByte},
      {"no slack at all", noSlack},
      {"slack of arbitrary bytes", noise},
      {"slack that begins like the marker", almostMarker},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.stream);
    EXPECT_TRUE(loaded.firstValid) << c.what;
    EXPECT_TRUE(loaded.validAfterDigests) << c.what;
    EXPECT_EQ(loaded.digests.status, PatchDigests::kAbsent) << c.what;
    EXPECT_TRUE(loaded.digests.entries.empty()) << c.what;
  }
}

// Once the whole marker is there, a fault behind it means kDamaged rather than kAbsent. The
// entries must then be empty, so that no half-read digest is used.
TEST(PatchDigests, ABrokenBlockIsDamagedAndLeavesTheLoaderValid) {
  PatchDigests digests = TwoEntries();
  const Array<uchar> good = Stream(&digests);
  const uint at = FirstObjectSize();
  const uint blockEnd = at + 28 + 4 + 2 * 40;
  struct Case {
    const char* what;
    std::function<Array<uchar>()> make;
  };
  const Case cases[] = {
      {"cut right after the marker", [&] { return Array<uchar>(good.data, at + 8); }},
      {"cut in the header", [&] { return Array<uchar>(good.data, at + 20); }},
      {"cut in the body", [&] { return Array<uchar>(good.data, blockEnd - 1); }},
      {"a body byte changed",
       [&] {
         Array<uchar> bad(good);
         // Offset 40 is body byte 12: past the count (4) and the first old length (4), inside the
         // first old digest. The lengths still fit, so it takes the check to notice.
         bad[at + 40] ^= 1;
         return bad;
       }},
      {"the check changed",
       [&] {
         Array<uchar> bad(good);
         bad[at + 12] ^= 0x80;
         return bad;
       }},
      {"a length beyond the stream",
       [&] {
         Array<uchar> bad(good);
         // This is the top byte of the little-endian body length, turning 84 into 0x7F000054.
         bad[at + 11] = 0x7F;
         return bad;
       }},
      {"a length too short for the count", [&] {
         // A checked body of 4 bytes claiming one entry.
         PatchDigests none;
         Array<uchar> bad = Stream(&none);
         // The body is just the count, so claiming one entry asks for 40 bytes that are not there.
         // The check is recomputed below so that it passes and the load has to fail on the count.
         bad[at + 28] = 1;
         const Digest check = ComputeDigest(bad.data + at + 28, 4);
         for (int i = 0; i < 8; ++i) {
           bad[at + 12 + i] = static_cast<uchar>(check.low >> (8 * i));
           bad[at + 20 + i] = static_cast<uchar>(check.high >> (8 * i));
         }
         return bad;
       }},
  };
  for (const Case& c : cases) {
    const Loaded loaded = Load(c.make());
    EXPECT_TRUE(loaded.firstValid) << c.what;
    EXPECT_TRUE(loaded.validAfterDigests) << c.what;
    EXPECT_EQ(loaded.digests.status, PatchDigests::kDamaged) << c.what;
    EXPECT_TRUE(loaded.digests.entries.empty()) << c.what;
    EXPECT_EQ(loaded.digests.StatusText(), "damaged") << c.what;
  }
}

// An empty list of digests is still a block with a marker, so it must not be confused with
// kAbsent.
TEST(PatchDigests, NoEntriesRoundTripAsPresent) {
  PatchDigests none;
  const Loaded loaded = Load(Stream(&none));
  EXPECT_EQ(loaded.digests.status, PatchDigests::kPresent);
  EXPECT_TRUE(loaded.digests.entries.empty());
}
