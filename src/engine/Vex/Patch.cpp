#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>

#include <Vex/Array.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include <utility>

namespace Vex {

Patch::~Patch() = default;

Patch* CreatePatch() { return new PatchImpl(); }

namespace {

// The location's current bytes; an empty array when it does not exist (a
// file the patch creates), null when it exists but cannot be read.
Array<uchar>* ReadCurrent(const Location& location) {
  return location.Exists() ? location.Read() : new Array<uchar>();
}

} // namespace

void PatchImpl::Add(const Location& location, const Location& newVersion) {
  AutoPtr<Array<uchar>> oldBytes(ReadCurrent(location));
  AutoPtr<Array<uchar>> newBytes(newVersion.Read());
  // Both must be present: a missing new version is a fault of whoever makes
  // the patch, and dereferencing the null array reports it.
  const Array<uchar>& source = *oldBytes;
  const Array<uchar>& target = *newBytes;
  PatchEntry entry;
  entry.location = location.Clone();
  entry.diff = CreateDiff(source, target, kBlockSize);
  entries.push_back(std::move(entry));
}

bool PatchImpl::ApplyEntry(PatchEntry& entry) {
  const Location& location = *entry.location;
  AutoPtr<Array<uchar>> source(ReadCurrent(location));
  if (!source) return false;
  AutoPtr<Array<uchar>> output(entry.diff->Apply(*source));
  if (!output) {
    ProgramLog::Error("Source " + location.ToString() + " not found");
    return false;
  }
  return location.Write(*output);
}

bool PatchImpl::Apply() {
  // The bytes of every file before this run changed it, kept until the end
  // so that a later failure can write them back.
  std::vector<AutoPtr<Array<uchar>>> backups(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    backups[i] = entries[i].location->Read();
    if (ApplyEntry(entries[i])) continue;

    ProgramLog::Warning("Patch application failed, attempting to restore");
    for (std::size_t j = 0; j < i; ++j) {
      if (!backups[j]) continue;
      const Location& location = *entries[j].location;
      if (location.Write(*backups[j]))
        ProgramLog::Warning("Successfully restored " + location.ToString());
      else
        ProgramLog::Warning("Failed to restore file " + location.ToString());
    }
    return false;
  }
  return true;
}

void Serialize(Patch& patch, Serializer& serializer) {
  PatchImpl& impl = static_cast<PatchImpl&>(patch);
  uint count = static_cast<uint>(impl.entries.size());
  Serialize(count, serializer);
  if (serializer.IsLoading()) {
    // Every entry takes at least two bytes (the ids of its location and
    // diff), so a corrupt count cannot make the load allocate beyond the input.
    impl.entries.clear();
    if (!CheckCount(serializer, count, 2)) return;
    impl.entries.reserve(count);
    for (uint i = 0; i < count && serializer.IsValid(); ++i) {
      impl.entries.emplace_back();
      PatchEntry& entry = impl.entries.back();
      Serialize(entry.location, serializer);
      Serialize(entry.diff, serializer);
    }
    return;
  }
  for (PatchEntry& entry : impl.entries) {
    Serialize(entry.location, serializer);
    Serialize(entry.diff, serializer);
  }
}

Patch* CreateNew(Patch*, Serializer&) { return new PatchImpl(); }

} // namespace Vex
