#include <Vex/Patch.h>
#include <Vex/PatchImpl.h>

#include <Vex/Array.h>
#include <Vex/ConfinedFolder.h>
#include <Vex/DiffImpl.h>
#include <Vex/ObjectStream.h>
#include <Vex/Platform/Platform.h>
#include <Vex/ProgramLog.h>
#include <Vex/Serializer.h>

#include <algorithm>
#include <map>
#include <new>
#include <utility>

namespace Vex {

Patch::~Patch() = default;

Patch* CreatePatch() { return new PatchImpl(); }

namespace {

// The location's current bytes; an empty array when it does not exist (a
// file the patch is made to create), null when it exists but cannot be read.
Array<uchar>* ReadCurrent(const Location& location) {
  return location.Exists() ? location.Read() : new Array<uchar>();
}

const PatchImpl& Impl(const Patch& patch) { return static_cast<const PatchImpl&>(patch); }

uint SourceSize(const PatchEntry& entry) { return static_cast<const DiffImpl&>(*entry.diff).sourceSize; }

// Whether a file of this length can be old or new for the entry: the length
// its diff applies to, or with digests the new version's.
bool AcceptsLength(const PatchEntry& entry, const EntryDigests* checks, uint64 size) {
  return size == SourceSize(entry) || (checks && size == checks->newBytes.size);
}

// What the bytes are for the entry: by length, then with digests by content.
EntryFileState StateOf(const PatchEntry& entry, const EntryDigests* checks, const Array<uchar>& bytes) {
  if (!AcceptsLength(entry, checks, bytes.size)) return EntryFileState::kNeither;
  if (!checks) return EntryFileState::kOld;
  const FileDigest current = FileDigest::Of(bytes);
  if (current == checks->newBytes) return EntryFileState::kNew;
  if (current == checks->oldBytes) return EntryFileState::kOld;
  return EntryFileState::kNeither;
}

// The file of one entry, as applying sees it: a file entry is read, written
// and written back below the working directory through a confined folder,
// never through a link or ".." that leads out of it; any other location
// through its own operations. Failures are logged as a file location logs
// them.
class EntryFile {
public:
  EntryFile(const Location& location, const ConfinedFolder* folder)
      : location(location), file(dynamic_cast<const LocationFile*>(&location)), folder(folder) {}

  enum State { kMissing, kPresent, kUnreadable, kOutside };
  // Whether there is a file, and its length, without reading it (another
  // kind of location is read here, once, and Read gives those bytes).
  State Look(uint64& size) const {
    if (!file) {
      if (!location.Exists()) return kMissing;
      read = location.Read();
      if (!read) return kUnreadable;
      size = read->size;
      return kPresent;
    }
    if (!folder) return Outside();
    switch (folder->Inspect(file->path, size)) {
    case ConfinedFolder::kOk:
      return kPresent;
    case ConfinedFolder::kMissing:
      return kMissing;
    case ConfinedFolder::kOutside:
      return Outside();
    default:
      ProgramLog::Warning("Failed to open file <" + file->path + "> for reading");
      return kUnreadable;
    }
  }

  // The whole file, at most limit bytes; null (logged) when it cannot be read.
  Array<uchar>* Read(uint64 limit) const {
    if (!file) return read ? read.Release() : location.Read();
    if (!folder) {
      Outside();
      return nullptr;
    }
    AutoPtr<Array<uchar>> bytes(new Array<uchar>());
    switch (folder->Read(file->path, *bytes, limit)) {
    case ConfinedFolder::kOk:
      return bytes.Release();
    case ConfinedFolder::kOutside:
      Outside();
      return nullptr;
    case ConfinedFolder::kMissing:
    case ConfinedFolder::kNotAFile:
    case ConfinedFolder::kCannotOpen:
      ProgramLog::Warning("Failed to open file <" + file->path + "> for reading");
      return nullptr;
    default:
      ProgramLog::Warning("Failed to read file <" + file->path + ">");
      return nullptr;
    }
  }

