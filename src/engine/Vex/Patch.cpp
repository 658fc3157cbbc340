#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>

#include <Vex/Array.h>
#include <Vex/DiffImpl.h>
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
  // A patch made here carries digests; one loaded without them gets none,
  // since the old bytes of its earlier entries are unknown.
  if (entries.empty()) {
    digests.entries.clear();
    digests.status = PatchDigests::kPresent;
  }
  if (digests.IsPresent()) {
    EntryDigests entryDigests;
    entryDigests.oldBytes = FileDigest::Of(source);
    entryDigests.newBytes = FileDigest::Of(target);
    digests.entries.push_back(entryDigests);
  }
  PatchEntry entry;
  entry.location = location.Clone();
  entry.diff = CreateDiff(source, target, kBlockSize);
  entries.push_back(std::move(entry));
}

bool PatchImpl::HasUsableDigests() const {
  if (!digests.IsPresent() || digests.entries.size() != entries.size()) return false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DiffImpl& diff = static_cast<const DiffImpl&>(*entries[i].diff);
    if (digests.entries[i].oldBytes.size != diff.sourceSize || digests.entries[i].newBytes.size != diff.targetSize)
      return false;
  }
  return true;
}

PatchImpl::EntryResult PatchImpl::ApplyEntry(const PatchEntry& entry, const EntryDigests* checks) {
  const Location& location = *entry.location;
  AutoPtr<Array<uchar>> source(ReadCurrent(location));
  if (!source) return kFailed;
  if (checks) {
    const FileDigest current = FileDigest::Of(*source);
    if (current == checks->newBytes) {
      ProgramLog::Message(location.ToString() + " is already up to date");
      return kAlreadyNew;
    }
    if (!(current == checks->oldBytes)) {
      if (source->size != checks->oldBytes.size)
        ProgramLog::Error("Source " + location.ToString() + " not found");
      else
        ProgramLog::Error("Source " + location.ToString() + " has unexpected content");
      return kFailed;
    }
  }
  AutoPtr<Array<uchar>> output(entry.diff->Apply(*source));
  if (!output) {
    ProgramLog::Error("Source " + location.ToString() + " not found");
    return kFailed;
  }
  if (checks && !checks->newBytes.Matches(*output)) {
    ProgramLog::Error("Patched " + location.ToString() + " does not match the new version");
    return kFailed;
  }
  return location.Write(*output) ? kWritten : kFailed;
}

bool PatchImpl::Apply() {
  const bool checked = HasUsableDigests();
  if (!checked && digests.status != PatchDigests::kAbsent)
    ProgramLog::Warning("Patch digests are " + std::string(digests.IsPresent() ? "inconsistent" : "damaged") +
                        "; applying without checks");
  // The bytes of every file before this run changed it, kept until the end
  // so that a later failure can write them back.
  std::vector<AutoPtr<Array<uchar>>> backups(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    backups[i] = entries[i].location->Read();
    const EntryResult result = ApplyEntry(entries[i], checked ? &digests.entries[i] : nullptr);
    // A file that already held its new bytes was not changed: nothing to restore.
    if (result == kAlreadyNew) backups[i] = nullptr;
    if (result != kFailed) continue;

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
      // An entry must have both: applying it would otherwise dereference null.
      if (!entry.location || !entry.diff) serializer.Invalidate();
    }
    return;
  }
  for (PatchEntry& entry : impl.entries) {
    Serialize(entry.location, serializer);
    Serialize(entry.diff, serializer);
  }
}

Patch* CreateNew(Patch*, Serializer&) { return new PatchImpl(); }

bool LoadPatchStream(AutoPtr<Patch>& patch, const Location& location, int minimumVersion) {
  AutoPtr<Serializer> loader(CreateLoader(location));
  if (!loader->IsValid() || loader->GetVersion() < minimumVersion) return false;
  Serialize(patch, *loader);
  if (!loader->IsValid()) return false;
  if (patch) Serialize(static_cast<PatchImpl&>(*patch).digests, *loader);
  return true;
}

void SavePatchStream(AutoPtr<Patch>& patch, const Location& location, int version) {
  AutoPtr<Serializer> saver(CreateSaver(location, version));
  Serialize(patch, *saver);
  if (patch && static_cast<PatchImpl&>(*patch).digests.IsPresent())
    Serialize(static_cast<PatchImpl&>(*patch).digests, *saver);
}

} // namespace Vex
