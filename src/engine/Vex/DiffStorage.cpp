#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/ObjectStream.h>
#include <Vex/Serializer.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

// The stored form of a diff (docs/diff.md): its blocks through the pointer
// form, then the sizes it was made for.

namespace Vex {

VEX_REGISTER_CLASS(DiffBlock, DirectBlock, 0);
VEX_REGISTER_CLASS(DiffBlock, IndirectBlock, 1);

void DirectBlock::OnSerialize(Serializer& serializer) { Serialize(bytes, serializer); }

void IndirectBlock::OnSerialize(Serializer& serializer) {
  Serialize(offset, serializer);
  Serialize(length, serializer);
}

namespace {

// The most a block's id, class id and numbers take (three compact numbers
// of five bytes and a class id below 254), literal bytes aside.
const uint kBlockHead = 16;
// The room asked for at a time once the first guess is used up.
const uint kSaveChunk = 1u << 20;

// Writes the blocks as the pointer form would one by one: a diff owns each
// of its blocks, and nothing else in a stream points to a block, so each is
// a new object whose id is the next one, and none needs to be recorded.
void SaveBlocks(const DiffImpl& diff, Serializer& saver) {
  const std::vector<DiffBlock*>& blocks = diff.blocks;
  const uint present = static_cast<uint>(blocks.size() - std::count(blocks.begin(), blocks.end(), nullptr));
  uint id = saver.AddUniquePointers(present);
  // Room for every block's head and every literal byte (copied runs store
  // none of theirs), never more than the stream can take: a 32-bit process
  // has no address space to spare for a guess from the target's length.
  uint64 literal = 0;
  for (const DiffBlock* block : blocks)
    if (block && block->GetSerializationID() == DirectBlock::kSerializationID) literal += block->GetLength();
  const uint64 guess = std::min<uint64>(saver.GetBytesLeft(), static_cast<uint64>(kBlockHead) * blocks.size() + literal);
  uchar* start = saver.ReserveBytes(static_cast<uint>(guess));
  uchar* at = start;
  uchar* end = start + guess;
  // Hands the bytes written to the stream and asks for room again.
  auto refill = [&](uint64 needed) {
    saver.CommitBytes(static_cast<uint>(at - start));
    const uint64 room = std::max<uint64>(needed, std::min<uint64>(kSaveChunk, saver.GetBytesLeft()));
    start = at = saver.ReserveBytes(static_cast<uint>(room));
    end = start + room;
  };
  for (const DiffBlock* block : blocks) {
    const DirectBlock* direct = nullptr;
    uint64 needed = kBlockHead;
    uint classId = 0;
    if (block) {
      classId = block->GetSerializationID();
      if (classId == DirectBlock::kSerializationID) {
        direct = static_cast<const DirectBlock*>(block);
        needed += direct->bytes.size();
      } else if (classId != IndirectBlock::kSerializationID) {
        // A block of another class writes itself (what it points to, if
        // anything, takes ids after the diff's blocks).
        saver.CommitBytes(static_cast<uint>(at - start));
        start = at;
        uint blockId = id++;
        Serialize(blockId, saver);
        Serialize(*const_cast<DiffBlock*>(block), saver);
        refill(0);
        continue;
      }
    }
    if (static_cast<uint64>(end - at) < needed) refill(needed);
    if (!block) {
      *at++ = 1;  // the null pointer
      continue;
    }
    at = PutCompact(at, id++);
    at = PutCompact(at, classId);
    if (direct) {
      const uint count = static_cast<uint>(direct->bytes.size());
      at = PutCompact(at, count);
      if (count) std::memcpy(at, direct->bytes.data(), count);
      at += count;
    } else {
      const IndirectBlock* indirect = static_cast<const IndirectBlock*>(block);
      at = PutCompact(at, indirect->offset);
      at = PutCompact(at, indirect->length);
    }
  }
  saver.CommitBytes(static_cast<uint>(at - start));
}

// Reads the blocks of a stream numbered in order, many at a time; a block
// that is not a new one of a known class in that order, or that the stream
// cuts off, goes through the pointer form, which tells what is wrong with it.
// The blocks read are recorded for the loader as the pointer form would
// record them, a batch at a time.
void LoadBlocks(DiffImpl& diff, Serializer& loader) {
  std::vector<DiffBlock*>& blocks = diff.blocks;
  const std::size_t count = blocks.size();
  const uint kBatch = 1024;
  void* batch[kBatch];
  bool deepEnough = false;  // whether a block may nest below the diff
  std::size_t i = 0;
  while (i < count) {
    const uint first = loader.GetNextLoadedID();
    uint left = 0;
    const uchar* const begin = loader.PeekBytes(left);
    const uchar* const end = begin + left;
    const uchar* at = begin;
    uint batched = 0;
    bool stuck = first == 0;
    while (!stuck && i < count && batched < kBatch) {
      uint id = 0, classId = 0, a = 0, b = 0;
      const uchar* p = GetCompact(at, end, id);
      if (p && id == 1) {
        if (batched) break;  // the ids of a batch follow one another
        blocks[i++] = nullptr;
        at = p;
        continue;
      }
      stuck = !p || id != first + batched || !(p = GetCompact(p, end, classId)) || !(p = GetCompact(p, end, a));
      if (!stuck && classId == DirectBlock::kSerializationID)
        stuck = a > static_cast<uint>(end - p);
      else if (!stuck && classId == IndirectBlock::kSerializationID)
        stuck = !(p = GetCompact(p, end, b));
      else
        stuck = true;
      if (stuck) break;
      if (!deepEnough) {
        if (!loader.EnterObject()) return;
        loader.LeaveObject();
        deepEnough = true;
      }
      DiffBlock* block;
      if (classId == DirectBlock::kSerializationID) {
        block = diff.store.Make<DirectBlock>(p, a);
        p += a;
      } else {
        block = diff.store.Make<IndirectBlock>(a, b);
      }
      blocks[i++] = block;
      batch[batched++] = block;
      at = p;
    }
    loader.SkipBytes(static_cast<uint>(at - begin));
    if (batched) loader.AddLoadedPointers(first, batch, batched, typeid(DiffBlock));
    if (stuck) {
      SerializeOwned(blocks[i++], loader);
      if (!loader.IsValid()) return;
    }
  }
}

} // namespace

void Serialize(Diff& diff, Serializer& serializer) {
  DiffImpl& impl = static_cast<DiffImpl&>(diff);
  std::size_t count = impl.blocks.size();
  SerializeCount(count, serializer);
  if (serializer.IsLoading()) {
    impl.DestroyBlocks();
    // Every block takes at least its one-byte id.
    if (!CheckCount(serializer, static_cast<uint>(count), 1)) return;
    impl.blocks.resize(count, nullptr);
    LoadBlocks(impl, serializer);
    if (!serializer.IsValid()) return;
  } else {
    SaveBlocks(impl, serializer);
  }
  Serialize(impl.sourceSize, serializer);
  Serialize(impl.targetSize, serializer);
}

Diff* CreateNew(Diff*, Serializer&) { return new DiffImpl(); }

bool LoadDiffStream(AutoPtr<Diff>& diff, const Location& location, std::string& error) {
  AutoPtr<Serializer> loader(OpenObjectStream(location, "diff", error));
  if (!loader || !ReadStreamObject(diff, *loader, "diff", error)) return false;
  if (!IsConsistent(*diff)) {
    error = "corrupt diff file (its blocks do not fit its sizes)";
    return false;
  }
  return true;
}

bool SaveDiffStream(AutoPtr<Diff>& diff, const Location& location, uint& size, const std::function<void()>& onSaved) {
  const RecordedWrite recorded(location);
  {
    AutoPtr<Serializer> saver(CreateSaver(recorded, 0));
    Serialize(diff, *saver);
    if (onSaved) onSaved();
  }
  size = recorded.written;
  return recorded.ok;
}

} // namespace Vex