  bool Write(const Array<uchar>& bytes) const {
    if (!file) return location.Write(bytes);
    if (!folder) {
      Outside();
      return false;
    }
    switch (folder->Replace(file->path, bytes.data, bytes.size)) {
    case ConfinedFolder::kOk:
      return true;
    case ConfinedFolder::kOutside:
      Outside();
      return false;
    case ConfinedFolder::kFailed:
      ProgramLog::Warning("Failed to write file <" + file->path + ">");
      return false;
    default:
      ProgramLog::Warning("Failed to open file <" + file->path + "> for writing");
      return false;
    }
  }

  // Removes what replacements of this file killed in the middle left beside it.
  void RemoveLeftovers() const {
    if (!file || !folder) return;
    const uint removed = folder->RemoveLeftovers(file->path);
    if (removed)
      ProgramLog::Message("Removed " + std::to_string(removed) + " temporary file" + (removed == 1 ? "" : "s") +
                          " that an interrupted update left beside <" + file->path + ">");
  }

private:
  State Outside() const {
    ProgramLog::Error("File <" + file->path + "> lies outside the folder being patched");
    return kOutside;
  }

  const Location& location;
  const LocationFile* file;
  const ConfinedFolder* folder;
  mutable AutoPtr<Array<uchar>> read;  // what Look read of another kind of location
};

enum class EntryResult { kFailed, kWritten, kAlreadyNew };

// Applies one entry: reads its file once (the bytes kept for writing back
// are the bytes the diff is applied to), checks it, writes the new bytes.
EntryResult ApplyEntry(const PatchEntry& entry, const EntryDigests* checks, const EntryFile& file,
                       AutoPtr<Array<uchar>>& backup) {
  const Location& location = *entry.location;
  uint64 size = 0;
  const EntryFile::State state = file.Look(size);
  if (state == EntryFile::kUnreadable || state == EntryFile::kOutside) return EntryResult::kFailed;
  const Array<uchar> none;
  if (state == EntryFile::kMissing) {
    // A file the patch creates: nothing to write back. Reading it logs, as
    // it always did, that it could not be opened.
    const AutoPtr<Array<uchar>> nothing(file.Read(0));
  } else {
    // A file of a length the entry cannot accept is not read at all.
    if (!AcceptsLength(entry, checks, size)) {
      ProgramLog::Error("Source " + location.ToString() + " not found");
      return EntryResult::kFailed;
    }
    backup = file.Read(std::max<uint64>(SourceSize(entry), checks ? checks->newBytes.size : 0));
    if (!backup) return EntryResult::kFailed;
  }
  const Array<uchar>& source = backup ? *backup : none;
  if (checks) {
    switch (StateOf(entry, checks, source)) {
    case EntryFileState::kNew:
      ProgramLog::Message(location.ToString() + " is already up to date");
      return EntryResult::kAlreadyNew;
    case EntryFileState::kNeither:
      if (source.size != checks->oldBytes.size)
        ProgramLog::Error("Source " + location.ToString() + " not found");
      else
        ProgramLog::Error("Source " + location.ToString() + " has unexpected content");
      return EntryResult::kFailed;
    default:
      break;
    }
  }
  AutoPtr<Array<uchar>> output(entry.diff->Apply(source));
  if (!output) {
    ProgramLog::Error("Source " + location.ToString() + " not found");
    return EntryResult::kFailed;
  }
  if (checks && !checks->newBytes.Matches(*output)) {
    ProgramLog::Error("Patched " + location.ToString() + " does not match the new version");
    return EntryResult::kFailed;
  }
  return file.Write(*output) ? EntryResult::kWritten : EntryResult::kFailed;
}

} // namespace

void PatchImpl::Add(const Location& location, const Location& newVersion) {
  AutoPtr<Array<uchar>> oldBytes(ReadCurrent(location));
  // The old bytes must be present: a file that exists but cannot be read is
  // a fault of whoever makes the patch, and dereferencing the null array
  // reports it. The source is indexed before the new version is read.
  const Array<uchar>& source = *oldBytes;
  Array<uchar> target;
  AutoPtr<Diff> diff(CreateDiff(source, newVersion, kBlockSize, nullptr, &target));
  // So must the new version: a null diff (it could not be read) reports it
  // the same way.
  static_cast<void>(*diff);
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
  entry.diff = std::move(diff);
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

bool PatchImpl::Apply() { return ApplyEntries(nullptr); }

bool PatchImpl::ApplyEntries(std::vector<EntryOutcome>* outcomes) const {
  if (outcomes) outcomes->assign(entries.size(), EntryOutcome::kNotReached);
  auto record = [&](std::size_t i, EntryOutcome outcome) {
    if (outcomes) (*outcomes)[i] = outcome;
  };
  const bool checked = HasUsableDigests();
  if (!checked && digests.status != PatchDigests::kAbsent)
    ProgramLog::Warning("Patch digests are " + std::string(digests.IsPresent() ? "inconsistent" : "damaged") +
                        "; applying without checks");
  // File entries stay inside the working directory.
  std::string error;
  const AutoPtr<ConfinedFolder> folder(ConfinedFolder::Open(".", error));
  std::vector<EntryFile> files;
  files.reserve(entries.size());
  for (const PatchEntry& entry : entries) files.emplace_back(*entry.location, folder.Get());
  for (const EntryFile& file : files) file.RemoveLeftovers();

  // The bytes of every file before this run changed it, kept until the end
  // so that a later failure can write them back.
  std::vector<AutoPtr<Array<uchar>>> backups(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EntryResult result = EntryResult::kFailed;
    try {
      result = ApplyEntry(entries[i], checked ? &digests.entries[i] : nullptr, files[i], backups[i]);
    } catch (const std::bad_alloc&) {
      // Reading or rebuilding the file took more memory than there is: the
      // entry fails like a failed read, and the earlier files are written back.
      ProgramLog::Error("Not enough memory to patch " + entries[i].location->ToString());
    }
    // A file that already held its new bytes was not changed: nothing to restore.
    if (result == EntryResult::kAlreadyNew) {
      backups[i] = nullptr;
      record(i, EntryOutcome::kAlreadyNew);
      continue;
    }
    if (result == EntryResult::kWritten) {
      record(i, EntryOutcome::kRebuilt);
      continue;
    }
    record(i, EntryOutcome::kFailed);

    ProgramLog::Warning("Patch application failed, attempting to restore");
    for (std::size_t j = 0; j < i; ++j) {
      if (!backups[j]) continue;
      const Location& location = *entries[j].location;
      const bool restored = files[j].Write(*backups[j]);
      ProgramLog::Warning((restored ? "Successfully restored " : "Failed to restore file ") + location.ToString());
      record(j, restored ? EntryOutcome::kRestored : EntryOutcome::kRestoreFailed);
    }
    return false;
  }
  return true;
}

// --- Looking into a patch

uint GetEntryCount(const Patch& patch) { return static_cast<uint>(Impl(patch).entries.size()); }

const Location& GetEntryLocation(const Patch& patch, uint index) { return *Impl(patch).entries.at(index).location; }

const Diff& GetEntryDiff(const Patch& patch, uint index) { return *Impl(patch).entries.at(index).diff; }

bool GetEntryPath(const Patch& patch, uint index, std::string& path) {
  const LocationFile* file = dynamic_cast<const LocationFile*>(&GetEntryLocation(patch, index));
  if (!file) return false;
  path = file->path;
  return true;
}

std::string EntryPathKey(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // "data/../x" is "x" as far as naming one file twice goes.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
      continue;
    }
    for (char& c : part)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    parts.push_back(part);
  }
  std::string key;
  for (const std::string& part : parts) key += (key.empty() ? "" : "/") + part;
  return key;
}

