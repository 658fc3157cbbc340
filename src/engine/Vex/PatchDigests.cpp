/*
 * Packs a patch's digests into one self-checking block and unpacks it again. Serialize picks the
 * direction: Save builds the body first, because the header before it carries the body's length
 * and digest, while Load takes marker, header and body in that order and tests each before relying
 * on it. Failure is reported only through status, with entries left empty. ComputeDigest serves
 * both the block's own check and the file digests, so changing it would invalidate blocks already
 * stored.
 */
#include <Vex/PatchDigests.h>

#include <Vex/ByteOrder.h>
#include <Vex/Serializer.h>

#include <cstring>

// Header-only: the cross build needs no library of its own.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace Vex {

// Load compares all 8 bytes, so a block with another final byte counts as absent, not damaged.
const uchar kPatchDigestsMarker[8] = {'V', 'e', 'x', 'D', 'i', 'g', 's', 1};

namespace {

const uint kDigestBytes = 16;
// 2 * (4 + 16) = 40 bytes per entry; Body and Load must both keep to this layout.
const uint kEntryBytes = 2 * (4 + kDigestBytes);

void PutDigest(std::vector<uchar>& out, const Digest& digest) {
  AppendLittleEndian(out, digest.low, 8);
  AppendLittleEndian(out, digest.high, 8);
}

Digest GetDigest(const uchar* bytes) {
  Digest digest;
  digest.low = LoadLittleEndian(bytes, 8);
  digest.high = LoadLittleEndian(bytes + 8, 8);
  return digest;
}

std::vector<uchar> Body(const PatchDigests& digests) {
  std::vector<uchar> body;
  body.reserve(4 + digests.entries.size() * kEntryBytes);
  AppendLittleEndian(body, digests.entries.size(), 4);
  for (const EntryDigests& entry : digests.entries) {
    AppendLittleEndian(body, entry.oldBytes.size, 4);
    PutDigest(body, entry.oldBytes.digest);
    AppendLittleEndian(body, entry.newBytes.size, 4);
    PutDigest(body, entry.newBytes.digest);
  }
  return body;
}

void Save(PatchDigests& digests, Serializer& saver) {
  std::vector<uchar> block(kPatchDigestsMarker, kPatchDigestsMarker + sizeof(kPatchDigestsMarker));
  const std::vector<uchar> body = Body(digests);
  AppendLittleEndian(block, body.size(), 4);
  // Covers the body alone, not the marker or the length.
  PutDigest(block, ComputeDigest(body.data(), body.size()));
  block.insert(block.end(), body.begin(), body.end());
  saver.SerializeBytes(block.data(), static_cast<uint>(block.size()));
}

// Reads only what the loader still holds, so that it never becomes invalid.
void Load(PatchDigests& digests, Serializer& loader) {
  // Cleared first so that a reused object keeps no entries from an earlier load.
  digests.entries.clear();
  digests.status = PatchDigests::kAbsent;
  if (!loader.IsValid() || loader.GetBytesLeft() < sizeof(kPatchDigestsMarker)) return;
  uchar marker[sizeof(kPatchDigestsMarker)];
  loader.SerializeBytes(marker, sizeof(marker));
  if (std::memcmp(marker, kPatchDigestsMarker, sizeof(marker)) != 0) return;

  // Set before the remaining checks, so each early return below reports damage.
  digests.status = PatchDigests::kDamaged;
  uchar header[4 + kDigestBytes];
  if (loader.GetBytesLeft() < sizeof(header)) return;
  loader.SerializeBytes(header, sizeof(header));
  const uint length = static_cast<uint>(LoadLittleEndian(header, 4));
  // Below 4 there is no room for the count, and length - 4 further down would wrap; the upper
  // bound also limits the allocation.
  if (length < 4 || length > loader.GetBytesLeft()) return;
  Array<uchar> body(length);
  loader.SerializeBytes(body.data, length);
  if (ComputeDigest(body) != GetDigest(header + 4)) return;
  const uint count = static_cast<uint>(LoadLittleEndian(body.data, 4));
  // Multiplied in 64 bits: a count of 2^30 times 40 would wrap to 0 in 32 bits and pass for a
  // 4-byte body. Two entries need 84 bytes, since 84 - 4 = 2 * 40.
  if (static_cast<uint64>(count) * kEntryBytes != length - 4) return;

  digests.entries.resize(count);
  const uchar* at = body.data + 4;
  for (EntryDigests& entry : digests.entries) {
    entry.oldBytes.size = static_cast<uint>(LoadLittleEndian(at, 4));
    entry.oldBytes.digest = GetDigest(at + 4);
    entry.newBytes.size = static_cast<uint>(LoadLittleEndian(at + 4 + kDigestBytes, 4));
    // Within an entry the new length starts at byte 20 and the new digest at 24.
    entry.newBytes.digest = GetDigest(at + 8 + kDigestBytes);
    at += kEntryBytes;
  }
  digests.status = PatchDigests::kPresent;
}

} // namespace

std::string Digest::ToString() const {
  static const char hex[] = "0123456789abcdef";
  std::string text(32, '0');
  // Fills each half from its last digit backwards: a low of 0x1f puts 'f' at index 31 and '1' at
  // 30.
  for (int i = 0; i < 16; ++i) {
    text[static_cast<std::size_t>(15 - i)] = hex[(high >> (4 * i)) & 15];
    text[static_cast<std::size_t>(31 - i)] = hex[(low >> (4 * i)) & 15];
  }
  return text;
}

Digest ComputeDigest(const void* bytes, std::size_t count) {
  // An empty array may have a null pointer, so zero bytes are hashed from a valid address.
  const XXH128_hash_t hash = XXH3_128bits(count ? bytes : "", count);
  Digest digest;
  digest.low = hash.low64;
  digest.high = hash.high64;
  return digest;
}

Digest ComputeDigest(const Array<uchar>& bytes) { return ComputeDigest(bytes.data, bytes.size); }

FileDigest FileDigest::Of(const Array<uchar>& bytes) {
  FileDigest file;
  file.size = bytes.size;
  file.digest = ComputeDigest(bytes);
  return file;
}

bool FileDigest::Matches(const Array<uchar>& bytes) const {
  return bytes.size == size && ComputeDigest(bytes) == digest;
}

std::string PatchDigests::StatusText() const {
  switch (status) {
    case kPresent: return "present";
    case kDamaged: return "damaged";
    default: return "absent";
  }
}

void Serialize(PatchDigests& digests, Serializer& serializer) {
  if (serializer.IsSaving())
    Save(digests, serializer);
  else
    Load(digests, serializer);
}

} // namespace Vex
