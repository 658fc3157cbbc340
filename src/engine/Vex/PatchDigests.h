#pragma once

// Digests of a patch's files, kept in the patch's stream right after the
// patch: for each entry the length and the 128-bit digest (XXH3-128) of the
// bytes its file holds before the patch (old) and after it (new). They let an
// application tell a file that is already new from one that is old, refuse a
// file of the right length but other content, and check what it is about to
// write.
//
// The patch itself is stored unchanged, so a reader that knows only patches
// loads a stream with digests, and a stream without them still loads. What
// follows a patch in a stream written without digests is the saver's slack,
// whose bytes are not fixed (possibly just one byte), so the digests form a
// block with its own marker, length and check, read apart from the patch:
//
//   marker   8 bytes  "VexDigs" and the block's format number 1
//   length   4 bytes  little-endian: the byte count of the body
//   check    16 bytes the digest of the body (low half first)
//   body     length bytes:
//              entry count, 4 bytes
//              per entry: old length 4 bytes, old digest 16 bytes,
//                         new length 4 bytes, new digest 16 bytes
//
// All integers are little-endian; a digest is its low 64 bits, then its high
// 64 bits. Loading the block never makes the loader invalid: a missing block
// leaves the digests absent, a broken one (cut short, wrong check, a body
// that disagrees with its count) marks them damaged, and either way the patch
// loaded before it is untouched.

#include <Vex/Array.h>
#include <Vex/Types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace Vex {

class Serializer;

struct Digest {
  uint64 low = 0;
  uint64 high = 0;

  bool operator==(const Digest& other) const { return low == other.low && high == other.high; }
  bool operator!=(const Digest& other) const { return !(*this == other); }
  // 32 lower-case hexadecimal digits, the high half first.
  std::string ToString() const;
};

// The XXH3-128 digest of the bytes.
Digest ComputeDigest(const void* bytes, std::size_t count);
Digest ComputeDigest(const Array<uchar>& bytes);

// The length and digest of one file's bytes.
struct FileDigest {
  uint size = 0;
  Digest digest;

  static FileDigest Of(const Array<uchar>& bytes);
  // Whether the bytes have this length and digest (the digest is computed
  // only when the length agrees).
  bool Matches(const Array<uchar>& bytes) const;
  bool operator==(const FileDigest& other) const { return size == other.size && digest == other.digest; }
};

struct EntryDigests {
  FileDigest oldBytes;
  FileDigest newBytes;
};

class PatchDigests {
public:
  enum Status {
    kAbsent,   // no block after the patch
    kDamaged,  // a block whose marker is there but whose rest does not hold
    kPresent   // read whole, entries hold one item per patch entry
  };

  Status status = kAbsent;
  std::vector<EntryDigests> entries;

  bool IsPresent() const { return status == kPresent; }
  // "present", "absent" or "damaged".
  std::string StatusText() const;
};

extern const uchar kPatchDigestsMarker[8];

// Saving appends the block (status does not matter); loading reads it from
// the loader's current position as described above and sets status and
// entries. Call it right after the patch passed through the same serializer.
void Serialize(PatchDigests& digests, Serializer& serializer);

} // namespace Vex