bool CheckEntryPaths(const Patch& patch, std::string& problem) {
  std::map<std::string, uint> seen;
  for (uint i = 0; i < GetEntryCount(patch); ++i) {
    std::string path;
    if (!GetEntryPath(patch, i, path)) continue;
    const std::string entry = "entry " + std::to_string(i + 1);
    if (path.empty() || path.find('\0') != std::string::npos) {
      problem = entry + " has an empty path or one with a NUL byte";
      return false;
    }
    if (path.back() == '/' || path.back() == '\\') {
      problem = entry + " names a folder (" + path + ")";
      return false;
    }
    const auto known = seen.emplace(EntryPathKey(path), i);
    if (!known.second) {
      problem = "entries " + std::to_string(known.first->second + 1) + " and " + std::to_string(i + 1) +
                " name the same file (" + path + ")";
      return false;
    }
  }
  return true;
}

const PatchDigests& GetDigests(const Patch& patch) { return Impl(patch).digests; }

bool HasUsableDigests(const Patch& patch) { return Impl(patch).HasUsableDigests(); }

void RemoveDigests(Patch& patch) { static_cast<PatchImpl&>(patch).digests = PatchDigests(); }

EntryFileState ClassifyEntryFile(const Patch& patch, uint index, const Location& file) {
  const PatchImpl& impl = Impl(patch);
  const PatchEntry& entry = impl.entries.at(index);
  const EntryDigests* checks = impl.HasUsableDigests() ? &impl.digests.entries[index] : nullptr;
  // A file's length is looked up before it is read: one of another length
  // is neither, however large it is.
  if (const LocationFile* path = dynamic_cast<const LocationFile*>(&file)) {
    unsigned long long size = 0;
    switch (Platform::InspectFile(path->path, size)) {
    case Platform::FileKind::Missing:
      return StateOf(entry, checks, Array<uchar>());
    case Platform::FileKind::Other:
      return EntryFileState::kUnreadable;
    case Platform::FileKind::Regular:
      if (!AcceptsLength(entry, checks, size)) return EntryFileState::kNeither;
      break;
    }
  } else if (!file.Exists()) {
    return StateOf(entry, checks, Array<uchar>());
  }
  AutoPtr<Array<uchar>> bytes(file.Read());
  if (!bytes) return EntryFileState::kUnreadable;
  return StateOf(entry, checks, *bytes);
}

