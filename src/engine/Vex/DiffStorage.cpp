#include <Vex/Diff.h>
#include <Vex/DiffImpl.h>
#include <Vex/ObjectStream.h>
#include <Vex/Serializer.h>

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
void Serialize(Diff& diff, Serializer& serializer) {
  DiffImpl& impl = static_cast<DiffImpl&>(diff);
  std::size_t count = impl.blocks.size();
  SerializeCount(count, serializer);
  if (serializer.IsLoading()) {
    for (DiffBlock* block : impl.blocks) delete block;
    impl.blocks.clear();
    // Every block takes at least its one-byte id.
    if (!CheckCount(serializer, static_cast<uint>(count), 1)) return;
    impl.blocks.resize(count, nullptr);
  }
  for (DiffBlock*& block : impl.blocks) {
    SerializeOwned(block, serializer);
    if (!serializer.IsValid()) return;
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

bool SaveDiffStream(AutoPtr<Diff>& diff, const Location& location, uint& size) {
  const RecordedWrite recorded(location);
  SaveObject(diff, recorded, 0);
  size = recorded.written;
  return recorded.ok;
}

} // namespace Vex