bool ApplyPatch(Patch& patch, std::vector<EntryOutcome>& outcomes) { return Impl(patch).ApplyEntries(&outcomes); }

// --- The stored form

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
  if (!patch) return true;
  Serialize(static_cast<PatchImpl&>(*patch).digests, *loader);
  // Two entries of one file would write back the bytes in between.
  std::string problem;
  return CheckEntryPaths(*patch, problem);
}

bool LoadPatchStream(AutoPtr<Patch>& patch, const Location& location, std::string& error) {
  AutoPtr<Serializer> loader(OpenObjectStream(location, "patch", error));
  if (!loader || !ReadStreamObject(patch, *loader, "patch", error)) return false;
  // An entry without its location or diff has already made the loader invalid.
  PatchImpl& impl = static_cast<PatchImpl&>(*patch);
  Serialize(impl.digests, *loader);
  for (std::size_t i = 0; i < impl.entries.size(); ++i)
    if (!IsConsistent(*impl.entries[i].diff)) {
      error = "corrupt patch file (the blocks of entry " + std::to_string(i + 1) + " do not fit its sizes)";
      return false;
    }
  std::string problem;
  if (!CheckEntryPaths(*patch, problem)) {
    error = "unusable patch file (" + problem + ")";
    return false;
  }
  return true;
}

bool SavePatchStream(AutoPtr<Patch>& patch, const Location& location, int version, uint* size) {
  const RecordedWrite recorded(location);
  {
    AutoPtr<Serializer> saver(CreateSaver(recorded, version));
    Serialize(patch, *saver);
    if (patch && static_cast<PatchImpl&>(*patch).digests.IsPresent())
      Serialize(static_cast<PatchImpl&>(*patch).digests, *saver);
  }
  if (size) *size = recorded.written;
  return recorded.ok;
}

} // namespace Vex
